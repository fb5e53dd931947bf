#include <gtest/gtest.h>

#include <stdexcept>

#include <vector>

#include "display/timeheightgraph.h"
#include "platform/palette.h"

using namespace nb;

namespace {
constexpr QRgb kWhitePx = 0xFFFFFFFFu;
QRgb opaque(QRgb c) { return c | 0xFF000000u; }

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
    int axisRedraws = 0, prints = 0;
    bool printOk = true;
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
    void at(long long secondsAfterT0) { msg.MessageTime = addSeconds(t0, secondsAfterT0); }
    bool painted(int column) const { return pic.pixel(column, 10) == opaque(bgrToRgb(s.Clouds_Color[2])); }
    bool missingMark(int column) const { return pic.pixel(column, 39) == opaque(paletteRgb(PaletteIndex::kLightRed)); }
    bool cursorAt(int column) const { return pic.pixel(column, 36) == opaque(paletteRgb(PaletteIndex::kGreen)); }
};
}  // namespace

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
    EXPECT_EQ(missedColumnsBackward(-30, 15), -1);
    EXPECT_EQ(missedColumnsBackward(-15, 15), 0);
    EXPECT_EQ(missedColumnsBackward(-45, 15), -2);
    EXPECT_EQ(missedColumnsBackward(-45, 0), 0);
}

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

TEST_F(GraphFixture, FullGraphScrollsByOneAndPaintsAtTheLastColumn) {
    pic.fillColumnSpan(1, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 498;
    graph.plotGraphColumn(profile, -1);
    EXPECT_EQ(pic.pixel(0, 5), opaque(qRgb(1, 2, 3)));  // moved left by one
    EXPECT_TRUE(painted(497));
    EXPECT_EQ(st.GraphColumn, 498);
    // The time axis was drawn anew for the scrolled graph.
    EXPECT_FALSE(xLabels.texts().empty());
    EXPECT_EQ(st.RedrawXLabels, 0);
    EXPECT_EQ(axisRedraws, 1);
}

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
    const int shift = m + 498 - w;
    EXPECT_EQ(pic.pixel(200 - shift, 5), qRgb(1, 2, 3));
    EXPECT_EQ(st.GraphColumn, w - m + 1);
}

TEST_F(GraphFixture, InvalidMessageLeavesATickAndKind99PaintsNothingButAdvances) {
    graph.plotGraphColumn(profile, 0);
    EXPECT_TRUE(missingMark(0));
    EXPECT_FALSE(painted(0));
    msg.MsgType = 99;
    graph.plotGraphColumn(profile, -1);
    EXPECT_FALSE(painted(1));
    EXPECT_EQ(st.GraphColumn, 2);
    EXPECT_TRUE(cursorAt(2));
    // Stepping back paints whatever the kind.
    graph.plotGraphColumnBackward(profile);
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(panels.hourglass, 1);
    EXPECT_EQ(panels.restored, 1);
}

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

TEST_F(GraphFixture, CompressionPaintsTwoMessagesIntoOneColumn) {
    s.Compress = 1;
    s.Message_Interval = 30;
    for (int i = 0; i < 4; ++i) {
        at(15 * i);
        graph.plotGraphColumn(profile, -1);
    }
    EXPECT_EQ(st.GraphColumn, 2);
    EXPECT_EQ(st.RedrawXLabels, -1);
    at(15 * 3 + 60);  // a pause of four base intervals
    graph.plotGraphColumn(profile, -1);
    EXPECT_TRUE(missingMark(2));
    EXPECT_TRUE(painted(3));
}

TEST_F(GraphFixture, ZeroIntervalCountsNoGapAndStillPaints) {
    s.Message_Interval = 0;
    st.PrevMessageTime = t0;
    at(600);
    graph.plotGraphColumn(profile, -1);
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
}

TEST_F(GraphFixture, BackwardStepScrollsRightOverMissedColumns) {
    st.GraphColumn = 1;
    st.PrevMessageTime = t0;
    at(-45);  // two missed columns back in time
    graph.plotGraphColumnBackward(profile);
    EXPECT_TRUE(missingMark(2));
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
    EXPECT_TRUE(cursorAt(1));
    toggleCursorMark(pic, 1);  // the cursor sits on the second mark
    EXPECT_TRUE(missingMark(1));
}

TEST_F(GraphFixture, BackwardStepPastTheLeftEdgeClearsAndPaintsAtColumnZero) {
    pic.fillColumnSpan(50, 0, 39, qRgb(1, 2, 3));
    st.GraphColumn = 10;
    st.PrevMessageTime = t0;
    at(-15 * 2000);
    graph.plotGraphColumnBackward(profile);
    EXPECT_EQ(pic.pixel(50, 5), kWhitePx);
    EXPECT_TRUE(painted(0));
    EXPECT_EQ(st.GraphColumn, 1);
    EXPECT_GE(st.GraphColumn, 0);
}
