#pragma once
// frmStatus: the instrument status dialog. Modeless and made once for the
// whole run: closing it (close box, "Close", either command) only hides it.
// It shows the status text that UpdateStatusText builds, and its two command
// buttons and their label are enabled exactly when the port was open at the
// last rebuild.
#include <QDialog>
#include <functional>
#include <string>

#include "link/statuscommands.h"

class QLabel;
class QPushButton;

namespace nb {

class StatusDialog final : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // UpdateStatusText: rebuild the status text and hand it to setStatus.
        std::function<void()> rebuildStatusText;
        // Show frmSmsg (modeless).
        std::function<void()> showStatusWindow;
        // A message box with OK only and the default title.
        std::function<void(const std::string& text)> showMessage;
        // The dialog was closed: clear the mnuShowStatus check.
        std::function<void()> closed;
    };

    // Make it without a parent: one parented to the main window would be
    // disabled with it while the status enquiry runs. Throws
    // std::invalid_argument when a hook is unset.
    StatusDialog(const Settings& settings, Waiter& waiter, StatusEnquiry& enquiry, Hooks hooks,
                 QWidget* parent = nullptr);

    // mnuShowStatus: places the dialog anew, rebuilds its text, shows it
    // modeless and gives it the focus.
    void showDialog();
    // What UpdateStatusText leaves: the text (lines separated by CR) and
    // whether mnuOpenPort is checked.
    void setStatus(const std::string& statusText, bool portOpen);

    const std::string& statusText() const { return statusText_; }
    StatusCommands& commands() { return commands_; }
    QPushButton* getStatusButton() const { return fstatusbutton_; }
    QPushButton* viewStatusWindowButton() const { return cmdViewStatuswnd_; }
    QPushButton* closeButton() const { return command1_; }
    QLabel* explanation() const { return label1_; }
    QLabel* statusTextLabel() const { return text_; }

private:
    void place();

    Hooks hooks_;
    StatusCommands commands_;
    std::string statusText_;
    QLabel* text_ = nullptr;
    QLabel* label1_ = nullptr;
    QPushButton* fstatusbutton_ = nullptr;
    QPushButton* cmdViewStatuswnd_ = nullptr;
    QPushButton* command1_ = nullptr;
};

}  // namespace nb
