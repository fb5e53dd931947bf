#pragma once
// The commands that open a modal window from the main window: the settings
// dialogs and the about box (with the care they take of a sky-condition
// window kept on top), and the terminal window (which takes the serial line
// while it is open).
#include <exception>
#include <functional>
#include <optional>

#include "app/menutable.h"
#include "model/settings.h"
#include "model/records.h"
#include "model/menustate.h"

namespace nb {

// What the openers need of the sky-condition window frmSkyCond.
class SkyWindowControl {
public:
    virtual ~SkyWindowControl() = default;
    // ZOrder 1: behind the other windows, so a modal dialog is not hidden.
    virtual void lower() = 0;
    // SetTop: topmost when Sky_Cond_On_Top is 1, else an ordinary window.
    virtual void setTop() = 0;
};

// Stands in for the sky-condition window while the program has none.
class AbsentSkyWindow : public SkyWindowControl {
public:
    void lower() override {}
    void setTop() override {}
};

// The dialog a menu command opens (its row in the command table says);
// nullopt for a command that opens none.
std::optional<ModalDialog> modalDialogFor(Command command);

// Whether the opener makes the sky window topmost again after the dialog:
// every dialog but the sky condition settings, whose OK and Cancel do it.
bool restoresTopmostAfter(ModalDialog dialog);

// The opener family (mnuAbout_Click, mnuBackscatterSettings_Click, ...):
// a shown sky window goes to the back, the dialog runs, and with
// Sky_Cond_On_Top 1 the sky window is made topmost again (hidden or not).
class ModalOpener {
public:
    ModalOpener(SkyWindowControl& sky, const MenuState& menus, const Settings& settings);

    // `runDialog` shows the dialog modally and returns when it has closed.
    // A failure it throws passes on to the caller once the sky window's
    // topmost state has been given back.
    void open(ModalDialog dialog, const std::function<void()>& runDialog);

private:
    SkyWindowControl& sky_;
    const MenuState& menus_;
    const Settings& settings_;
};

// mnuOpenTerminal_Click. While the terminal is open every serial event goes
// to it and the one-second clock is stopped; whatever happens while the
// terminal is prepared or shown, the events come back to the main window and
// the clock runs again before a failure is reported.
class TerminalOpener {
public:
    struct Hooks {
        std::function<void()> stopClock;   // tmrClock.Enabled = false
        std::function<void()> startClock;  // tmrClock.Enabled = true
        // ShowErrorMessage for a failure of the terminal window.
        std::function<void(std::exception_ptr failure)> reportFailure;
    };

    // Every hook must be set.
    TerminalOpener(LinkState& link, Hooks hooks);

    // `runTerminal` prepares the terminal window, shows it modally and
    // returns when it has closed.
    void open(const std::function<void()>& runTerminal);

private:
    LinkState& link_;
    Hooks hooks_;
};

}  // namespace nb
