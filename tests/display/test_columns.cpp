#include <gtest/gtest.h>

#include <vector>

#include "display/columnpaint.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"
#include "platform/palette.h"

using namespace nb;

namespace {
constexpr QRgb kWhitePx = 0xFFFFFFFFu;
QRgb bgr(Colour c) { return bgrToRgb(c) | 0xFF000000u; }

// Rows 0..10 at 3 samples per row: 31 gates on 30 gate heights of 4 pixels,
// so gate k (k >= 1) owns pixel rows (30-k)*4+1 .. (31-k)*4.
struct GateCanvas : ::testing::Test {
    static constexpr int kGatePx = 4;
    Canvas pic{3, 30 * kGatePx};
    Settings s;
    ColumnInputs in{3.0, 100, kKR90};
    std::vector<int32_t> profile = std::vector<int32_t>(101, 0);
    int rowOf(int k) const { return (30 - k) * kGatePx + 2; }
    QRgb gate(int k) const { return pic.pixel(1, rowOf(k)); }
    void paint(int16_t low = 0, int16_t high = 10) { drawBackscatterColumn(pic, 1, profile, low, high, s, in); }
};
}  // namespace

TEST_F(GateCanvas, ClassTableFollowsTheLowerLimits) {
    struct Case {
        int32_t v;
        int cls;  // -1 unpainted
    };
    const std::vector<Case> cases{{99, -1},  {100, 0},   {150, 0},     {199, 0},    {200, 1},  {349, 1},
                                  {350, 2},  {999, 3},   {1000, 4},    {32767, 4},  {32768, -1}, {-5, -1}};
    for (size_t i = 0; i < cases.size(); ++i) profile[i + 1] = cases[i].v;
    paint();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QRgb want = cases[i].cls < 0 ? kWhitePx : bgr(s.Clouds_Color[cases[i].cls]);
        EXPECT_EQ(gate(static_cast<int>(i) + 1), want) << "value " << cases[i].v;
    }
}

TEST_F(GateCanvas, NewerFamilySamplesAreTenthsRoundedHalfEven) {
    in.InstrumentType = kNX17;
    const std::vector<std::pair<int32_t, int>> cases{{1504, 0}, {995, 0}, {985, -1}, {1995, 1}, {2005, 1}, {9995, 4}};
    for (size_t i = 0; i < cases.size(); ++i) profile[i + 1] = cases[i].first;
    paint();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QRgb want = cases[i].second < 0 ? kWhitePx : bgr(s.Clouds_Color[cases[i].second]);
        EXPECT_EQ(gate(static_cast<int>(i) + 1), want) << "sample " << cases[i].first;
    }
}

TEST_F(GateCanvas, EqualLimitsLeaveTheClassBetweenThemEmpty) {
    s.Clouds_Limit = {100, 200, 200, 600, 1000};
    EXPECT_EQ(intensityClass(200, s.Clouds_Limit), 2);
    EXPECT_EQ(intensityClass(599, s.Clouds_Limit), 2);
    EXPECT_EQ(intensityClass(199, s.Clouds_Limit), 0);
}

TEST_F(GateCanvas, GatesStopAtProfileSamplesAndAtTheEndOfTheProfile) {
    std::fill(profile.begin(), profile.end(), 500);
    in.ProfileSamples = 20;
    paint();
    const QRgb c2 = bgr(s.Clouds_Color[2]);
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(gate(k), c2) << k;
    for (int k = 21; k <= 30; ++k) EXPECT_EQ(gate(k), kWhitePx) << k;
    // A stored profile shorter than ProfileSamples says is read only as far as it goes.
    pic.cls();
    in.ProfileSamples = 100;
    std::vector<int32_t> shortProfile(13, 500);
    drawBackscatterColumn(pic, 1, shortProfile, 0, 10, s, in);
    EXPECT_EQ(gate(12), c2);
    EXPECT_EQ(gate(13), kWhitePx);
}

TEST_F(GateCanvas, DegenerateRangesPaintNothing) {
    std::fill(profile.begin(), profile.end(), 500);
    const QImage blank = pic.image().copy();
    paint(5, 5);  // zero height range
    in.SamplesPerRow = 0;
    paint();
    in.SamplesPerRow = 3;
    paint(10, 0);  // upside down
    EXPECT_EQ(pic.image(), blank);
}

TEST_F(GateCanvas, NegativeLowRowNeverIndexesBeforeTheProfile) {
    // Rows -2..8: the first six gate positions lie below row 0 and stay empty;
    // gate 0 of the profile sits at position 6, aligned with its axis.
    profile[0] = 500;
    profile[1] = 1000;
    paint(-2, 8);
    EXPECT_EQ(gate(6), bgr(s.Clouds_Color[2]));
    EXPECT_EQ(gate(7), bgr(s.Clouds_Color[4]));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(gate(k), kWhitePx);
}

TEST_F(GateCanvas, StepLinearPresetStretchesTheLowGates) {
    // Preset 1 stretches the lowest 20 rows by 25/11: gate 1 (a tenth of a
    // row at 1 sample per row... here a third) covers more than 4 pixels.
    std::fill(profile.begin(), profile.end(), 500);
    s.Step_Linear = 1;
    in.SamplesPerRow = 1;
    Canvas tall(3, 400);
    drawBackscatterColumn(tall, 1, profile, 0, 40, s, in);  // 41 gates, 10 px per unit
    // Gate 1 spans map(0)..map(10)=22 tenths = 2.2 units = 22 pixels.
    int painted = 0;
    for (int y = 0; y < 400; ++y) painted += tall.pixel(1, y) != kWhitePx;
    EXPECT_GT(painted, 300);
    EXPECT_EQ(tall.pixel(1, 399), bgr(s.Clouds_Color[2]));
    EXPECT_EQ(tall.pixel(1, 400 - 21), bgr(s.Clouds_Color[2]));
}

// Hits on rows low..high: y runs from n at the top to 1 at the bottom edge.
struct HitCanvas : ::testing::Test {
    Settings s;
    HitCaptions captions;
    Canvas pic{3, 200};
    int16_t low = 0, high = 20;  // n = 21, 10 px per unit
    int pixelOf(double y) const { return static_cast<int>(std::lround((high - low + 1 - y) * 200.0 / (high - low))); }
    void plot() { plotCloudHits(pic, 1, low, high, captions, s); }
};

TEST_F(HitCanvas, FeetCaptionsPlotAtTheirRowsAndDashesPlotNothing) {
    s.Chit_Point_Size = 0;
    captions.CloudValue = {"01234", "-----", "00500"};
    plot();
    const QRgb c = bgr(s.HitColor[0]);
    EXPECT_EQ(pic.pixel(1, pixelOf(13.3)), c);
    EXPECT_EQ(pic.pixel(1, pixelOf(6.0)), c);
    int dots = 0;
    for (int y = 0; y < 200; ++y) dots += pic.pixel(1, y) != kWhitePx;
    EXPECT_EQ(dots, 2);
}

TEST_F(HitCanvas, MetresKeepHundredFootRowsOfTheHits) {
    s.Units = 1;
    s.Chit_Point_Size = 0;
    high = 40;
    pic = Canvas(3, 400);
    captions.CloudValue = {"1000", "", ""};
    EXPECT_EQ(hitHeightFromCaption("1000", 1), 328);
    plot();
    EXPECT_EQ(pic.pixel(1, static_cast<int>(std::lround((41 - 33.8) * 10))), bgr(s.HitColor[0]));
}

TEST_F(HitCanvas, VerticalVisibilityUsesItsOwnColoursAndSkipsTheThirdValue) {
    s.Chit_Point_Size = 0;
    s.HitColor = {255, 65280, 16711680};
    captions.lblCloudtext[0] = "V-Visibility";
    captions.CloudValue = {"00150", "00900", "00700"};
    plot();
    EXPECT_EQ(pic.pixel(1, pixelOf(2.5)), bgr(s.HitColor[1]));
    EXPECT_EQ(pic.pixel(1, pixelOf(10.0)), bgr(s.HitColor[2]));
    EXPECT_EQ(pic.pixel(1, pixelOf(8.0)), kWhitePx);
}

TEST_F(HitCanvas, ZeroAndBelowRangeHeightsAreNeverPlotted) {
    s.Chit_Point_Size = 0;
    low = -1;  // hand-edited negative range: a zero height would sit above it
    captions.CloudValue = {"00000", "00005", "-0100"};
    const QImage blank = pic.image().copy();
    plot();
    EXPECT_EQ(pic.image(), blank);
    low = 0;
    high = 0;  // no height span at all
    captions.CloudValue = {"01000", "", ""};
    plot();
    EXPECT_EQ(pic.image(), blank);
}

TEST_F(HitCanvas, PointSizeAndStepPresetPlaceAWideDot) {
    s.Chit_Point_Size = 2;  // 3 x 3 pixels
    s.Step_Linear = 1;
    high = 30;
    pic = Canvas(5, 300);
    captions.CloudValue = {"01000", "", ""};  // h 100 -> 227 -> y 23.7
    plot();
    const int py = static_cast<int>(std::lround((31 - 23.7) * 10));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(pic.pixel(1 + dx, py + dy), bgr(s.HitColor[0]));
    EXPECT_EQ(pic.pixel(1, py + 2), kWhitePx);
}
