// Pictures of the settings dialogs of this folder, with their tab order, for
// a person to look at. Not a check: run it by hand with
//   tests/test_app --gtest_also_run_disabled_tests --gtest_filter='DialogShots.*'
// (the folder is NUBIRON_SHOTS_DIR, /tmp/shots-u by default).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdlib>

#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/backscatterdialog.h"
#include "app/dialogs/cloudsdialog.h"
#include "app/dialogs/startdialog.h"

using namespace nb;

namespace {

QString shotsDir() {
    const char* env = std::getenv("NUBIRON_SHOTS_DIR");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("/tmp/shots-u");
    QDir().mkpath(dir);
    return dir;
}

// The picture, and the names of the controls in tab order. (Of a group of
// option buttons only the selected one is a tab stop; the arrow keys move
// within the group.)
void shoot(QDialog& dialog, const QString& name) {
    dialog.show();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(shotsDir() + "/" + name + ".png"));
    QFile order(shotsDir() + "/" + name + "-tab-order.txt");
    ASSERT_TRUE(order.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&order);
    QWidget* first = dialog.nextInFocusChain();
    QWidget* w = first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            out << w->metaObject()->className() << " " << w->objectName() << "\n";
        w = w->nextInFocusChain();
    } while (w != first && w != &dialog);
    dialog.hide();
}

}  // namespace

TEST(DialogShots, DISABLED_EveryDialog) {
    Settings s;
    s.CEILOMETER = kKR90;
    s.Cloudmode = 2;
    s.Cloud_Show_Grid = 1;
    const HeightModel m{kKR90, 0, 500, 2.0};
    BackscatterDialog backscatter;
    backscatter.load(s, m);
    shoot(backscatter, "backscatter");
    s.Units = 1;
    backscatter.load(s, {kKR90, 1, 500, 2.0});
    shoot(backscatter, "backscatter-metres");

    CloudsDialog clouds;
    s.Units = 0;
    clouds.load(s, m);
    shoot(clouds, "clouds");

    AboutDialog about;
    about.load(2, "NUBIRON07.INI", "/nonexistent");
    shoot(about, "about");

    StartDialog start;
    s.Main_Caption = "Mast B, north field";
    s.Port_open = 1;
    start.load(s);
    shoot(start, "start");
}
