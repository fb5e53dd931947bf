#include <gtest/gtest.h>

#include <stdexcept>

#include "display/replot.h"
#include "link/instrument.h"
#include "platform/palette.h"
#include "displayrig.h"
#include "test_util.h"

using namespace nb;

namespace {

// A history of `capacity` with `appended` messages added as the message
// handler adds them: message n is n intervals after t0 and paints class n % 5.
History makeHistory(int capacity, int appended, const Settings& s, OleDate t0) {
    History h;
    h.resize(static_cast<int16_t>(capacity), 10);
    for (int n = 0; n < appended; ++n) {
        HistoryRecord& r = h.advance();
        r.Profile.assign(11, s.Clouds_Limit[static_cast<size_t>(n % 5)]);
        r.Valid = -1;
        r.Time = addSeconds(t0, 15LL * n);
        r.Height1 = "00500";
        r.Height2 = "-----";
        r.Height3 = "-----";
        r.CloudText = "Cloud Height 1";
        r.MsgType = 1;
        r.SamplesPerRow = 1;
    }
    return h;
}

// The graph over rows 0..10 of a 10-sample profile, its label strips, and the
// replot with a fake waiter.
struct ReplotFixture : ::testing::Test {
    Canvas pic{60, 40}, xLabels{60, 20}, yLabels{33, 40};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    testutil::KeyedPanels panels;
    FakeClock clock;
    FakeWaiter waiter{clock};
    History history;
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{&pic, &xLabels, &yLabels, nullptr, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    int prints = 0;
    bool labelsFail = false;
    TimeHeightGraph graph{pic, st, s, msg, params, captions, &panels, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[this] {
                                               ++prints;
                                               return true;
                                           },
                                           [this] {
                                               if (labelsFail) throw std::runtime_error("drawing failed");
                                           }}};
    int timerStops = 0, finished = 0;
    HistoryReplot replot{history, graph, axes, st, s, msg, captions, waiter,
                         panels, ReplotHooks{[this] { ++timerStops; }, [this] { ++finished; }}};
    OleDate t0 = OleDate::fromParts(2026, 3, 1, 12, 0, 0);

    void SetUp() override {
        params.ProfileSamples = 10;
        s.CEILOMETER = kKR90;
        s.Message_Interval = 15;
        s.Chit_Point_Size = 1;
        st.CloudRowLow = 0;
        st.CloudRowHigh = 10;
    }
    void fill(int capacity, int appended) { history = makeHistory(capacity, appended, s, t0); }
    // Two ticks: the first records the size, the second replots.
    void settleAndTick() {
        replot.resizeTimerTick();
        replot.resizeTimerTick();
    }
    int classAt(int column) const {
        const QRgb p = pic.pixel(column, 20);
        for (int j = 0; j < 5; ++j)
            if (p == (bgrToRgb(s.Clouds_Color[static_cast<size_t>(j)]) | 0xFF000000u)) return j;
        return -1;
    }
    // Columns 0 .. n-1 show messages first .. first + n - 1 in order.
    void expectMessages(int first, int n) const {
        for (int k = 0; k < n; ++k) ASSERT_EQ(classAt(k), (first + k) % 5) << "column " << k;
        EXPECT_EQ(classAt(n), -1);
    }
};

}  // namespace

TEST(ReplotRange, StartAndCountFollowTheNewestRecords) {
    const Settings s;
    const OleDate t0 = OleDate::fromParts(2026, 3, 1);
    struct Case {
        int capacity, appended;
        long long count;
        int start, n;
    };
    // Capacity 1000 keeps records 1..999.
    for (const Case& c : {Case{1000, 300, 1000, 1, 300},    // not wrapped, fewer than asked: 1 to 300
                          Case{1000, 300, 100, 201, 100},   // not wrapped, the newest 100
                          Case{1000, 1004, 10, 995, 10},    // wrapped at index 5: 995..999, then 1..5
                          Case{1000, 1004, 5000, 6, 999},   // more than held: every record, oldest first
                          Case{1000, 1500, 100, 402, 100},  // wrapped, no wrap inside the range
                          Case{1000, 300, 0, 0, 0},         // nothing asked
                          Case{1000, 300, -6, 0, 0},        // a 3-pixel graph with Compress 2: (3 - 5) * 3
                          Case{1000, 0, 100, 0, 0}}) {      // empty history
        const History h = makeHistory(c.capacity, c.appended, s, t0);
        const ReplotRange r = replotRange(h, c.count);
        EXPECT_EQ(r.start, c.start) << c.appended << "/" << c.count;
        EXPECT_EQ(r.count, c.n) << c.appended << "/" << c.count;
    }
}

TEST_F(ReplotFixture, FirstTickRecordsTheSizeSecondReplotsTheNewestRecordsInOrder) {
    fill(20, 24);  // wrapped, newest at index 5
    s.Compress = 0;
    pic.resize(15, 40);  // (15 - 5) records: indices 15..19 and 1..5
    replot.resizeTimerTick();
    EXPECT_EQ(timerStops, 0);
    EXPECT_EQ(classAt(0), -1);
    replot.resizeTimerTick();
    EXPECT_EQ(timerStops, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(history.ReplotCount, 10);
    expectMessages(14, 10);
    EXPECT_EQ(st.GraphColumn, 10);
    EXPECT_EQ(st.PrevMessageTime.value, addSeconds(t0, 15 * 23).value);
    EXPECT_FALSE(axes.timeLabelsRequested());
    EXPECT_FALSE(axes.heightLabelsRequested());
    EXPECT_FALSE(yLabels.texts().empty());
    EXPECT_EQ(panels.hourglass, 0);
    EXPECT_FALSE(replot.busy());
}

TEST_F(ReplotFixture, CompressionPutsThreeRecordsIntoEachColumn) {
    pic.resize(405, 40);
    fill(1500, 1300);
    s.Compress = 2;
    s.Message_Interval = 45;
    settleAndTick();
    EXPECT_EQ(history.ReplotCount, 1200);
    EXPECT_EQ(st.GraphColumn, 400);
    EXPECT_EQ(st.PrevMessageTime.value, addSeconds(t0, 15 * 1299).value);
}

TEST_F(ReplotFixture, CountIsClampedToNoneAndToTheRecordsHeld) {
    fill(200, 30);
    pic.resize(3, 40);  // (3 - 5) * 3 < 0
    s.Compress = 2;
    settleAndTick();
    EXPECT_EQ(history.ReplotCount, 0);
    EXPECT_EQ(st.GraphColumn, 0);
    EXPECT_EQ(timerStops, 1);

    pic.resize(400, 40);  // wider than the history holds
    s.Compress = 0;
    settleAndTick();
    EXPECT_EQ(history.ReplotCount, 30);
    expectMessages(0, 30);
}

TEST_F(ReplotFixture, EmptyHistoryClearsTheGraphAndRedrawsTheLabels) {
    fill(20, 0);
    pic.fillColumnSpan(3, 0, 39, qRgb(1, 2, 3));
    st.GridDrawn = -1;
    settleAndTick();
    EXPECT_EQ(pic.pixel(3, 20), 0xFFFFFFFFu);
    EXPECT_EQ(st.GridDrawn, 0);
    EXPECT_FALSE(axes.timeLabelsRequested());
    EXPECT_EQ(timerStops, 1);
    EXPECT_EQ(finished, 1);
}

// A layout pass while the replot yields resizes the graph and starts the
// resize timer again; its ticks arrive during the yields. The running replot
// must neither nest nor finish at the old size: it stops, starts over at the
// new size and finishes once.
TEST_F(ReplotFixture, LayoutPassDuringAYieldGivesOneFinishedReplotAtTheNewSize) {
    fill(200, 150);
    settleAndTick();  // 55 records at width 60
    ASSERT_EQ(timerStops, 1);
    expectMessages(95, 55);

    pic.resize(80, 40);
    st.LayoutChanged = 1;
    replot.resizeTimerTick();  // records 80 x 40
    const int before = waiter.yields();
    int yieldsWhileBusy = 0;
    waiter.onYield = [&](int n) {
        if (replot.busy()) ++yieldsWhileBusy;
        if (n == before + 2) {  // the layout pass
            pic.resize(100, 40);
            st.LayoutChanged = 1;
        }
        replot.resizeTimerTick();  // ticks of the restarted timer
        replot.resizeTimerTick();
        replot.replotHistory();
        EXPECT_EQ(timerStops, 1) << "a replot finished inside a yield";
    };
    replot.resizeTimerTick();

    EXPECT_EQ(timerStops, 2);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(replot.busy());
    EXPECT_EQ(st.LayoutChanged, 0);
    EXPECT_EQ(history.ReplotCount, 95);
    expectMessages(55, 95);
    // The first pass broke off after its second yield (record 11); the second
    // drew 95 records with a yield on the 1st, 11th, ... 91st.
    EXPECT_EQ(waiter.yields() - before, 2 + 10);
    EXPECT_EQ(yieldsWhileBusy, 12);
    EXPECT_EQ(panels.hourglass, 0);
}

TEST_F(ReplotFixture, LiveMessageAndCaptionsAreThoseOfBeforeTheReplot) {
    fill(200, 150);
    const OleDate live = addSeconds(t0, 99999);
    msg.MessageTime = live;
    msg.MsgType = 1726;
    msg.SamplesPerRow = 2.5;
    captions.CloudValue = {"01500", "-----", ""};
    captions.lblCloudtext = {"V-Visibility", "Highest Signal", "Not Used"};
    const HitCaptions before = captions;
    settleAndTick();
    EXPECT_EQ(msg.MessageTime.value, live.value);
    EXPECT_EQ(msg.MsgType, 1726);
    EXPECT_EQ(msg.SamplesPerRow, 2.5);
    EXPECT_EQ(captions.CloudValue, before.CloudValue);
    EXPECT_EQ(captions.lblCloudtext, before.lblCloudtext);
}

TEST_F(ReplotFixture, NoAutomaticPrintAndNoEmptyingInsideAReplot) {
    fill(200, 150);
    // A pause of 30 columns in the middle overflows the graph: it scrolls.
    for (int i = 100; i <= 150; ++i) history.records[static_cast<size_t>(i)].Time = addSeconds(t0, 15LL * (i + 30));
    menus.mnuAutoPrint = true;
    settleAndTick();
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(history.HistoryIndex, 150);
    EXPECT_FALSE(graph.replotting());
    // Outside a replot the full graph prints as before.
    msg.MessageTime = addSeconds(t0, 15LL * 200);
    for (int i = 0; i < 60; ++i) graph.plotGraphColumn(history.records[1].Profile, -1);
    EXPECT_GE(prints, 1);
}

TEST_F(ReplotFixture, HistoryEmptiedOrResizedDuringAYieldEndsTheLoop) {
    for (const bool resize : {false, true}) {
        fill(200, 150);
        captions.CloudValue = {"00100", "", ""};
        waiter.onYield = [&](int) {
            if (resize)
                history.resize(20, 10);
            else
                history.clear();
        };
        graph.clearCloudGraph();
        history.ReplotCount = 55;
        replot.replotHistory();
        EXPECT_EQ(st.GraphColumn, 1) << resize;  // only the first record was drawn
        EXPECT_EQ(captions.CloudValue[0], "00100");
        EXPECT_FALSE(replot.busy());
        EXPECT_EQ(panels.hourglass, 0);
    }
}

TEST_F(ReplotFixture, FailureStopsTheTimerAndPutsTheLiveValuesBack) {
    fill(200, 150);
    for (int i = 100; i <= 150; ++i) history.records[static_cast<size_t>(i)].Time = addSeconds(t0, 15LL * (i + 30));
    labelsFail = true;  // at the scroll
    captions.CloudValue = {"00100", "", ""};
    replot.resizeTimerTick();
    EXPECT_THROW(replot.resizeTimerTick(), std::runtime_error);
    EXPECT_EQ(timerStops, 1);
    EXPECT_FALSE(replot.busy());
    EXPECT_FALSE(graph.replotting());
    EXPECT_EQ(captions.CloudValue[0], "00100");
    EXPECT_EQ(panels.hourglass, 0);
}

// Stepping back during playback takes the newest record out of the history.
// Once the history has wrapped, the places left still hold the messages
// stepped over, between the newest record and the oldest: a replot that asks
// for more than the history holds draws the records that are left, oldest
// first, and none of those; a record played afterwards fills a place again.
TEST_F(ReplotFixture, RecordsSteppedBackOverAreNotDrawnOnceTheHistoryHasWrapped) {
    fill(20, 24);  // records 1..19 hold messages 5..23, the newest at index 5
    history.dropNewest();
    history.dropNewest();  // back at message 21
    EXPECT_EQ(history.held(), 17);
    pic.resize(30, 40);  // 25 records asked for
    settleAndTick();
    EXPECT_EQ(history.ReplotCount, 17);
    expectMessages(5, 17);

    HistoryRecord& again = history.advance();  // message 22 played again
    again.Profile.assign(11, s.Clouds_Limit[22 % 5]);
    again.Time = addSeconds(t0, 15 * 22);
    EXPECT_EQ(history.held(), 18);
    replot.resizeTimerTick();
    expectMessages(5, 18);

    for (int i = 0; i < 30; ++i) history.dropNewest();  // stepped back over all of them
    EXPECT_EQ(history.held(), 0);
    EXPECT_EQ(history.HistoryIndex, 0);
}

TEST_F(ReplotFixture, MissingHookIsAConstructionError) {
    EXPECT_THROW((HistoryReplot{history, graph, axes, st, s, msg, captions, waiter,
                                panels, ReplotHooks{}}),
                 std::invalid_argument);
    EXPECT_THROW((HistoryReplot{history, graph, axes, st, s, msg, captions, waiter,
                                panels, ReplotHooks{[] {}, nullptr}}),
                 std::invalid_argument);
}

TEST(ConvertStoredHeights, ConvertsInThirtyTwoBitsAndKeepsZeroValues) {
    struct Case {
        const char* text;
        int16_t units;
        const char* want;
    };
    for (const Case& c : {Case{"01234", 1, "00370"},    // feet to metres
                          Case{"00370", 0, "01233"},    // metres to feet
                          Case{"15400", 0, "51333"},    // beyond 16 bits
                          Case{"00015", 1, "00004"},    // 4.5: half to even
                          Case{"00045", 1, "00014"},    // 13.5
                          Case{"99999", 0, "333330"},   // six digits, not wrapped
                          Case{"-----", 0, "-----"}, Case{"-----", 1, "-----"},
                          Case{"00000", 1, "00000"}, Case{"", 0, ""}}) {
        EXPECT_EQ(convertHeightText(c.text, c.units), c.want) << c.text;
    }
    History h;
    h.resize(4, 1);
    for (auto& r : h.records) r.Height1 = "01234", r.Height2 = "-----", r.Height3 = "15400";
    convertStoredHeights(h, 1);
    for (const auto& r : h.records) {  // every record, 0 and the last included
        EXPECT_EQ(r.Height1, "00370");
        EXPECT_EQ(r.Height2, "-----");
        EXPECT_EQ(r.Height3, "04620");
    }
}

// Painting each message's column as it comes, scrolling once the graph is
// full, shows the same pixels as clearing the graph and replotting the
// history: the replot leaves its newest column four columns further left
// (it keeps five free where the live graph keeps its margin), nothing else.
TEST_F(ReplotFixture, LiveColumnsAndScrollsShowWhatAReplotOfTheHistoryShows) {
    for (const int16_t preset : {int16_t{0}, int16_t{2}}) {
        pic.resize(60, 40);
        s.Chit_Point_Size = 0;  // margin 2; a wider dot would reach across the left edge
        s.Step_Linear = preset;
        s.Cloudmode = 2;
        fill(200, 150);
        Canvas livePic(60, 40);
        GraphState liveState;
        liveState.CloudRowLow = st.CloudRowLow;
        liveState.CloudRowHigh = st.CloudRowHigh;
        CurrentMessage liveMsg;
        HitCaptions liveCaptions;
        testutil::BareGraph bare{livePic, liveState, s, liveMsg, params, liveCaptions};
        TimeHeightGraph& live = bare.graph;
        for (int i = 1; i <= 150; ++i) {
            const HistoryRecord& r = history.records[static_cast<size_t>(i)];
            liveMsg.MessageTime = r.Time;
            liveMsg.MsgType = r.MsgType;
            liveMsg.SamplesPerRow = r.SamplesPerRow;
            liveCaptions.CloudValue = {r.Height1, r.Height2, r.Height3};
            liveCaptions.lblCloudtext[0] = r.CloudText;
            live.plotGraphColumn(r.Profile, r.Valid);
        }
        settleAndTick();
        ASSERT_EQ(st.GraphColumn, 55);
        ASSERT_EQ(liveState.GraphColumn, 59);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x <= 55; ++x)
                ASSERT_EQ(pic.pixel(x, y), livePic.pixel(x + 4, y)) << "preset " << preset << " pixel " << x << "," << y;
    }
}
