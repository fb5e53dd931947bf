#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "display/heights.h"
#include "displayrig.h"
#include "platform/palette.h"

using namespace nb;

namespace {

const QRgb kBlackRgb = paletteRgb(PaletteIndex::kBlack);
const QRgb kGreenRgb = paletteRgb(PaletteIndex::kGreen);

struct Seg {
    double x1, y1, x2, y2;
};

std::vector<Seg> segmentsOf(const Canvas& c) {
    std::vector<Seg> out;
    for (const LineCall& l : c.lines()) out.push_back({l.x1, l.y1, l.x2, l.y2});
    return out;
}

void expectSegments(const std::vector<Seg>& got, const std::vector<Seg>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x1, want[i].x1, 1e-9) << what << " segment " << i;
        EXPECT_NEAR(got[i].y1, want[i].y1, 1e-9) << what << " segment " << i;
        EXPECT_NEAR(got[i].x2, want[i].x2, 1e-9) << what << " segment " << i;
        EXPECT_NEAR(got[i].y2, want[i].y2, 1e-9) << what << " segment " << i;
    }
}

// Colours of the recorded lines in drawing order, runs of one colour merged.
std::vector<QRgb> colourRuns(const Canvas& c) {
    std::vector<QRgb> out;
    for (const LineCall& l : c.lines())
        if (out.empty() || out.back() != l.colour) out.push_back(l.colour);
    return out;
}

struct ProfileFixture : ::testing::Test, testutil::ProfilePlotRig {
    ProfileFixture() : ProfilePlotRig(400, 300) {
        s.CEILOMETER = kKR30;
        params.ProfileSamples = 255;
        msg.MsgType = 1;
        msg.SamplesPerRow = 1;
        st.BackRowLow = 0;
        st.BackRowHigh = 10;
        st.BackValueLow = -1000;
        st.BackValueHigh = 1000;
        lines.recordLines = true;
    }

    // Fills slot i with one value at every sample and marks it.
    void fill(int i, int32_t value, int16_t valid = -1) {
        ring.slot(i).Profile.fill(value);
        ring.slot(i).Valid = valid;
    }
};

}  // namespace

TEST(ProfileSampleRange, StaysInsideTheProfile) {
    struct Case {
        int16_t low, high;
        double spr;
        int16_t samples;
        long long first, last;
    };
    for (const Case& k : {Case{0, 10, 1, 255, 0, 10},
                          Case{-1, 10, 2, 255, 0, 20},       // -100 ft from a hand-edited file
                          Case{-300, 10, 4, 255, 0, 40},     // far below: still from sample 0
                          Case{0, 514, 3, 1540, 0, 1540},    // NX29 full range: the last row passes the profile
                          Case{0, 514, 4, 3000, 0, 2048},    // a count above the profile's last entry
                          Case{3, 10, 1.5, 255, 4, 15},      // 4.5 rounds to 4 (halves to even)
                          Case{0, 10, 2.25, 255, 0, 22},     // 22.5 rounds to 22
                          Case{20, 10, 1, 255, 20, 10}}) {   // an upside-down range is empty
        const SampleRange r = profileSampleRange(k.low, k.high, k.spr, k.samples);
        EXPECT_EQ(r.first, k.first) << k.low << ".." << k.high << " x " << k.spr;
        EXPECT_EQ(r.last, k.last) << k.low << ".." << k.high << " x " << k.spr;
    }
}

// Rows 0..3 at one sample per row: samples 0..3 at heights 0..3. Value axis
// -1000..1000 on 400 pixels: one pixel is 5, so with a 1-pixel pen the high
// clamp is 990 and the low clamp -1010.
TEST_F(ProfileFixture, ClampWalk) {
    struct Case {
        const char* what;
        std::vector<int32_t> values;
        std::vector<Seg> want;
        int16_t width = 1;
        int16_t vl = -1000, vh = 1000;
    };
    const std::vector<Case> cases = {
        {"inside; first segment from value 0 on the bottom edge",
         {100, 200, -300, 0},
         {{0, 0, 100, 0}, {100, 0, 200, 1}, {200, 1, -300, 2}, {-300, 2, 0, 3}}},
        {"above and back: to the clamp, nothing along it, back from it",
         {100, 2000, 3000, 150},
         {{0, 0, 100, 0}, {100, 0, 990, 1}, {990, 2, 150, 3}}},
        {"at the high clamp counts as above", {990, 989, 0, 0},
         {{0, 0, 990, 0}, {990, 0, 989, 1}, {989, 1, 0, 2}, {0, 2, 0, 3}}},
        {"below and back: the line leaves at the left edge",
         {100, -2000, -1010, 50},
         {{0, 0, 100, 0}, {100, 0, -1010, 1}, {-1010, 2, 50, 3}}},
        {"jump across: one clamp state, so the jump only moves",
         {100, 2000, -2000, 50},
         {{0, 0, 100, 0}, {100, 0, 990, 1}, {-1010, 2, 50, 3}}},
        {"first sample above: from value 0 on the bottom edge to the clamp",
         {5000, 5000, 100, 100},
         {{0, 0, 990, 0}, {990, 1, 100, 2}, {100, 2, 100, 3}}},
        {"a 2-pixel pen moves both clamps by three pixels", {2000, 100, -2000, 0},
         {{0, 0, 985, 0}, {985, 0, 100, 1}, {100, 1, -1015, 2}, {-1015, 2, 0, 3}}, 2},
        {"a hand-edited pen of 50 draws 3 pixels wide", {2000, 0, 0, 0},
         {{0, 0, 980, 0}, {980, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 0, 3}}, 50},
        // The span 65,400 does not fit 16 bits; wrapped it would turn the
        // axis over. One pixel is 163.5, the high clamp 32700 - 327.
        {"full value axis", {32500, 100, 0, 0},
         {{0, 0, 32373, 0}, {32373, 0, 100, 1}, {100, 1, 0, 2}, {0, 2, 0, 3}}, 1, -32700, 32700},
    };
    for (const Case& k : cases) {
        s.Back_Draw_Width = k.width;
        lines.cls();
        std::vector<int32_t> p(kProfileEntries, 0);
        std::copy(k.values.begin(), k.values.end(), p.begin());
        plot.drawProfileLong(p, 0, 3, lines, k.vl, k.vh, kColourBlack);
        expectSegments(segmentsOf(lines), k.want, k.what);
    }
}

TEST_F(ProfileFixture, LineLandsOnThePixelsOfItsScaleAndLeavesTheScaleAsFound) {
    lines.setUserScale(5, 6, 7, 8);
    std::vector<int32_t> p(kProfileEntries, 500);
    plot.drawProfileLong(p, 0, 10, lines, -1000, 1000, kColourBlack);
    EXPECT_DOUBLE_EQ(lines.scaleWidth(), 7);
    EXPECT_DOUBLE_EQ(lines.scaleHeight(), 8);
    // Value 500 is three quarters across; height 5 of 10 is the middle row.
    lines.setPixelScale();
    EXPECT_EQ(lines.pixel(300, 150), kBlackRgb | 0xFF000000u);
    EXPECT_EQ(lines.pixel(200, 150), 0xFFFFFFFFu);
}

TEST_F(ProfileFixture, StepLinearHeightsFollowTheMappedScale) {
    s.Back_Step_Linear = 1;
    msg.SamplesPerRow = 2;
    std::vector<int32_t> p(kProfileEntries, 100);
    plot.drawProfileLong(p, 0, 30, lines, -1000, 1000, kColourBlack);
    const auto seg = segmentsOf(lines);
    ASSERT_EQ(seg.size(), 61u);
    EXPECT_DOUBLE_EQ(seg[0].y2, 0);  // the first sample on the bottom edge
    // Sample 20 is row 10 (h = 100): 2 x 227 / 10.
    EXPECT_DOUBLE_EQ(seg[20].y2, 2 * mapStepLinearHeight(100, 0, 1) / 10.0);
    EXPECT_DOUBLE_EQ(seg[20].y2, 45.4);
}

TEST_F(ProfileFixture, NegativeLowRowStartsAtSampleZeroAlignedWithItsAxis) {
    // -100 ft gives row -1: samples from -2 at two per row, which the profile
    // does not have. Drawing starts at sample 0, two samples above the bottom.
    msg.SamplesPerRow = 2;
    std::vector<int32_t> p(kProfileEntries, 100);
    plot.drawProfileLong(p, -1, 3, lines, -1000, 1000, kColourBlack);
    const auto seg = segmentsOf(lines);
    ASSERT_EQ(seg.size(), 7u);  // samples 0..6
    EXPECT_DOUBLE_EQ(seg[0].y2, 2);
    EXPECT_DOUBLE_EQ(seg.back().y2, 8);

    ProfileValues a{};
    a.fill(-7);
    fill(0, 100);
    EXPECT_TRUE(plot.averageProfiles(a, ring, 0, 5, -1, 3));
    EXPECT_FLOAT_EQ(a[0], 100);
    EXPECT_FLOAT_EQ(a[6], 100);
    EXPECT_FLOAT_EQ(a[7], -7);
}

TEST_F(ProfileFixture, DegenerateRangesDrawNothing) {
    std::vector<int32_t> p(kProfileEntries, 100);
    plot.drawProfileLong(p, 4, 4, lines, -1000, 1000, kColourBlack);  // one sample
    plot.drawProfileLong(p, 0, 10, lines, 500, 500, kColourBlack);    // no value span
    msg.SamplesPerRow = 0;
    plot.drawProfileLong(p, 0, 10, lines, -1000, 1000, kColourBlack);
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(ProfileFixture, AveragingLeavesOutInvalidSlotsAndRestartsOnANewSpacing) {
    ProfileValues a{};
    a.fill(-7);
    for (int i = 0; i < kRingSlots; ++i) fill(i, 1000 + i);
    fill(5, 10);
    fill(4, 20, 0);
    fill(3, 30);

    // The first averaging after start (PrevSamplesPerRow 0) keeps the newest alone.
    EXPECT_EQ(plot.prevSamplesPerRow(), 0);
    EXPECT_TRUE(plot.averageProfiles(a, ring, 5, 3, 0, 10));
    EXPECT_FLOAT_EQ(a[0], 10);
    EXPECT_FLOAT_EQ(a[10], 10);
    EXPECT_FLOAT_EQ(a[11], -7);  // outside the shown rows: left as it was
    for (int i = 0; i < kRingSlots; ++i) EXPECT_EQ(ring.slot(i).Valid, i == 5 ? -1 : 0) << i;
    EXPECT_EQ(plot.prevSamplesPerRow(), 1);

    // Same spacing: the invalid slot 4 is out of the sum and the divisor.
    ring.slot(3).Valid = -1;
    EXPECT_TRUE(plot.averageProfiles(a, ring, 5, 3, 0, 10));
    EXPECT_FLOAT_EQ(a[7], 20);  // (10 + 30) / 2

    // New spacing: everything but the newest is dropped for good.
    msg.SamplesPerRow = 2;
    EXPECT_TRUE(plot.averageProfiles(a, ring, 5, 3, 0, 10));
    EXPECT_FLOAT_EQ(a[20], 10);
    EXPECT_EQ(ring.slot(3).Valid, 0);

    // Nothing valid among the newest: zeros over the range, false.
    ring.slot(5).Valid = 0;
    EXPECT_FALSE(plot.averageProfiles(a, ring, 5, 3, 0, 10));
    EXPECT_FLOAT_EQ(a[20], 0);
}

TEST_F(ProfileFixture, AveragingScalesTheNewerFamilyAndClampsTheCount) {
    ProfileValues a{};
    plot.averageProfiles(a, ring, 0, 1, 0, 10);  // settle PrevSamplesPerRow
    for (int i = 0; i < kRingSlots; ++i) fill(i, i);

    struct Case {
        int16_t type, count;
        float want;
    };
    for (const Case& k : {Case{kKR30, 30, 14.5f},   // (0 + ... + 29) / 30
                          Case{kKR30, 31, 14.5f},   // not slot 29 twice: 464 / 31
                          Case{kKR30, 2, 28.5f},
                          Case{kKR30, 0, 29.0f},    // at least the newest
                          Case{kKR30, -5, 29.0f},
                          Case{kNX29, 2, 2.85f},    // newer family in tenths
                          Case{kNX17, 30, 1.45f}}) {
        s.CEILOMETER = k.type;
        ASSERT_TRUE(plot.averageProfiles(a, ring, 29, k.count, 0, 10));
        EXPECT_FLOAT_EQ(a[3], k.want) << k.type << " x " << k.count;
    }
    // Thirty samples near the top of 32 bits: the sum needs more.
    for (int i = 0; i < kRingSlots; ++i) fill(i, 2000000000);
    s.CEILOMETER = kKR30;
    plot.averageProfiles(a, ring, 0, 30, 0, 10);
    EXPECT_FLOAT_EQ(a[0], 2.0e9f);
}

TEST_F(ProfileFixture, RedrawShowsTheModes) {
    ProfileValues scratch{};
    plot.averageProfiles(scratch, ring, 0, 1, 0, 10);  // settle PrevSamplesPerRow
    ring.RingIndex = 2;
    fill(2, 500);
    fill(1, 100);
    fill(0, -1, 0);
    s.Backscatter_Averages = 5;

    struct Case {
        int16_t mode;
        int16_t newestValid;
        int16_t kind;
        std::vector<QRgb> colours;  // line colours in drawing order
    };
    const std::vector<QRgb> none;
    for (const Case& k : {Case{1, -1, 1, {kBlackRgb}},
                          Case{2, -1, 1, {kGreenRgb}},
                          Case{3, -1, 1, {kBlackRgb, kGreenRgb}},  // the average over the newest
                          Case{1, 0, 1, none},                     // invalid newest: axes only
                          Case{3, 0, 1, {kGreenRgb}},              // the older profile's average still
                          Case{4, -1, 1, none},
                          Case{1, -1, 99, none},  // no profile in the message: axes only, every mode
                          Case{2, -1, 99, none},
                          Case{3, -1, 99, none}}) {
        s.Backscatter_Mode = k.mode;
        ring.slot(2).Valid = k.newestValid;
        msg.MsgType = k.kind;
        lines.setPixelRaw(1, 1, qRgb(1, 2, 3));
        xback.setPixelRaw(1, 1, qRgb(1, 2, 3));
        plot.redrawBackscatterProfile();
        const std::string what = "mode " + std::to_string(k.mode) + " valid " + std::to_string(k.newestValid) +
                                 " kind " + std::to_string(k.kind);
        EXPECT_EQ(colourRuns(lines), k.colours) << what;
        EXPECT_NE(lines.pixel(1, 1), qRgb(1, 2, 3) | 0xFF000000u) << what;  // cleared
        EXPECT_NE(xback.pixel(1, 1), qRgb(1, 2, 3) | 0xFF000000u) << what;
        EXPECT_FALSE(xback.texts().empty()) << what;  // the axes are always there
        EXPECT_FALSE(yback.texts().empty()) << what;
    }

    // Mode 3 on screen: the newest (500) in black, the average (300) in green.
    s.Backscatter_Mode = 3;
    msg.MsgType = 1;
    ring.slot(2).Valid = -1;
    plot.redrawBackscatterProfile();
    EXPECT_EQ(lines.pixel(300, 150), kBlackRgb | 0xFF000000u);  // 500 lies at pixel 300
    EXPECT_EQ(lines.pixel(260, 150), kGreenRgb | 0xFF000000u);  // 300 at pixel 260
    EXPECT_FLOAT_EQ(plot.averageProfile()[4], 300);
}

TEST_F(ProfileFixture, NewerFamilyIsPlottedInTenths) {
    s.CEILOMETER = kNX29;
    params.ProfileSamples = 1540;
    s.Backscatter_Mode = 1;
    ring.RingIndex = 0;
    fill(0, 5000);
    plot.redrawBackscatterProfile();
    const auto seg = segmentsOf(lines);
    ASSERT_EQ(seg.size(), 11u);
    EXPECT_DOUBLE_EQ(seg[3].x2, 500);
    EXPECT_FLOAT_EQ(plot.scaledProfile()[10], 500);
    EXPECT_FLOAT_EQ(plot.scaledProfile()[11], 0);  // outside the shown rows: untouched
}

TEST_F(ProfileFixture, GridLinesComeFromTheAxesUnderTheProfile) {
    s.Backscatter_Show_Grid = 1;
    s.Backscatter_Mode = 1;
    fill(0, 500);
    plot.redrawBackscatterProfile();
    EXPECT_GT(lines.lines().size(), 11u);  // the profile's 11 segments and the grid lines after them
    lines.setPixelScale();
    EXPECT_EQ(lines.pixel(300, 150), kBlackRgb | 0xFF000000u);
}

// A profile plot with records of its own, fed one message at a time the way
// the message road and playback feed it: the ring advances, the slot is
// filled and the message's kind and sample spacing are set.
struct FedPlot : testutil::ProfilePlotRig {
    explicit FedPlot(int16_t mode) : ProfilePlotRig(200, 150) {
        s.CEILOMETER = kKR30;
        s.Backscatter_Mode = mode;
        s.Backscatter_Averages = 10;
        s.Backscatter_Show_Grid = 1;
        params.ProfileSamples = 255;
        st.BackRowLow = 0;
        st.BackRowHigh = 20;
        st.BackValueLow = -1000;
        st.BackValueHigh = 1000;
    }

    struct Message {
        int16_t kind;  // 99: no profile; -1: not identified (slot not valid)
        double samplesPerRow;
        int32_t value;  // every sample
    };
    void take(const Message& m) {
        ring.RingIndex = static_cast<int16_t>((ring.RingIndex + 1) % kRingSlots);
        ProfileRecord& slot = ring.slot(ring.RingIndex);
        slot.Valid = m.kind != -1 ? -1 : 0;
        for (size_t g = 0; g < slot.Profile.size(); ++g) slot.Profile[g] = m.value + static_cast<int32_t>(g % 7) * 40;
        msg.MsgType = m.kind;
        msg.SamplesPerRow = m.samplesPerRow;
    }
};

// Messages drawn later, only the newest once, leave the records and the
// pictures as drawing after every message does: what a message changes in
// the ring (a new sample spacing leaves the older slots out of the average)
// happens with the message, not with a drawing that may never be made.
TEST(ProfilePlotLater, SkippedDrawingsChangeNothingALaterDrawingReads) {
    using M = FedPlot::Message;
    struct Case {
        const char* name;
        int16_t mode;
        std::vector<M> messages;
    };
    const std::vector<M> settle{{1, 1, 100}, {1, 1, 200}, {1, 1, 300}, {1, 1, 250}};
    auto after = [&](std::vector<M> more) {
        std::vector<M> all = settle;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {"a spacing and back between drawings", 3, after({{1, 2, 600}, {1, 1, 150}, {1, 1, 120}})},
        {"average only, spacing and back", 2, after({{1, 2, 600}, {1, 1, 150}})},
        {"a message without a profile between", 3, after({{1, 2, 600}, {99, 1, 0}, {1, 1, 150}})},
        {"an unidentified newest message", 3, after({{1, 2, 600}, {1, 1, 150}, {-1, 1, 0}})},
        {"newest only: the ring is never touched", 1, after({{1, 2, 600}, {1, 1, 150}})},
    };
    for (const Case& k : cases) {
        FedPlot every(k.mode), late(k.mode);
        for (const M& m : k.messages) {
            every.take(m);
            every.plot.redrawBackscatterProfile();
            late.take(m);
            late.plot.redrawBackscatterProfileLater();
        }
        EXPECT_EQ(late.plot.drawings(), 0) << k.name;
        for (int i = 0; i < kRingSlots; ++i)
            EXPECT_EQ(late.ring.slot(i).Valid, every.ring.slot(i).Valid) << k.name << ": slot " << i;
        EXPECT_EQ(late.plot.prevSamplesPerRow(), every.plot.prevSamplesPerRow()) << k.name;

        EXPECT_TRUE(late.lines.image() == every.lines.image()) << k.name;
        EXPECT_EQ(late.plot.drawings(), 1) << k.name;
        EXPECT_TRUE(late.xback.image() == every.xback.image()) << k.name;
        EXPECT_TRUE(late.yback.image() == every.yback.image()) << k.name;
        EXPECT_EQ(late.plot.drawings(), 1) << k.name << ": the strips are drawn with the plot";
        const SampleRange r = profileSampleRange(late.st.BackRowLow, late.st.BackRowHigh, late.msg.SamplesPerRow,
                                                 late.params.ProfileSamples);
        for (long long g = r.first; g <= r.last; ++g)
            ASSERT_EQ(late.plot.averageProfile()[static_cast<size_t>(g)],
                      every.plot.averageProfile()[static_cast<size_t>(g)])
                << k.name << ": sample " << g;
    }
}

TEST(ProfilePlotLater, AnyOfItsPicturesDrawsAllThreeAndADrawingAtOnceTakesItsPlace) {
    FedPlot late(3), now(3);
    for (FedPlot* p : {&late, &now}) {
        p->take({1, 1, 100});
        p->take({1, 1, 300});
    }
    now.plot.redrawBackscatterProfile();

    late.plot.redrawBackscatterProfileLater();
    // A label strip first: the plot and the other strip come with it.
    EXPECT_FALSE(late.yback.texts().empty());
    EXPECT_EQ(late.plot.drawings(), 1);
    EXPECT_TRUE(late.lines.image() == now.lines.image());
    EXPECT_TRUE(late.xback.image() == now.xback.image());
    EXPECT_EQ(late.plot.drawings(), 1);

    // Drawn at once before anything looked: the waiting drawing is dropped.
    late.take({1, 1, 500});
    now.take({1, 1, 500});
    late.plot.redrawBackscatterProfileLater();
    late.plot.redrawBackscatterProfile();
    now.plot.redrawBackscatterProfile();
    EXPECT_EQ(late.plot.drawings(), 2);
    EXPECT_TRUE(late.lines.image() == now.lines.image());
    EXPECT_EQ(late.plot.drawings(), 2);
}

TEST(ProfilePlotWiring, AxesOnAnotherPictureAreAConstructionError) {
    Canvas lines{100, 100}, other{100, 100};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    ProfileRing ring;
    CloudGrid grid{other, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{nullptr, nullptr, nullptr, &other, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    EXPECT_THROW(ProfilePlot(lines, axes, ring, msg, params, s, st), std::invalid_argument);
}

// For a look by eye, not part of the test run:
//   test_display --gtest_also_run_disabled_tests --gtest_filter='*ProfilePng*'
// writes $TMPDIR/nubiron-profile.png (default /tmp): an NX29 profile with a
// cloud past the value axis in black, the average of ten in green, the grid.
TEST(ProfilePng, DISABLED_BothModeWithGrid) {
    Canvas lines(360, 400), xback(358, 30), yback(33, 400);
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    ProfileRing ring;
    s.CEILOMETER = kNX29;
    s.Backscatter_Mode = 3;
    s.Backscatter_Averages = 10;
    s.Backscatter_Show_Grid = 1;
    s.Back_Draw_Width = 2;
    params.ProfileSamples = 1540;
    msg.MsgType = 1;
    msg.SamplesPerRow = 3;
    st.BackRowLow = 0;
    st.BackRowHigh = 100;
    st.BackValueLow = -1000;
    st.BackValueHigh = 5000;
    CloudGrid grid(lines, st, s, msg);
    MenuState menus;
    ValuesFrame frame;
    Axes axes(AxesPictures{nullptr, nullptr, nullptr, &lines, &xback, &yback}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}});
    ProfilePlot plot(lines, axes, ring, msg, params, s, st);
    ProfileValues scratch{};
    plot.averageProfiles(scratch, ring, 0, 1, 0, 100);
    for (int i = 0; i < 10; ++i) {
        ProfileRecord& r = ring.slot(i);
        const double base = 180 + 15 * std::sin(i);
        for (int g = 0; g <= 1540; ++g) {
            const double d = (g - base) / 6.0;
            r.Profile[static_cast<size_t>(g)] = static_cast<int32_t>(
                30000 * std::exp(-g / 40.0) + 90000 * std::exp(-d * d) - 3000 + 1500 * std::sin(g * 0.7 + i));
        }
        r.Valid = -1;
    }
    ring.RingIndex = 9;
    plot.redrawBackscatterProfile();

    QImage out(33 + 360 + 4, 400 + 34, QImage::Format_RGB32);
    out.fill(Qt::lightGray);
    QPainter p(&out);
    p.drawImage(0, 0, yback.image());
    p.drawImage(35, 0, lines.image());
    p.drawImage(36, 403, xback.image());
    p.end();
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/nubiron-profile.png";
    ASSERT_TRUE(out.save(QString::fromStdString(path)));
}
