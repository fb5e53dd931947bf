/*
 * Tests computeLayout's placing of the graph, the label strips and the captions for a client size,
 * status bar height, split flag and split ratio. It also covers the ratio a split bar drop gives,
 * and the gate that decides whether a resize is laid out. Every rectangle is compared field by
 * field with float equality, so fractional positions such as 249.5 must come out exactly.
 */
#include <gtest/gtest.h>

#include "display/layout.h"

using namespace nb;

namespace {
// SCOPED_TRACE names the control in any failing field.
void expectRect(const LayoutRect& r, float left, float top, float width, float height, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(r.left, left);
    EXPECT_FLOAT_EQ(r.top, top);
    EXPECT_FLOAT_EQ(r.width, width);
    EXPECT_FLOAT_EQ(r.height, height);
}
}  // namespace

// 800 x 600 client, 20-pixel status bar: H = 600 - 1 - 95 - 17 - 27 - 20 = 440,
// W = 800 - 16 - 112.8 - 33 - 12 = 626.2 -> 626, graphs start at 12 + 33 = 45.
TEST(Layout, SingleViewPlacesEveryControl) {
    const GraphLayout g = computeLayout({800, 600, 20, false, 0.5f});
    expectRect(g.picCombination, 45, 95, 626, 440, "picCombination");
    expectRect(g.picLines, 45, 95, 626, 440, "picLines");
    expectRect(g.picYLabels, 12, 96, 33, 438, "picYLabels");
    expectRect(g.picYLabelsBack, 12, 96, 33, 438, "picYLabelsBack");
    // The x label strips sit one pixel inside each side of their graph, so they are two narrower:
    // 626 - 2 = 624, starting at 46.
    expectRect(g.picXLabels, 46, 535, 624, 27, "picXLabels");
    expectRect(g.picXLabelsBack, 46, 535, 624, 27, "picXLabelsBack");
    // The caption is centred under the graph: 45 + 626 / 2 - 217 / 2 = 249.5.
    expectRect(g.lblXaxis, 45 + 313 - 108.5f, 562, 217, 17, "lblXaxis");
    // Both vertical captions are centred on the graph height: 95 + 440 / 2 minus half their own
    // height, 60 or 72.5.
    expectRect(g.captionImage, 0, 95 + 220 - 60, 12, 120, "caption image");
    expectRect(g.picPrintAltitude, 0, 95 + 220 - 72.5f, 16, 145, "picPrintAltitude");
    EXPECT_FLOAT_EQ(g.picPrintXlabel.top, 535);
    EXPECT_FLOAT_EQ(g.panelsLeft, 45 + 626 + 10);  // 10 pixels right of the graph area
}

TEST(Layout, SplitViewSharesTheWidthByTheRatio) {
    struct Case {
        float ratio, combWidth, linesWidth;
    };
    // The graph takes ratio x 626 and the plot the rest; 0.25 gives 156.5 and 469.5.
    for (const Case& c : {Case{0.5f, 313, 313}, Case{0.25f, 156.5f, 469.5f}, Case{0.98f, 626 * 0.98f, 626 * (1 - 0.98f)}}) {
        SCOPED_TRACE(c.ratio);
        const GraphLayout g = computeLayout({800, 600, 20, true, c.ratio});
        expectRect(g.picCombination, 45, 95, c.combWidth, 440, "picCombination");
        expectRect(g.picLines, 45 + c.combWidth, 95, c.linesWidth, 440, "picLines");
        // The 4-pixel bar covers the last column of the graph and the first three of the plot.
        expectRect(g.picSplitSizer, 45 + c.combWidth - 1, 95, 4, 440, "picSplitSizer");
        expectRect(g.picXLabels, 46, 535, c.combWidth - 2, 27, "picXLabels");
        expectRect(g.picXLabelsBack, 45 + c.combWidth + 1, 535, c.linesWidth - 2, 27, "picXLabelsBack");
        EXPECT_FLOAT_EQ(g.lblXaxisBack.left, 45 + c.combWidth + c.linesWidth / 2 - 177.0f / 5);
        EXPECT_FLOAT_EQ(g.lblXaxisBack.top, g.lblXaxis.top);
        EXPECT_FLOAT_EQ(g.panelsLeft, 45 + 626 + 10);
    }
}

TEST(Layout, TinyWindowsKeepMinimumSizes) {
    const GraphLayout single = computeLayout({100, 100, 20, false, 0.5f});
    EXPECT_FLOAT_EQ(single.picCombination.height, 5);
    EXPECT_FLOAT_EQ(single.picYLabels.height, 3);
    EXPECT_FLOAT_EQ(single.picCombination.width, 5);

    // W = 10 with ratio 0.02: the graph gets 3, not 0.2; the plot 9.8.
    const GraphLayout split = computeLayout({100, 100, 20, true, 0.02f});
    EXPECT_FLOAT_EQ(split.picCombination.width, 3);
    EXPECT_FLOAT_EQ(split.picLines.width, 9.8f);
    // The plot starts right after the graph's raised width of 3, not after 0.2.
    EXPECT_FLOAT_EQ(split.picLines.left, 45 + 3);
}

// Stored values below and above the allowed range still leave each side at least 2% of 626, and
// the two widths still fill the whole 626.
TEST(Layout, RatioOutsideItsRangeIsTakenAtTheNearestEnd) {
    for (float stored : {-3.0f, 0.0f, 1e30f, 5.0f}) {
        SCOPED_TRACE(stored);
        const GraphLayout g = computeLayout({800, 600, 20, true, stored});
        EXPECT_GE(g.picCombination.width, 626 * 0.02f);
        EXPECT_GE(g.picLines.width, 626 * 0.02f - 1e-3f);
        EXPECT_FLOAT_EQ(g.picCombination.width + g.picLines.width, 626);
    }
}

TEST(Layout, SplitBarDropSetsTheRatioWithinItsRange) {
    // The drop point 358 lies halfway across the 626-wide area that starts at 45, so the ratio is
    // 0.5.
    EXPECT_FLOAT_EQ(*splitRatioAfterDrop(45 + 313, 800), 0.5f);
    EXPECT_FLOAT_EQ(*splitRatioAfterDrop(0, 800), 0.02f);     // left of the graph area
    EXPECT_FLOAT_EQ(*splitRatioAfterDrop(800, 800), 0.98f);   // far right end
    EXPECT_FALSE(splitRatioAfterDrop(50, 150).has_value());   // no graph width to share
    // W = 173.8 - 16 - 112.8 - 33 - 12 = 0, and 150 gives less, so there is no ratio to give.
    EXPECT_FALSE(splitRatioAfterDrop(50, 173.8f).has_value());
}

TEST(Layout, MinimiseAndRestore) {
    struct Step {
        int16_t state;
        bool split, sizeDiffers;
        LayoutPass pass;
        int16_t prevAfter;
    };
    const Step steps[] = {
        {0, false, true, LayoutPass::Single, 0},
        {2, false, true, LayoutPass::Single, 2},
        {1, false, true, LayoutPass::None, 1},    // minimised: no layout
        {2, false, false, LayoutPass::None, 0},   // back at the laid-out size: still fits
        {0, false, true, LayoutPass::Single, 0},  // the next real resize is laid out
        {1, true, true, LayoutPass::None, 1},
        {0, true, true, LayoutPass::Split, 0},    // restored to another size: laid out at once
        {2, true, true, LayoutPass::Split, 0},    // split keeps the state it had
    };
    // One gate carries PrevWindowState from step to step, so each step's result depends on the
    // steps before it.
    LayoutGate gate;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gate.onResize(steps[i].state, steps[i].split, steps[i].sizeDiffers), steps[i].pass);
        EXPECT_EQ(gate.PrevWindowState, steps[i].prevAfter);
    }
}
