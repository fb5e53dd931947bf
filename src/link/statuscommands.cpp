/*
 * Runs the status dialog's two commands. Both refuse a KR15 instrument with a message box. The
 * status request yields to the event loop once, rechecks that no enquiry is busy, then hides the
 * dialog, logs a status header and asks the enquiry for the status message.
 */
#include "link/statuscommands.h"

#include <stdexcept>

#include "model/settings.h"
#include "link/instrument.h"

namespace nb {

StatusCommands::StatusCommands(const Settings& settings, Waiter& waiter, StatusEnquiry& enquiry,
                               StatusCommandHooks hooks)
    : settings_(settings), waiter_(waiter), enquiry_(enquiry), hooks_(std::move(hooks)) {
    if (!hooks_.closeDialog || !hooks_.showStatusWindow || !hooks_.showMessage)
        throw std::invalid_argument("StatusCommands: every hook must be set");
}

void StatusCommands::getStatusMessage() {
    if (running_ || enquiry_.busy()) return;
    running_ = true;
    // Done clears running_ on every return path, including the early ones, so the next press is
    // accepted.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};

    waiter_.yield();
    // What happened during the yield may have started an enquiry.
    if (enquiry_.busy()) return;
    if (settings_.CEILOMETER == kKR15) {
        hooks_.showMessage("Function available only with NX17, NX29, KR90 and KR30");
        return;
    }
    // The dialog is hidden before the header is logged and the request sent.
    hooks_.closeDialog();
    enquiry_.logStatusHeader();
    enquiry_.requestStatusMessage();
}

void StatusCommands::viewStatusWindow() {
    if (settings_.CEILOMETER == kKR15) {
        hooks_.showMessage("Function available only with KR90 and KR30");
        return;
    }
    hooks_.closeDialog();
    hooks_.showStatusWindow();
}

}  // namespace nb
