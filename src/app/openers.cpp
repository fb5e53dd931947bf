#include "app/openers.h"

#include <stdexcept>

namespace nb {

std::optional<ModalDialog> modalDialogFor(Command command) { return commandRow(command).runs.dialog; }

bool restoresTopmostAfter(ModalDialog dialog) { return dialog != ModalDialog::SkyCondSettings; }

ModalOpener::ModalOpener(SkyWindowControl& sky, const MenuState& menus, const Settings& settings)
    : sky_(sky), menus_(menus), settings_(settings) {}

void ModalOpener::open(ModalDialog dialog, const std::function<void()>& runDialog) {
    if (menus_.mnuSkyCond) sky_.lower();
    // Read after the dialog: it is the setting as the dialog left it.
    auto topAgain = [&] {
        if (restoresTopmostAfter(dialog) && settings_.Sky_Cond_On_Top == 1) sky_.setTop();
    };
    try {
        runDialog();
    } catch (...) {
        topAgain();
        throw;
    }
    topAgain();
}

namespace {

// Steps 1-2 of the terminal command on construction, steps 4-5 when it
// ends, however it ends.
class TerminalSession {
public:
    TerminalSession(LinkState& link, TerminalOpener::Hooks& hooks) : link_(link), hooks_(hooks) {
        link_.TerminalActive = true;
        try {
            hooks_.stopClock();
        } catch (...) {
            end();
            throw;
        }
    }
    ~TerminalSession() { end(); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

private:
    void end() noexcept {
        link_.TerminalActive = false;
        try {
            hooks_.startClock();
        } catch (...) {
            // Starting a timer does not fail in practice; a destructor must not throw.
        }
    }
    LinkState& link_;
    TerminalOpener::Hooks& hooks_;
};

}  // namespace

TerminalOpener::TerminalOpener(LinkState& link, Hooks hooks) : link_(link), hooks_(std::move(hooks)) {
    if (!hooks_.stopClock || !hooks_.startClock || !hooks_.reportFailure)
        throw std::invalid_argument("TerminalOpener: a hook is not set");
}

void TerminalOpener::open(const std::function<void()>& runTerminal) {
    try {
        TerminalSession session(link_, hooks_);
        runTerminal();
    } catch (...) {
        // The session has already given the line and the clock back, so the
        // error box does not hold the serial events away from the main window.
        hooks_.reportFailure(std::current_exception());
    }
}

}  // namespace nb
