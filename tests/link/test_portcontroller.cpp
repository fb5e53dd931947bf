/*
 * Tests how PortController opens and closes the serial port, runs the modem dialogue, recovers
 * from line errors and switches ports, all against fakes. Line wraps FakeSerialLine to log DTR
 * changes and completed opens and closes, and to throw on chosen calls. RecordingPanels keeps
 * every panel write. The fixture wires the controller's hooks to fields the tests inspect.
 * FakeWaiter's onStep runs once per wait step, so tests inject modem replies, clicks and comm
 * events in the middle of a dialogue or a recovery. Raised line events reach the controller
 * synchronously through line.onComm.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "model/settings.h"
#include "link/portcontroller.h"
#include "platform/palette.h"

using namespace nb;

namespace {

// The fake line, plus a log of the DTR changes and the close, and failures
// on demand.
class Line : public FakeSerialLine {
public:
    // Holds "dtr1"/"dtr0" for each DTR change and "open N"/"close N" for each completed open or
    // close, in call order; tests clear it just before the step they check.
    std::vector<std::string> log;
    int failInputCountAt = 0;  // inBufferCount throws on this call (1-based), 0 never
    // When set, every output call throws kErrDeviceIo before the base fake records anything as
    // sent.
    bool failOutput = false;
    // Counts every inBufferCount call over the line's life and is never reset, so failInputCountAt
    // counts from the first read.
    int countCalls = 0;

    void setDtrEnable(bool on) override {
        log.push_back(on ? "dtr1" : "dtr0");
        FakeSerialLine::setDtrEnable(on);
    }
    std::set<int16_t> deadPorts;  // port numbers whose device cannot be opened
    void setPortOpen(bool open) override {
        // Only opening is refused, and only for the currently selected port number, so closing a
        // dead port still works. The throw comes before the base call and the log line, so a
        // failed open leaves no "open" entry; PortSwitchTable relies on this.
        if (open && deadPorts.count(commPort())) throw RuntimeError(kErrDeviceUnavailable, "Device unavailable");
        FakeSerialLine::setPortOpen(open);
        // Logged after the base call, so only opens and closes that did not throw appear.
        log.push_back((open ? "open " : "close ") + std::to_string(commPort()));
    }
    void output(const std::string& bytes) override {
        if (failOutput) throw RuntimeError(kErrDeviceIo, "Device I/O error");
        FakeSerialLine::output(bytes);
    }
    int16_t inBufferCount() override {
        // The pre-increment makes the first call number 1, so a value of 2 lets one read succeed
        // and fails the second; 0 never matches.
        if (++countCalls == failInputCountAt) throw RuntimeError(kErrDeviceIo, "Device I/O error");
        return FakeSerialLine::inBufferCount();
    }
};

// Records each write to the errors, status and action panels with its colour, in order. The text
// accessors return the last write, or an empty string if there was none. Writes to the log and
// battery panels are dropped.
struct RecordingPanels : Panels {
    struct Entry {
        std::string text;
        Colour colour;
    };
    std::vector<Entry> errors, status, action;
    void setLogPanel(const std::string&, Colour) override {}
    void setErrorsPanel(const std::string& t, Colour c) override { errors.push_back({t, c}); }
    void setStatusPanel(const std::string& t, Colour c) override { status.push_back({t, c}); }
    void setActionPanel(const std::string& t, Colour c) override { action.push_back({t, c}); }
    void setBatteryPanel(const std::string&, Colour) override {}
    std::string logPanelText() const override { return {}; }
    std::string errorsPanelText() const override { return errors.empty() ? "" : errors.back().text; }
    std::string statusPanelText() const override { return status.empty() ? "" : status.back().text; }
    void setHourglass() override {}
    void restoreMousePointer() override {}
};

class PortControllerTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeWaiter waiter{clock};
    Line line;
    RecordingPanels panels;
    Settings settings;
    LinkState link;
    CurrentMessage current;
    PortMarks shown;  // what the window was last told
    std::vector<RuntimeError> errorsShown;
    std::vector<std::string> messageWindow;
    int terminalEvents = 0;
    // The hooks are passed positionally: marks changed, error to show, message-window text,
    // terminal event. Each one stores what it receives in the fixture field declared above.
    PortController ctl{line,    waiter,  clock, panels, settings, link, current,
                       PortHooks{[this](const PortMarks& m) { shown = m; },
                                 [this](const RuntimeError& e) { errorsShown.push_back(e); },
                                 [this](const std::string& t) { messageWindow.push_back(t); },
                                 [this] { ++terminalEvents; }}};

    // Every line.raise in a test therefore runs the controller's comm handler at once, inside the
    // raise call.
    PortControllerTest() { line.onComm = [this] { ctl.comKRLineOnComm(); }; }

    void useModem(const std::string& init = "ATDT5551234") {
        settings.Modem_used = 1;
        settings.Modem_Initialization_String = init;
    }
    // Menus, buttons and the port tell the same story.
    void expectAgreement() {
        // Checks that the last marks the hook received equal the controller's own marks, and that
        // each open flag follows portOpen() while each close flag is its opposite.
        EXPECT_EQ(shown, ctl.marks());
        EXPECT_EQ(shown.openPortChecked, line.portOpen());
        EXPECT_EQ(shown.closePortChecked, !line.portOpen());
        EXPECT_EQ(shown.openPortPressed, line.portOpen());
        EXPECT_EQ(shown.closePortPressed, !line.portOpen());
    }
};

// Agree with expectAgreement for an open port: the open-side flags are set and the close-side
// flags are clear; kClosedMarks is the reverse.
const PortMarks kOpenMarks{true, false, true, false};
const PortMarks kClosedMarks{false, true, false, true};

}  // namespace

// Without a modem, opening sends nothing and waits no steps. It shows a red NO MESSAGE, resets
// IntervalState from 3 to 0 and stamps MessageTime with the clock's time, so arrival supervision
// counts from the opening.
TEST_F(PortControllerTest, OpenWithoutModemWaitsForMessages) {
    link.IntervalState = 3;
    clock.set(OleDate::fromParts(2026, 12, 14, 23, 59, 59));
    ctl.mnuOpenPortClick();
    EXPECT_TRUE(line.portOpen());
    EXPECT_EQ(shown, kOpenMarks);
    ASSERT_EQ(panels.errors.size(), 1u);
    EXPECT_EQ(panels.errors[0].text, "NO MESSAGE");
    EXPECT_EQ(panels.errors[0].colour, kColourRed);
    EXPECT_EQ(link.IntervalState, 0);
    EXPECT_EQ(current.MessageTime, clock.now());
    EXPECT_EQ(line.sent, "");
    EXPECT_EQ(waiter.steps(), 0);
}

// The check flags stay at their default false because only the pressed flag is sent. The modem
// settings are ignored, so nothing is sent and IntervalState stays at 3.
TEST_F(PortControllerTest, OpenWhenAlreadyOpenOnlyPressesTheButton) {
    line.setPortOpen(true);
    link.IntervalState = 3;
    useModem();
    ctl.mnuOpenPortClick();
    EXPECT_TRUE(shown.openPortPressed);
    EXPECT_FALSE(shown.openPortChecked);  // the check marks are not touched
    EXPECT_TRUE(panels.errors.empty());
    EXPECT_EQ(line.sent, "");
    EXPECT_EQ(link.IntervalState, 3);
}

// With the carrier up, nothing is sent. Otherwise the string goes out with "\r" and the dialogue
// goes on while each step brought input. It ends at the first quiet step: replies at 1,2,3 give 4
// steps, and replies at 1,3 stop after quiet step 2.
TEST_F(PortControllerTest, ModemDialogue) {
    struct Case {
        const char* name;
        bool carrier;
        std::vector<int> replySteps;  // steps after which the modem has sent something
        std::string sent;
        int steps;
    } cases[] = {
        {"carrier up", true, {}, "", 0},
        {"carrier down, silent modem", false, {}, "ATDT5551234\r", 1},
        {"replies over three steps", false, {1, 2, 3}, "ATDT5551234\r", 4},
        {"gap ends the dialogue", false, {1, 3}, "ATDT5551234\r", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own objects, so the fixture's controller and hooks see nothing of
        // these runs.
        FakeClock clk;
        FakeWaiter w(clk);
        Line l;
        RecordingPanels p;
        Settings s;
        s.Modem_used = 1;
        s.Modem_Initialization_String = "ATDT5551234";
        LinkState ls;
        CurrentMessage cm;
        PortMarks marks;
        PortHooks hooks;
        hooks.marksChanged = [&](const PortMarks& m) { marks = m; };
        PortController pc(l, w, clk, p, s, ls, cm, hooks);
        l.cd = c.carrier;
        bool eventsOffDuringDialogue = true;
        // Samples the receive threshold at every step; one nonzero reading fails the check, since
        // events must stay off until the dialogue ends.
        w.onStep = [&](int step) {
            eventsOffDuringDialogue = eventsOffDuringDialogue && l.rThreshold() == 0;
            for (int r : c.replySteps)
                if (r == step) l.feed("OK\r\n");
        };
        pc.mnuOpenPortClick();
        EXPECT_EQ(l.sent, c.sent);
        EXPECT_EQ(w.steps(), c.steps);
        EXPECT_TRUE(eventsOffDuringDialogue);
        // After any dialogue, the threshold is back at 1 with DTR and RTS raised.
        EXPECT_EQ(l.rThreshold(), 1);
        EXPECT_TRUE(l.dtrEnable());
        EXPECT_TRUE(l.rtsEnable());
        ASSERT_FALSE(p.errors.empty());
        EXPECT_EQ(p.errors.back().text, "Dialling");
        EXPECT_EQ(p.errors.back().colour, kColourBlack);
        EXPECT_EQ(marks, kOpenMarks);
    }
}

TEST_F(PortControllerTest, ModemThatNeverStopsTalkingIsCutAfterThirtySteps) {
    useModem();
    // The modem echoes on every step, so only the step limit ends the dialogue. An empty pending
    // buffer afterwards shows the controller consumed all the echoed input.
    waiter.onStep = [this](int) { line.feed("ATDT5551234\r"); };
    ctl.mnuOpenPortClick();
    EXPECT_EQ(waiter.steps(), PortController::kMaxModemSteps);
    EXPECT_EQ(line.pending, "");
    EXPECT_EQ(line.rThreshold(), 1);
    EXPECT_TRUE(line.dtrEnable());
    EXPECT_TRUE(line.rtsEnable());
    EXPECT_EQ(panels.errorsPanelText(), "Dialling");
    expectAgreement();
}

// A redial or a "NO CARRIER" handled while the opening's dialogue waits asks
// for the dialogue already under way: the string goes out once and receive
// events stay off until the running dialogue ends.
TEST_F(PortControllerTest, ModemDialogueAskedForInsideItselfRunsOnce) {
    useModem("ATZ");
    bool eventsOffDuringDialogue = true;
    // At steps 1 to 3, a nested sendModemInit joins the running dialogue instead of sending again,
    // and the OK keeps it going. Step 4 is quiet and ends it, so exactly one "ATZ\r" goes out.
    waiter.onStep = [this, &eventsOffDuringDialogue](int step) {
        if (step <= 3) {
            ctl.sendModemInit("ATZ");
            line.feed("OK\r\n");
        }
        eventsOffDuringDialogue = eventsOffDuringDialogue && line.rThreshold() == 0;
    };
    ctl.mnuOpenPortClick();
    EXPECT_EQ(line.sent, "ATZ\r");
    EXPECT_EQ(waiter.steps(), 4);
    EXPECT_TRUE(eventsOffDuringDialogue);
    EXPECT_EQ(line.rThreshold(), 1);
    EXPECT_TRUE(line.dtrEnable());
    EXPECT_TRUE(errorsShown.empty());
    expectAgreement();
    // Once it is over, the next request runs a dialogue of its own.
    waiter.onStep = nullptr;
    ctl.sendModemInit("ATZ");
    EXPECT_EQ(line.sent, "ATZ\rATZ\r");
}

// The device went away and the control closed the port by itself: every
// part that goes by the marks must see a closed port, also after a Close Port
// click, or the off-line file would refuse to open "while the port is open".
TEST_F(PortControllerTest, LostLineLeavesTheMarksClosed) {
    ctl.mnuOpenPortClick();
    ASSERT_TRUE(ctl.portMarkedOpen());
    // Calling the base class bypasses Line's logging and dead-port check, as when the control
    // closes the port by itself.
    line.FakeSerialLine::setPortOpen(false);  // closed by the control, not by a command
    ctl.portLost();
    EXPECT_FALSE(ctl.portMarkedOpen());
    EXPECT_EQ(shown, kClosedMarks);
    expectAgreement();
    ctl.mnuClosePortClick();
    EXPECT_FALSE(ctl.portMarkedOpen());
    expectAgreement();
    ctl.mnuOpenPortClick();
    EXPECT_TRUE(ctl.portMarkedOpen());
    expectAgreement();
}

TEST_F(PortControllerTest, ClosePortDuringTheDialogueWins) {
    useModem();
    // Input arrives at every step, yet the close at step 2 ends the dialogue there. The port ends
    // closed, the panel shows OFF-line and no error is reported.
    waiter.onStep = [this](int step) {
        line.feed("CONNECT\r\n");
        if (step == 2) ctl.mnuClosePortClick();
    };
    ctl.mnuOpenPortClick();
    EXPECT_EQ(waiter.steps(), 2);
    EXPECT_FALSE(line.portOpen());
    EXPECT_EQ(panels.errorsPanelText(), "OFF-line");
    EXPECT_TRUE(errorsShown.empty());
    expectAgreement();
}

TEST_F(PortControllerTest, FailingModemStepStillRestoresTheLine) {
    struct Case {
        const char* name;
        bool failOutput;
        int failCountAt;
    } cases[] = {{"send fails", true, 0}, {"reading the count fails", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line l;
        l.setPortOpen(true);
        l.failOutput = c.failOutput;
        l.failInputCountAt = c.failCountAt;
        FakeClock clk;
        FakeWaiter w(clk);
        w.onStep = [&](int) { l.feed("NO DIALTONE\r\n"); };
        RecordingPanels p;
        Settings s;
        LinkState ls;
        CurrentMessage cm;
        PortController pc(l, w, clk, p, s, ls, cm, PortHooks{});
        // Called directly, the failure propagates to the caller. Even so, the threshold, DTR and
        // RTS are restored.
        EXPECT_THROW(pc.sendModemInit("ATZ"), RuntimeError);
        EXPECT_EQ(l.rThreshold(), 1);
        EXPECT_TRUE(l.dtrEnable());
        EXPECT_TRUE(l.rtsEnable());
    }
}

TEST_F(PortControllerTest, FailedModemDialogueLeavesThePortClosedAndSaysSo) {
    useModem();
    line.failOutput = true;
    // Through the menu, the same failure is caught and reported once through the error hook. The
    // port closes with DTR low, and "Dialling" never reaches the errors panel.
    ctl.mnuOpenPortClick();
    ASSERT_EQ(errorsShown.size(), 1u);
    EXPECT_EQ(errorsShown[0].number, kErrDeviceIo);
    EXPECT_FALSE(line.portOpen());
    EXPECT_FALSE(line.dtrEnable());
    expectAgreement();
    for (const auto& e : panels.errors) EXPECT_NE(e.text, "Dialling");
}

TEST_F(PortControllerTest, PortThatCannotBeOpenedIsReported) {
    // failOpen is the base fake's own flag, separate from deadPorts. The failure reaches only the
    // error hook; no panel is written.
    line.failOpen = true;
    ctl.mnuOpenPortClick();
    ASSERT_EQ(errorsShown.size(), 1u);
    EXPECT_EQ(errorsShown[0].number, kErrDeviceUnavailable);
    EXPECT_FALSE(line.portOpen());
    EXPECT_EQ(shown, kClosedMarks);
    EXPECT_TRUE(panels.errors.empty());
    expectAgreement();
}

TEST_F(PortControllerTest, CloseDropsDtrSoTheModemHangsUp) {
    useModem();
    ctl.mnuOpenPortClick();
    ASSERT_TRUE(line.dtrEnable());
    line.log.clear();
    ctl.mnuClosePortClick();
    EXPECT_FALSE(line.portOpen());
    ASSERT_GE(line.log.size(), 2u);
    // DTR must drop just before the close, as the second-to-last log entry. Afterwards the status
    // panel is cleared once, in black.
    EXPECT_EQ(line.log[line.log.size() - 2], "dtr0");
    EXPECT_EQ(line.log.back(), "close 1");
    EXPECT_EQ(shown, kClosedMarks);
    EXPECT_EQ(panels.errors.back().text, "OFF-line");
    EXPECT_EQ(panels.errors.back().colour, kColourRed);
    ASSERT_EQ(panels.status.size(), 1u);
    EXPECT_EQ(panels.status[0].text, "");
    EXPECT_EQ(panels.status[0].colour, kColourBlack);
}

TEST_F(PortControllerTest, CloseWhenClosedOnlyPressesTheButton) {
    ctl.mnuClosePortClick();
    EXPECT_TRUE(shown.closePortPressed);
    EXPECT_TRUE(panels.errors.empty());
    EXPECT_TRUE(panels.status.empty());
    EXPECT_TRUE(line.log.empty());
}

TEST_F(PortControllerTest, LineErrorsAreShownAndTheLineIsDumped) {
    struct Case {
        int16_t event;
        const char* panel;
    } cases[] = {{kCommEventOverrun, "Overrun"}, {kCommEventRxParity, "Parity Error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        panels.errors.clear();
        panels.action.clear();
        messageWindow.clear();
        line.setPortOpen(true);
        // The fixture is reused across cases, so the panels and message window are cleared each
        // time, and waiter steps are measured as a difference.
        line.feed("\x01NX17 garb");
        // The rest of the burst arrives during the first step, then the line is quiet.
        waiter.onStep = [this, first = true](int) mutable {
            if (first) line.feed("age");
            first = false;
        };
        const int before = waiter.steps();
        line.raise(c.event);
        ASSERT_EQ(panels.errors.size(), 1u);
        EXPECT_EQ(panels.errors[0].text, c.panel);
        EXPECT_EQ(panels.errors[0].colour, kColourRed);
        ASSERT_EQ(messageWindow.size(), 1u);
        // The dump is the prefix plus everything read until the line went quiet, both parts of the
        // burst joined.
        EXPECT_EQ(messageWindow[0], "The following message dumped:\n\r\x01NX17 garbage");
        EXPECT_EQ(line.pending, "");
        EXPECT_EQ(waiter.steps() - before, 3);
        // During recovery the action panel shows "Recovery from error"; it is cleared afterwards,
        // with the threshold at 1 and parity replacement empty.
        ASSERT_EQ(panels.action.size(), 2u);
        EXPECT_EQ(panels.action[0].text, "Recovery from error");
        EXPECT_EQ(panels.action[1].text, "");
        EXPECT_EQ(line.rThreshold(), 1);
        EXPECT_EQ(line.parityReplace(), "");
    }
}

TEST_F(PortControllerTest, OtherEventsAndTheTerminal) {
    line.setPortOpen(true);
    line.feed("data");
    // A receive event is not handled here: the data stays pending for the receive clock.
    line.raise(kCommEvReceive);
    EXPECT_TRUE(panels.errors.empty());
    EXPECT_EQ(line.pending, "data");  // the receive clock reads it

    // While the terminal is active, error events go to the terminal hook instead of the panels and
    // the message window.
    link.TerminalActive = true;
    line.raise(kCommEventRxParity);
    EXPECT_EQ(terminalEvents, 1);
    EXPECT_TRUE(panels.errors.empty());
    EXPECT_TRUE(messageWindow.empty());
}

TEST_F(PortControllerTest, EventDuringRecoveryIsDroppedAndClosedPortDumpsNothing) {
    // Each recovery step raises an overrun. It is dropped because the parity error's recovery is
    // still running. The port is closed, so the dump holds only the prefix.
    waiter.onStep = [this](int) { line.raise(kCommEventOverrun); };
    line.raise(kCommEventRxParity);
    ASSERT_EQ(panels.errors.size(), 1u);
    EXPECT_EQ(panels.errors[0].text, "Parity Error");
    ASSERT_EQ(messageWindow.size(), 1u);
    EXPECT_EQ(messageWindow[0], "The following message dumped:\n\r");
    // The handler is free again afterwards.
    waiter.onStep = nullptr;
    line.raise(kCommEventOverrun);
    EXPECT_EQ(panels.errors.back().text, "Overrun");
}

TEST_F(PortControllerTest, TimeAxisLabelRestartsIntervalLearning) {
    link.IntervalState = 4;
    // A click on the time-axis label resets IntervalState from 4 to 0.
    ctl.lblXaxisClick();
    EXPECT_EQ(link.IntervalState, 0);
}

TEST_F(PortControllerTest, HangUpPulsesDtrAndPutsItBack) {
    line.setDtrEnable(true);
    line.log.clear();
    ctl.hangUpModem();
    // Starting from DTR high with a cleared log, hanging up writes high, low, then high again.
    EXPECT_EQ(line.log, (std::vector<std::string>{"dtr1", "dtr0", "dtr1"}));
}

TEST_F(PortControllerTest, PortSwitchTable) {
    struct Case {
        const char* name;
        bool openBefore;
        int16_t to;
        std::set<int16_t> dead;
        int16_t portAfter;
        bool openAfter;
        std::vector<std::string> log;
        bool fails;
    } cases[] = {
        {"same port while open", true, 1, {}, 1, true, {}, false},
        {"new port while open", true, 2, {}, 2, true, {"close 1", "open 2"}, false},
        {"new port while closed", false, 2, {}, 2, false, {}, false},
        {"new port fails, old one reopened", true, 2, {2}, 1, true, {"close 1", "open 1"}, true},
        {"both fail: old number, closed", true, 2, {1, 2}, 1, false, {"close 1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line.deadPorts.clear();
        // Each case starts from port 1, closed. If the case needs the port open, it opens through
        // the controller so the marks follow.
        if (line.portOpen()) line.setPortOpen(false);
        line.setCommPort(1);
        if (c.openBefore) ctl.mnuOpenPortClick();
        line.log.clear();
        panels.errors.clear();
        // The dead ports are set only after the initial open, so that open always succeeds.
        line.deadPorts = c.dead;

        bool failed = false;
        try {
            ctl.switchPort(c.to);
        } catch (const RuntimeError& e) {
            failed = true;
            EXPECT_EQ(e.number, kErrDeviceUnavailable);
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(line.commPort(), c.portAfter);
        EXPECT_EQ(line.portOpen(), c.openAfter);
        std::vector<std::string> opens;
        for (const auto& l : line.log)
            if (l.rfind("open", 0) == 0 || l.rfind("close", 0) == 0) opens.push_back(l);
        EXPECT_EQ(opens, c.log);
        expectAgreement();
        // A port that was open and ends closed says so in the panels too.
        const bool lost = c.openBefore && !c.openAfter;
        EXPECT_EQ(!panels.errors.empty() && panels.errors.back().text == "OFF-line", lost);
        EXPECT_TRUE(errorsShown.empty());  // the dialog reports, not the controller
    }
}
