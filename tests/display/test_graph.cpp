/*
 * Tests how TimeHeightGraph places message columns: counting the columns missed between message
 * times, marking them, scrolling a full graph, automatic printing and its retry, compression,
 * backward playback and the cursor mark. GraphFixture wires the graph to its axes, grid, menus and
 * history the same way for every test, and its two window hooks count print attempts and axis
 * redraws. Each test sets GraphState fields such as GraphColumn and PrevMessageTime directly,
 * calls plotGraphColumn or plotGraphColumnBackward, and then reads single pixels. Row 10 shows the
 * class-2 paint, row 36 the green cursor and row 39 the light-red missing-data tick.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <vector>

#include "display/timeheightgraph.h"
#include "platform/palette.h"

using namespace nb;

namespace {
// The colour a cleared or untouched canvas pixel reads as; the print and left-edge tests compare
// against it.
constexpr QRgb kWhitePx = 0xFFFFFFFFu;
// Palette and BGR conversions give colours without alpha, so alpha is forced to 0xFF before
// comparing them with canvas pixels.
QRgb opaque(QRgb c) { return c | 0xFF000000u; }

// Drops every panel text except the action panel, which it keeps in order, and counts busy-pointer
// calls so tests can check that each hourglass is restored.
struct RecordingPanels : Panels {
    std::vector<std::string> actions;
    int hourglass = 0, restored = 0;
    void setLogPanel(const std::string&, Colour) override {}
    void setErrorsPanel(const std::string&, Colour) override {}
    void setStatusPanel(const std::string&, Colour) override {}
    void setActionPanel(const std::string& t, Colour) override { actions.push_back(t); }
    void setBatteryPanel(const std::string&, Colour) override {}
    std::string logPanelText() const override { return {}; }
    std::string errorsPanelText() const override { return {}; }
    std::string statusPanelText() const override { return {}; }
    void setHourglass() override { ++hourglass; }
    void restoreMousePointer() override { ++restored; }
};

// A graph 500 pixels wide and 40 high over rows 0..10 (4 pixels per gate);
// every profile value is class 2.
struct GraphFixture : ::testing::Test {
    Canvas pic{500, 40};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    RecordingPanels panels;
    Canvas xLabels{500, 20};
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{nullptr, &xLabels, nullptr, nullptr, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    History history;
    // Incremented by the window hooks below; printOk is what the print hook reports, which lets a
    // test make printing fail.
    int axisRedraws = 0, prints = 0;
    bool printOk = true;
    // The first hook prints and returns success, and the second runs on each scroll.
    TimeHeightGraph graph{pic, st, s, msg, params, captions, &panels, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[this] {
                                               ++prints;
                                               return printOk;
                                           },
                                           [this] { ++axisRedraws; }}};
    std::vector<int32_t> profile = std::vector<int32_t>(101, 500);
    OleDate t0 = OleDate::fromParts(2026, 3, 1, 12, 0, 0);

    void SetUp() override {
        params.ProfileSamples = 100;
        s.CEILOMETER = kKR90;
        s.Message_Interval = 15;
        s.Chit_Point_Size = 1;  // margin 3
        st.CloudRowLow = 0;
        st.CloudRowHigh = 10;
        msg.SamplesPerRow = 1;
    }
    // Message time in seconds after t0; for example at(69) is 4.6 intervals of 15 s later.
    void at(long long secondsAfterT0) { msg.MessageTime = addSeconds(t0, secondsAfterT0); }
    // Every profile value of 500 falls in class 2, so a painted column shows that colour at row
    // 10.
    bool painted(int column) const { return pic.pixel(column, 10) == opaque(bgrToRgb(s.Clouds_Color[2])); }
    // The tick sits on the bottom row and the cursor on row 36, so both can be told apart in the
    // same column.
    bool missingMark(int column) const { return pic.pixel(column, 39) == opaque(paletteRgb(PaletteIndex::kLightRed)); }
    bool cursorAt(int column) const { return pic.pixel(column, 36) == opaque(paletteRgb(PaletteIndex::kGreen)); }
};
}  // namespace

// Both window hooks are required, and a null for either makes the constructor throw; the panels
// pointer may be null.
TEST(GraphWiring, MissingWindowHookIsAConstructionError) {
    Canvas pic{10, 10};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{}, st, s, msg, AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    History history;
    const GraphLinks links{axes, grid, menus, history};
    EXPECT_THROW(TimeHeightGraph(pic, st, s, msg, params, captions, nullptr, links,
                                 GraphWindowHooks{nullptr, [] {}}),
                 std::invalid_argument);
    EXPECT_THROW(TimeHeightGraph(pic, st, s, msg, params, captions, nullptr, links,
                                 GraphWindowHooks{[] { return false; }, nullptr}),
                 std::invalid_argument);
}

// missedColumns counts the whole intervals between two messages less the one expected, so 69 s at
// 15 s gives 4 and 160 s at 100 s gives 1. In these cases the flag is set only when less than one
// interval passed, and an interval of zero or below gives 0 with no flag.
TEST(MissedColumns, CountIsExactWhereBinaryFractionsWouldLoseOne) {
    struct Case {
        long long s, interval, want;
        bool negative;
    };
    for (const Case& k : {Case{69, 15, 4, false},    // 4.6 - 0.6 is 4, not 3.999...
                          Case{25, 10, 1, false},    // 2.5 intervals
                          Case{160, 100, 1, false},  // 1.6 intervals
                          Case{159, 100, 0, false},  // 1.59 intervals
                          Case{15, 15, 0, false}, Case{0, 15, 0, true}, Case{-30, 15, 0, true},
                          Case{15, 30, 0, true},     // compression: half a column period
                          Case{60, 30, 1, false},    // four base intervals with Compress 1
                          Case{45, 0, 0, false}, Case{45, -5, 0, false}}) {
        bool negative = false;
        EXPECT_EQ(missedColumns(k.s, k.interval, &negative), k.want) << k.s << "/" << k.interval;
        EXPECT_EQ(negative, k.negative) << k.s << "/" << k.interval;
    }
    // Backward counts come out negative: 45 s back at 15 s is -2, 15 s back is 0, and a zero
    // interval is 0.
    EXPECT_EQ(missedColumnsBackward(-30, 15), -1);
    EXPECT_EQ(missedColumnsBackward(-15, 15), 0);
    EXPECT_EQ(missedColumnsBackward(-45, 15), -2);
    EXPECT_EQ(missedColumnsBackward(-45, 0), 0);
}

// Column 0 is painted, the 69 s gap marks columns 1 to 4, and the new message is painted at 5.
TEST_F(GraphFixture, GapOfFourPointSixIntervalsMarksFourColumns) {
    at(0);
    graph.plotGraphColumn(profile, -1);
    at(69);
    graph.plotGraphColumn(profile, -1);
    EXPECT_TRUE(painted(0));
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(missingMark(c)) << c;
    EXPECT_TRUE(painted(5));
    EXPECT_EQ(st.GraphColumn, 6);
}

// With 500 pixels and a margin of 3 the graph holds 498 columns, so column 498 is past the end.
// The plot shifts the picture left by one and paints at 497, and GraphColumn stays at 498.
TEST_F(GraphFixture, FullGraphScrollsByOneAndPaintsAtTheLastColumn) {
    pic.fillColumnSpan(1, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 498;
    graph.plotGraphColumn(profile, -1);
    EXPECT_EQ(pic.pixel(0, 5), opaque(qRgb(1, 2, 3)));  // moved left by one
    EXPECT_TRUE(painted(497));
    EXPECT_EQ(st.GraphColumn, 498);
    // The time axis was drawn anew for the scrolled graph.
    EXPECT_FALSE(xLabels.texts().empty());
    EXPECT_FALSE(axes.timeLabelsRequested());
    EXPECT_EQ(axisRedraws, 1);
}

// 600 missed columns exceed the graph's 498, so the picture is cleared, ticks run from 0 to 496,
// and the new column sits at the last place, 497.
TEST_F(GraphFixture, GapWiderThanTheGraphClearsAndMarksUpToTheLastColumn) {
    pic.fillColumnSpan(100, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 300;
    st.PrevMessageTime = t0;
    at(15 * 601);  // 600 missed columns
    graph.plotGraphColumn(profile, -1);
    EXPECT_NE(pic.pixel(100, 5), opaque(qRgb(1, 2, 3)));
    EXPECT_TRUE(missingMark(0));
    EXPECT_TRUE(missingMark(496));
    EXPECT_TRUE(painted(497));
    EXPECT_EQ(st.GraphColumn, 498);
}

// A print that succeeds resets the history and clears the graph, so the new column goes to 0. The
// action panel shows the printing text and is then emptied.
TEST_F(GraphFixture, AutomaticPrintPrintsClearsAndEmptiesTheHistory) {
    menus.mnuAutoPrint = true;
    history.HistoryIndex = 3;
    history.HistoryWrapped = -1;
    pic.fillColumnSpan(200, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 498;
    graph.plotGraphColumn(profile, -1);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(history.HistoryIndex, 0);
    EXPECT_EQ(history.HistoryWrapped, 0);
    EXPECT_EQ((std::vector<std::string>{"Printing Graph", ""}), panels.actions);
    EXPECT_EQ(pic.pixel(200, 5), kWhitePx);
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
}

// A failed print leaves the history alone and the graph scrolls as usual.
TEST_F(GraphFixture, FailedAutomaticPrintKeepsTheGraphAndTheHistory) {
    menus.mnuAutoPrint = true;
    printOk = false;
    history.HistoryIndex = 3;
    pic.fillColumnSpan(200, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 498;
    graph.plotGraphColumn(profile, -1);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(history.HistoryIndex, 3);
    EXPECT_EQ((std::vector<std::string>{"Printing Graph", ""}), panels.actions);
    // Scrolled as without automatic printing.
    const int w = pic.width(), m = graph.margin();
    // With width 500, margin 3 and column 498 the shift is 1, so the span painted at 200 now sits
    // at 199.
    const int shift = m + 498 - w;
    EXPECT_EQ(pic.pixel(200 - shift, 5), qRgb(1, 2, 3));
    EXPECT_EQ(st.GraphColumn, w - m + 1);
}

// After a failed automatic print the graph scrolls on, and the next attempt
// waits until the graph holds nothing but columns placed since: one attempt
// per filling of the graph, not one per message.
struct RetryCase {
    const char* name;
    int compress;      // Compress: Compress + 1 messages share a column
    int missedBetween;  // missed columns between two messages
};

class AutomaticPrintRetry : public GraphFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(AutomaticPrintRetry, IsTriedOncePerFillingOfTheGraph) {
    const RetryCase& c = GetParam();
    menus.mnuAutoPrint = true;
    printOk = false;
    s.Compress = static_cast<int16_t>(c.compress);
    // One column spans Compress + 1 base messages of 15 s, so Compress 2 gives a 45 s interval.
    const int perColumn = c.compress + 1;
    s.Message_Interval = static_cast<int16_t>(15 * perColumn);
    // missedBetween 1 gives 30 s between messages and one missed column after each.
    const int step = 15 * (c.missedBetween + 1);  // seconds between messages
    // 500 - 3 + 1 = 498 columns.
    const int held = pic.width() - graph.margin() + 1;  // columns of a full graph

    int placed = 0;  // columns placed before each message
    int message = 0;
    std::vector<int> attempts;  // columns placed when each attempt came
    auto next = [&] {
        at(static_cast<long long>(message) * step);
        const int before = prints;
        graph.plotGraphColumn(profile, -1);
        if (prints != before) attempts.push_back(placed);
        ++message;
        // Counts the columns each message uses. With compression a column completes only every
        // perColumn messages, while a gap uses the message's own column plus the missed ones.
        if (c.missedBetween > 0 || message % perColumn == 0) placed += 1 + c.missedBetween;
    };
    while (placed < 1600) next();

    ASSERT_EQ(attempts.size(), 3u) << "the first full graph and two fresh fillings";
    for (size_t k = 1; k < attempts.size(); ++k) {
        // Attempts must be at least one filling apart and at most one message's advance past it.
        EXPECT_GE(attempts[k] - attempts[k - 1], held) << "attempt " << k << " came before the graph filled anew";
        EXPECT_LE(attempts[k] - attempts[k - 1], held + c.missedBetween + 1) << "attempt " << k << " came late";
    }
    EXPECT_EQ(history.HistoryIndex, 0);

    // The printer works again: the attempt after the next filling prints and
    // starts an empty graph, and the graph it fills is tried at once.
    printOk = true;
    const size_t failed = attempts.size();
    while (attempts.size() == failed) next();
    EXPECT_GE(attempts.back() - attempts[failed - 1], held);
    EXPECT_LE(st.GraphColumn, 1 + c.missedBetween) << "the printed graph was cleared";
    printOk = false;
    while (attempts.size() == failed + 1) next();
    EXPECT_LE(attempts.back() - attempts[failed], held + c.missedBetween + 1);
}

INSTANTIATE_TEST_SUITE_P(Graph, AutomaticPrintRetry,
                         ::testing::Values(RetryCase{"OneMessageAColumn", 0, 0},
                                           RetryCase{"ThreeMessagesAColumn", 2, 0},
                                           RetryCase{"OneColumnMissedBetweenMessages", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid 0 leaves only the bottom tick. MsgType 99 paints no intensity but still uses a column, so
// the cursor moves on to column 2.
TEST_F(GraphFixture, InvalidMessageLeavesATickAndKind99PaintsNothingButAdvances) {
    graph.plotGraphColumn(profile, 0);
    EXPECT_TRUE(missingMark(0));
    EXPECT_FALSE(painted(0));
    msg.MsgType = 99;
    graph.plotGraphColumn(profile, -1);
    EXPECT_FALSE(painted(1));
    EXPECT_EQ(st.GraphColumn, 2);
    EXPECT_TRUE(cursorAt(2));
}

// A step back paints the column it lands on as playing forward painted it,
// not whatever the profile slot holds: a profile that could not be decoded
// (or an unidentified message) is missing data, a raw message gets no
// intensity column.
TEST_F(GraphFixture, StepBackPaintsAColumnAsPlayingForwardPaintedIt) {
    struct Case {
        int16_t kind, valid;
        bool painted;
    };
    // Each backward plot sets and restores the pointer once, so three cases give 3 and 3.
    for (const Case& c : {Case{1, -1, true}, Case{1, 0, false}, Case{99, -1, false}}) {
        graph.clearCloudGraph();
        msg.MsgType = c.kind;
        // GraphColumn is the next free column, so a step back from 2 repaints column 0 and leaves
        // the cursor at 1.
        st.GraphColumn = 2;  // the step lands on column 0
        graph.plotGraphColumnBackward(profile, c.valid);
        EXPECT_EQ(painted(0), c.painted) << c.kind << "/" << c.valid;
        EXPECT_EQ(missingMark(0), c.valid == 0) << c.kind << "/" << c.valid;
        EXPECT_TRUE(cursorAt(1));
    }
    EXPECT_EQ(panels.hourglass, 3);
    EXPECT_EQ(panels.restored, 3);
}

// Each plot moves the cursor to the next column and removes it from the old one without harming
// the tick under it. clearCloudGraph resets the cursor to -1 and the column to 0.
TEST_F(GraphFixture, CursorMarkMovesAndErasesItself) {
    graph.plotGraphColumn(profile, 0);  // only a bottom tick at column 0
    EXPECT_TRUE(cursorAt(1));
    EXPECT_EQ(st.CursorColumn, 1);
    graph.plotGraphColumn(profile, 0);
    EXPECT_FALSE(cursorAt(1));
    EXPECT_TRUE(missingMark(1));  // erased cursor left the tick intact
    EXPECT_TRUE(cursorAt(2));
    graph.clearCloudGraph();
    EXPECT_EQ(st.CursorColumn, -1);
    EXPECT_EQ(st.GraphColumn, 0);
}

// With Compress 1 the four messages fill two columns and ask for new time labels instead of
// scrolling. The following 60 s pause equals two column periods, so column 2 is marked missed and
// column 3 is painted.
TEST_F(GraphFixture, CompressionPaintsTwoMessagesIntoOneColumn) {
    s.Compress = 1;
    s.Message_Interval = 30;
    for (int i = 0; i < 4; ++i) {
        at(15 * i);
        graph.plotGraphColumn(profile, -1);
    }
    EXPECT_EQ(st.GraphColumn, 2);
    EXPECT_TRUE(axes.timeLabelsRequested());
    at(15 * 3 + 60);  // a pause of four base intervals
    graph.plotGraphColumn(profile, -1);
    EXPECT_TRUE(missingMark(2));
    EXPECT_TRUE(painted(3));
}

// missedColumns returns 0 for a zero interval, so a 600 s gap marks nothing.
TEST_F(GraphFixture, ZeroIntervalCountsNoGapAndStillPaints) {
    s.Message_Interval = 0;
    st.PrevMessageTime = t0;
    at(600);
    graph.plotGraphColumn(profile, -1);
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
}

// Going 45 s back shifts the graph right over the missed columns: ticks land at 1 and 2, and the
// step paints column 0.
TEST_F(GraphFixture, BackwardStepScrollsRightOverMissedColumns) {
    st.GraphColumn = 1;
    st.PrevMessageTime = t0;
    at(-45);  // two missed columns back in time
    graph.plotGraphColumnBackward(profile, -1);
    EXPECT_TRUE(missingMark(2));
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
    EXPECT_TRUE(cursorAt(1));
    // Toggling the cursor off again shows the tick that lies under it at column 1.
    toggleCursorMark(pic, 1);  // the cursor sits on the second mark
    EXPECT_TRUE(missingMark(1));
}

// 2000 intervals back is more than the graph's width, so the picture is cleared and the column is
// painted at 0.
TEST_F(GraphFixture, BackwardStepPastTheLeftEdgeClearsAndPaintsAtColumnZero) {
    pic.fillColumnSpan(50, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 10;
    st.PrevMessageTime = t0;
    at(-15 * 2000);
    graph.plotGraphColumnBackward(profile, -1);
    EXPECT_EQ(pic.pixel(50, 5), kWhitePx);
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
    EXPECT_GE(st.GraphColumn, 0);
}
