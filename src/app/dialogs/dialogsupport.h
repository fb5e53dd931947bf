#pragma once
// What the settings dialogs share at their widgets: Latin-1 texts in and
// out, their place on the main window's screen, and the plain message box
// their checks report in.
#include <QString>
#include <string>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace nb {

// Settings texts are Latin-1 bytes; a character beyond Latin-1 typed into a
// field becomes '?'.
QString latin1Text(const std::string& bytes);
std::string latin1Bytes(const QString& text);

enum class DialogPlace {
    // Centred on the screen.
    ScreenCentre,
    // Centred across; the top at half the screen height minus two thirds of
    // the dialog's height, so the dialog sits a little above the middle.
    AboveScreenCentre,
};

// Moves `dialog` (sized to its contents first) to its place on the screen
// that shows `owner` (the main window), or the primary screen without one.
void placeDialog(QDialog& dialog, const QWidget* owner, DialogPlace place);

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
