// The sky condition settings dialog: loading, checking and applying without
// a window, its redraws of the main panel and the sky window, and the
// dialog itself opened from its menu item (OK, and the close box acting as
// Cancel).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "app/dialogs/skycondsettings.h"
#include "app/menus.h"
#include "app/openers.h"
#include "skyfixture.h"

using namespace nb;
using nb::testutil::SkyFixture;
using nb::testutil::waitUntil;

namespace {

struct SkyCondSettingsTest : ::testing::Test, SkyFixture {
    SkyCondTargets targets{panel, sky, link};
};

}  // namespace

TEST(SkyCondSettingsValues, LoadCheckAndApply) {
    Settings s;
    s.Cloud_Amount = 1;
    s.Show_Sky_Cond = 1;
    auto v = skycondsettings::load(s);
    EXPECT_EQ(v.cloudAmount, 1);
    EXPECT_TRUE(v.showSkyCond);
    EXPECT_FALSE(v.skyCondOnTop);
    EXPECT_FALSE(skycondsettings::check(v));
    s.Cloud_Amount = 7;  // an edited file: the panel shows numbers, so does the dialog
    EXPECT_EQ(skycondsettings::load(s).cloudAmount, 0);

    struct Case {
        skycondsettings::Values v;
        bool visible, checked;
        bool showPanel, skyWindow, open;
    };
    const Case cases[] = {
        {{1, true, false}, false, false, true, false, false},  // OK unchanged: text mode stays
        {{2, false, true}, false, false, false, false, true},  // on top opens a closed window
        {{2, true, true}, true, true, true, true, false},      // an open one is redrawn
        {{0, true, false}, true, true, true, true, false},     // clearing on-top never closes it
    };
    for (const Case& c : cases) {
        Settings t;
        const auto r = skycondsettings::apply(c.v, t, c.visible, c.checked);
        EXPECT_EQ(t.Cloud_Amount, c.v.cloudAmount);
        EXPECT_EQ(t.Show_Sky_Cond, c.v.showSkyCond ? 1 : 0);
        EXPECT_EQ(t.Sky_Cond_On_Top, c.v.skyCondOnTop ? 1 : 0);
        EXPECT_EQ(r.showMainPanel, c.showPanel);
        EXPECT_EQ(r.skyWindow, c.skyWindow);
        EXPECT_EQ(r.openSkyWindow, c.open);
    }
}

TEST_F(SkyCondSettingsTest, OkRedrawsThePanelAndAShownWindowInTheNewMode) {
    someClouds();
    link.toggleSkyCondWindow();
    SkyCondSettingsDialog dialog(settings, menus, targets);
    EXPECT_TRUE(dialog.option(0)->isChecked());
    dialog.option(2)->setChecked(true);
    dialog.showSkyCondBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(settings.Cloud_Amount, 2);
    EXPECT_EQ(settings.Show_Sky_Cond, 1);
    EXPECT_TRUE(panel.symbolsVisible());
    EXPECT_EQ(panel.symbolIndex(0), 5);  // layer 1's five oktas
    EXPECT_FALSE(window.control(SkyControl::imgSky0)->isHidden());
    EXPECT_EQ(window.symbolIndex(2), 8);
    EXPECT_EQ(window.text(SkyControl::lblSkyCond4), "8");

    SkyCondSettingsDialog again(settings, menus, targets);
    again.option(0)->setChecked(true);
    again.showSkyCondBox()->setChecked(false);
    again.accept();
    EXPECT_FALSE(panel.symbolsVisible());
    EXPECT_TRUE(panel.isHidden());
    EXPECT_TRUE(window.control(SkyControl::imgSky0)->isHidden());
    EXPECT_TRUE(window.isVisible());  // the sky window is not affected
}

// The real path: the menu item, the opener that sends the sky window back,
// the modal dialog, its OK or its close box.
TEST_F(SkyCondSettingsTest, OpenedFromItsMenuItem) {
    QMainWindow main;
    ModalOpener opener(link, menus, settings);
    std::function<void(SkyCondSettingsDialog&)> operate;
    Menus menuBar(
        main, menus,
        [&](Command c) {
            if (c != Command::SkyCondSettings) return;
            opener.open(ModalDialog::SkyCondSettings, [&] {
                SkyCondSettingsDialog dialog(settings, menus, targets, &main);
                QTimer::singleShot(0, &dialog, [&] { operate(dialog); });
                dialog.run();
            });
        },
        {Command::SkyCondSettings, Command::SkyCond});
    QAction* item = menuBar.menuItem(Command::SkyCondSettings);
    ASSERT_TRUE(item);

    // Symbols, and the window kept on top: OK opens it.
    bool wasModal = false;
    operate = [&](SkyCondSettingsDialog& d) {
        wasModal = waitUntil([&] { return d.isVisible() && d.isModal(); });
        d.option(2)->setChecked(true);
        d.skyCondTopBox()->setChecked(true);
        d.okButton()->click();
    };
    item->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(settings.Cloud_Amount, 2);
    EXPECT_EQ(settings.Sky_Cond_On_Top, 1);
    EXPECT_TRUE(menus.mnuSkyCond);
    EXPECT_TRUE(menuBar.menuItem(Command::SkyCond)->isChecked());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.staysOnTop());

    // The close box is Cancel: nothing changes, and the window the opener
    // sent back is on top again.
    bool backDuringDialog = false;
    operate = [&](SkyCondSettingsDialog& d) {
        waitUntil([&] { return d.isVisible(); });
        backDuringDialog = !window.staysOnTop();
        EXPECT_TRUE(d.option(2)->isChecked());
        d.option(1)->setChecked(true);
        d.skyCondTopBox()->setChecked(false);
        d.close();
    };
    item->trigger();
    EXPECT_TRUE(backDuringDialog);
    EXPECT_EQ(settings.Cloud_Amount, 2);
    EXPECT_EQ(settings.Sky_Cond_On_Top, 1);
    EXPECT_TRUE(window.staysOnTop());
    EXPECT_TRUE(window.isVisible());
}

// A picture of the dialog for a look by eye; start it by hand:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='*DialogPng*'
// and open $SKY_SHOTS_DIR (default /tmp/shots-s).
TEST_F(SkyCondSettingsTest, DISABLED_DialogPng) {
    const char* dir = std::getenv("SKY_SHOTS_DIR");
    const QString out = dir ? dir : "/tmp/shots-s";
    settings.Cloud_Amount = 2;
    settings.Sky_Cond_On_Top = 1;
    SkyCondSettingsDialog dialog(settings, menus, targets);
    dialog.show();
    ASSERT_TRUE(dialog.grab().save(out + "/skycondsettings.png"));
}
