#pragma once
// What the settings dialogs share: their place on the main window's screen,
// the crossing of byte strings into widgets and back (a text box left as it
// was loaded giving its bytes back unchanged), the OK/Cancel row and
// the plain message box their checks report in.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace nb {

enum class DialogPlace {
    // Centred on the screen.
    Centred,
    // Horizontally centred, its top at half the screen height minus two
    // thirds of its own height (a little above the middle).
    AboveMiddle,
};

// The top-left corner of a dialog of `dialog` size on the screen area `screen`.
QPoint dialogPosition(const QRect& screen, const QSize& dialog, DialogPlace place);

// Moves `dialog` (sized to its contents first) to its place on the screen
// that shows `mainWindow`; on the primary screen without one.
void placeDialog(QWidget& dialog, const QWidget* mainWindow, DialogPlace place);

// Settings text is Latin-1, one byte one character.
QString fromLatin1(const std::string& text);
// Characters beyond Latin-1 become "?".
std::string toLatin1(const QString& text);

// Paths are bytes as the kernel keeps them; shown the way file names are.
QString fromPathBytes(const std::string& path);
std::string toPathBytes(const QString& path);

// CR, LF and NUL removed: a value with a line break would end its line in
// the settings file and start a stray one.
std::string withoutLineBreaks(const std::string& text);

// What OK stores for a text setting that holds `stored`: `value` when it is
// the stored value itself (a box left as loaded gives those bytes back, a NUL
// or a byte no box can show included), otherwise `value` without line breaks.
std::string textToStore(const std::string& value, const std::string& stored);

// A text box showing a text setting. The box holds characters, not bytes: a
// path that is no UTF-8 shows with a stand-in character, a value past the
// box's length is cut, so its text read back may be other bytes than were
// loaded. While the box still shows what load() put there, value() is the
// bytes loaded; once the operator changed it, the bytes of its text.
class LoadedText {
public:
    enum class Bytes {
        Latin1,  // settings text: one byte one character
        Path,    // bytes as the kernel keeps names, shown the way file names are
    };
    LoadedText(QLineEdit* box, Bytes bytes) : box_(box), bytes_(bytes) {}

    void load(const std::string& value);
    std::string value() const;

private:
    QLineEdit* box_;
    Bytes bytes_;
    std::string loaded_;
    QString shown_;
};

// "OK" and "Cancel" at the right of a row added to `layout`, named as the
// dialog's controls; OK is the default button and Cancel rejects.
struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancel addOkCancel(QDialog& dialog, QBoxLayout* layout, const char* okName, const char* cancelName);

// The check's message in a box with only an OK button and the program's
// title, modal to `parent`.
void showCheckMessage(QWidget* parent, const std::string& text);

}  // namespace nb
