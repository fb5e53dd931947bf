// The sky-condition window: every control scaled with the window (fonts by
// the smaller factor, never to nothing), the blinking status line, the close
// box that only hides it, the stay-on-top hint that never shows a hidden
// window, and one symbol per layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cmath>
#include <string>
#include <vector>

#include "display/alarmblink.h"
#include "display/skywindow.h"
#include "display/skywindowlayout.h"
#include "eventwait.h"

using namespace nb;

namespace {

using testutil::waitUntil;

// Converts design twips to pixels, rounding to the nearest whole pixel.
int px(double twips) { return static_cast<int>(std::lround(twips / kSkyTwipsPerPixel)); }

struct SkyWindowTest : ::testing::Test {
    Settings settings;
    MenuState menus;
    int closedCalls = 0;
    // closedCalls counts each call of the close hook.
    SkyWindow window{settings, menus, [this] { ++closedCalls; }};
};

}  // namespace

TEST(SkyWindowScale, TwiceTheSizeDoublesEveryPlaceAndFontTwiceTheWidthOnlyKeepsFonts) {
    const QSize design = skyDesignClientPixels();
    ASSERT_EQ(design, QSize(352, 376));
    // One size doubles both sides, the other only the width.
    const auto both = skyScaleFor(design * 2);
    const auto wide = skyScaleFor(QSize(design.width() * 2, design.height()));
    ASSERT_TRUE(both && wide);
    for (const SkyControlDesign& d : skyControlDesigns()) {
        const ControlGeometry& g = d.geometry;
        SCOPED_TRACE(d.name);
        // Each edge is scaled and rounded on its own; width and height are the differences of the
        // rounded edges, not rounded scaled sizes.
        EXPECT_EQ(scaledPlace(g, *both), QRect(px(2.0 * g.Left), px(2.0 * g.Top), px(2.0 * (g.Left + g.Width)) - px(2.0 * g.Left),
                                               px(2.0 * (g.Top + g.Height)) - px(2.0 * g.Top)));
        // With the height unchanged, the tops stay where the design puts them.
        EXPECT_EQ(scaledPlace(g, *wide).top(), px(g.Top));
        // Pictures carry no font, so only their places are checked.
        if (d.kind == SkyControlKind::Picture) continue;
        EXPECT_DOUBLE_EQ(scaledFontSize(g, *both), 2 * g.FontSize);
        // Fonts follow the smaller factor, which is 1 here, so the wide window keeps the design
        // fonts.
        EXPECT_DOUBLE_EQ(scaledFontSize(g, *wide), g.FontSize);
    }
}

// A minimised window may report no area; a tiny one must still get a font.
TEST(SkyWindowScale, NoAreaKeepsThePlacesAndATinyWindowNeverGetsAFontOfNothing) {
    // A size with no area, as a minimised window may report, gives no scale at all.
    EXPECT_FALSE(skyScaleFor(QSize(0, 0)));
    EXPECT_FALSE(skyScaleFor(QSize(352, -5)));
    const auto tiny = skyScaleFor(QSize(1, 1));
    ASSERT_TRUE(tiny);
    for (const SkyControlDesign& d : skyControlDesigns()) {
        if (d.kind != SkyControlKind::Picture) {
            EXPECT_GE(scaledFontSize(d.geometry, *tiny), kSkyMinFontPoints);
        }
    }
    // Even a factor that is not a number yields at least the smallest font.
    EXPECT_GE(scaledFontSize(ControlGeometry{0, 0, 0, 0, 20.25}, SkyScale{std::nan(""), 1}), kSkyMinFontPoints);
}

TEST_F(SkyWindowTest, ResizedToTwiceTheDesignSizeEveryControlIsTwiceAsLarge) {
    const QSize design = skyDesignClientPixels();
    window.resize(design * 2);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.size() == design * 2; }));
    const auto& value = skyControlDesign(SkyControl::CloudValue1).geometry;
    EXPECT_EQ(window.control(SkyControl::CloudValue1)->geometry().topLeft(), QPoint(px(960), px(3210)));
    EXPECT_DOUBLE_EQ(window.control(SkyControl::CloudValue1)->font().pointSizeF(), 2 * value.FontSize);
    EXPECT_DOUBLE_EQ(window.control(SkyControl::lblStatus)->font().pointSizeF(), 18.0);
    EXPECT_DOUBLE_EQ(window.control(SkyControl::lblSkyCond7)->font().pointSizeF(), 40.5);

    // At one pixel square, every control with a font stays at or above the floor.
    window.resize(1, 1);
    ASSERT_TRUE(waitUntil([&] { return window.size() == QSize(1, 1); }));
    for (int c = 0; c < kSkyControlCount; ++c) {
        if (skyControlDesign(SkyControl(c)).kind != SkyControlKind::Picture) {
            EXPECT_GE(window.control(SkyControl(c))->font().pointSizeF(), kSkyMinFontPoints);
        }
    }
    // Resized back to the design size while minimised, the fonts return to their design sizes,
    // 20.25 for the first value.
    window.showMinimized();
    window.resize(design);
    ASSERT_TRUE(waitUntil([&] { return window.size() == design; }));
    EXPECT_DOUBLE_EQ(window.control(SkyControl::CloudValue0)->font().pointSizeF(), 20.25);
}

// Each step: the status handed over, then what the line shows and whether
// tmrAlarm runs. A tick stands for one run of the 500 ms timer.
TEST(AlarmBlink, BlinkTable) {
    // Each step either hands a status and colour to upDateStatus or, with text nullptr, ticks; the
    // other fields are what the blink must show after it.
    struct Step {
        const char* text;  // nullptr: one timer tick
        Colour colour;
        bool redBackground;
        bool running;
        Colour textColour;
    };
    // An exact-case ALARM in red starts the blink with a red background and leaves the text colour
    // as it was; each tick flips the background; WARN in red while it runs keeps it running and
    // turns the text red; a status in black stops it.
    const Step steps[] = {
        {"  Status: OK", kColourBlack, false, false, kColourBlack},
        {"Status: ALARM", kColourRed, true, true, kColourBlack},
        {nullptr, 0, false, true, kColourBlack},
        {nullptr, 0, true, true, kColourBlack},
        {"Status: WARN", kColourRed, true, true, kColourRed},  // a running blink runs on
        {nullptr, 0, false, true, kColourRed},
        {"Status: OK", kColourBlack, false, false, kColourBlack},
        {"Status: ALARM", kColourLightRed, false, false, kColourBlack},  // light red is not red
        {"Status: alarm", kColourRed, false, false, kColourRed},        // exact case only
        {"Status: ALARM", kColourRed, true, true, kColourRed},          // text colour left as it was
    };
    AlarmBlink blink;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.text)
            blink.upDateStatus(s.text, s.colour);
        else
            blink.tick();
        EXPECT_EQ(blink.redBackground(), s.redBackground);
        EXPECT_EQ(blink.timerRunning(), s.running);
        EXPECT_EQ(blink.textColour(), s.textColour);
    }
    // The text kept is the last status given.
    EXPECT_EQ(blink.text(), "Status: ALARM");
}

TEST_F(SkyWindowTest, ARedAlarmBlinksTheStatusLineUntilAStatusInBlack) {
    auto* status = static_cast<QLabel*>(window.control(SkyControl::lblStatus));
    // Leading blanks are dropped, and the blink starts at once with the background filled.
    window.upDateStatus("   Status: ALARM", kColourRed);
    EXPECT_EQ(status->text(), "Status: ALARM");
    EXPECT_TRUE(window.alarmTimerActive());
    EXPECT_TRUE(status->autoFillBackground());
    // Waits on the real 500 ms timer for the background to go off and back on.
    ASSERT_TRUE(waitUntil([&] { return !status->autoFillBackground(); }));
    ASSERT_TRUE(waitUntil([&] { return status->autoFillBackground(); }));
    // A status in black stops the timer and clears the background.
    window.upDateStatus("Status: OK", kColourBlack);
    EXPECT_FALSE(window.alarmTimerActive());
    EXPECT_FALSE(status->autoFillBackground());
}

TEST_F(SkyWindowTest, TheCloseBoxHidesTheWindowAndUnchecksTheMenuItem) {
    menus.mnuSkyCond = true;
    window.show();
    // close is refused: the window only hides, its menu item is unchecked and the hook runs once.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(menus.mnuSkyCond);
    EXPECT_EQ(closedCalls, 1);
    window.show();  // the same window comes back
    EXPECT_TRUE(window.isVisible());
}

TEST(SkyWindowHooks, TheCloseHookMustBeSet) {
    Settings s;
    MenuState m;
    // An empty close hook is refused at construction.
    EXPECT_THROW(SkyWindow(s, m, {}), std::invalid_argument);
}

TEST_F(SkyWindowTest, SetTopNeverShowsAHiddenWindowAndKeepsAShownOneShown) {
    // Covers hidden and shown windows, with the on-top setting turned on, off and on again.
    for (bool shown : {false, true})
        for (int16_t onTop : {1, 0, 1}) {
            SCOPED_TRACE(std::to_string(shown) + " " + std::to_string(onTop));
            shown ? window.show() : window.hide();
            const QPoint place = window.pos();
            settings.Sky_Cond_On_Top = onTop;
            window.setTop();
            EXPECT_EQ(window.isVisible(), shown);
            EXPECT_EQ(window.staysOnTop(), onTop == 1);
            // Changing the hint must neither move the window nor change whether it is visible.
            EXPECT_EQ(window.pos(), place);
        }
    // Before a modal dialog: shown, but no longer above it.
    window.sendToBack();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.staysOnTop());
}

TEST(SkyWindowSymbols, EachLayerHasItsOwnSymbol) {
    struct Case {
        std::array<int16_t, 5> amounts;
        std::array<int16_t, 5> pictures;
    };
    // Unlike the panel's paired symbols, each layer gets its own: amount 2 shows picture 1, 0
    // shows the empty circle only in layer 0, and -1, 99 and 10 show the blank picture 2.
    const Case cases[] = {
        {{0, 2, 0, 0, 9}, {0, 1, 2, 2, 9}},
        {{0, 0, 0, 0, 0}, {0, 2, 2, 2, 2}},  // the empty circle only for layer 0
        {{1, 3, 5, 7, 8}, {1, 3, 5, 7, 8}},
        {{-1, 99, 10, 4, 6}, {2, 2, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        SkyCondition layers;
        layers.Amount = c.amounts;
        EXPECT_EQ(skyWindowSymbols(layers), c.pictures);
    }
}

TEST_F(SkyWindowTest, SkyTextsAndSymbolsFollowTheDisplayMode) {
    SkyCondition layers;
    layers.Valid = 1;
    layers.Amount = {1, 5, 0, 0, 0};
    SkyPanelView panel;
    panel.lblSkyCond = {"1", " 045", "5", " 120", "", "", "", "", "", ""};

    settings.Cloud_Amount = kCloudAmountSymbols;
    // reShape reads Cloud_Amount from the settings, so it follows each change of mode.
    window.reShape();
    window.upDateSkyCond(layers, panel);
    EXPECT_EQ(window.text(SkyControl::lblSkyCond3), " 120");
    EXPECT_EQ(window.symbolIndex(0), 1);
    EXPECT_EQ(window.symbolIndex(1), 5);
    EXPECT_FALSE(window.control(SkyControl::imgSky0)->isHidden());
    // In symbols mode the amount labels are right-aligned and the symbols are visible.
    EXPECT_TRUE(static_cast<QLabel*>(window.control(SkyControl::lblSkyCond0))->alignment() & Qt::AlignRight);

    layers.Valid = 0;  // a message without sky data blanks everything
    window.upDateSkyCond(layers, panel);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(window.text(skyLabelControl(i)).isEmpty());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window.symbolIndex(i), kBlankSkySymbol);

    settings.Cloud_Amount = kCloudAmountText;
    window.reShape();
    layers.Valid = 1;
    panel.lblSkyCond[0] = "FEW";
    window.upDateSkyCond(layers, panel);
    EXPECT_EQ(window.text(SkyControl::lblSkyCond0), "FEW");
    // Text mode hides the symbols, blanks their index and centres the amount labels.
    EXPECT_TRUE(window.control(SkyControl::imgSky0)->isHidden());
    EXPECT_EQ(window.symbolIndex(0), kBlankSkySymbol);
    EXPECT_TRUE(static_cast<QLabel*>(window.control(SkyControl::lblSkyCond0))->alignment() & Qt::AlignHCenter);
}

TEST_F(SkyWindowTest, FormLoadPlacesTheWindowAQuarterIntoTheMainWindowOrWhereItWasKept) {
    // With no kept place, the window goes a quarter of the main window's size inside it (801/4 =
    // 200 and 603/4 = 150 in whole pixels), at design size and hidden.
    window.formLoad(QRect(100, 50, 801, 603), std::nullopt);
    EXPECT_EQ(window.pos(), QPoint(100 + 200, 50 + 150));
    EXPECT_EQ(window.size(), skyDesignClientPixels());
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(window.placeForSave(), QRect(300, 200, 352, 376));

    // A kept place is used as it is, even at twice the design size.
    window.formLoad(QRect(100, 50, 800, 600), QRect(40, 30, 704, 752));
    EXPECT_EQ(window.placeForSave(), QRect(40, 30, 704, 752));
    // The restored size is scaled like any other: twice the design size,
    // twice the fonts.
    EXPECT_DOUBLE_EQ(window.control(SkyControl::CloudValue2)->font().pointSizeF(), 40.5);
}
