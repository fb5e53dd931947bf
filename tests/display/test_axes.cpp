/*
 * Tests of the axis drawing: number formatting helpers, height and time labels and ticks drawn on
 * Canvas strips, the grid drawn onto the graph, and caption texts chosen from units, slant mode
 * and menu state. Each TEST_F gets a fresh AxesFixture, whose Axes draws on six canvases and
 * reaches the cloud grid, menus and values frame through AxesLinks. Results are checked through
 * the texts a canvas records and through its pixels. The flags set by requestHeightLabels and
 * requestTimeLabels are cleared by the draw calls that honour them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/axes.h"
#include "displayrig.h"
#include "link/instrument.h"

using namespace nb;

namespace {
// This is white as pixel() returns it, with full alpha, for a pixel nothing has drawn on.
constexpr QRgb kWhitePx = 0xFFFFFFFFu;

// Keeps only the strings of a canvas's recorded texts, in drawing order, so label lists can be
// compared without their positions.
std::vector<std::string> textsOf(const Canvas& c) {
    std::vector<std::string> out;
    for (const auto& t : c.texts()) out.push_back(t.text);
    return out;
}

struct AxesFixture : ::testing::Test {
    // The height strip is 255 high, so a height label's y is worked out from 255. The graph is 240
    // wide, which the time tests count in pixels per hour.
    Canvas graph{240, 100}, xlabels{238, 30}, ylabels{33, 255}, lines{400, 200}, xback{398, 30}, yback{33, 200};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    MenuState menus;
    ValuesFrame frame;
    testutil::WindowNotices notices;
    // grid is declared before axes because axes holds it through AxesLinks, and members are built
    // in the order they are declared.
    CloudGrid grid{graph, st, s, msg};
    // The hooks from notices include captionsChanged, which the constructor demands, and count its
    // calls.
    Axes axes{AxesPictures{&graph, &xlabels, &ylabels, &lines, &xback, &yback}, st, s, msg,
              AxesLinks{grid, menus, frame}, notices.axesHooks()};
};
}  // namespace

TEST(AxisNumbers, FifteenSignificantDigitsHideBinaryNoise) {
    // As a double, 2*0.2+0.2 is 0.6000000000000001. Fifteen significant digits round it to 0.6,
    // and -0.0 prints as 0.
    EXPECT_EQ(axisNumberText(2 * 0.2 + 0.2), "0.6");
    EXPECT_EQ(axisNumberText(0.1 * 3), "0.3");
    EXPECT_EQ(axisNumberText(-280), "-280");
    EXPECT_EQ(axisNumberText(-0.0), "0");
    // The printed form keeps a leading space where a minus sign would go, so positive and negative
    // labels line up.
    EXPECT_EQ(axisNumberPrinted(7), " 7");
    EXPECT_EQ(axisNumberPrinted(-7), "-7");
    EXPECT_EQ(wrapHourOfDay(26), 2);
    EXPECT_DOUBLE_EQ(rowsToThousands(255, 0, kKR90), 25.5);
    EXPECT_DOUBLE_EQ(rowsToThousands(3332, 1, kNX29), 100);
    EXPECT_DOUBLE_EQ(rowsToThousands(330, 1, kKR90), 10);
}

TEST_F(AxesFixture, LinearHeightTicksPickTheLeadingDigitStep) {
    // The range 0 to 25.5 thousand gives a step of 3K: eight labels from 3K to 24K, with none at
    // 0. The range 0 to 2.5 gives steps of 0.2K: twelve labels.
    axes.drawHeightAxis(0, 25.5, ylabels, 0, 0, 0);
    EXPECT_EQ(textsOf(ylabels), (std::vector<std::string>{"3K", "6K", "9K", "12K", "15K", "18K", "21K", "24K"}));
    ylabels.cls();
    axes.drawHeightAxis(0, 2.5, ylabels, 0, 0, 0);
    const auto t = textsOf(ylabels);
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t.front(), "0.2K");
    EXPECT_EQ(t[2], "0.6K");
    EXPECT_EQ(t.back(), "2.4K");
    // The label sits 8 pixels above its tick, which is at its height.
    const auto& first = ylabels.texts().front();
    EXPECT_EQ(first.px, 3);
    // Worked numbers: 0.2/2.5*255 = 20.4, and 255-20.4 = 234.6 rounds to 235. Eight pixels up
    // gives 227.
    EXPECT_EQ(first.py, static_cast<int>(std::lround(255 - 0.2 / 2.5 * 255)) - 8);
}

TEST_F(AxesFixture, DegenerateHeightRangesDrawNothing) {
    const QImage blank = ylabels.image().copy();
    axes.drawHeightAxis(5, 5, ylabels, 0, 0, 0);
    axes.drawHeightAxis(1, 1.3, ylabels, 0, 0, 0);  // span under half a thousand: step 0
    axes.drawHeightAxis(0, 25.5, ylabels, 0, 7, 0);  // grid flag neither -1 nor 0
    EXPECT_TRUE(ylabels.texts().empty());
    EXPECT_EQ(ylabels.image(), blank);
}

TEST_F(AxesFixture, StepLinearAxisDrawsTwelveLabelsPerPreset) {
    struct Case {
        int16_t units, preset;
        const char *first, *last;
    };
    // A preset fixes the step whatever the range, so twelve labels are always drawn, even past
    // 12.8K. Units 0 step by 1K, 2K, 4K or 6K, units 1 by 0.3K, 0.6K, 1.2K or 1.8K.
    for (const Case& k : {Case{0, 1, "1K", "12K"}, Case{0, 2, "2K", "24K"}, Case{0, 3, "4K", "48K"},
                          Case{0, 4, "6K", "72K"}, Case{1, 1, "0.3K", "3.6K"}, Case{1, 2, "0.6K", "7.2K"},
                          Case{1, 3, "1.2K", "14.4K"}, Case{1, 4, "1.8K", "21.6K"}}) {
        s.Units = k.units;
        s.Step_Linear = k.preset;
        ylabels.cls();
        axes.drawHeightAxis(0, 12.8, ylabels, 0, 0, 0);
        const auto t = textsOf(ylabels);
        ASSERT_EQ(t.size(), 12u);
        EXPECT_EQ(t.front(), k.first);
        EXPECT_EQ(t.back(), k.last);
    }
}

TEST_F(AxesFixture, TimeAxisRunsAcrossMidnight) {
    s.Message_Interval = 60;  // 238 px -> 3.97 hours
    axes.requestTimeLabels();
    // The draw clears the label request, and hour labels wrap from 23 to 0, just as
    // wrapHourOfDay(26) gives 2 above.
    axes.drawTimeAxis(60, xlabels, OleDate::fromParts(2026, 3, 1, 23, 0, 0), 0, 0);
    EXPECT_FALSE(axes.timeLabelsRequested());
    EXPECT_EQ(textsOf(xlabels), (std::vector<std::string>{" 22", " 23", " 0", " 1"}));
    // A start exactly on an hour puts the first tick at the left edge.
    EXPECT_EQ(xlabels.pixel(0, 5), 0xFF000000u);
}

TEST_F(AxesFixture, TimeAxisReachingBackPastDayZeroStillHasAStart) {
    s.Message_Interval = 60;
    OleDate end;
    // A value of 1/24 of a day is one hour past day zero. A window four hours long begins before
    // day zero and is still labelled 21 to 0.
    end.value = 1.0 / 24;  // 01:00 on day zero, window reaching 4 hours back
    axes.drawTimeAxis(240, xlabels, end, 0, 0);
    EXPECT_EQ(textsOf(xlabels), (std::vector<std::string>{" 21", " 22", " 23", " 0"}));
}

TEST_F(AxesFixture, MinorTickSpacingFollowsCompression) {
    s.Message_Interval = 60;  // 60 px per hour on the 240-px graph
    const OleDate end = OleDate::fromParts(2026, 3, 1, 22, 0, 0);
    struct Case {
        int16_t compress;
        bool quarter, half;
    };
    // At 60 px per hour, compression 0 draws quarter-hour ticks (15 px) and half-hour ticks (30
    // px), compression 1 only the half-hour ones, and compression 2 only hour ticks.
    for (const Case& k : {Case{0, true, true}, Case{1, false, true}, Case{2, false, false}}) {
        s.Compress = k.compress;
        Canvas strip(240, 30);
        axes.drawTimeAxis(0, strip, end, 0, 0);
        EXPECT_EQ(strip.pixel(15, 2) != kWhitePx, k.quarter) << k.compress;
        EXPECT_EQ(strip.pixel(30, 2) != kWhitePx, k.half) << k.compress;
        EXPECT_NE(strip.pixel(60, 2), kWhitePx);
        EXPECT_NE(strip.pixel(60, 6), kWhitePx);   // hour ticks are 7 pixels
        EXPECT_EQ(strip.pixel(30, 5), kWhitePx);   // minor ones 4
    }
}

TEST_F(AxesFixture, ZeroIntervalDrawsNoTimeAxis) {
    // A zero interval draws no labels yet still clears the request, so the flag does not stay set.
    s.Message_Interval = 0;
    axes.requestTimeLabels();
    axes.drawTimeAxis(10, xlabels, OleDate::fromParts(2026, 3, 1, 12, 0, 0), 0, 0);
    EXPECT_TRUE(xlabels.texts().empty());
    EXPECT_FALSE(axes.timeLabelsRequested());
}

TEST_F(AxesFixture, TimeGridInvertsTwiceToNothing) {
    s.Message_Interval = 60;
    const QImage before = graph.image().copy();
    // With a last argument of -1 only the grid lines are drawn on the graph, and no labels. They
    // are drawn so that a second identical call gives back the earlier picture exactly.
    axes.drawTimeAxis(0, xlabels, OleDate::fromParts(2026, 3, 1, 22, 0, 0), 0, -1);
    EXPECT_NE(graph.image(), before);
    EXPECT_TRUE(xlabels.texts().empty());
    axes.drawTimeAxis(0, xlabels, OleDate::fromParts(2026, 3, 1, 22, 0, 0), 0, -1);
    EXPECT_EQ(graph.image(), before);
}

TEST_F(AxesFixture, ValueAxisLabelsHundredths) {
    // The full range of ±32700 gets nine labels spaced by 70. The range ±1000 gets labels 2 apart,
    // from -8 to 8.
    axes.drawProfileXAxis(-32700, 32700, xback, 0);
    EXPECT_EQ(textsOf(xback), (std::vector<std::string>{"-280", "-210", "-140", "-70", " 0", " 70", " 140", " 210",
                                                        " 280"}));
    xback.cls();
    axes.drawProfileXAxis(-1000, 1000, xback, 0);
    const auto t = textsOf(xback);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "-8");  // none at -10
    EXPECT_EQ(t[4], " 0");
    // The label of the tick at the right edge would run past it and is left out.
    EXPECT_EQ(t.back(), " 8");
}

TEST_F(AxesFixture, NarrowValueStripDrawsOnlyEveryKthTick) {
    Canvas narrow(48, 30);  // counts as 50 pixels: 10 ticks -> every 6th
    axes.drawXTicks(-1000, 1000, -1000, 200, narrow, 0, 0);
    EXPECT_EQ(textsOf(narrow), (std::vector<std::string>{" 0"}));
}

TEST_F(AxesFixture, RedrawAxisLabelsRedrawsOnlyFlaggedStripsAndRestoresTheGrid) {
    // The grid is shown, the row range tops out at 255 and both strips are requested, so one
    // redraw draws both strips, clears both flags and draws the grid again.
    s.Cloud_Show_Grid = 1;
    st.CloudRowHigh = 255;
    axes.requestHeightLabels();
    axes.requestTimeLabels();
    msg.MessageTime = OleDate::fromParts(2026, 3, 1, 12, 0, 0);
    axes.redrawAxisLabels();
    EXPECT_EQ(textsOf(ylabels).front(), "3K");
    EXPECT_FALSE(xlabels.texts().empty());
    EXPECT_FALSE(axes.heightLabelsRequested());
    EXPECT_FALSE(axes.timeLabelsRequested());
    EXPECT_TRUE(grid.drawn());
    const QImage y = ylabels.image().copy();
    st.CloudRowHigh = 100;  // not asked for: the strip stays as it was
    grid.toggleCloudGrid();  // erased, as before a scroll
    axes.redrawAxisLabels();
    EXPECT_EQ(ylabels.image(), y);
    EXPECT_TRUE(grid.drawn());
    // The grid drawn again takes the new top row of 100 even though the height strip was not
    // redrawn.
    EXPECT_EQ(grid.gridState().RowHigh, 100);
}

TEST_F(AxesFixture, CaptionsFollowViewUnitsAndSlant) {
    // These references let the test read the frame caption and switch the menu flags through short
    // names.
    const std::string& values = frame.caption;
    bool& linePlot = menus.mnuLinePlot;
    bool& split = menus.mnuSplitScreen;
    frame.caption.clear();
    axes.updateAxisCaptions();
    EXPECT_EQ(axes.captions.lblXaxis, "TIME (h)");
    EXPECT_FALSE(axes.captions.lblXaxisBackVisible);
    EXPECT_EQ(axes.captions.image, YAxisImage::AltitudeFt);
    EXPECT_EQ(values, "Instant Values [ft]");
    linePlot = true;
    s.Units = 1;
    st.SlantMode = 1;
    axes.updateAxisCaptions();
    EXPECT_EQ(axes.captions.lblXaxis, "Backscatter (100*srad*km)^-1");
    EXPECT_EQ(axes.captions.image, YAxisImage::DistanceM);
    EXPECT_EQ(st.UnitText, "[m]");
    EXPECT_EQ(values, "Instant Values [m]");
    split = true;
    axes.updateAxisCaptions();
    EXPECT_TRUE(axes.captions.lblXaxisBackVisible);
    EXPECT_EQ(axes.captions.lblXaxisBack, "BackScatter");
    EXPECT_EQ(axes.captions.lblXaxis, "TIME (h)");
    // Each of the three updateAxisCaptions calls notifies the window once.
    EXPECT_EQ(notices.captionsChanged, 3);
}

TEST_F(AxesFixture, AMissingWindowHookIsAConstructionError) {
    try {
        // An empty AxesHooks lacks captionsChanged, and the constructor throws invalid_argument
        // naming that hook.
        Axes a(AxesPictures{}, st, s, msg, AxesLinks{grid, menus, frame}, AxesHooks{});
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("captionsChanged"), std::string::npos) << e.what();
    }
}
