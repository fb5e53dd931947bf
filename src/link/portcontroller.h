#pragma once
// Opening and closing the serial port (with the modem dialogue when a modem
// is on the line), the serial control's line events and the recovery after a
// line error. The main window owns the menus, buttons and message windows;
// it wires them in through PortHooks and forwards its events here.
#include <cstdint>
#include <functional>
#include <string>

#include "link/panels.h"
#include "model/records.h"
#include "link/serialline.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/waiter.h"

namespace nb {

struct Settings;

// The check marks of mnuOpenPort / mnuClosePort and the pressed state of the
// toolbar buttons "OpenPort" / "ClosePort". At design only mnuClosePort is
// checked.
struct PortMarks {
    bool openPortChecked = false;
    bool closePortChecked = true;
    bool openPortPressed = false;
    bool closePortPressed = false;
    friend bool operator==(const PortMarks&, const PortMarks&) = default;
};

struct PortHooks {
    // Called after every change of the marks with all four of them.
    std::function<void(const PortMarks&)> marksChanged;
    // The shared error box (ShowErrorMessage); the window knows whether the
    // port is open when it words the device-unavailable case.
    std::function<void(const RuntimeError&)> showError;
    // AddToMessageWindow: puts the text at the top of the received-message window.
    std::function<void(const std::string&)> addToMessageWindow;
    // frmTerminal.OnComm: the terminal window takes every serial event while open.
    std::function<void()> terminalOnComm;
};

// The port side of frmMain (mnuOpenPort_Click, mnuClosePort_Click,
// comKRLine_OnComm, lblXaxis_Click) with RecoverFromCommError,
// SendModemInit and HangUpModem.
// SendModemInit as the message road asks it: the modem dialogue. May throw.
class ModemDialogue {
public:
    virtual ~ModemDialogue() = default;
    virtual void sendModemInit(const std::string& init) = 0;
};

class PortController final : public ModemDialogue {
public:
    // A modem that keeps talking ends the dialogue after this many one-second
    // steps; the port is then used as it is.
    static constexpr int kMaxModemSteps = 30;

    PortController(SerialLine& line, Waiter& waiter, Clock& clock, Panels& panels, const Settings& settings,
                   LinkState& link, CurrentMessage& current, PortHooks hooks);

    // mnuOpenPort_Click. Failures are shown through hooks.showError; the
    // marks then tell the port's real state.
    void mnuOpenPortClick();
    // mnuClosePort_Click (mnuCloseport_Click in the window's method list).
    void mnuClosePortClick();
    // comKRLine_OnComm; connect SerialLine::onComm to it.
    void comKRLineOnComm();
    // lblXaxis_Click: the interval measurement starts again.
    void lblXaxisClick();
    // The line went away under an open port (device removed, line hung up)
    // and the control has closed it: the marks follow the port to closed.
    void portLost();

    // The communication dialog's change of port number: an open port is
    // closed, the number changed and the port opened again on the new
    // number (no modem dialogue). Nothing happens for the same number. When
    // a step fails the old number is put back and the old port reopened when
    // it was open, the marks follow the real port, and the failure is thrown.
    void switchPort(int16_t newPort);

    void recoverFromCommError();
    // The modem dialogue. Throws RuntimeError when a step fails; the closing
    // steps (receive events on, DTR and RTS up) have run all the same.
    void sendModemInit(const std::string& s) override;
    void hangUpModem();

    // Start-up: the buttons "OpenPort" and "ClosePort" are pressed as the
    // menu items are checked (at design neither button is pressed).
    void settleButtons();

    const PortMarks& marks() const { return marks_; }
    // Whether mnuOpenPort is checked: the port state the other parts go by.
    bool portMarkedOpen() const { return marks_.openPortChecked; }

private:
    // One step of about one second that keeps the event loop running.
    void waitOneSecond();
    void setChecks(bool open);
    void setButtons(bool openPressed, bool closePressed);
    void publish();
    // After a failure while opening: the marks follow what the port really is.
    void settleAfterOpenFailure(bool openedHere);
    // Menus and buttons say what the port really is.
    void marksFollowPort();

    SerialLine& line_;
    Waiter& waiter_;
    Clock& clock_;
    Panels& panels_;
    const Settings& settings_;
    LinkState& link_;
    CurrentMessage& current_;
    PortHooks hooks_;
    PortMarks marks_;
    bool eventBusy_ = false;
    bool modemDialogueBusy_ = false;
};

}  // namespace nb
