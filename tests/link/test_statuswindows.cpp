// The received-message and status-message windows and the instrument status
// dialog, driven offscreen: what they show, how they close, and the
// dialog's commands against a scripted line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/settings.h"
#include "link/instrument.h"
#include "link/messagewindows.h"
#include "link/statusdialog.h"
#include "sim/generator.h"
#include "test_util.h"

namespace nb {
namespace {

std::string title() { return "NUBIRON - 1"; }

// CRLF, a lone CR and a lone LF each give one break, so "\n\r" gives two. Bytes are read as
// Latin-1 and shown as the matching characters.
TEST(TextForDisplay, EveryLineEndBreaksALineAndBytesStayLatin1) {
    struct Case {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"a\nb", "a\nb"},
        {"dumped:\n\rx", "dumped:\n\nx"},
        {"\r\r\n", "\n\n"},
        {"caf\xe9 \xb0", QString::fromUtf8("caf\xc3\xa9 \xc2\xb0")},
    };
    for (const auto& c : cases) EXPECT_EQ(textForDisplay(c.bytes), c.shown) << c.bytes;
}

// The text is filled while the window is hidden and shows newest first, with the cursor at the
// top. The close box hides the window and calls the hook once. A shown window shows each new entry
// right away.
TEST(MessageWindowWidget, FilledWhileHiddenHiddenByItsCloseBox) {
    MessageWindowText text;
    int hidden = 0;
    MessageWindow w(text, title, [&] { ++hidden; });
    text.add("first\r\n");
    text.add("second\r\n");
    EXPECT_FALSE(w.isVisible());

    w.showWindow();
    EXPECT_EQ(w.windowTitle(), "Message [NUBIRON - 1]");
    EXPECT_TRUE(w.textBox()->toPlainText().startsWith("second\nfirst\n"));
    EXPECT_EQ(w.textBox()->textCursor().position(), 0);

    // Typing changes nothing.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w.textBox(), &key);
    EXPECT_TRUE(w.textBox()->toPlainText().startsWith("second\nfirst\n"));

    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(hidden, 1);
    text.add("third\r\n");
    w.showWindow();
    EXPECT_TRUE(w.textBox()->toPlainText().startsWith("third\nsecond\n"));
    // A shown window follows at once.
    text.add("fourth\r\n");
    EXPECT_TRUE(w.textBox()->toPlainText().startsWith("fourth\nthird\n"));
}

// An instrument that answers every command with its prompt at the next step.
class PromptLine : public FakeSerialLine {
public:
    // Answers waiting for the next step, added to on each command.
    std::string due;
    std::string report;  // the answer to the status command when set
    // CLOSE gets "LINE CLOSED". GET STATUS gets the set report and the prompt. Any other command
    // gets a REPORT echo of itself, without its CR, and the prompt.
    void output(const std::string& bytes) override {
        FakeSerialLine::output(bytes);
        if (bytes == "CLOSE\r")
            due += "\r\nLINE CLOSED\r\n";
        else if (bytes == "GET STATUS\r" && !report.empty())
            due += report + "\r\nROZER";
        else
            due += "\r\nREPORT " + bytes.substr(0, bytes.size() - 1) + "\r\nROZER";
    }
    // Feeds everything due, so each answer arrives whole at the next step.
    void step() {
        feed(due);
        due.clear();
    }
};

// A waiter whose yield lets a test act as the event loop would.
class YieldingWaiter : public Waiter {
public:
    explicit YieldingWaiter(FakeClock& clock) : inner(clock) {}
    void waitStep(int ms) override { inner.waitStep(ms); }
    // Runs the test's hook where the code under test lets events be handled, e.g. to deliver a
    // second click.
    void yield() override {
        if (onYield) onYield();
    }
    FakeWaiter inner;
    std::function<void()> onYield;
};

class StatusLogRecord : public StatusLog {
public:
    bool on = true;
    std::string written;
    bool loggingOn() const override { return on; }
    void appendStatusLog(const std::string& bytes) override { written += bytes; }
};

class StatusWindowsTest : public ::testing::Test {
protected:
    // Sets up a KR30 with logging on, an open port and an OK panel. Each wait step advances the
    // line, then runs the test's hook.
    StatusWindowsTest() {
        settings.CEILOMETER = kKR30;
        settings.Status_Log = 1;
        line.setPortOpen(true);
        panels.setStatusPanel("Status: OK", 0);
        waiter.inner.onStep = [this](int) {
            line.step();
            if (duringStep) duringStep();
        };
    }
    // Counts each "OPEN\r" sent by searching past every match, so it tells how many dialogues
    // began.
    int opens() const {
        int n = 0;
        for (size_t p = 0; (p = line.sent.find("OPEN\r", p)) != std::string::npos; ++p) ++n;
        return n;
    }

    Settings settings;
    CurrentMessage current;
    LinkState link;
    FakeClock clock;
    YieldingWaiter waiter{clock};
    PromptLine line;
    testutil::KeyedPanels panels;
    StatusMessageText statusText;
    StatusLogRecord statusLog;
    std::vector<std::string> messages;
    std::function<void()> duringStep;
    bool mainEnabled = true;
    // Shows the enquiry's text and reads the link state to decide whether it may close. Any
    // message it raises is recorded.
    StatusMessageWindow smsg{statusText, link, title, [this](const std::string& t) { messages.push_back(t); }};
    StatusEnquiry enquiry{line, waiter, clock, panels, settings, current, link, statusText, statusLog,
                          StatusEnquiryHooks{[this] {
                                                 // The busy-pointer hook also shows the status
                                                 // window, so each enquiry brings it up.
                                                 smsg.showWindow();
                                                 smsg.setBusyPointer(true);
                                             },
                                             [this] { smsg.setBusyPointer(false); },
                                             [this](bool on) { mainEnabled = on; },
                                             [this](const std::string& t) { messages.push_back(t); }}};
    int rebuilds = 0;
    int closed = 0;
    StatusDialog dialog{settings, waiter, enquiry,
                        StatusDialog::Hooks{[this] {
                                                ++rebuilds;
                                                // Each rebuild sets the status text with CR
                                                // separators and the port state. The dialog shows
                                                // the CRs as line breaks.
                                                dialog.setStatus("Message Interval: 15 s\rUnits are FEET",
                                                                 line.portOpen());
                                            },
                                            [this] { smsg.showWindow(); },
                                            [this](const std::string& t) { messages.push_back(t); },
                                            [this] { ++closed; }}};
};

// While the enquiry runs, close is refused and the window stays, with the busy text shown as a
// message. After the enquiry the main window is enabled again.
TEST_F(StatusWindowsTest, StatusWindowRefusesToCloseWhileTheEnquiryRuns) {
    bool stayed = false;
    duringStep = [&] {
        if (!stayed) stayed = !smsg.close() && smsg.isVisible();
    };
    enquiry.requestStatusMessage();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages, std::vector<std::string>{StatusMessageWindow::kBusyText});
    EXPECT_TRUE(mainEnabled);
    EXPECT_EQ(smsg.windowTitle(), "Status Message [NUBIRON - 1]");
    EXPECT_TRUE(smsg.textBox()->toPlainText().contains("REPORT GET STATUS"));
    // After the enquiry the close box hides it.
    EXPECT_TRUE(smsg.close());
    EXPECT_FALSE(smsg.isVisible());
}

TEST_F(StatusWindowsTest, DialogShowsTheStatusTextAndFollowsThePort) {
    dialog.showDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(dialog.statusTextLabel()->text(), "Message Interval: 15 s\nUnits are FEET");
    EXPECT_EQ(dialog.windowTitle(), "Status");
    const QRect screen = dialog.screen()->geometry();
    // The dialog sits centred across the screen's width, within 2 pixels.
    EXPECT_NEAR(dialog.x() + dialog.width() / 2, screen.center().x(), 2);
    // The three enquiry controls follow the port state. Close stays enabled either way.
    for (bool open : {false, true}) {
        dialog.setStatus("x", open);
        EXPECT_EQ(dialog.getStatusButton()->isEnabled(), open);
        EXPECT_EQ(dialog.viewStatusWindowButton()->isEnabled(), open);
        EXPECT_EQ(dialog.explanation()->isEnabled(), open);
        EXPECT_TRUE(dialog.closeButton()->isEnabled());
    }
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closed, 1);
    // Shown again it is rebuilt; it is the same dialog.
    dialog.showDialog();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_TRUE(dialog.close());
    EXPECT_EQ(closed, 2);
}

TEST_F(StatusWindowsTest, GetStatusClosesTheDialogLogsInOrderAndAsksOnce) {
    dialog.showDialog();
    const std::string dt = formatShortDate(clock.now()) + " " + formatTime(clock.now());
    // The second click of a double click arrives while the first yields.
    waiter.onYield = [&] {
        waiter.onYield = nullptr;
        dialog.getStatusButton()->click();
    };
    dialog.getStatusButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closed, 1);
    // One OPEN shows that the second click during the yield did not start a second dialogue.
    EXPECT_EQ(opens(), 1);
    EXPECT_TRUE(smsg.isVisible());
    // The header with date, time and panel is logged first, then the status reply.
    EXPECT_EQ(statusLog.written, dt + "\r\nStatus: OK\r\n\r\n" + "\r\nREPORT GET STATUS\r\n" + "\r\n");
    // A press during an enquiry that is already running does nothing.
    dialog.showDialog();
    // A click made from inside a step of a running enquiry is ignored, so the dialog stays shown.
    duringStep = [&] {
        duringStep = nullptr;
        dialog.getStatusButton()->click();
    };
    enquiry.requestStatusMessage();
    EXPECT_EQ(opens(), 2);
    EXPECT_TRUE(dialog.isVisible());
}

// With KR15 each command only shows its message box. The dialog stays open and nothing is sent or
// logged. The view command also works for NX17.
TEST_F(StatusWindowsTest, CommandsOfADialogForKR15AnswerWithABox) {
    settings.CEILOMETER = kKR15;
    dialog.showDialog();
    dialog.getStatusButton()->click();
    dialog.viewStatusWindowButton()->click();
    EXPECT_EQ(messages, (std::vector<std::string>{"Function available only with NX17, NX29, KR90 and KR30",
                                                  "Function available only with KR90 and KR30"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(statusLog.written, "");

    settings.CEILOMETER = kNX17;
    dialog.viewStatusWindowButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(smsg.isVisible());
}

// Each class checks its hooks in its constructor and throws invalid_argument for a null one.
TEST_F(StatusWindowsTest, AMissingHookIsAConstructionError) {
    StatusEnquiryHooks noMessageBox{[] {}, [] {}, [](bool) {}, nullptr};
    EXPECT_THROW(StatusEnquiry(line, waiter, clock, panels, settings, current, link, statusText, statusLog,
                               noMessageBox),
                 std::invalid_argument);
    const auto box = [](const std::string&) {};
    EXPECT_THROW(StatusCommands(settings, waiter, enquiry, StatusCommandHooks{[] {}, nullptr, box}),
                 std::invalid_argument);
    EXPECT_THROW(StatusDialog(settings, waiter, enquiry, StatusDialog::Hooks{[] {}, [] {}, box, nullptr}),
                 std::invalid_argument);
    MessageWindowText text;
    EXPECT_THROW(MessageWindow(text, title, nullptr), std::invalid_argument);
    EXPECT_THROW(StatusMessageWindow(statusText, link, nullptr, [](const std::string&) {}), std::invalid_argument);
}

// With logging off the enquiry still runs and fills the window, but writes nothing to the log.
TEST_F(StatusWindowsTest, LoggingOffWritesNothingButStillAsks) {
    statusLog.on = false;
    dialog.showDialog();
    dialog.getStatusButton()->click();
    EXPECT_EQ(statusLog.written, "");
    EXPECT_EQ(opens(), 1);
    EXPECT_NE(statusText.text().find("REPORT GET STATUS"), std::string::npos);
}

// Renders the three windows with some traffic into PNGs for a look by eye.
// Not part of the test run; start it by hand:
//   test_link --gtest_also_run_disabled_tests --gtest_filter='*RenderStatusWindows*'
// and open status-*.png in $NUBIRON_SHOT_DIR (default /tmp).
TEST_F(StatusWindowsTest, DISABLED_RenderStatusWindows) {
    const char* dirEnv = std::getenv("NUBIRON_SHOT_DIR");
    // Uses /tmp when the variable is unset.
    const QString dir = QString::fromLocal8Bit(dirEnv ? dirEnv : "/tmp");

    MessageWindowText received;
    MessageWindow debug(received, title, [] {});
    const std::string frame = std::string("\x01KR30103\x02\r\n") + "30 00560 01230 ///// 0C000000\r\n" +
                              "00100 0 0000100 0300 100 +34 067 +89 +45 002 -0\r\n" + "0008 \xe9\x03\r\n";
    received.add("The following message received: 14.12.2026 11:59:30\r\n" + frame);
    received.add("The following message dumped:\n\r\x01KR30 garb");
    received.add("Receiving Error, got the following message\r\n\x01KQ30103\x02\r\n30 00560\x03\r\n");
    received.add("The following message received: 14.12.2026 12:00:00\r\n" + frame);
    debug.showWindow();

    // Two enquiries give two entries. The first is answered with the echo, the second with a
    // report built by the simulator from these status digits.
    current.StatusDigits = {0, 0, 0xC, 0, 0, 1, 0, 0};
    panels.setStatusPanel("Status: WARN", 128);
    enquiry.requestStatusMessage();
    sim::MessageOptions o;
    o.statusDigits = "00C00100";
    o.metres = true;
    line.report = sim::statusReport(kKR30, o);
    enquiry.requestStatusMessage();
    smsg.showWindow();

    dialog.showDialog();
    dialog.setStatus("Message Interval: 30 s\rTilt Angle:0\rWindow contaminated (W)\rBattery low (W)\r"
                     "Units are METERS",
                     true);
    dialog.adjustSize();

    QCoreApplication::processEvents();
    EXPECT_TRUE(debug.grab().save(dir + "/status-frmDebug.png"));
    EXPECT_TRUE(smsg.grab().save(dir + "/status-frmSmsg.png"));
    EXPECT_TRUE(dialog.grab().save(dir + "/status-frmStatus.png"));
    // Grabbed a second time with the port closed, to show the disabled controls and the
    // undefined-interval text.
    dialog.setStatus("Message Interval: Not yet defined. (used value 15 s)\rUnits are FEET", false);
    EXPECT_TRUE(dialog.grab().save(dir + "/status-frmStatus-closed.png"));
}

}  // namespace
}  // namespace nb
