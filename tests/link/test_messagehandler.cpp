// HandleMessage: modem words, frame checks, the road of an accepted message,
// and failures that must not cost the log or the graph a message.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/crc16.h"
#include "link/instrument.h"
#include "link/messagehandler.h"
#include "link/status.h"
#include "road_fakes.h"
#include "platform/errors.h"
#include "sim/generator.h"
#include "test_util.h"

namespace nb {
namespace {

// These are the start and end markers that InstrumentParams holds as MsgStartMarker and
// MsgEndMarker.
const char SOH = '\x01', STX = '\x02', ETX = '\x03', EOT = '\x04';

// Writes `what` at 1-based position `pos` of `s`.
void put(std::string& s, size_t pos, const std::string& what) { s.replace(pos - 1, what.size(), what); }

// A newer-family frame of `length` characters: SOH, "NX", the fields placed
// by the caller, the CRC of the header through the body, EOT CR LF.
std::string nxFrame(size_t length, const std::map<size_t, std::string>& fields) {
    // Unwritten body positions are blanks.
    std::string f(length, ' ');
    f[0] = SOH;
    put(f, 2, "NX");
    for (const auto& [pos, text] : fields) put(f, pos, text);
    // The CRC covers everything after SOH up to just before its own digits. For a 7848-character
    // frame, that is positions 2 to 7841.
    const std::string covered = f.substr(1, length - 8);
    // Four CRC digits, in the case crcHexLower gives, at positions length-6 to length-3. For 7848,
    // that is 7842 to 7845.
    put(f, length - 6, crcHexLower(crc16Genibus(covered)));
    put(f, length - 2, std::string{EOT, '\r', '\n'});
    return f;
}

// Message 26 of NX29: 7,848 characters framed, 1540 five-digit samples.
std::string nx29Message26(const std::string& sample = "00123", const std::string& status = "00000") {
    // The status field goes at 34, and "10" at 96 is the number that gives samples-per-row 3 for
    // id 26 in the identify tests.
    std::map<size_t, std::string> fields{{8, "26"}, {34, status}, {96, "10"}};
    std::string samples;
    // 1540 samples of five characters are 7700 characters. Placed from 139, they end at 7838,
    // before the CRC.
    for (int i = 0; i < 1540; ++i) samples += sample;
    fields[139] = samples;
    return nxFrame(7848, fields);
}

// An older-family frame: SOH "KR", id at 7, body, ETX CR LF.
std::string krFrame(const std::string& id = "10", size_t length = 300) {
    // An older-family frame carries no checksum; ETX goes at length-2, followed by CR LF.
    std::string f(length, ' ');
    f[0] = SOH;
    put(f, 2, "KR");
    put(f, 7, id);
    put(f, length - 2, std::string{ETX, '\r', '\n'});
    return f;
}

class HandlerTest : public ::testing::Test {
protected:
    HandlerTest() {
        // useType must run before the resize, because the history is sized by the applied row's
        // ProfileSamples (1540 for NX29).
        useType(kNX29);
        history.resize(5, params.ProfileSamples);
    }
    void useType(int16_t code) {
        settings.CEILOMETER = code;
        // The read returns the default it is offered, so the interval is the row default scaled by
        // Compress; the return value is not checked.
        applyInstrumentType(code, false, params, settings.Message_Interval, settings.Compress,
                            [](const std::string& d) { return d; });
    }
    bool called(const std::string& what) const {
        for (const auto& c : calls)
            if (c == what) return true;
        return false;
    }

    Settings settings;
    InstrumentParams params;
    CurrentMessage current;
    LinkState link;
    ProfileRing ring;
    History history;
    testutil::KeyedPanels panels;
    // The fixed clock is why the window and status lines below show "03.02.2026 04:05:06".
    FakeClock clock{OleDate::fromParts(2026, 2, 3, 4, 5, 6)};
    MessageWindowText window;
    // The real status enquiry on a silent line: whether it ran shows in what
    // it sent.
    FakeSerialLine line;
    FakeWaiter waiter{clock};
    StatusMessageText statusWindow;
    // The enquiry's own status log is off, so only the road's log fake records status lines.
    struct NoStatusLog : StatusLog {
        bool loggingOn() const override { return false; }
        void appendStatusLog(const std::string&) override {}
    } statusLog;
    StatusEnquiry enquiry{line, waiter, clock, panels, settings, current, link, statusWindow, statusLog,
                          StatusEnquiryHooks{[] {}, [] {}, [](bool) {}, [](const std::string&) {}}};
    testutil::RoadFakes road;
    // The handler reaches panels, graphs, log, modem, the status enquiry and menus through the
    // road. The fakes append a name to road.calls for each call the tests check.
    MessageHandler handler{settings, params, current, link, ring, history, panels, clock, window,
                           MessageRoad{road.values, road.graphs, road.log, road.modem, enquiry, road.menus}};
    // The instrument was asked since the last call.
    bool asked() {
        // "OPEN\r" on the line shows the enquiry ran. Clearing after each check makes each call
        // report only what was sent since the previous one.
        const bool a = line.sent.find("OPEN\r") != std::string::npos;
        line.sent.clear();
        return a;
    }

    // These are aliases into the road fakes. They are declared after `road`, so they bind to
    // already-built members.
    std::vector<std::string>& calls = road.calls;
    std::vector<std::string>& logged = road.log.logged;
    std::string& statusLines = road.log.statusText;
    bool& logOn = road.log.on;
    int16_t& plottedValid = road.graphs.plottedValid;
};

struct RejectCase {
    const char* name;
    int16_t type;
    std::string framed;
    std::string errorsText;
};

TEST_F(HandlerTest, RejectedFramesAreReportedAndGoNoFurther) {
    std::string upperCrc = nx29Message26();
    // d is the 1-based position of the first CRC digit. The loop upper-cases the four digit
    // characters.
    const size_t d = upperCrc.size() - 6;
    for (size_t i = d; i < d + 4; ++i) upperCrc[i - 1] = static_cast<char>(std::toupper(upperCrc[i - 1]));
    std::string badCrc = nx29Message26();
    // Index 200 lies inside the samples, which start at index 138, so the body no longer matches
    // its CRC.
    badCrc[200] = '7';
    std::string noKr = krFrame();
    put(noKr, 2, "QQ");
    std::string krBadEnd = krFrame();
    // krFrame().size() - 3 is the index of the ETX, which is replaced by EOT.
    krBadEnd[krFrame().size() - 3] = EOT;

    std::vector<RejectCase> cases = {
        {"no NX header", kNX29, std::string{SOH} + "QX body" + EOT + "\r\n", "No NX Header"},
        {"NX frame end", kNX17, std::string{SOH} + "NX body0000" + ETX + "\r\n", "Frame Error"},
        {"corrupted body", kNX29, badCrc, "Checksum Error"},
        {"KR header missing, ETX in place", kKR90, noKr, "No KR Header"},
        {"KR frame end", kKR30, krBadEnd, "Frame Error"},
        {"KR15 without STX", kKR15, std::string{SOH} + "body" + ETX + "\r\n", "No <STX>"},
        {"MV66 without X", kMV66, std::string{STX} + "body\r\n" + EOT, "No KR Header"},
        {"empty message", kNX17, "", "No NX Header"},
    };
    // The upper-case case is added only when some CRC digit is a letter; with all digits numeric,
    // upper-casing changes nothing.
    if (upperCrc != nx29Message26()) cases.push_back({"upper-case CRC digits", kNX29, upperCrc, "Checksum Error"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case switches the type so the handler checks the right family's framing.
        useType(c.type);
        calls.clear();
        // MessageTime is cleared so the check below shows a rejected frame never stamps a time.
        current.MessageTime = OleDate{};
        handler.handleMessage(c.framed);
        EXPECT_EQ(panels.text("Errors"), c.errorsText);
        EXPECT_EQ(panels.colours["Errors"], kColourRed);
        // rfind(..., 0) == 0 checks that the window starts with the error entry, which is the
        // newest.
        EXPECT_EQ(window.text().rfind("Receiving Error, got the following message\r\n" + c.framed, 0), 0u);
        // The message streams calls.front() only when the check fails, which means calls is not
        // empty.
        EXPECT_TRUE(calls.empty()) << calls.front();  // nothing plotted, logged or identified
        EXPECT_EQ(current.MessageTime, OleDate{});
        EXPECT_FALSE(link.HandlingMessage);
        EXPECT_EQ(panels.text("Action"), "");
        EXPECT_EQ(panels.hourglass, 0);
    }
}

TEST_F(HandlerTest, AcceptedMessageTravelsTheWholeRoad) {
    bool busyDuringHandling = false;
    // The hook records the busy flag at the moment the values panel is updated, showing it is set
    // while the message is handled and cleared after.
    road.values.onUpdate = [&](const std::string&) { busyDuringHandling = link.HandlingMessage; };
    const std::string m = nx29Message26();
    handler.handleMessage(m);

    EXPECT_TRUE(busyDuringHandling);
    EXPECT_FALSE(link.HandlingMessage);
    EXPECT_EQ(window.text(), "The following message received: 03.02.2026 04:05:06\r\n" + m);
    EXPECT_EQ(current.MessageTime, clock.now());
    // 1726 is the newer family's kind for id 26, and 3.0 comes from the "10" at position 96.
    EXPECT_EQ(current.MsgType, 1726);
    EXPECT_DOUBLE_EQ(current.SamplesPerRow, 3.0);
    EXPECT_EQ(panels.text("Errors"), "Msg26, No Errors");
    EXPECT_EQ(panels.colours["Errors"], kColourBlack);

    // The ring moves from 0 to 1 before writing, so the accepted profile is in slot 1.
    EXPECT_EQ(ring.RingIndex, 1);
    EXPECT_EQ(ring.slot(1).Valid, -1);
    // Each "00123" sample is stored as 0x123, so five-digit samples are read as hexadecimal.
    EXPECT_EQ(ring.slot(1).Profile[0], 0x123);
    EXPECT_EQ(ring.slot(1).Profile[1539], 0x123);

    ASSERT_EQ(history.HistoryIndex, 1);
    const HistoryRecord& rec = history.records[1];
    EXPECT_EQ(rec.Profile[1539], 0x123);
    EXPECT_EQ(rec.Valid, -1);
    EXPECT_EQ(rec.Time, clock.now());
    EXPECT_EQ(rec.Height1, "01000");
    EXPECT_EQ(rec.Height3, "01002");
    EXPECT_EQ(rec.CloudText, "Cloud Height 1");
    EXPECT_EQ(rec.MsgType, 1726);
    EXPECT_DOUBLE_EQ(rec.SamplesPerRow, 3.0);

    EXPECT_EQ(plottedValid, -1);
    EXPECT_EQ(logged, std::vector<std::string>{m});
    // An accepted message also counts as an arrival for interval learning; state 1 follows the
    // first arrival.
    EXPECT_EQ(link.IntervalState, 1);  // counted as an arrival
}

// The visibility model's profile message (kind 66) leaves the values panel
// as it was; its two "TA" messages reach it. Kind 66 still has its profile
// decoded, stored and plotted.
TEST_F(HandlerTest, VisibilityProfileMessageLeavesTheValuesPanelAlone) {
    useType(kMV66);
    for (int kind : {66, 39, 38, 66}) {
        SCOPED_TRACE(kind);
        calls.clear();
        plottedValid = 99;
        const int historyBefore = history.HistoryIndex;
        handler.handleMessage(sim::buildMessage(kMV66, kind, {}));
        ASSERT_EQ(current.MsgType, kind);
        // "instant" is the values-panel update, expected for every kind but 66.
        EXPECT_EQ(called("instant"), kind != 66);
        EXPECT_TRUE(called("plot"));
        EXPECT_EQ(plottedValid, -1);
        EXPECT_NE(history.HistoryIndex, historyBefore);
    }
}

// "CONNECT" is written at position 300, inside an otherwise valid frame. It still turns the
// message into the modem word, and no checksum or kind is looked at.
TEST_F(HandlerTest, ConnectAnywhereIsTheModemWord) {
    link.RedialTicks = 17;
    std::string m = nx29Message26();
    put(m, 300, "CONNECT");
    handler.handleMessage(m);
    EXPECT_EQ(panels.text("Errors"), "Connected");
    EXPECT_EQ(panels.colours["Errors"], kColourBlack);
    EXPECT_EQ(link.RedialTicks, 0);
    EXPECT_TRUE(calls.empty());  // neither identified nor plotted
    // The modem word still counts as an arrival.
    EXPECT_EQ(link.IntervalState, 1);
    EXPECT_FALSE(link.HandlingMessage);
}

struct NoCarrierCase {
    int16_t modemUsed;
    std::string init;
    bool sends;
};

TEST_F(HandlerTest, NoCarrierRestartsLearningAndRedials) {
    // The init string goes to the modem only when Modem_used is 1 and the string is not empty.
    const NoCarrierCase cases[] = {{1, "ATZ", true}, {1, "", false}, {0, "ATZ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.init + " " + std::to_string(c.modemUsed));
        settings.Modem_used = c.modemUsed;
        settings.Modem_Initialization_String = c.init;
        link.IntervalState = 4;
        calls.clear();
        panels.errorsHistory.clear();
        handler.handleMessage("\r\nNO CARRIER\r\n");
        EXPECT_EQ(panels.errorsHistory, (std::vector<std::string>{"No Carrier", "Re Dial"}));
        // Learning restarts from state 0, even from a known interval.
        EXPECT_EQ(link.IntervalState, 0);
        EXPECT_EQ(called("init:ATZ"), c.sends);
        EXPECT_FALSE(called("plot"));
    }
}

TEST_F(HandlerTest, StatusChangeAsksTheInstrumentOnlyOnChange) {
    settings.Status_Log = 1;
    // The port is open, so a status enquiry writes "OPEN\r" that asked() can see.
    line.setPortOpen(true);
    panels.setStatusPanel("Status: OK", kColourBlack);
    // "00000" matches the starting status, so nothing is asked or logged.
    handler.handleMessage(nx29Message26("00123", "00000"));  // same as the start value
    EXPECT_FALSE(asked());
    EXPECT_TRUE(statusLines.empty());

    handler.handleMessage(nx29Message26("00123", "00A00"));
    EXPECT_TRUE(asked());
    EXPECT_EQ(current.LastStatusField, "00A00");
    // Each status log entry is the clock time, the status panel text and the alarm and warning
    // text for the new digits, each ending CR LF.
    EXPECT_EQ(statusLines, "03.02.2026 04:05:06\r\nStatus: OK\r\n" +
                               getAlarmWarningText(settings.CEILOMETER, current.StatusDigits) + "\r\n");

    calls.clear();
    statusLines.clear();
    handler.handleMessage(nx29Message26("00123", "00A00"));
    EXPECT_FALSE(asked());
    EXPECT_TRUE(statusLines.empty());

    // Not logging: no status lines, but the instrument is still asked.
    logOn = false;
    handler.handleMessage(nx29Message26("00123", "00B00"));
    EXPECT_TRUE(asked());
    EXPECT_TRUE(statusLines.empty());
    // The enquiry ran to its end within the handler.
    EXPECT_EQ(link.StatusEnquiryBusy, 0);
    EXPECT_NE(statusWindow.text().find("Status message enquiring failed!"), std::string::npos);

    // Without Status_Log a change asks nothing.
    settings.Status_Log = 0;
    handler.handleMessage(nx29Message26("00123", "00C00"));
    EXPECT_FALSE(asked());
}

// With capacity 4, the index runs 1, 2, 3 and then wraps to 1, setting HistoryWrapped to -1.
// Records 0 and 4 keep MsgType -1 because they are never written.
TEST_F(HandlerTest, HistoryIndexRunsOneToCapacityMinusOne) {
    history.resize(4, params.ProfileSamples);
    std::vector<int16_t> seen;
    for (int i = 0; i < 5; ++i) {
        handler.handleMessage(nx29Message26());
        seen.push_back(history.HistoryIndex);
    }
    EXPECT_EQ(seen, (std::vector<int16_t>{1, 2, 3, 1, 2}));
    EXPECT_EQ(history.HistoryWrapped, -1);
    EXPECT_EQ(history.records[0].MsgType, -1);  // never written
    EXPECT_EQ(history.records[4].MsgType, -1);
}

// Index 29 wraps to 0 rather than advancing to 30.
TEST_F(HandlerTest, RingWrapsFrom29ToZero) {
    ring.RingIndex = 29;
    handler.handleMessage(nx29Message26());
    EXPECT_EQ(ring.RingIndex, 0);
    EXPECT_EQ(ring.slot(0).Valid, -1);
}

TEST_F(HandlerTest, FailingHookIsReportedButPlotAndLogStillHappen) {
    road.values.onUpdate = [](const std::string&) { throw RuntimeError(13, "Type mismatch"); };
    const std::string m = nx29Message26();
    // errno is reset before the call because the report text ends with the system error code.
    errno = 0;
    handler.handleMessage(m);

    const std::string& t = window.text();
    // The error entry is on top of the earlier "received" entry. The prefix check leaves out the
    // trailing code.
    EXPECT_EQ(t.rfind("Receiving Error, got the following message\r\n" + m + "Ihme error:  13Type mismatch", 0), 0u);
    EXPECT_NE(t.find("The following message received: "), std::string::npos);
    EXPECT_TRUE(called("plot"));
    EXPECT_EQ(logged, std::vector<std::string>{m});
    EXPECT_EQ(plottedValid, -1);
    EXPECT_FALSE(link.HandlingMessage);
    EXPECT_EQ(panels.hourglass, 0);
}

// Each failing step of a message is reported, in the order of the road; a
// profile that does not decode is reported once, though the column history
// decodes it a second time after the ring. The next message is reported
// again.
TEST_F(HandlerTest, EachFailingStepIsReportedAnUndecodableProfileOnce) {
    // Each entry as it is put at the top of the window: two messages of this
    // size pass the length at which the window is cut.
    std::vector<std::string> reported;
    int receiving = 0;
    // onChanged fires once per entry added, so each entry is seen as it reaches the top, before
    // the window may cut it.
    window.onChanged = [&] {
        const std::string& t = window.text();
        // Only the first line of a top entry that starts "Ihme error" is kept.
        if (t.starts_with("Ihme error")) reported.push_back(t.substr(0, t.find("\r\n")));
        if (t.starts_with("Receiving Error")) ++receiving;
    };
    const std::string undecodable = "Ihme error:  9Subscript out of range";
    const std::string values = "Ihme error:  13Type mismatch";
    const std::string plot = "Ihme error:  5canvas gone";
    const struct {
        const char* name;
        bool profileBad, valuesFail, plotFails;
        std::vector<std::string> want;  // each report's start, oldest first
    } cases[] = {
        {"the profile alone", true, false, false, {undecodable}},
        {"a values panel failing before it", true, true, false, {values, undecodable}},
        {"the values panel and the plot", false, true, true, {values, plot}},
        {"all three", true, true, true, {values, undecodable, plot}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        // Clearing per case keeps records from one case out of the next.
        history.clear();
        road.values.onUpdate = [&](const std::string&) {
            if (c.valuesFail) throw RuntimeError(13, "Type mismatch");
        };
        road.graphs.onPlot = [&](const ProfileRecord&) {
            if (c.plotFails) throw std::runtime_error("canvas gone");
        };
        // "zzzzz" samples do not decode, so that profile is stored with Valid 0.
        const std::string m = nx29Message26(c.profileBad ? "zzzzz" : "00123");
        // The second round sends the same message to show that reporting once applies to each
        // message, not to the handler's lifetime.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            reported.clear();
            receiving = 0;
            handler.handleMessage(m);

            ASSERT_EQ(reported.size(), c.want.size());
            for (std::size_t i = 0; i < c.want.size(); ++i)
                EXPECT_EQ(reported[i].rfind(c.want[i], 0), 0u) << reported[i];
            // Each reported failure comes with its own "Receiving Error" entry.
            EXPECT_EQ(receiving, static_cast<int>(c.want.size()));
            EXPECT_EQ(ring.newest().Valid, c.profileBad ? 0 : -1);
            EXPECT_EQ(history.records[static_cast<std::size_t>(history.HistoryIndex)].Valid, c.profileBad ? 0 : -1);
            EXPECT_EQ(plottedValid, c.profileBad ? 0 : -1);
            // The log is written in every round, even when all three steps fail.
            EXPECT_EQ(logged.size(), static_cast<std::size_t>(round));
        }
    }
}

TEST_F(HandlerTest, PlotFailureDoesNotCostTheLogWrite) {
    road.graphs.onPlot = [](const ProfileRecord&) { throw std::runtime_error("canvas gone"); };
    handler.handleMessage(nx29Message26());
    EXPECT_EQ(logged.size(), 1u);
    // A std::runtime_error is reported with number 5 and its what() text.
    EXPECT_NE(window.text().find("Ihme error:  5canvas gone"), std::string::npos);
}

TEST_F(HandlerTest, UnsizedHistoryIsReportedNotWrittenOutOfBounds) {
    // A default History has no records, so writing the profile runs out of range. That is reported
    // as 9, while plot and log still run.
    history = History{};
    handler.handleMessage(nx29Message26());
    EXPECT_NE(window.text().find("Ihme error:  9Subscript out of range"), std::string::npos);
    EXPECT_TRUE(called("plot"));
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(HandlerTest, OlderFamilyMessageWithoutProfileSwitchesToCloudHitView) {
    useType(kKR90);
    road.menus.mnuCloudhit = false;
    // Id "10" in a KR90 frame gives kind 2 and "Msg 1", which asks for the cloud-hit view.
    handler.handleMessage(krFrame("10"));
    EXPECT_EQ(current.MsgType, 2);
    EXPECT_EQ(panels.text("Errors"), "Msg 1");
    EXPECT_TRUE(called("cloudhit"));
    EXPECT_TRUE(called("plot"));
    // Already in the cloud-hit view: the view is left as it is.
    road.menus.mnuCloudhit = true;
    calls.clear();
    handler.handleMessage(krFrame("10"));
    EXPECT_FALSE(called("cloudhit"));
}

TEST_F(HandlerTest, SaveErrorReplacesTheKindText) {
    // When the log write fails, the kind's panel text is replaced by "SAVE ERROR" in red.
    road.log.ok = false;
    handler.handleMessage(nx29Message26());
    EXPECT_EQ(panels.text("Errors"), "SAVE ERROR");
    EXPECT_EQ(panels.colours["Errors"], kColourRed);
}

TEST(IhmeError, TextJoinsNumberDescriptionAndSystemCode) {
    // The text is "Ihme error:  " followed by the error number, the description and the system
    // code passed as the second argument.
    EXPECT_EQ(MessageHandler::ihmeErrorText(std::make_exception_ptr(RuntimeError(6, "Overflow")), 0),
              "Ihme error:  6Overflow0");
    // std::out_of_range is given number 9 and the description "Subscript out of range".
    EXPECT_EQ(MessageHandler::ihmeErrorText(std::make_exception_ptr(std::out_of_range("x")), 2),
              "Ihme error:  9Subscript out of range2");
}

TEST(MessageWindow, NewestFirstAndCutAt15000) {
    MessageWindowText w;
    w.add("old");
    w.add("new");
    // Each new entry is put in front of the earlier ones.
    EXPECT_EQ(w.text(), "newold");

    MessageWindowText exact;
    // Exactly 15000 characters are kept whole.
    exact.add(std::string(15000, 'a'));
    EXPECT_EQ(exact.text().size(), 15000u);

    MessageWindowText cut;
    cut.add(std::string(14990, 'o'));
    // 14990 + 20 = 15010 passes 15000, so the text is cut to 8000 characters, keeping the newest
    // entry at the front.
    cut.add(std::string(20, 'n'));
    ASSERT_EQ(cut.text().size(), 8000u);
    EXPECT_EQ(cut.text().substr(0, 20), std::string(20, 'n'));
    EXPECT_EQ(cut.text()[20], 'o');

    int changes = 0;
    w.onChanged = [&] { ++changes; };
    w.add("x");
    // onChanged fires once per add.
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace nb
