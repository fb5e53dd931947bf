// The sky block: where each message kind carries it, how its groups become
// layers (with the guard and with amounts that are no whole number), what
// the panel shows in each display mode, which symbols it picks, and what is
// mirrored into the sky-condition window.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/skycondition.h"
#include "display/skypanel.h"
#include "display/skysymbols.h"
#include "link/instrument.h"
#include "sim/generator.h"

using namespace nb;

namespace {

const std::string kKrEnd = "\r\n\x03\r\n";  // end of an older-family message

// Keeps every view the display hands to the panel, in order, so a test can count the showings and
// compare the last one.
struct RecordingPanel : SkyPanelSink {
    std::vector<SkyPanelView> shown;
    void showSkyPanel(const SkyPanelView& v) override { shown.push_back(v); }
};

// Records each mirror call as one string, so a single vector checks which calls reached the window
// and in what order; the value and text calls keep only their first entry.
struct RecordingWindow : SkyWindowSink {
    std::vector<std::string> calls;
    SkyPanelView lastPanel;
    // Keeps the view it was handed so tests can compare it with what the panel shows.
    void upDateSkyCond(const SkyCondition&, const SkyPanelView& p) override {
        calls.push_back("sky");
        lastPanel = p;
    }
    void clearValues() override { calls.push_back("clear"); }
    void setCloudValues(const std::array<std::string, 3>& v) override { calls.push_back("values " + v[0]); }
    void setCloudTexts(const std::array<std::string, 3>& t) override { calls.push_back("texts " + t[0]); }
    void setDateTime(const std::string& t) override { calls.push_back("time [" + t + "]"); }
};

// The display is built on these fields: tests change cloudAmount and type or reset layers between
// calls, and the display uses the new values from its next update on.
struct SkyFixture : ::testing::Test {
    SkyCondition layers;
    int16_t cloudAmount = kCloudAmountNumbers;
    int16_t type = kKR90;
    RecordingPanel panel;
    SkyConditionDisplay sky{layers, cloudAmount, type, panel};

    // The ten panel labels hold amount and height per layer in turn: index 2k is layer k's amount
    // and 2k + 1 its height.
    std::array<std::string, 10> labels() const { return sky.view().lblSkyCond; }
};

// Builds a record marked valid; heights left out are five empty strings.
SkyCondition record(std::array<int16_t, 5> amounts, std::array<std::string, 5> heights = {}) {
    SkyCondition r;
    r.Amount = amounts;
    r.Height = heights;
    r.Valid = 1;
    return r;
}

// Expected height text is the height in hundreds, rounded to the nearest whole and zero-padded to
// w digits after one space: 4500 with w 3 gives " 045", and 25000 with w 4 gives " 0250".
std::string heightField(double height, int w) {
    char buf[16];
    std::snprintf(buf, sizeof buf, w == 4 ? " %04ld" : " %03ld", std::lround(height / 100));
    return buf;
}

}  // namespace

// Messages of every kind that carries a block, as the instrument sends them:
// the block's length from the end must land exactly on the first group, or
// every layer comes out shifted.
TEST_F(SkyFixture, EveryKindWithABlockReadsTheLayersItWasSent) {
    // Three layers are sent, so layers 3 and 4 must come back with amount 0 and the missing-height
    // marker.
    const std::vector<sim::CloudLayer> sent{{4500, 1}, {12000, 3}, {25000, 8}};
    struct Case {
        int16_t type, kind;
        int groups, w;
    };
    // w is the width of the height digits each kind uses: four only for kinds 1726 and 1728, three
    // for the rest.
    const Case cases[] = {{kKR90, 60, 4, 3},   {kKR90, 61, 5, 3},   {kKR90, 16, 4, 3},   {kKR30, 99, 4, 3},
                          {kKR15, 4, 4, 3},    {kNX17, 1721, 5, 3}, {kNX17, 1722, 5, 3}, {kNX17, 1723, 5, 3},
                          {kNX29, 1724, 5, 3}, {kNX17, 1725, 5, 3}, {kNX17, 1726, 5, 4}, {kNX29, 1728, 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " kind " + std::to_string(c.kind));
        sim::MessageOptions o;
        o.layers = sent;
        const std::string msg = sim::buildMessage(c.type, c.kind, o);
        ASSERT_FALSE(msg.empty());
        // Both type and kind pick the block layout, and layers is reset so that Valid 1 can only
        // come from this message.
        type = c.type;
        layers = SkyCondition{};
        sky.updateFromMessage(msg, c.kind);
        EXPECT_EQ(layers.Valid, 1);
        // Layers that were not sent read as slashes of the same width as the heights.
        const std::string missing = c.w == 4 ? " ////" : " ///";
        for (size_t k = 0; k < 5; ++k) {
            const bool given = k < sent.size();
            EXPECT_EQ(layers.Amount[k], given ? sent[k].amount : 0) << "layer " << k;
            EXPECT_EQ(layers.Height[k], given ? heightField(sent[k].height, c.w) : missing) << "layer " << k;
        }
    }
}

TEST_F(SkyFixture, Kind99CarriesABlockOnlyFromAKR30) {
    sim::MessageOptions o;
    o.layers = std::vector<sim::CloudLayer>{{3000, 5}};
    type = kKR30;
    // A KR30 kind-99 message fills layer 0: amount 5, and height 3000 shown as " 030".
    sky.updateFromMessage(sim::buildMessage(kKR30, 99, o), 99);
    EXPECT_EQ(layers.Valid, 1);
    EXPECT_EQ(labels()[0], "5");
    EXPECT_EQ(labels()[1], " 030");

    type = kKR90;
    // The same kind from a KR90 has no layout: Valid drops to 0 and the panel view is blanked, but
    // the layer values read before are kept.
    sky.updateFromMessage(sim::buildMessage(kKR90, 99, o), 99);
    EXPECT_EQ(layers.Valid, 0);
    EXPECT_EQ(layers.Amount[0], 5) << "the old layers stay, unshown";
    EXPECT_EQ(sky.view(), SkyPanelView{});
    // A layout exists only for a kind and type that carry a block; a negative kind gets none.
    EXPECT_FALSE(skyBlockLayout(99, kKR90).has_value());
    EXPECT_FALSE(skyBlockLayout(15, kKR30).has_value());
    EXPECT_FALSE(skyBlockLayout(-1, kNX17).has_value());
}

// One literal block per case, read as a kind-60 message (four groups of
// 3 + 4 characters) or a kind-1726 message (4 + 5).
TEST(SkyParse, BlocksToLayers) {
    struct Case {
        const char* what;
        std::string block;
        int16_t l, w;
        std::array<int16_t, 5> amounts;
        std::array<std::string, 5> heights;
    };
    const std::string m3 = " ///", m4 = " ////";
    // Group 2 is the guard: a slash in its amount, or no group 2 at all, makes layer 0's amount -1
    // and every height missing. Elsewhere a slash or an overflowing 9E9 marks only its own layer's
    // amount -1 and keeps its height. Fractions round half to even (2.5 to 2, 3.5 to 4). A block
    // cut inside group 3 keeps that group's amount 5, sets layer 3 to -1 and leaves layers 2 and 3
    // with empty heights.
    const Case cases[] = {
        {"four groups", "  1 045  3 120  0 ///  0 ///" + kKrEnd, 3, 3, {1, 3, 0, 0, 0}, {" 045", " 120", m3, m3, m3}},
        {"slash in group 2: all missing", "  1 045  / 120  0 ///  0 ///" + kKrEnd, 3, 3, {-1, 0, 0, 0, 0},
         {m3, m3, m3, m3, m3}},
        {"slash in group 3: that layer only", "  1 045  3 120  / 200  0 ///" + kKrEnd, 3, 3, {1, 3, -1, 0, 0},
         {" 045", " 120", " 200", m3, m3}},
        {"9E9 in group 1 overflows", "9E9 045  3 120  0 ///  0 ///" + kKrEnd, 3, 3, {-1, 3, 0, 0, 0},
         {" 045", " 120", m3, m3, m3}},
        {"9E9 in group 2 passes the guard", "  1 0459E9 120  0 ///  0 ///" + kKrEnd, 3, 3, {1, -1, 0, 0, 0},
         {" 045", " 120", m3, m3, m3}},
        {"fractions round half to even", "2.5 0453.5 120  0 ///  0 ///" + kKrEnd, 3, 3, {2, 4, 0, 0, 0},
         {" 045", " 120", m3, m3, m3}},
        {"short: no second group", "  1 045", 3, 3, {-1, 0, 0, 0, 0}, {m3, m3, m3, m3, m3}},
        {"short: cut inside group 3", "  1 045  3 120  5", 3, 3, {1, 3, 5, -1, 0}, {" 045", " 120", "", "", m3}},
        {"five groups, 5-character heights", "  1 0045  3 0120  9 0300  0 ////  0 ////" + kKrEnd, 4, 4,
         {1, 3, 9, 0, 0}, {" 0045", " 0120", " 0300", m4, m4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkyCondition r;
        // Amounts start at 7, so each expected value, zeros included, must have been written by
        // the parse.
        r.Amount = {7, 7, 7, 7, 7};
        // The first number is the block length read from the end: 33 is four 7-character groups
        // plus the five-character end.
        const auto layout = SkyBlockLayout{c.w == 4 ? 7801L : 33L, c.w, c.l};
        parseSkyCondition(r, skyBlockOf(c.block, layout), c.l, c.w);
        EXPECT_EQ(r.Valid, 1);
        EXPECT_EQ(r.Amount, c.amounts);
        EXPECT_EQ(r.Height, c.heights);
    }
}

TEST(SkyParse, BlockIsTheLastNCharactersOrTheWholeShortMessage) {
    const std::string groups = "  1 045  3 120  0 ///  0 ///";
    // A longer message gives only its last 33 characters, the groups and the end; one shorter than
    // that is taken whole.
    EXPECT_EQ(skyBlockOf("header and values\r\n" + groups + kKrEnd, *skyBlockLayout(60, kKR90)), groups + kKrEnd);
    EXPECT_EQ(skyBlockOf("  1 045", *skyBlockLayout(60, kKR90)), "  1 045");
}

TEST(SkyFormat, AmountTexts) {
    const std::vector<std::pair<int16_t, std::string>> cases{
        {-2, "Miss"}, {-1, "Miss"}, {0, ""},    {1, "FEW"}, {2, "FEW"}, {3, "SCT"}, {4, "SCT"}, {5, "BKN"},
        {7, "BKN"},   {8, "OVC"},   {9, "VV"}, {99, "Na"}, {10, ""},   {-3, ""}};
    // For an NX17, both missing codes read Miss, 9 reads VV, 99 reads Na, and 0, 10 and -3 give no
    // text.
    for (const auto& [amount, text] : cases) EXPECT_EQ(formatCloudAmount(amount, kNX17), text) << amount;
    // A KR15 reads -1 as Na instead, while -2 stays Miss.
    EXPECT_EQ(formatCloudAmount(-1, kKR15), "Na");
    EXPECT_EQ(formatCloudAmount(-2, kKR15), "Miss");
}

TEST(SkySymbols, ChoiceOfTheThreePanelSymbols) {
    struct Case {
        std::array<int16_t, 5> amounts;
        std::array<int16_t, 3> symbols;
    };
    // Layers pair up as 0 and 1, 2 and 3, with 4 alone: the second of a pair gives the picture
    // when it has one, else the first. Amount 2 maps to picture 1, and -1, 99, or 0 outside layer
    // 0 give the blank picture 2.
    const Case cases[] = {
        {{0, 2, 0, 0, 9}, {1, 2, 9}},   // layer 1's amount 2 shows picture 1
        {{0, 0, 0, 0, 0}, {0, 2, 2}},   // only layer 0 shows the empty circle
        {{3, 0, 0, 0, 0}, {3, 2, 2}},   // layer 1 without oktas: the first layer's picture
        {{5, 99, 4, 0, 0}, {5, 4, 2}},  // 99 is no amount for a picture
        {{-1, 0, 0, 6, 99}, {2, 6, 2}}, // a missing layer 0 is blank
        {{8, 7, 1, 3, 8}, {7, 3, 8}},   // the second layer of a pair wins
    };
    for (const Case& c : cases) EXPECT_EQ(chooseSkySymbols(record(c.amounts)), c.symbols);
}

TEST(SkyPanelTexts, AmountDisplayModes) {
    // The record holds one of each case the texts differ on: an amount, a missing -1, 99, 9 and 0;
    // heights are shown as given.
    const SkyCondition r = record({1, -1, 99, 9, 0}, {" 045", " ///", " 120", "  3.5", ""});
    const std::array<std::string, 10> numbers{"1", " 045", "-1", "", "99", " 120", "9", "  3.5", "", ""};
    std::array<std::string, 10> texts = numbers;
    // Only the amount labels change with the mode; the height labels stay the same.
    texts[0] = "FEW", texts[2] = "Miss", texts[4] = "Na", texts[6] = "VV";

    EXPECT_EQ(skyPanelView(r, kCloudAmountNumbers, kNX17).lblSkyCond, numbers);
    EXPECT_EQ(skyPanelView(r, kCloudAmountText, kNX17).lblSkyCond, texts);
    EXPECT_EQ(skyPanelView(r, kCloudAmountText, kKR15).lblSkyCond[2], "Na");
    const SkyPanelView withSymbols = skyPanelView(r, kCloudAmountSymbols, kNX17);
    EXPECT_EQ(withSymbols.lblSkyCond, numbers);
    // The pairs give 1 (layer 1 is missing, so layer 0's 1), 9 (layer 3's, the second of its pair)
    // and 2 (layer 4 is 0).
    EXPECT_EQ(withSymbols.imgSky, (std::array<int16_t, 3>{1, 9, 2}));
    // A mode from a hand-edited file shows numbers and leaves the symbols.
    const SkyPanelView odd = skyPanelView(r, 7, kNX17, withSymbols);
    // The fourth argument is the earlier view; modes other than symbols carry its pictures over.
    EXPECT_EQ(odd.lblSkyCond, numbers);
    EXPECT_EQ(odd.imgSky, withSymbols.imgSky);
    EXPECT_EQ(skyPanelView(r, kCloudAmountText, kNX17, withSymbols).imgSky, withSymbols.imgSky);
}

TEST_F(SkyFixture, MessageWithoutBlockAfterOneWithBlankensThePanel) {
    cloudAmount = kCloudAmountSymbols;
    // Under the fixture's KR90 this is read as a kind-60 block; layer 1's 3 wins the first pair,
    // and the empty layers give the blank picture 2.
    sky.updateFromMessage("  1 045  3 120  0 ///  0 ///" + kKrEnd, 60);
    EXPECT_EQ(labels()[0], "1");
    EXPECT_EQ(labels()[3], " 120");
    EXPECT_EQ(sky.view().imgSky, (std::array<int16_t, 3>{3, 2, 2}));

    // Kind 15 has no block for a KR90, so the panel is shown again, blank.
    sky.updateFromMessage("a message of another kind", 15);
    EXPECT_EQ(sky.view(), SkyPanelView{});
    ASSERT_EQ(panel.shown.size(), 2u);
    EXPECT_EQ(panel.shown.back(), SkyPanelView{});
}

TEST_F(SkyFixture, ModeChangeShowsAtTheNextUpdate) {
    // The slash in group 2 leaves layer 0's amount at -1.
    sky.updateFromMessage("  1 045  / 120  0 ///  0 ///" + kKrEnd, 60);
    EXPECT_EQ(labels()[0], "-1");
    cloudAmount = kCloudAmountText;
    // Changing the mode alone leaves the view as it was until the next update.
    EXPECT_EQ(labels()[0], "-1");
    sky.updateSkyConditionDisplay();
    EXPECT_EQ(labels()[0], "Miss");
    // The type also chooses the text, so the same -1 now reads Na.
    type = kKR15;
    sky.updateSkyConditionDisplay();
    EXPECT_EQ(labels()[0], "Na");

    sky.clearSkyConditionDisplay();
    EXPECT_EQ(sky.view(), SkyPanelView{});
    EXPECT_EQ(layers.Valid, 1) << "clearing the panel keeps the record";
}

TEST_F(SkyFixture, SkyWindowIsFedOnlyWhileShown) {
    const std::string msg = "  8 010  0 ///  0 ///  0 ///" + kKrEnd;
    // No window yet: every mirror does nothing.
    sky.updateFromMessage(msg, 60);
    // With no window attached, these mirror calls must do nothing and not fail.
    sky.cloudValueChanged({"01234", "", ""});
    sky.clearPanelAndWindow();

    RecordingWindow window;
    bool checked = false;
    // Attached, but with the flag false, nothing reaches the window.
    sky.attachSkyWindow(window, checked);
    sky.updateFromMessage(msg, 60);
    sky.cloudValueChanged({"01234", "", ""});
    sky.dateTimeChanged("  1-Mar 10:00:00");
    EXPECT_TRUE(window.calls.empty());

    checked = true;
    // Once the flag is true, each call reaches the window in the order it was made.
    sky.updateFromMessage(msg, 60);
    sky.cloudValueChanged({"01234", "-----", ""});
    sky.cloudTextChanged({"V-Visibility", "Highest Signal", "Not Used"});
    sky.dateTimeChanged("  1-Mar 10:00:00");
    // Leading blanks are dropped from the time text, and an all-blank one arrives empty.
    sky.dateTimeChanged("   ");
    sky.clearPanelAndWindow();
    const std::vector<std::string> expected{"sky",          "values 01234", "texts V-Visibility",
                                            "time [1-Mar 10:00:00]", "time []", "clear"};
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.lastPanel.lblSkyCond[0], "8");
}

// Held before the window, the skies of many messages give the window the
// newest one once, when the values are shown; anything else the window gets
// comes after the sky that waits, in order; a window hidden meanwhile is
// given nothing old.
TEST_F(SkyFixture, HeldSkyWindowShowsTheNewestSkyOnceAndKeepsTheOrder) {
    RecordingWindow window;
    bool checked = true;
    int changes = 0;
    // The callback counts each sky that waits; the window gets nothing until show.
    HeldSkyWindow held(window, sky, checked, [&] { ++changes; });
    sky.attachSkyWindow(held, checked);
    const std::string first = "  8 010  0 ///  0 ///  0 ///" + kKrEnd;
    const std::string second = "  3 045  5 120  0 ///  0 ///" + kKrEnd;

    // The five updates alternate and end on second, whose first amount is 3.
    for (int i = 0; i < 5; ++i) sky.updateFromMessage(i % 2 ? first : second, 60);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(changes, 5);
    held.show();
    // The second show has nothing left to give.
    held.show();
    EXPECT_EQ(window.calls, std::vector<std::string>{"sky"});
    EXPECT_EQ(window.lastPanel, sky.view());
    EXPECT_EQ(window.lastPanel.lblSkyCond[0], "3");

    window.calls.clear();
    sky.updateFromMessage(first, 60);
    sky.cloudValueChanged({"01234", "", ""});
    sky.updateFromMessage(second, 60);
    sky.clearPanelAndWindow();
    held.show();
    // Only skies that follow each other merge: the value call between them keeps both, and
    // everything arrives in the order it was made.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"sky", "values 01234", "sky", "clear"}));

    window.calls.clear();
    sky.updateFromMessage(first, 60);
    // Clearing the flag before show drops the waiting sky.
    checked = false;  // the window closed before the frame came
    held.show();
    EXPECT_TRUE(window.calls.empty());
}

TEST(SkyPanelWidget, ShowsTheViewAndMovesAmountsForSymbols) {
    SkyPanel w;
    EXPECT_EQ(w.title(), "Sky Condition");
    SkyPanelView v;
    v.lblSkyCond[0] = "FEW";
    v.lblSkyCond[1] = " 045";
    v.imgSky = {1, 2, 9};
    w.showSkyPanel(v);
    EXPECT_EQ(w.labelText(0), "FEW");
    EXPECT_EQ(w.labelText(1), " 045");
    // Labels the view leaves empty show empty text.
    EXPECT_EQ(w.labelText(9), "");
    EXPECT_EQ(w.symbolIndex(2), 9);

    EXPECT_FALSE(w.symbolsVisible());
    const SkyPanelGeometry plain = skyPanelGeometry(kCloudAmountNumbers);
    // In numbers mode the labels form a grid: the first sits top left, and the last sits 56 pixels
    // right of it and 96 down.
    EXPECT_EQ(plain.lblSkyCond[0], QRect(8, 16, 41, 17));
    EXPECT_EQ(plain.lblSkyCond[9], QRect(64, 112, 41, 17));

    w.reShape(kCloudAmountSymbols);
    EXPECT_TRUE(w.symbolsVisible());
    const SkyPanelGeometry g = skyPanelGeometry(kCloudAmountSymbols);
    // In symbols mode every amount label sits between the symbol column and the height labels.
    for (int i = 0; i < 5; ++i) {
        const QRect a = g.lblSkyCond[static_cast<size_t>(2 * i)];
        EXPECT_EQ(a.left(), g.imgSky[0].right() + 1) << "amount right of the symbols";
        EXPECT_EQ(a.right() + 1, g.lblSkyCond[1].left()) << "and up to the heights";
    }
    // The third symbol takes the left column of the last row, 41 pixels square.
    EXPECT_EQ(g.imgSky[2], QRect(8, 112, 41, 41));
    w.reShape(kCloudAmountText);
    EXPECT_FALSE(w.symbolsVisible());
    EXPECT_EQ(w.labelText(0), "FEW") << "a layout change leaves the texts";
}

// The pictures as described: sample points inside each shape (r is the
// circle's radius, points given as offsets from the centre in radii).
TEST(SkySymbols, PicturesMatchTheirDescription) {
    const int size = 37;
    const double c = size / 2.0, r = c - 2;
    // Maps an offset in radii to a pixel of the 37-pixel picture, with centre 18.5 and radius
    // 16.5, and counts it as inked when its alpha is over 128; (0, -0.98) lands on pixel (18, 2),
    // on the top of the circle.
    auto ink = [&](int index, double dx, double dy) {
        const QImage img = skySymbolImage(index, size);
        return qAlpha(img.pixel(static_cast<int>(c + dx * r), static_cast<int>(c + dy * r))) > 128;
    };
    struct Probe {
        int index;
        double dx, dy;
        bool inked;
    };
    const Probe probes[] = {
        {0, 0, 0, false},      {0, 0, -0.98, true},    {0, 0.5, 0.5, false},   // empty circle
        {1, 0, 0, true},       {1, 0, -0.6, true},     {1, 0.5, 0, false},     // vertical bar
        {3, 0.5, -0.5, true},  {3, -0.5, 0.5, false},  {3, -0.5, -0.5, false}, // upper right quarter
        {4, 0.5, -0.5, true},  {4, 0.5, 0.5, false},                           // same as 3
        {5, 0.5, 0.5, true},   {5, 0.5, -0.5, true},   {5, -0.5, 0, true},     // right half, bar left
        {5, -0.5, -0.5, false},{5, -0.5, 0.5, false},  {6, -0.5, -0.5, false}, // 6 same as 5
        {7, 0, 0, false},      {7, -0.5, 0, true},     {7, 0.5, 0.3, true},    // gap in a full disc
        {7, 0, -0.6, false},   {8, 0, 0, true},        {8, -0.5, 0.5, true},   // full disc
        {9, 0, 0, true},       {9, 0.4, -0.4, true},   {9, 0, -0.5, false},    // diagonal cross
        {9, 0.5, 0, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ink(p.index, p.dx, p.dy), p.inked) << "picture " << p.index << " at " << p.dx << "," << p.dy;
    // Picture 2 must be wholly transparent.
    const QImage blank = skySymbolImage(2, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);
    // An index past the ten pictures still gives an image of the size asked for.
    EXPECT_EQ(skySymbolImage(11, 20).size(), QSize(20, 20));
}

// Renders the panel in its three modes and the ten pictures into PNGs for a
// look by eye. Not part of the test run; start it by hand:
//   test_display --gtest_also_run_disabled_tests --gtest_filter='*SkyRenderPng*'
// and open $TMPDIR/nubiron-sky-*.png (default /tmp).
TEST(SkyRenderPng, DISABLED_PanelModesAndPictures) {
    const char* tmp = std::getenv("TMPDIR");
    const QString dir = QString::fromLocal8Bit(tmp ? tmp : "/tmp");
    SkyCondition layers;
    int16_t type = kNX17;
    const char* names[] = {"numbers", "text", "symbols"};
    // The mode number indexes names, so modes 0, 1 and 2 are saved as numbers, text and symbols.
    for (int16_t mode = 0; mode <= 2; ++mode) {
        SkyPanel panel;
        SkyConditionDisplay sky(layers, mode, type, panel);
        panel.reShape(mode);
        // Five groups, including a 99, a 9 and a missing height, so each mode has a text, a symbol
        // and a blank to draw.
        sky.updateFromMessage("  2 0045  4 0120  9 0300 99 ////  8 2500" + std::string("\r\n"), 1728);
        ASSERT_TRUE(panel.grab().save(dir + "/nubiron-sky-" + names[mode] + ".png"));
    }
    // Ten columns 80 pixels wide: each picture at 37 pixels on the top row and at 72 on the
    // bottom.
    QImage sheet(10 * 80, 2 * 80, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < 10; ++i) {
        p.drawImage(i * 80 + 20, 20, skySymbolImage(i, 37));
        p.drawImage(i * 80 + 4, 84, skySymbolImage(i, 72));
    }
    p.end();
    ASSERT_TRUE(sheet.save(dir + "/nubiron-sky-pictures.png"));
}
