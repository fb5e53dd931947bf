#include "link/portcontroller.h"

#include <exception>
#include <optional>
#include <utility>

#include "model/settings.h"
#include "link/linewait.h"
#include "platform/palette.h"

namespace nb {

namespace {

RuntimeError asRuntimeError(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e)) return *r;
    return RuntimeError(kErrDeviceIo, e.what());
}

// Runs `step`; a failure is remembered (the first one wins) instead of
// stopping the steps that must run in any case.
template <typename F>
void runKeepingFirstFailure(std::optional<RuntimeError>& failure, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        if (!failure) failure = asRuntimeError(e);
    }
}

template <typename F>
void runIgnoringFailure(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

PortController::PortController(SerialLine& line, Waiter& waiter, Clock& clock, Panels& panels,
                               const Settings& settings, LinkState& link, CurrentMessage& current, PortHooks hooks)
    : line_(line),
      waiter_(waiter),
      clock_(clock),
      panels_(panels),
      settings_(settings),
      link_(link),
      current_(current),
      hooks_(std::move(hooks)) {}

void PortController::publish() {
    if (hooks_.marksChanged) hooks_.marksChanged(marks_);
}

void PortController::setChecks(bool open) {
    marks_.openPortChecked = open;
    marks_.closePortChecked = !open;
    publish();
}

void PortController::setButtons(bool openPressed, bool closePressed) {
    marks_.openPortPressed = openPressed;
    marks_.closePortPressed = closePressed;
    publish();
}

void PortController::settleButtons() { setButtons(marks_.openPortChecked, marks_.closePortChecked); }

void PortController::mnuOpenPortClick() {
    if (line_.portOpen()) {
        marks_.openPortPressed = true;
        publish();
        return;
    }
    bool openedHere = false;
    try {
        link_.IntervalState = 0;
        line_.setPortOpen(true);
        openedHere = true;
        setChecks(true);
        if (settings_.Modem_used == 1 && !settings_.Modem_Initialization_String.empty()) {
            sendModemInit(settings_.Modem_Initialization_String);
            // The dialogue keeps the event loop running for up to half a
            // minute; a Close Port meanwhile has already set the marks and
            // panels for a closed port, and they must stay that way.
            if (!line_.portOpen()) return;
            panels_.setErrorsPanel("Dialling", kColourBlack);
        } else {
            panels_.setErrorsPanel("NO MESSAGE", kColourRed);
        }
        setButtons(true, false);
        // The overdue supervision counts from the opening.
        current_.MessageTime = clock_.now();
    } catch (const std::exception& e) {
        const RuntimeError err = asRuntimeError(e);
        settleAfterOpenFailure(openedHere);
        if (hooks_.showError) hooks_.showError(err);
    }
}

void PortController::settleAfterOpenFailure(bool openedHere) {
    // A port that opened but whose modem dialogue failed is not usable as
    // the operator asked for it; leaving it open behind menus that may say
    // either thing is what misleads at night. Close it, with DTR down so a
    // half-dialled modem lets go of the line.
    if (openedHere && line_.portOpen()) {
        hangUpModem();
        runIgnoringFailure([&] { line_.setDtrEnable(false); });
        runIgnoringFailure([&] { line_.setPortOpen(false); });
    }
    marksFollowPort();
}

void PortController::mnuClosePortClick() {
    if (!line_.portOpen()) {
        marks_.closePortPressed = true;
        publish();
        return;
    }
    hangUpModem();
    // The pulse of hangUpModem is too short for a modem to notice; DTR goes
    // down and stays down through the close so that the modem hangs up.
    runIgnoringFailure([&] { line_.setDtrEnable(false); });
    try {
        line_.setPortOpen(false);
    } catch (const std::exception& e) {
        const bool open = line_.portOpen();
        setChecks(open);
        setButtons(open, !open);
        if (hooks_.showError) hooks_.showError(asRuntimeError(e));
        return;
    }
    setChecks(false);
    setButtons(false, true);
    panels_.setErrorsPanel("OFF-line", kColourRed);
    panels_.setStatusPanel("", kColourBlack);
}

void PortController::comKRLineOnComm() {
    // An event that arrives while one is being handled (the recovery below
    // waits with the event loop running) is dropped.
    if (eventBusy_) return;
    eventBusy_ = true;
    try {
        line_.setParityReplace("");
        line_.setRThreshold(1);
        line_.setSThreshold(1);
        if (link_.TerminalActive) {
            if (hooks_.terminalOnComm) hooks_.terminalOnComm();
        } else {
            switch (line_.commEvent()) {
                case kCommEventOverrun:
                    panels_.setErrorsPanel("Overrun", kColourRed);
                    recoverFromCommError();
                    break;
                case kCommEventRxParity:
                    panels_.setErrorsPanel("Parity Error", kColourRed);
                    recoverFromCommError();
                    break;
                default:
                    // Received data is read by the receive clock.
                    break;
            }
        }
    } catch (const std::exception& e) {
        // An event handler has no caller to hand a failure to; a device that
        // vanished mid-event is reported instead of ending the program.
        if (hooks_.showError) hooks_.showError(asRuntimeError(e));
    }
    eventBusy_ = false;
    runIgnoringFailure([&] { line_.setRThreshold(1); });
}

void PortController::recoverFromCommError() {
    panels_.setActionPanel("Recovery from error", kColourBlack);
    std::string dumped;
    try {
        // Bounded: a line that keeps babbling is dumped as far as it got.
        waitForQuietLine(line_, waiter_);
        if (line_.portOpen()) dumped = line_.input();
    } catch (...) {
        panels_.setActionPanel("", kColourBlack);
        throw;
    }
    if (hooks_.addToMessageWindow) hooks_.addToMessageWindow("The following message dumped:\n\r" + dumped);
    panels_.setActionPanel("", kColourBlack);
}

void PortController::switchPort(int16_t newPort) {
    const int16_t oldPort = line_.commPort();
    if (newPort == oldPort) return;
    const bool wasOpen = line_.portOpen();
    try {
        if (wasOpen) line_.setPortOpen(false);
        line_.setCommPort(newPort);
        if (wasOpen) line_.setPortOpen(true);
    } catch (const std::exception& e) {
        const RuntimeError failure = asRuntimeError(e);
        // Back to the port the operator had, in the state it had: menus,
        // buttons and the line must not disagree about which port is open.
        runIgnoringFailure([&] {
            if (line_.portOpen()) line_.setPortOpen(false);
        });
        runIgnoringFailure([&] { line_.setCommPort(oldPort); });
        if (wasOpen) runIgnoringFailure([&] { line_.setPortOpen(true); });
        marksFollowPort();
        if (wasOpen && !line_.portOpen()) {
            panels_.setErrorsPanel("OFF-line", kColourRed);
            panels_.setStatusPanel("", kColourBlack);
        }
        throw failure;
    }
    marksFollowPort();
}

void PortController::lblXaxisClick() { link_.IntervalState = 0; }

void PortController::portLost() {
    // Everything that asks whether the port is open goes by these marks (the
    // off-line file refuses to open while they say so); left at "open" they
    // would keep saying it about a port that no longer exists.
    marksFollowPort();
}

void PortController::marksFollowPort() {
    const bool open = line_.portOpen();
    marks_.openPortChecked = open;
    marks_.closePortChecked = !open;
    marks_.openPortPressed = open;
    marks_.closePortPressed = !open;
    publish();
}

void PortController::waitOneSecond() {
    // The waiter runs the event loop for the step; a timer, unlike a reading
    // of the wall clock, needs no care at midnight.
    waiter_.waitStep(1000);
}

void PortController::sendModemInit(const std::string& s) {
    // The dialogue waits with the event loop running; a redial or a
    // "NO CARRIER" handled meanwhile asks for the dialogue that is already
    // under way. A second one inside it would send the string again into the
    // modem's answer and hand the line back to receive events too early.
    if (modemDialogueBusy_) return;
    modemDialogueBusy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{modemDialogueBusy_};
    std::optional<RuntimeError> failure;
    runKeepingFirstFailure(failure, [&] {
        if (line_.cdHolding()) return;
        line_.output(s + "\r");
        // No receive events while the modem answers.
        line_.setRThreshold(0);
        // The replies are discarded for as long as they keep coming, but no
        // longer than kMaxModemSteps: a modem that echoes forever must not
        // hold the window in this loop.
        for (int step = 0; step < kMaxModemSteps; ++step) {
            waitOneSecond();
            if (!line_.portOpen() || line_.inBufferCount() == 0) break;
            (void)line_.input();
        }
    });
    // The line must come back to its working state whatever happened above.
    runKeepingFirstFailure(failure, [&] { line_.setRThreshold(1); });
    runKeepingFirstFailure(failure, [&] { line_.setDtrEnable(true); });
    runKeepingFirstFailure(failure, [&] { line_.setRtsEnable(true); });
    if (failure) throw *failure;
}

void PortController::hangUpModem() {
    bool remembered = true;
    bool known = false;
    runIgnoringFailure([&] {
        remembered = line_.dtrEnable();
        known = true;
    });
    runIgnoringFailure([&] { line_.setDtrEnable(true); });
    runIgnoringFailure([&] { line_.setDtrEnable(false); });
    if (known) runIgnoringFailure([&] { line_.setDtrEnable(remembered); });
}

}  // namespace nb
