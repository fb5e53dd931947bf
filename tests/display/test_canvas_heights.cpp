/*
 * Tests of the Canvas drawing surface and of the height and range computations. Canvas tests cover
 * modes that undo themselves when a figure is drawn twice, user scales, clipping of huge or
 * infinite coordinates, dotted lines and recorded text, horizontal scrolls that rotate the stored
 * columns, whitening on a rotated store, and column layout matching row layout pixel for pixel.
 * The rest pin mapStepLinearHeight, computeRowRange, computeCloudRanges and
 * computeBackscatterRanges point by point. These write GraphState and throw RuntimeError on
 * overflow or an unknown preset.
 */
#include <gtest/gtest.h>

#include "display/canvas.h"
#include "model/graphstate.h"
#include "display/heights.h"
#include "display/timeheightgraph.h"
#include "platform/errors.h"
#include "platform/palette.h"

using namespace nb;

namespace {
constexpr QRgb kWhitePx = 0xFFFFFFFFu;
// Sets the alpha byte to full, so expected colours compare equal to what pixel() returns.
QRgb opaque(QRgb c) { return c | 0xFF000000u; }
}  // namespace

TEST(Canvas, InvertAndNotXorTwiceRestoreThePicture) {
    // The line drawn under the figure makes the check show that the original pixels come back, not
    // just white. It is repeated at widths 1 and 3.
    for (DrawMode mode : {DrawMode::Invert, DrawMode::NotXor}) {
        Canvas c(20, 20);
        c.line(0, 5, 20, 5, qRgb(10, 200, 30));  // something under the figure
        const QImage before = c.image().copy();
        c.drawMode = mode;
        for (int width : {1, 3}) {
            c.drawWidth = width;
            c.line(2, 0, 17, 19, qRgb(0, 128, 0));
            c.line(0, 10, 19, 10, qRgb(0, 128, 0));
            c.pset(4, 4, qRgb(0, 128, 0));
            EXPECT_NE(c.image(), before);
            c.line(2, 0, 17, 19, qRgb(0, 128, 0));
            c.line(0, 10, 19, 10, qRgb(0, 128, 0));
            c.pset(4, 4, qRgb(0, 128, 0));
            EXPECT_EQ(c.image(), before) << "mode " << int(mode) << " width " << width;
        }
    }
}

TEST(Canvas, UserScaleMapsCornersAndLinesLeaveTheirEndPixel) {
    Canvas c(10, 20);
    // With top 10 and height -10 over 20 pixels: y=10 maps to pixel 0, y=0 to pixel 20, and y=2.5
    // to 20-2.5*2 = 15.
    c.setUserScale(0, 10, 10, -10);  // y grows upwards, 2 px per unit
    EXPECT_EQ(c.toPixelY(10), 0);
    EXPECT_EQ(c.toPixelY(0), 20);
    EXPECT_EQ(c.toPixelY(2.5), 15);
    c.line(3, 0, 3, 2, qRgb(255, 0, 0));  // pixels 20 (off) .. 17, 16 excluded
    EXPECT_EQ(c.pixel(3, 19), opaque(qRgb(255, 0, 0)));
    EXPECT_EQ(c.pixel(3, 17), opaque(qRgb(255, 0, 0)));
    EXPECT_EQ(c.pixel(3, 16), kWhitePx);
}

TEST(Canvas, ZeroScaleAndFarCoordinatesNeverFault) {
    Canvas c(8, 8);
    // A zero scale and huge or infinite coordinates must not crash. After setPixelScale, a line
    // from -2e9 to 2e9 is clipped to the whole column.
    c.setUserScale(0, 0, 0, 0);
    c.line(1e30, -1e30, 5, 5, qRgb(0, 0, 0));
    c.pset(std::numeric_limits<double>::infinity(), 3, qRgb(0, 0, 0));
    c.setPixelScale();
    c.line(4, -2000000000.0, 4, 2000000000.0, qRgb(0, 0, 0));
    EXPECT_EQ(c.pixel(4, 7), opaque(qRgb(0, 0, 0)));
    // Rectangles reaching far outside the surface are clipped, so whiteness turns every pixel
    // white.
    c.copyRect(-5, -5, 100, 100, 3, 3);
    c.whiteness(-100, -100, 1000, 1000);
    EXPECT_EQ(c.pixel(4, 4), kWhitePx);
}

TEST(Canvas, DottedLineLeavesGapsAndPrintIsRecorded) {
    Canvas c(20, 5);
    c.drawStyle = DrawStyle::Dot;
    // The bounds check that dots leave gaps without fixing the dot pattern: 6 to 14 of 20 pixels
    // lit.
    c.line(0, 2, 20, 2, qRgb(0, 0, 0));
    int on = 0;
    for (int x = 0; x < 20; ++x) on += c.pixel(x, 2) != kWhitePx;
    EXPECT_GT(on, 5);
    EXPECT_LT(on, 15);
    c.currentX = 3;
    c.currentY = 1;
    c.foreColor = qRgb(0, 0, 0);
    // print records its text with currentX as px, and cls drops the record.
    c.print(" 12");
    ASSERT_EQ(c.texts().size(), 1u);
    EXPECT_EQ(c.texts()[0].text, " 12");
    EXPECT_EQ(c.texts()[0].px, 3);
    c.cls();
    EXPECT_TRUE(c.texts().empty());
}

TEST(Canvas, ScaleGuardPutsBackTheScaleRounded) {
    Canvas c(30, 30);
    // ScaleGuard puts the scale back when it goes out of scope, rounded: 4.4 comes back as 4 and
    // -4.4 as -4.
    c.setUserScale(0, 4.4, 30, -4.4);
    {
        ScaleGuard g(c);
        c.setPixelScale();
    }
    EXPECT_EQ(c.scaleTop(), 4);
    EXPECT_EQ(c.scaleHeight(), -4);
}

// Columns of distinct colours make every move of a scroll visible.
class ScrollTest : public ::testing::TestWithParam<std::pair<int, std::vector<int>>> {};

TEST_P(ScrollTest, MovesColumnsAndWhitensTheFreedStrip) {
    const auto& [shift, expected] = GetParam();  // expected source column per column, -1 white
    Canvas c(10, 2);
    // Column x is red at x*20, so a pixel's colour tells which column it came from.
    for (int x = 0; x < 10; ++x) c.fillColumnSpan(x, 0, 1, qRgb(x * 20, 0, 0));
    // A positive shift moves content left: with 3, column 0 shows old column 3 and the last three
    // turn white. A shift of the full width or more, either way, whitens all.
    scrollPicture(shift, c);
    for (int x = 0; x < 10; ++x) {
        const QRgb want = expected[x] < 0 ? kWhitePx : opaque(qRgb(expected[x] * 20, 0, 0));
        EXPECT_EQ(c.pixel(x, 1), want) << "shift " << shift << " column " << x;
    }
    // Drawing after the scroll lands where asked, and the whole image agrees.
    c.line(2, 0, 2, 2, qRgb(0, 0, 255));
    // Going back and forth loses an edge column but leaves column 2 in place. The loop then checks
    // that image() and pixel() agree on the rotated store.
    scrollPicture(-1, c);
    scrollPicture(1, c);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.image().pixel(x, 1) | 0xFF000000u, c.pixel(x, 1)) << x;
    EXPECT_EQ(c.pixel(2, 1), opaque(qRgb(0, 0, 255)));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, ScrollTest,
    ::testing::Values(std::make_pair(0, std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                      std::make_pair(3, std::vector<int>{3, 4, 5, 6, 7, 8, 9, -1, -1, -1}),
                      std::make_pair(-3, std::vector<int>{-1, -1, -1, 0, 1, 2, 3, 4, 5, 6}),
                      std::make_pair(9, std::vector<int>{9, -1, -1, -1, -1, -1, -1, -1, -1, -1}),
                      std::make_pair(10, std::vector<int>(10, -1)), std::make_pair(25, std::vector<int>(10, -1)),
                      std::make_pair(-10, std::vector<int>(10, -1)), std::make_pair(-400, std::vector<int>(10, -1))));

// Whitening a strip of a surface whose columns are stored rotated (after a
// scroll): exactly the clipped rectangle turns white, strips of a column or
// two and wide ones alike, also where the strip wraps around the stored
// origin.
TEST(Canvas, WhitenessTouchesOnlyItsRectangleWhateverTheRotation) {
    struct Case {
        int scroll;  // applied first, to rotate the stored columns
        int x, y, w, h;
    };
    // The cases cover single columns at either end, strips that wrap past the stored origin after
    // scrolls of 7 or 13, rectangles sticking out on any side, and zero width or height, which
    // whitens nothing.
    const Case cases[] = {
        {0, 0, 0, 1, 6},     {0, 19, 0, 1, 6},   {0, 5, 2, 2, 3},    {0, 3, 0, 12, 6},
        {7, 12, 0, 1, 6},    {7, 13, 0, 1, 6},   {7, 12, 1, 2, 4},   {7, 10, 0, 6, 6},
        {7, 2, 0, 14, 6},    {7, -3, -2, 30, 20}, {-5, 4, 0, 1, 6},  {-5, 3, 3, 3, 9},
        {13, 6, 0, 8, 6},    {13, 6, 0, 9, 6},   {13, 18, -1, 5, 3}, {3, 4, 0, 0, 6},
        {3, 4, 2, 3, 0},     {3, -4, 0, 4, 6},   {3, 20, 0, 2, 6},   {3, 4, 6, 2, 2},
    };
    for (const Case& c : cases) {
        Canvas pic(20, 6);
        // A scroll on a fresh surface only rotates the store. The pixels written afterwards give
        // every position a known colour.
        pic.scrollHorizontal(c.scroll);
        auto colour = [](int x, int y) { return opaque(qRgb(x * 10, y * 40, 7)); };
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x) pic.setPixelRaw(x, y, colour(x, y));
        pic.whiteness(c.x, c.y, c.w, c.h);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 20; ++x) {
                // The rectangle is half-open: x+w and y+h lie outside it.
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const QRgb want = inside ? kWhitePx : colour(x, y);
                ASSERT_EQ(pic.pixel(x, y), want) << "scroll " << c.scroll << " strip " << c.x << "," << c.y << " "
                                                 << c.w << "x" << c.h << " pixel " << x << "," << y;
            }
        }
        // The whole image, put back in place, agrees.
        const QImage img = pic.image();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x) EXPECT_EQ(img.pixel(x, y) | 0xFF000000u, pic.pixel(x, y));
    }
}

TEST(StepLinear, MapsHeightsAsTheScaleIsDefined) {
    struct Case {
        double h;
        int16_t units, preset, want;
    };
    // The cases pin the mapping point by point. It is not proportional (100 gives 227, 1200 gives
    // 1250), it goes on below zero (-10 gives -23), and presets 2, 3 and 4 give 2500, 5000 and
    // 7350.
    for (const Case& k : {Case{100, 0, 1, 227}, Case{400, 0, 1, 681}, Case{1200, 0, 1, 1250},
                          Case{7200, 0, 4, 7350}, Case{-10, 0, 1, -23}, Case{30, 1, 1, 68},
                          Case{2400, 0, 2, 2500}, Case{4800, 0, 3, 5000}, Case{200, 0, 1, 454},
                          Case{600, 0, 1, 909}})
        EXPECT_EQ(mapStepLinearHeight(k.h, k.units, k.preset), k.want) << k.h << " preset " << k.preset;
}

TEST(StepLinear, BeyondSixteenBitsIsAnOverflowError) {
    try {
        // 100000 maps outside the 16-bit range and must throw kErrOverflow. FAIL() catches a call
        // that returns instead.
        mapStepLinearHeight(100000, 0, 1);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, kErrOverflow);
    }
}

TEST(Ranges, UserDefinedRowsTruncateAndPresetsComeFromTheTable) {
    GraphState st;
    struct Case {
        int16_t user;
        int32_t lo, hi;
        int16_t units, preset, wantLo, wantHi;
    };
    // User-defined ranges truncate toward zero: in units 0, 1050..9999 gives 10..99 and -50 gives
    // 0. In units 1, 100..2999 gives 3..99. Presets take both ends from the table.
    for (const Case& k : {Case{-1, 1050, 9999, 0, 0, 10, 99}, Case{-1, 100, 2999, 1, 0, 3, 99},
                          Case{-1, -50, 2000, 0, 0, 0, 20}, Case{0, 500, 900, 0, 3, 0, 514},
                          Case{0, 500, 900, 1, 1, 0, 128}}) {
        const RowRange r = computeRowRange(k.user, k.lo, k.hi, k.units, k.preset, st);
        EXPECT_EQ(r.low, k.wantLo);
        EXPECT_EQ(r.high, k.wantHi);
    }
    // Preset 5 is not in the table, and a high value of 5000000 overflows: both throw.
    EXPECT_THROW(computeRowRange(0, 0, 0, 0, 5, st), RuntimeError);
    EXPECT_THROW(computeRowRange(-1, 0, 5000000, 0, 0, st), RuntimeError);
}

TEST(Ranges, CloudRangesClearTheGraphOnlyWhenTheRowsChange) {
    GraphState st;
    Settings s;
    int clears = 0;
    auto clear = [&] { ++clears; };
    computeCloudRanges(st, s, clear);  // start-up: 0..0 becomes 0..255
    EXPECT_EQ(clears, 1);
    clears = 0;
    computeCloudRanges(st, s, clear);  // unchanged settings leave the graph alone
    EXPECT_EQ(clears, 0);
    s.Units = 1;  // preset range: units change nothing
    computeCloudRanges(st, s, clear);
    EXPECT_EQ(clears, 0);
    s.Clouds_Y_User_Defined = -1;
    s.Clouds_Y_Low_Value = 0;
    s.Clouds_Y_High_Value = 3000;
    // 3000 gives 100 rows in units 1 and 30 in units 0, matching the user-defined divisions
    // checked above.
    computeCloudRanges(st, s, clear);  // 100 rows in metres
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(st.CloudRowHigh, 100);
    s.Units = 0;
    computeCloudRanges(st, s, clear);  // 30 rows in feet
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(st.CloudRowHigh, 30);
}

TEST(Ranges, BackscatterValueAxisIsFullUnlessUserDefined) {
    GraphState st;
    Settings s;
    computeBackscatterRanges(st, s);
    EXPECT_EQ(st.BackValueLow, -32700);
    EXPECT_EQ(st.BackValueHigh, 32700);
    s.Backscatter_X_User_Defined = -1;
    // Switching to user-defined with the default values gives ±1000.
    computeBackscatterRanges(st, s);
    EXPECT_EQ(st.BackValueLow, -1000);
    EXPECT_EQ(st.BackValueHigh, 1000);
    // 40000 is past the 16-bit limit of 32767 and throws.
    s.Backscatter_X_High_Value = 40000;
    EXPECT_THROW(computeBackscatterRanges(st, s), RuntimeError);
}

// The graph keeps its pixels by columns, every other surface by rows: every
// drawing call must come out the same either way, also after scrolls and a
// change of layout in the middle.
TEST(Canvas, ColumnLayoutDrawsExactlyAsRowLayout) {
    Canvas rows(37, 23), cols(37, 23);
    // Only cols switches to column layout. After each step, both runs the same drawing on the two
    // canvases and compares the images and every pixel, so the first step that differs fails at
    // once.
    cols.setLayout(Canvas::Layout::Columns);
    auto both = [&](auto&& draw) {
        draw(rows);
        draw(cols);
        ASSERT_EQ(cols.image(), rows.image());
        for (int y = 0; y < rows.height(); ++y)
            for (int x = 0; x < rows.width(); ++x) ASSERT_EQ(cols.pixel(x, y), rows.pixel(x, y)) << x << "," << y;
    };
    both([](Canvas& c) { c.line(0, 0, 36, 22, qRgb(200, 10, 10)); });
    both([](Canvas& c) { c.scrollHorizontal(5); });
    both([](Canvas& c) {
        c.drawWidth = 3;
        c.pset(3, 4, qRgb(0, 90, 0));
        c.drawMode = DrawMode::NotXor;
        c.line(2, 20, 30, 1, qRgb(0, 128, 0));
        c.drawMode = DrawMode::CopyPen;
        c.drawWidth = 1;
    });
    both([](Canvas& c) { c.fillColumnSpan(35, 2, 40, qRgb(1, 2, 3)); });
    both([](Canvas& c) {
        c.currentX = 4;
        c.currentY = 6;
        c.foreColor = qRgb(0, 0, 0);
        c.print("12:00");
    });
    both([](Canvas& c) { c.copyRect(10, 3, 20, 15, 2, 5); });
    both([](Canvas& c) { c.scrollHorizontal(-7); });
    both([](Canvas& c) { c.whiteness(30, -2, 20, 9); });
    // Each canvas changes to the other layout midway, and its pixels must survive the change.
    both([](Canvas& c) { c.setLayout(c.layout() == Canvas::Layout::Rows ? Canvas::Layout::Columns : Canvas::Layout::Rows); });
    both([](Canvas& c) { c.setPixelRaw(36, 22, qRgb(9, 9, 9)); });
    Canvas source(8, 8);
    source.line(0, 0, 8, 8, qRgb(50, 60, 70));
    both([&](Canvas& c) { c.copyFrom(source, 1, 1, 8, 8, 0, 0); });
    both([](Canvas& c) { c.resize(11, 5); });
}
