#include "link/terminaltextbox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace nb {

std::optional<char> terminalKeyByte(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (alt) return std::nullopt;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return '\r';
        case Qt::Key_Backspace: return '\b';
        case Qt::Key_Tab: return ctrl ? std::nullopt : std::optional<char>('\t');
        case Qt::Key_Escape: return '\x1b';
        default: break;
    }
    if (ctrl) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char>(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    if (text.size() != 1) return std::nullopt;
    const char16_t c = text.at(0).unicode();
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    return std::nullopt;
}

TerminalTextBox::TerminalTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    // Every burst would otherwise stay on the undo stack for the whole
    // session, however much of the text has been dropped.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

std::size_t TerminalTextBox::shownLength() const {
    const int n = document()->characterCount() - 1;  // without the closing paragraph mark
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool TerminalTextBox::followPort() {
    const bool open = portOpen && portOpen();
    if (open != isReadOnly()) {
        setReadOnly(open);
        // Read-only would hide the caret and stop the arrow keys; the
        // operator still moves about in what was received.
        if (open) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    return open;
}

void TerminalTextBox::keyPressEvent(QKeyEvent* e) {
    const bool open = followPort();
    const std::optional<char> byte = terminalKeyByte(e->key(), e->modifiers(), e->text());
    if (open) {
        if (byte) {
            moveCursor(QTextCursor::End);
            if (send) send(*byte);
            e->accept();
            return;
        }
        // A character that cannot go down the line is not typed either.
        if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Not passed on: the dialog would take it as closing the terminal.
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TerminalTextBox::inputMethodEvent(QInputMethodEvent* e) {
    if (!followPort()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // A composed character (a dead key, say) is a typed key like any other.
    for (const QChar c : e->commitString())
        if (const auto byte = terminalKeyByte(0, Qt::NoModifier, QString(c))) {
            moveCursor(QTextCursor::End);
            if (send) send(*byte);
        }
    e->accept();
}

bool TerminalTextBox::canInsertFromMimeData(const QMimeData* source) const {
    if (portOpen && portOpen()) return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void TerminalTextBox::insertFromMimeData(const QMimeData* source) {
    // Paste, a drop and the middle button all end here.
    if (portOpen && portOpen()) return;
    QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace nb
