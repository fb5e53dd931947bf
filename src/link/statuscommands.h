#pragma once
// The two commands of the instrument status dialog (frmStatus): ask the
// instrument for its status message now (Fstatusbutton) and show the
// status-message window (cmdViewStatuswnd). The dialog lives for the whole
// run; "closing" it only hides it, so a command never unloads the dialog
// it runs in.
#include <functional>
#include <string>

#include "link/statusenquiry.h"
#include "platform/waiter.h"

namespace nb {

struct Settings;

// What the commands do to windows. Every hook must be set.
struct StatusCommandHooks {
    // Hide the dialog; the dialog's closing clears the mnuShowStatus check.
    std::function<void()> closeDialog;
    // Show frmSmsg (modeless).
    std::function<void()> showStatusWindow;
    // A message box with OK only and the default title.
    std::function<void(const std::string& text)> showMessage;
};

class StatusCommands {
public:
    // Throws std::invalid_argument when a hook is missing.
    StatusCommands(const Settings& settings, Waiter& waiter, StatusEnquiry& enquiry, StatusCommandHooks hooks);

    // Fstatusbutton_Click. A press while an enquiry runs, or while this
    // command is still under way (the second click of a double click
    // arrives during its yield), does nothing: it would only write a second
    // set of status-log lines with no answer behind them.
    void getStatusMessage();
    // cmdViewStatuswnd_Click.
    void viewStatusWindow();

private:
    const Settings& settings_;
    Waiter& waiter_;
    StatusEnquiry& enquiry_;
    StatusCommandHooks hooks_;
    bool running_ = false;
};

}  // namespace nb
