// The sky-condition window as the main window drives it: the toggle, the
// values and status that reach it only while it is shown, the openers'
// topmost care, and its place for the settings (restored onto a screen,
// saved clamped to the keys' 16 bits).
#include <gtest/gtest.h>

#include <QLabel>

#include "app/openers.h"
#include "skyfixture.h"

using namespace nb;
using nb::testutil::SkyFixture;

namespace {

struct SkyLinkTest : ::testing::Test, SkyFixture {};

std::string shown(const SkyWindow& w, SkyControl c) { return w.text(c).toStdString(); }

}  // namespace

TEST_F(SkyLinkTest, ToggleShowsAndFillsTheWindowThenHidesIt) {
    someClouds();
    values.setDateTime("  3-Mar 21:10:45", kColourBlack);
    panels.setStatusPanel("Status: ALARM", kColourRed);

    link.toggleSkyCondWindow();
    EXPECT_TRUE(menus.mnuSkyCond);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "Sky Condition [NUBIRON - Port 1]");
    EXPECT_EQ(shown(window, SkyControl::lblDateTime), "3-Mar 21:10:45");
    EXPECT_EQ(shown(window, SkyControl::lblStatus), "Status: ALARM");
    EXPECT_TRUE(window.alarmTimerActive());  // the Status panel's red square was showing
    EXPECT_EQ(shown(window, SkyControl::lblSkyCond2), "5");
    EXPECT_EQ(shown(window, SkyControl::lblSkyCond5), " 300");
    EXPECT_EQ(shown(window, SkyControl::lblCloudtext0), "Cloud Height 1");

    link.toggleSkyCondWindow();
    EXPECT_FALSE(menus.mnuSkyCond);
    EXPECT_TRUE(window.isHidden());

    // Closed by its close box, it comes back with everything refreshed.
    link.toggleSkyCondWindow();
    window.close();
    EXPECT_FALSE(menus.mnuSkyCond);
    EXPECT_EQ(closedCalls, 1);
    panels.setStatusPanel("Status: OK", kColourBlack);
    values.setDateTime("  3-Mar 21:11:00", kColourBlack);
    link.instantValuesChanged();
    EXPECT_EQ(shown(window, SkyControl::lblStatus), "Status: ALARM");  // hidden: nothing reached it
    link.toggleSkyCondWindow();
    EXPECT_EQ(shown(window, SkyControl::lblStatus), "Status: OK");
    EXPECT_FALSE(window.alarmTimerActive());
    EXPECT_EQ(shown(window, SkyControl::lblDateTime), "3-Mar 21:11:00");
}

TEST_F(SkyLinkTest, AShownWindowFollowsEveryChangeOfTheMainWindow) {
    link.toggleSkyCondWindow();
    panels.setStatusPanel("Status: WARN", kColourRed);
    EXPECT_EQ(shown(window, SkyControl::lblStatus), "Status: WARN");
    EXPECT_EQ(window.statusLine().textColour(), kColourRed);

    values.setDateTime(" 4-Mar 00:00:12", kColourBlack);
    link.instantValuesChanged();
    EXPECT_EQ(shown(window, SkyControl::lblDateTime), "4-Mar 00:00:12");

    settings.Cloud_Amount = kCloudAmountSymbols;
    link.reShape();
    someClouds();
    sky.updateFromMessage(std::string(40, ' '), 0);  // a kind without sky data
    EXPECT_TRUE(window.text(SkyControl::lblSkyCond2).isEmpty());
    EXPECT_EQ(window.symbolIndex(0), kBlankSkySymbol);
}

TEST_F(SkyLinkTest, OpenersSendAKeptOnTopWindowBackAndBringItForwardAgain) {
    settings.Sky_Cond_On_Top = 1;
    link.toggleSkyCondWindow();
    ASSERT_TRUE(window.staysOnTop());
    bool topDuringDialog = true;
    ModalOpener(link, menus, settings).open(ModalDialog::About, [&] { topDuringDialog = window.staysOnTop(); });
    EXPECT_FALSE(topDuringDialog);
    EXPECT_TRUE(window.staysOnTop());
    EXPECT_TRUE(window.isVisible());
}

TEST(SkyWindowPlace, RestoredOnlyWhenKeptOnTopAndAlwaysOnAScreen) {
    ScreenInfo screen;
    screen.screens = {{0, 0, 1920, 1080}, {1920, 0, 3840, 2160}};
    screen.primary = screen.screens[0];
    Settings s;
    s.Sky_Win_Left = 1500;
    s.Sky_Win_Top = 3000;
    s.Sky_Win_Width = 7920;
    s.Sky_Win_Height = 8460;
    EXPECT_FALSE(restoredSkyWindowPlace(s, screen));  // Sky_Cond_On_Top 0

    s.Sky_Cond_On_Top = 1;
    EXPECT_EQ(restoredSkyWindowPlace(s, screen), (PixelRect{100, 200, 528, 564}));
    // A place from a screen that is gone comes back onto the primary one.
    screen.screens.pop_back();
    s.Sky_Win_Left = 32767;
    EXPECT_EQ(restoredSkyWindowPlace(s, screen), (PixelRect{696, 258, 528, 564}));
    // A size too small to see opens at the design size.
    s.Sky_Win_Left = 1500;
    s.Sky_Win_Width = 0;
    s.Sky_Win_Height = 600;
    EXPECT_EQ(restoredSkyWindowPlace(s, screen), (PixelRect{100, 200, 352, 376}));
}

// A window on a second 4K screen lies beyond 32767 twips; the save stores the
// nearest place the keys can hold instead of a wrapped negative one.
TEST_F(SkyLinkTest, APlaceOnASecondLargeScreenIsSavedClamped) {
    ScreenInfo screen;
    window.formLoad(QRect(0, 0, 800, 600), std::nullopt);
    window.move(1920 + 2000, 300);
    const SkyWindowGeometry g = link.geometryForSave(screen);
    EXPECT_DOUBLE_EQ(g.Left, (1920 + 2000) * 15.0);
    EXPECT_DOUBLE_EQ(g.Top, 4500);
    EXPECT_DOUBLE_EQ(g.Width, 352 * 15.0);

    ProfileDocument doc;
    WindowAndPort w;
    EXPECT_TRUE(saveSettingsTo(doc, settings, w, g).empty());
    EXPECT_EQ(doc.value(kSettingsSection, "Sky_Win_Left"), "32767");
    EXPECT_EQ(doc.value(kSettingsSection, "Sky_Win_Top"), "4500");
    EXPECT_EQ(doc.value(kSettingsSection, "Sky_Win_Width"), "5280");
}

TEST_F(SkyLinkTest, AStatusShownAfterTheLinkIsGoneReachesNoWindow) {
    {
        SkyWindowLink second(window, menus, settings, title, values, panels, sky);
        EXPECT_TRUE(panels.updateSkyWindowStatus);
    }
    EXPECT_FALSE(panels.skyWindowChecked);
    EXPECT_FALSE(panels.updateSkyWindowStatus);
    panels.setStatusPanel("Status: ALARM", kColourRed);  // must not reach for the link
}
