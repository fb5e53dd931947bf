#pragma once
// txtTerm: the terminal's text box. While the port is open every typed key
// goes to the instrument and nothing is typed into the box; paste, drag and
// drop, the middle button and input methods cannot put text into it either,
// so what is shown is only ever what the instrument sent. While the port is
// closed it is an ordinary text box.
#include <QPlainTextEdit>
#include <functional>
#include <optional>

class QKeyEvent;
class QInputMethodEvent;
class QMimeData;

namespace nb {

// The byte a key sends: Return and Enter CR, Backspace BS, Tab, Esc, Ctrl+A
// to Ctrl+Z 1 to 26, a printable Latin-1 character its own byte; nullopt for
// a key that sends nothing (a character outside Latin-1, Alt with a key, a
// key that only moves the caret).
std::optional<char> terminalKeyByte(int key, Qt::KeyboardModifiers modifiers, const QString& text);

class TerminalTextBox final : public QPlainTextEdit {
public:
    explicit TerminalTextBox(QWidget* parent = nullptr);

    // Both set by the window before the box gets keys.
    std::function<bool()> portOpen;
    std::function<void(char)> send;

    // Number of characters shown, a line break counting one.
    std::size_t shownLength() const;
    // Read-only for all but the key handler while the port is open. Runs at
    // every key, as the port may have gone meanwhile, and whenever the
    // window learns of a change. Returns whether the port is open.
    bool followPort();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace nb
