// The one-second receive clock: cutting messages out of the serial stream,
// arrival supervision, modem redial and the log panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/messagehandler.h"
#include "link/receiveclock.h"
#include "road_fakes.h"
#include "test_util.h"

namespace nb {
namespace {

const std::string SOH = "\x01";
const std::string ETX_CRLF = "\x03\r\n";

std::string kr(const std::string& body) { return SOH + "KR" + body + ETX_CRLF; }

class ReceiveClockTest : public ::testing::Test {
protected:
    ReceiveClockTest() {
        params.MsgStartMarker = SOH;
        params.MsgEndMarker = ETX_CRLF;
        line.setPortOpen(true);
        current.MessageTime = clock.now();
        road.log.on = false;
        road.values.frame = "Instant Values [feet]";
        road.graph.UnitText = "[feet]";
    }

    // Feeds one chunk and runs one tick; returns what was handed over.
    std::vector<std::string> tickWith(const std::string& chunk) {
        handed.clear();
        if (!chunk.empty()) line.feed(chunk);
        rc.tick();
        return handed;
    }

    FakeSerialLine line;
    FakeClock clock;
    Settings settings;
    InstrumentParams params;
    CurrentMessage current;
    LinkState link;
    testutil::KeyedPanels panels;
    testutil::RoadFakes road;
    testutil::FakeSink sink;
    std::vector<std::string>& handed = sink.handed;
    std::string& dateTime = road.values.dateTime;
    std::string& frame = road.values.frame;
    Colour& dateTimeColour = road.values.dateTimeColour;
    Colour& frameColour = road.values.frameColour;
    bool& logOn = road.log.on;
    long long& freeBytes = road.log.freeBytes;
    int& rolls = road.log.rolls;
    // The modem dialogues asked for, as "init:<string>".
    std::vector<std::string>& modemInits = road.calls;
    ReceiveClock rc{line, clock, settings, params, current, link, panels,
                    ReceiveRoad{sink, road.values, road.log, road.modem, road.playback, road.graph}};
};

struct CutCase {
    const char* name;
    std::vector<std::string> chunks;               // one per tick ("" = a tick without input)
    std::vector<std::vector<std::string>> handed;  // per tick
    std::string bufferAfter;
};

TEST_F(ReceiveClockTest, CuttingTable) {
    const std::string m1 = kr("1 first"), m2 = kr("2 second");
    const std::string big(16000, 'x');
    const CutCase cases[] = {
        {"message split over two ticks", {SOH + "KR1 fi", std::string("rst") + ETX_CRLF}, {{}, {m1}}, ""},
        {"two messages in one chunk both handled in one tick", {m1 + m2}, {{m1, m2}}, ""},
        {"three messages and the start of a fourth", {m1 + m2 + m1 + SOH + "KR4"}, {{m1, m2, m1}}, SOH + "KR4"},
        {"noise before the start marker is dropped", {"garbage" + m1}, {{m1}}, ""},
        {"end of a broken message before a complete one", {"ken" + ETX_CRLF + m2}, {{m2}}, ""},
        {"broken end then a complete message survives a quiet tick", {"ken" + ETX_CRLF + m2, ""}, {{m2}, {}}, ""},
        // A message that broke off is not spliced onto the next one: the
        // splice would fail the checksum of the newer family and lose the
        // good message, or be logged and plotted as one by the older.
        {"unterminated start then a complete message: the complete one alone", {SOH + "KRbroken" + m2}, {{m2}}, ""},
        {"two broken starts then a complete message", {SOH + "KRa" + SOH + "KRb" + m2}, {{m2}}, ""},
        {"broken start, then a message split over two ticks",
         {SOH + "KRbroken" + SOH + "KR2 se", std::string("cond") + ETX_CRLF},
         {{}, {m2}},
         ""},
        {"of two unended starts only the last is kept", {SOH + "KRa", SOH + "KRb"}, {{}, {}}, SOH + "KRb"},
        {"a long broken message kept whole would push the next one over the limit",
         {SOH + std::string(9000, 'x') + SOH + "KR2 se", std::string("cond") + ETX_CRLF + std::string(8000, 'z')},
         {{}, {m2}},
         std::string(10, 'z')},
        // A clock held up on a busy machine reads a large chunk at once; the
        // message whose head the buffer holds is complete with it.
        {"a chunk that passes the limit still completes the message begun before it",
         {SOH + "KR1 " + std::string(9000, 'a'), std::string(9000, 'b') + ETX_CRLF + m2 + SOH + "KR3"},
         {{}, {SOH + "KR1 " + std::string(9000, 'a') + std::string(9000, 'b') + ETX_CRLF, m2}},
         SOH + "KR3"},
        {"tail kept for the next chunk", {m1 + "\r\n"}, {{m1}}, "\r\n"},
        {"NO CARR then IER", {"xxxxxxxxxxxxNO CARR", "IER"}, {{}, {"NO CARRIER"}}, "xxxNO CARRIER"},
        {"CONNECT handed over on every tick with input", {"CONNECT 9600\r\n", "x"}, {{"CONNECT 9600\r\n"}, {"CONNECT 9600\r\nx"}}, "CONNECT 9600\r\nx"},
        {"CONNECT after a message in the same chunk", {m1 + "CONNECT\r\n"}, {{m1, "CONNECT\r\n"}}, "CONNECT\r\n"},
        {"without a start marker only the last ten characters stay", {"0123456789ABCDEF"}, {{}}, "6789ABCDEF"},
        {"a quiet tick empties a partial message", {SOH + "KRhalf", ""}, {{}, {}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rc.cutter().clear();
        const unsigned long before = rc.messagesHandedOver();
        size_t expected = 0;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(tickWith(c.chunks[i]), c.handed[i]) << "tick " << i;
            expected += c.handed[i].size();
        }
        EXPECT_EQ(rc.cutter().buffer(), c.bufferAfter);
        // The window repaints its graphs after a tick only when this moved.
        EXPECT_EQ(rc.messagesHandedOver() - before, expected);
    }
}

TEST_F(ReceiveClockTest, BufferPastLimitRestartsWithTheChunk) {
    tickWith(SOH + std::string(16000, 'x'));
    ASSERT_EQ(rc.cutter().buffer().size(), 16001u);
    const std::string chunk(500, 'y');
    tickWith(chunk);
    EXPECT_EQ(rc.cutter().buffer(), std::string(10, 'y'));  // restarted, then no marker: last ten
    // A start marker in the restarting chunk keeps the message from there.
    tickWith(SOH + std::string(16000, 'x'));
    tickWith(std::string(400, 'y') + SOH + "KRnew" + std::string(94, 'z'));
    EXPECT_TRUE(rc.cutter().buffer() == SOH + "KRnew" + std::string(94, 'z'));
}

TEST_F(ReceiveClockTest, EmptyMarkersHandOneEmptyMessagePerTick) {
    params.MsgStartMarker.clear();
    params.MsgEndMarker.clear();
    EXPECT_EQ(tickWith("abc"), std::vector<std::string>{""});
    EXPECT_EQ(tickWith("def"), std::vector<std::string>{""});
    EXPECT_EQ(rc.cutter().buffer(), "abcdef");
}

TEST_F(ReceiveClockTest, GuardsSkipTheWholeTick) {
    line.feed(kr("x"));
    link.HandlingMessage = true;
    rc.tick();
    link.HandlingMessage = false;
    link.StatusEnquiryBusy = 1;
    rc.tick();
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(line.pending.empty());
    EXPECT_EQ(dateTime, "");
    // Any running enquiry holds it, not only a counter of exactly 1.
    link.StatusEnquiryBusy = 2;
    rc.tick();
    EXPECT_TRUE(handed.empty());
    link.StatusEnquiryBusy = 0;
    // A playing off-line file holds it as well.
    road.playback.on = true;
    rc.tick();
    EXPECT_TRUE(handed.empty());
    road.playback.on = false;
    rc.tick();
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(ReceiveClockTest, ClosedPortEmptiesTheBuffer) {
    tickWith(SOH + "KRhalf");
    line.setPortOpen(false);
    line.feed("rest" + ETX_CRLF);
    rc.tick();
    EXPECT_EQ(rc.cutter().buffer(), "");
    EXPECT_TRUE(handed.empty());
}

// A port whose read fails this second keeps the buffer; nothing is lost.
class ThrowingLine : public FakeSerialLine {
public:
    std::string input() override {
        if (failRead) throw std::runtime_error("device vanished");
        return FakeSerialLine::input();
    }
    bool failRead = false;
};

TEST(ReceiveClockPort, FailingReadKeepsBufferAndTickGoesOn) {
    ThrowingLine line;
    line.setPortOpen(true);
    FakeClock clock;
    Settings settings;
    InstrumentParams params;
    params.MsgStartMarker = SOH;
    params.MsgEndMarker = ETX_CRLF;
    CurrentMessage current;
    current.MessageTime = clock.now();
    LinkState link;
    testutil::KeyedPanels panels;
    testutil::RoadFakes road;
    testutil::FakeSink sink;
    std::vector<std::string>& handed = sink.handed;
    const std::string& label = road.values.dateTime;
    ReceiveClock rc(line, clock, settings, params, current, link, panels,
                    ReceiveRoad{sink, road.values, road.log, road.modem, road.playback, road.graph});
    line.feed(SOH + "KR12");
    rc.tick();
    line.failRead = true;
    line.feed("34");
    rc.tick();
    EXPECT_EQ(rc.cutter().buffer(), SOH + "KR12");
    EXPECT_FALSE(label.empty());  // supervision still ran
    line.failRead = false;
    line.feed(ETX_CRLF);
    rc.tick();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], SOH + "KR1234" + ETX_CRLF);
}

TEST_F(ReceiveClockTest, SupervisionShowsNowWhileMessagesArrive) {
    current.MessageTime = OleDate::fromParts(2026, 3, 5, 9, 59, 0);
    clock.set(OleDate::fromParts(2026, 3, 5, 10, 0, 0));
    settings.Message_Interval = 60;
    frame = "Last Values [feet]";
    rc.tick();
    EXPECT_EQ(dateTime, "5-Mar 10:00:00");
    EXPECT_EQ(dateTimeColour, kColourBlack);
    EXPECT_EQ(frame, "Instant Values [feet]");
    EXPECT_EQ(frameColour, kColourBlack);
}

TEST_F(ReceiveClockTest, NoMessageAfterIntervalPlusTenWithCompression) {
    settings.Message_Interval = 45;  // 15 s with compression 3
    link.IntervalState = 4;
    current.MessageTime = OleDate::fromParts(2026, 3, 5, 9, 0, 0);
    current.MessageTimeOfDay = current.MessageTime.timeOfDay();
    clock.set(addSeconds(current.MessageTime, 55));
    rc.tick();
    EXPECT_NE(panels.text("Errors"), "NO MESSAGE");
    EXPECT_EQ(dateTimeColour, kColourBlack);
    clock.set(addSeconds(current.MessageTime, 56));
    rc.tick();
    EXPECT_EQ(panels.text("Errors"), "NO MESSAGE");
    EXPECT_EQ(panels.colours["Errors"], kColourRed);
    EXPECT_EQ(dateTime, "5-Mar 09:00:00");
    EXPECT_EQ(dateTimeColour, kColourRed);
    EXPECT_EQ(frame, "Last Values [feet]");
    EXPECT_EQ(frameColour, kColourRed);
}

TEST_F(ReceiveClockTest, BeforeIntervalIsLearntSupervisionWaits130Seconds) {
    settings.Message_Interval = 15;
    link.IntervalState = 1;
    current.MessageTime = OleDate::fromParts(2026, 3, 5, 9, 0, 0);
    clock.set(addSeconds(current.MessageTime, 130));
    rc.tick();
    EXPECT_EQ(panels.text("Errors"), "");
    EXPECT_EQ(frame, "Instant Values [feet]");  // left alone while overdue
    EXPECT_EQ(dateTimeColour, kColourBlack);
    clock.set(addSeconds(current.MessageTime, 131));
    rc.tick();
    EXPECT_EQ(panels.text("Errors"), "NO MESSAGE");
}

TEST_F(ReceiveClockTest, HoursOfSilenceDoNotWrap) {
    settings.Message_Interval = 32767;
    link.IntervalState = 4;
    current.MessageTime = OleDate::fromParts(2026, 3, 5, 0, 0, 0);
    clock.set(OleDate::fromParts(2026, 3, 6, 0, 0, 0));  // 86,400 s
    rc.tick();
    EXPECT_EQ(panels.text("Errors"), "NO MESSAGE");
}

TEST_F(ReceiveClockTest, RedialOnEvery32ndTickWithTheLineLost) {
    settings.Modem_used = 1;
    settings.Modem_Initialization_String = "ATZ";
    settings.Message_Interval = 15;
    link.IntervalState = 4;
    line.cd = false;
    clock.set(addSeconds(current.MessageTime, 31));
    for (int i = 0; i < 31; ++i) rc.tick();
    EXPECT_EQ(link.RedialTicks, 31);
    EXPECT_TRUE(modemInits.empty());
    rc.tick();
    EXPECT_EQ(modemInits, std::vector<std::string>{"init:ATZ"});
    EXPECT_EQ(panels.text("Errors"), "ReDial");
    EXPECT_EQ(link.RedialTicks, 0);
    EXPECT_EQ(link.IntervalState, 0);
    for (int i = 0; i < 32; ++i) rc.tick();
    EXPECT_EQ(modemInits.size(), 2u);
}

// The modem dialogue of a redial waits with the event loop running, so the
// clock ticks inside it; those ticks must not start dialogues of their own.
TEST_F(ReceiveClockTest, TicksInsideTheRedialDialogueDoNotDialAgain) {
    settings.Modem_used = 1;
    settings.Modem_Initialization_String = "ATZ";
    settings.Message_Interval = 15;
    line.cd = false;
    clock.set(addSeconds(current.MessageTime, 31));
    int depth = 0, deepest = 0;
    road.modem.onSend = [&](const std::string&) {
        deepest = std::max(deepest, ++depth);
        // Thirty one-second steps of the dialogue, each with a tick in it;
        // the depth bound only keeps a failing run from exhausting the stack.
        for (int i = 0; i < 30 && depth < 4; ++i) rc.tick();
        --depth;
    };
    for (int i = 0; i < 32; ++i) rc.tick();
    EXPECT_EQ(modemInits, std::vector<std::string>{"init:ATZ"});
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(panels.text("Errors"), "ReDial");
    // The ticks inside the dialogue did not count towards the next redial.
    EXPECT_EQ(link.RedialTicks, 0);
    for (int i = 0; i < 32; ++i) rc.tick();
    EXPECT_EQ(modemInits.size(), 2u);
}

TEST_F(ReceiveClockTest, NoRedialWithCarrierOrWithinTwiceTheInterval) {
    settings.Modem_used = 1;
    settings.Message_Interval = 15;
    clock.set(addSeconds(current.MessageTime, 30));  // not more than 2 x 15
    for (int i = 0; i < 40; ++i) rc.tick();
    EXPECT_EQ(link.RedialTicks, 0);
    line.cd = true;
    clock.set(addSeconds(current.MessageTime, 31));
    for (int i = 0; i < 40; ++i) rc.tick();
    EXPECT_EQ(link.RedialTicks, 0);
}

// Without a modem the clock leaves the modem lines alone: a line that has
// none (a pseudo-terminal, many adapters) fails each reading in the driver.
TEST(ReceiveClockPort, CarrierIsReadOnlyWithAModem) {
    struct CountingLine : FakeSerialLine {
        bool cdHolding() override {
            ++reads;
            return FakeSerialLine::cdHolding();
        }
        int reads = 0;
    } line;
    line.setPortOpen(true);
    line.cd = false;
    FakeClock clock;
    Settings settings;
    settings.Message_Interval = 15;
    InstrumentParams params;
    CurrentMessage current;
    current.MessageTime = addSeconds(clock.now(), -600);
    LinkState link;
    testutil::KeyedPanels panels;
    testutil::RoadFakes road;
    testutil::FakeSink sink;
    ReceiveClock rc(line, clock, settings, params, current, link, panels,
                    ReceiveRoad{sink, road.values, road.log, road.modem, road.playback, road.graph});
    for (int i = 0; i < 5; ++i) rc.tick();
    EXPECT_EQ(line.reads, 0);
    EXPECT_EQ(link.RedialTicks, 0);
    settings.Modem_used = 1;
    rc.tick();
    EXPECT_EQ(line.reads, 1);
    EXPECT_EQ(link.RedialTicks, 1) << "a lost carrier still counts towards the redial";
}

TEST_F(ReceiveClockTest, LogPanel) {
    const struct {
        long long bytes;
        const char* text;
    } cases[] = {{2'000'000'000, "LOG ON"}, {6'000'000, "LOG ON"}, {5'999'999, "5MB free"},
                 {5'300'000, "5MB free"}, {999'999, "0MB free"},  {0, "0MB free"}};
    for (const auto& c : cases) EXPECT_EQ(ReceiveClock::diskFreeText(c.bytes), c.text) << c.bytes;

    rc.tick();
    EXPECT_EQ(panels.text("Log"), "LOG OFF");
    panels.setLogPanel("DISK FULL", kColourRed);
    rc.tick();
    EXPECT_EQ(panels.text("Log"), "DISK FULL");
    logOn = true;
    freeBytes = 5300000;
    rc.tick();
    EXPECT_EQ(panels.text("Log"), "5MB free");
    EXPECT_EQ(rolls, 1);
}

}  // namespace
}  // namespace nb
