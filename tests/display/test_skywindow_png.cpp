// Pictures of the sky-condition window for a look by eye: at its design
// size and at a larger one, in each of the three amount modes. Not part of
// the test run; start it by hand:
//   test_display --gtest_also_run_disabled_tests --gtest_filter='*SkyWindowPng*'
// and open $SKY_SHOTS_DIR (default /tmp/shots-s).
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <cstdlib>
#include <string>

#include "display/skywindow.h"

using namespace nb;

TEST(SkyWindowPng, DISABLED_TwoSizesThreeModes) {
    const char* dir = std::getenv("SKY_SHOTS_DIR");
    const QString out = dir ? dir : "/tmp/shots-s";
    QDir().mkpath(out);

    Settings settings;
    MenuState menus;
    menus.mnuSkyCond = true;
    SkyWindow window(settings, menus, [] {});
    window.setModelCaption("NX29");

    SkyCondition layers;
    layers.Valid = 1;
    layers.Amount = {2, 4, 7, 8, 9};
    layers.Height = {" 045", " 120", " 250", " 380", " 009"};

    const char* modes[] = {"numbers", "text", "symbols"};
    const SkyPanelView numbers{{"2", " 045", "4", " 120", "7", " 250", "8", " 380", "9", " 009"}, {}};
    const SkyPanelView texts{{"FEW", " 045", "SCT", " 120", "BKN", " 250", "OVC", " 380", "VV", " 009"}, {}};
    for (int16_t mode = 0; mode <= 2; ++mode)
        for (const QSize size : {skyDesignClientPixels(), QSize(560, 700)}) {
            settings.Cloud_Amount = mode;
            window.resize(size);
            window.show();
            window.reShape();
            SkyWindowFeed feed;
            feed.windowTitle = "NUBIRON - Port 1";
            feed.dateTime = "  3-Mar 21:10:45";
            feed.statusText = mode == 1 ? "Status: WARN" : "Status: ALARM";
            feed.statusRed = true;
            feed.cloudValues = {"04500", "12000", "-----"};
            feed.cloudTexts = {"Cloud Height 1", "Cloud Height 2", "Cloud Height 3"};
            window.updateAll(feed, layers, mode == 1 ? texts : numbers);
            const QString name = QString("%1/sky-%2-%3x%4.png").arg(out, modes[mode]).arg(size.width()).arg(size.height());
            ASSERT_TRUE(window.grab().save(name)) << name.toStdString();
        }
}
