// The status enquiry against a scripted instrument on the fake line: the
// dialogue's order, its bounded waits, what reaches the status-message
// window and the status log, and that the state is always restored.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/settings.h"
#include "link/instrument.h"
#include "link/linewait.h"
#include "link/portcontroller.h"
#include "link/status.h"
#include "link/statusenquiry.h"
#include "platform/errors.h"
#include "test_util.h"

namespace nb {
namespace {

// The reply to "OPEN", ending in the prompt that marks the end of each answer.
const std::string kOpenReply = "\r\nLINE OPENED FOR OPERATOR COMMANDS\r\n\r\nROZER";
// The body of the status reply. The enquiry keeps everything before the prompt, so this string
// alone is the expected status text.
const std::string kReport = "\r\nNX29 STATUS   UNIT 1\r\nALARM/WARNING/STATUS    c00000000000\r\n";

// A line that never stops delivering: a new character has come whenever the
// count is read.
class BabblingLine : public FakeSerialLine {
public:
    // While set, each read of the count adds one 'x'. The line is then never quiet, which
    // exercises the step bound.
    bool babble = true;
    int16_t inBufferCount() override {
        if (babble) feed("x");
        return FakeSerialLine::inBufferCount();
    }
};

// An instrument behind the fake line. Each command's answer comes in chunks:
// chunk 0 at once, chunk k at the k-th wait step after the command.
class Instrument : public BabblingLine {
public:
    // Babbling is off by default so scripted answers arrive alone. A test may turn it on.
    Instrument() { babble = false; }
    // Maps an exact command, trailing CR included, to its answer chunks. A command with no entry
    // gets no answer.
    std::map<std::string, std::vector<std::string>> answers;
    std::vector<std::string> commands;
    bool failOutput = false;
    bool failCount = false;

    // Records the command, then schedules chunk k for step_ + k. Delivering right away feeds chunk
    // 0 at once; the rest waits for later steps.
    void output(const std::string& bytes) override {
        if (failOutput) throw RuntimeError(kErrDeviceIo, "Device I/O error");
        FakeSerialLine::output(bytes);
        commands.push_back(bytes);
        const auto it = answers.find(bytes);
        if (it == answers.end()) return;
        for (size_t k = 0; k < it->second.size(); ++k) due_.push_back({step_ + static_cast<int>(k), it->second[k]});
        deliver();
    }
    // Can throw on each count read, to test a failing read. Otherwise it falls back to the
    // babbling behaviour.
    int16_t inBufferCount() override {
        if (failCount) throw RuntimeError(kErrOverflow, "Overflow");
        return BabblingLine::inBufferCount();
    }
    // Called once per wait step through the waiter, so chunk k of an answer arrives on the k-th
    // step after its command.
    void step() {
        ++step_;
        deliver();
    }
    // The prompt after "OPEN" and the report after the status command, one
    // step after each; "CLOSE" is answered too.
    void answerNormally(const std::string& statusCommand, const std::string& report = kReport + "ROZER") {
        answers["OPEN\r"] = {"", kOpenReply};
        answers[statusCommand + "\r"] = {"", report};
        answers["CLOSE\r"] = {"", "\r\nLINE CLOSED\r\n"};
    }

private:
    // Feeds every chunk now due, in scheduling order, and erases it so it is fed only once. Later
    // chunks stay queued.
    void deliver() {
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->first <= step_) {
                feed(it->second);
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<std::pair<int, std::string>> due_;
    int step_ = 0;
};

// Records what the enquiry logs. It can say logging is off, or throw on a write to test a failing
// log.
class FakeStatusLog : public StatusLog {
public:
    bool on = true;
    bool fail = false;
    std::string written;
    bool loggingOn() const override { return on; }
    void appendStatusLog(const std::string& bytes) override {
        if (fail) throw RuntimeError(kErrPathNotFound, "Path not found");
        written += bytes;
    }
};

// Sets up an NX29 with status logging on, an open port and an ALARM panel. Every collaborator the
// enquiry needs is faked and can be inspected.
class EnquiryTest : public ::testing::Test {
protected:
    EnquiryTest() {
        settings.CEILOMETER = kNX29;
        settings.Status_Log = 1;
        line.setPortOpen(true);
        panels.setStatusPanel("Status: ALARM", 128);
        // Bits 8 and 4 of digit 0 give the two NX alarm lines, "Transmitter shut-off (A)" and
        // "Transmitter failure (A)".
        current.StatusDigits[0] = 0xC;  // two alarms: lines separated by CR
        // Each wait step advances the instrument by one step, then runs the test's hook. This lets
        // a test act in the middle of the dialogue.
        waiter.onStep = [this](int) {
            line.step();
            if (duringStep) duringStep();
        };
    }
    std::string alarms() const { return getAlarmWarningText(settings.CEILOMETER, current.StatusDigits); }
    // The entry the window gets for a status text, at the clock's time now.
    std::string entryFor(const std::string& statusText) const {
        // The expected window entry: a blank line, then date and time, the panel text, the alarm
        // lines, a blank line and the status text. crLfLineEnds turns the alarm text's lone CRs
        // into CRLF.
        const std::string dt = formatShortDate(clock.now()) + " " + formatTime(clock.now());
        return crLfLineEnds("\r\n" + dt + "\r\nStatus: ALARM\r\n" + alarms() + "\r\n\r\n" + statusText + "\r\n");
    }
    // The window's effects and the busy counter while they happen.
    void expectRestored() {
        EXPECT_EQ(link.StatusEnquiryBusy, 0);
        EXPECT_FALSE(enquiry.busy());
        EXPECT_EQ(events, (std::vector<std::string>{"disable", "busy pointer", "normal pointer", "enable"}));
        EXPECT_EQ(line.pending, "");  // what came after the dialogue is discarded
        EXPECT_EQ(panels.text("Errors"), "Status Msg");
    }

    Settings settings;
    CurrentMessage current;
    LinkState link;
    FakeClock clock;
    FakeWaiter waiter{clock};
    Instrument line;
    testutil::KeyedPanels panels;
    StatusMessageText window;
    FakeStatusLog statusLog;
    std::vector<std::string> events;
    std::function<void()> duringStep;
    // Each hook only records its event, so a test sees the order of UI effects and any message box
    // text.
    StatusEnquiry enquiry{line, waiter, clock, panels, settings, current, link, window, statusLog,
                          StatusEnquiryHooks{[this] { events.push_back("busy pointer"); },
                                             [this] { events.push_back("normal pointer"); },
                                             [this](bool on) { events.push_back(on ? "enable" : "disable"); },
                                             [this](const std::string& t) { events.push_back("box:" + t); }}};
};

// Checks on every step that the busy counter stays at 1 for the whole dialogue, not only at its
// start.
TEST_F(EnquiryTest, NormalAnswerGoesToTheWindowAndTheStatusLog) {
    line.answerNormally("status");
    bool heldDuringDialogue = true;
    duringStep = [&] { heldDuringDialogue = heldDuringDialogue && link.StatusEnquiryBusy == 1; };
    enquiry.requestStatusMessage();

    EXPECT_EQ(line.commands, (std::vector<std::string>{"OPEN\r", "status\r", "CLOSE\r"}));
    // One step delivers the OPEN prompt and one the report. The third is the wait after CLOSE.
    EXPECT_EQ(waiter.steps(), 3);  // one per reply and one after "CLOSE"
    EXPECT_TRUE(heldDuringDialogue);
    EXPECT_EQ(window.text(), entryFor(kReport));
    // The alarm lines, separated by CR alone in their text, read as lines.
    EXPECT_NE(window.text().find("Transmitter shut-off (A)\r\nTransmitter failure (A)\r\n"), std::string::npos);
    // The prompt and anything after it are cut off. The log gets the reply followed by CRLF.
    EXPECT_EQ(statusLog.written, kReport + "\r\n");
    expectRestored();
}

// NX types are asked with "status", every KR and MV type with "GET STATUS". Entries build up
// newest first, so only the front of the window is compared.
TEST_F(EnquiryTest, StatusCommandPerType) {
    const std::vector<std::pair<int16_t, std::string>> cases = {
        {kNX17, "status"}, {kNX29, "status"}, {kKR90, "GET STATUS"},
        {kKR30, "GET STATUS"}, {kKR15, "GET STATUS"}, {kMV66, "GET STATUS"}};
    for (const auto& [type, command] : cases) {
        SCOPED_TRACE(type);
        settings.CEILOMETER = type;
        line.commands.clear();
        line.answerNormally(command);
        enquiry.requestStatusMessage();
        EXPECT_EQ(line.commands, (std::vector<std::string>{"OPEN\r", command + "\r", "CLOSE\r"}));
        EXPECT_EQ(window.text().substr(0, entryFor(kReport).size()), entryFor(kReport));
    }
}

// With no answer each reply read gives up after its passes. The dialogue still sends CLOSE, and
// the failure text stands in for the status text.
TEST_F(EnquiryTest, SilentInstrumentEndsAfterItsStepsWithTheFailureText) {
    enquiry.requestStatusMessage();
    EXPECT_EQ(line.commands, (std::vector<std::string>{"OPEN\r", "status\r", "CLOSE\r"}));
    // Four passes of one step for each reply read, one step after "CLOSE".
    EXPECT_EQ(waiter.steps(), 2 * kReplyPasses + 1);
    const std::string failure = "Status message enquiring failed!\r\n";
    EXPECT_EQ(window.text(), entryFor(failure));
    EXPECT_EQ(statusLog.written, failure + "\r\n");
    expectRestored();
}

TEST_F(EnquiryTest, BabblingLineEndsAtTheBound) {
    line.babble = true;
    enquiry.requestStatusMessage();
    // Every pass of each reply read and the wait after CLOSE run up to the step bound, since the
    // count never stops rising.
    EXPECT_EQ(waiter.steps(), 2 * kReplyPasses * kQuietLineMaxSteps + kQuietLineMaxSteps);
    EXPECT_EQ(statusLog.written, "Status message enquiring failed!\r\n\r\n");
    line.babble = false;
    expectRestored();
}

// The reply is cut at the first upper-case "ROZER" only. Lower-case "rozer" is kept as text, and
// line ends reach the log as received.
TEST_F(EnquiryTest, ReplyIsCutAtThePromptInItsOwnCase) {
    struct Case {
        const char* name;
        std::string reply;
        std::string statusText;
    } cases[] = {
        {"prompt at the start", "ROZER\r\n", ""},
        {"prompt only in lower case", "\r\nUNIT OK\r\nrozer", "\r\nUNIT OK\r\nrozer"},
        {"text after the prompt", "A\r\nROZER\r\nB", "A\r\n"},
        {"lower case before the prompt", "a rozer b ROZER", "a rozer b "},
        {"lines ended by LF or CR alone", "L1\nL2\rL3\r\nROZER", "L1\nL2\rL3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        statusLog.written.clear();
        line.answerNormally("status", c.reply);
        enquiry.requestStatusMessage();
        EXPECT_EQ(statusLog.written, c.statusText + "\r\n");
        EXPECT_EQ(window.text().substr(0, entryFor(c.statusText).size()), entryFor(c.statusText));
    }
}

// Chunks come at steps 1, 2 and 3 after the command. A rising count keeps the same pass reading,
// so all three parts are joined before the prompt.
TEST_F(EnquiryTest, ReplyInBurstsIsCollectedByOnePass) {
    line.answers["OPEN\r"] = {"", kOpenReply};
    // Each burst raises the count before the next step starts.
    line.answers["status\r"] = {"\r\nPART 1", "\r\nPART 2", "\r\nPART 3\r\nROZER"};
    enquiry.requestStatusMessage();
    EXPECT_EQ(statusLog.written, "\r\nPART 1\r\nPART 2\r\nPART 3\r\n\r\n");
    // One step for "OPEN", three for the bursts, one to see it quiet, one after "CLOSE".
    EXPECT_EQ(waiter.steps(), 6);
}

// A nested call made from inside a wait step must return without a single step. The outer dialogue
// then finishes as usual.
TEST_F(EnquiryTest, SecondRequestDuringAnEnquiryReturnsAtOnce) {
    line.answerNormally("status");
    int refusedSteps = -1;
    duringStep = [&] {
        if (refusedSteps >= 0) return;
        const int before = waiter.steps();
        enquiry.requestStatusMessage();
        // A difference of 0 means the second call took no wait step at all.
        refusedSteps = waiter.steps() - before;
    };
    enquiry.requestStatusMessage();
    EXPECT_EQ(refusedSteps, 0);
    EXPECT_EQ(line.commands, (std::vector<std::string>{"OPEN\r", "status\r", "CLOSE\r"}));
    EXPECT_EQ(statusLog.written, kReport + "\r\n");
    expectRestored();
}

// A closed port gets the message box and nothing else. There are no UI toggles, no command, no log
// and no wait.
TEST_F(EnquiryTest, ClosedPortOnlyShowsTheBox) {
    line.setPortOpen(false);
    enquiry.requestStatusMessage();
    EXPECT_EQ(events, (std::vector<std::string>{"box:THE COMMUNICATION PORT IS CLOSED.\r\n"
                                                "THE STATUS MESSAGE FROM CEILOMETER CAN NOT BE ASKED."}));
    EXPECT_TRUE(line.commands.empty());
    EXPECT_EQ(link.StatusEnquiryBusy, 0);
    EXPECT_EQ(window.text(), "");
    EXPECT_EQ(statusLog.written, "");
    EXPECT_EQ(panels.text("Errors"), "");
    EXPECT_EQ(waiter.steps(), 0);
}

// A throwing send, count read or log write must not stop the enquiry. The UI is still restored.
// Only a failed log keeps the report in the window.
TEST_F(EnquiryTest, FailingStepsAreSkippedAndTheEnquiryStillEnds) {
    struct Case {
        const char* name;
        bool failOutput, failCount, failLog;
    } cases[] = {
        {"sending fails", true, false, false},
        {"reading the count fails", false, true, false},
        {"the status log cannot be written", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        line.answerNormally("status");
        line.failOutput = c.failOutput;
        line.failCount = c.failCount;
        statusLog.fail = c.failLog;
        enquiry.requestStatusMessage();
        const std::string text = c.failLog ? kReport : "Status message enquiring failed!\r\n";
        EXPECT_EQ(window.text().substr(0, entryFor(text).size()), entryFor(text));
        // Input left on the line by a failed step is dropped here, so the shared restore check
        // covers only the other effects.
        line.pending.clear();
        expectRestored();
    }
}

// The log is written only when logging is on and Status_Log is 1. The window gets the entry in
// every case.
TEST_F(EnquiryTest, StatusLogOnlyWhileLoggingWithStatusLogOne) {
    struct Case {
        bool logging;
        int16_t statusLogSetting;
        bool written;
    } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}};
    for (const auto& c : cases) {
        statusLog.on = c.logging;
        settings.Status_Log = c.statusLogSetting;
        statusLog.written.clear();
        line.answerNormally("status");
        enquiry.logStatusHeader();
        enquiry.requestStatusMessage();
        EXPECT_EQ(!statusLog.written.empty(), c.written);
        EXPECT_NE(window.text().find(kReport), std::string::npos);  // the window is filled in any case
    }
}

// The header has date and time, the panel and the alarm text with its lone CR, then comes the
// reply. Both land in the log in the order of the calls.
TEST_F(EnquiryTest, StatusLogHeaderThenReplyInOrder) {
    line.answerNormally("status");
    const std::string dt = formatShortDate(clock.now()) + " " + formatTime(clock.now());
    enquiry.logStatusHeader();
    enquiry.requestStatusMessage();
    // The alarm text keeps its own CR separators in the log.
    EXPECT_EQ(statusLog.written, dt + "\r\nStatus: ALARM\r\nTransmitter shut-off (A)\rTransmitter failure (A)\r\n" +
                                     kReport + "\r\n");
}

// The recovery after a line error waits with the same bounded wait.
TEST(LineWait, QuietLineStepsAndBound) {
    // Nothing waiting is quiet after one step. Three waiting characters and no more take two
    // steps, because the first sees them and the second sees no change. A babbling line is not
    // quiet after the bound.
    struct Case {
        const char* name;
        std::string waiting;
        bool babble;
        int steps;
        bool quiet;
    } cases[] = {
        {"nothing waiting", "", false, 1, true},
        {"characters waiting, no more coming", "abc", false, 2, true},
        {"a line that never stops", "", true, kQuietLineMaxSteps, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakeWaiter waiter{clock};
        BabblingLine line;
        line.babble = c.babble;
        line.setPortOpen(true);
        line.feed(c.waiting);
        EXPECT_EQ(waitForQuietLine(line, waiter), c.quiet);
        EXPECT_EQ(waiter.steps(), c.steps);
        // The wait only reads the count, so the characters that were waiting stay at the front of
        // the line.
        EXPECT_EQ(line.pending.substr(0, c.waiting.size()), c.waiting);  // it takes nothing
    }
}

TEST(LineWait, RecoveryOnABabblingLineEndsAtTheBound) {
    FakeClock clock;
    FakeWaiter waiter{clock};
    BabblingLine line;
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState link;
    CurrentMessage current;
    std::vector<std::string> dumped;
    PortController ctl{line, waiter, clock, panels, settings, link, current,
                       PortHooks{[](const PortMarks&) {}, [](const RuntimeError&) {},
                                 [&](const std::string& t) { dumped.push_back(t); }, [] {}}};
    // An overrun event reaches the handler through the line's comm hook, and recovery waits on the
    // same bounded quiet-line wait.
    line.onComm = [&] { ctl.comKRLineOnComm(); };
    line.setPortOpen(true);
    line.raise(kCommEventOverrun);
    EXPECT_EQ(waiter.steps(), kQuietLineMaxSteps);
    ASSERT_EQ(dumped.size(), 1u);
    // The babbling line adds one 'x' per count read. The bound's worth of them is dumped once,
    // after the "\n\r" heading.
    EXPECT_EQ(dumped[0], "The following message dumped:\n\r" + std::string(kQuietLineMaxSteps, 'x'));
}

// Entries go newest first. Any line end becomes CRLF, and the text is cut back to 8000 characters
// when it grows past 15000.
TEST(StatusMessageText, NewestFirstWithCrLfLinesAndCut) {
    StatusMessageText w;
    w.addEnquiry("d1", "p1", "a1\ra2", "s1\ns2\r\ns3\rs4");
    EXPECT_EQ(w.text(), "\r\nd1\r\np1\r\na1\r\na2\r\n\r\ns1\r\ns2\r\ns3\r\ns4\r\n");
    w.addEnquiry("d2", "p2", "", "s");
    EXPECT_EQ(w.text().substr(0, 17), "\r\nd2\r\np2\r\n\r\n\r\ns\r\n");
    EXPECT_EQ(w.text().substr(17), "\r\nd1\r\np1\r\na1\r\na2\r\n\r\ns1\r\ns2\r\ns3\r\ns4\r\n");

    // An entry adds six line ends around an empty date, panel and alarm text.
    auto entrySize = [](size_t statusSize) { return statusSize + 12; };
    StatusMessageText exact;
    // An entry that makes exactly 15000 characters is kept whole, so the limit itself is not over
    // the line.
    exact.addEnquiry("", "", "", std::string(15000 - entrySize(0), 's'));
    EXPECT_EQ(exact.text().size(), 15000u);

    StatusMessageText cut;
    // This entry is 14990 characters. The 15-character "new" entry brings the total to 15005,
    // which is over the limit, so the text is cut to 8000.
    cut.addEnquiry("", "", "", std::string(14990 - entrySize(0), 'o'));
    int changes = 0;
    cut.onChanged = [&] { ++changes; };
    cut.addEnquiry("", "", "", "new");
    ASSERT_EQ(cut.text().size(), 8000u);
    EXPECT_EQ(cut.text().substr(0, entrySize(3)), "\r\n\r\n\r\n\r\n\r\nnew\r\n");
    // Index 25 is past the new entry's 15 characters and the 10 characters of the older entry's
    // five empty-line CRLFs. It is the older entry's first 'o'.
    EXPECT_EQ(cut.text()[entrySize(3) + 10], 'o');  // the older entry's status text
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace nb
