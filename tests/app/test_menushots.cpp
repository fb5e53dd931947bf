// Pictures of the menu bar with each menu open, of the toolbar and of its
// icons, for a person to look at. Not a check: run it by hand with
//   tests/test_app --gtest_also_run_disabled_tests --gtest_filter='MenuShots.*'
// (the folder is NUBIRON_SHOTS_DIR, /tmp/shots-k by default).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <cstdlib>

#include "app/menus.h"
#include "app/toolbaricons.h"

using namespace nb;

namespace {

QString shotsDir() {
    const char* env = std::getenv("NUBIRON_SHOTS_DIR");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("/tmp/shots-k");
    QDir().mkpath(dir);
    return dir;
}

// What a program without the later dialogs offers.
std::set<Command> todaysCommands() {
    std::set<Command> all;
    for (int c = 0; c <= static_cast<int>(Command::CloseOfflineFile); ++c) all.insert(static_cast<Command>(c));
    for (Command later : {Command::PortSettings, Command::Excel, Command::PrintGraph, Command::AutoPrint,
                          Command::PrintScreen, Command::PrintSetup, Command::RozerType, Command::Startup,
                          Command::CopyPicture, Command::LogSettings, Command::SkyCond, Command::BackscatterSettings,
                          Command::CloudSettings, Command::SkyCondSettings, Command::OpenTerminal, Command::About})
        all.erase(later);
    return all;
}

}  // namespace

TEST(MenuShots, DISABLED_MenuBarToolbarAndIcons) {
    const QString dir = shotsDir();
    QMainWindow window;
    MenuState state;
    state.mnuPoints = true;  // as start-up leaves it
    state.mnuCloudhit = false;
    state.buttons.CloudIntensity = true;
    state.buttons.ClosePort = true;
    Menus menus(window, state, [](Command) {}, todaysCommands());
    menus.showMenuState(state);
    window.resize(760, 90);
    window.setCentralWidget(new QWidget);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().save(dir + "/toolbar.png"));

    menus.showPlaybackButtons();
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().save(dir + "/toolbar-offline.png"));
    menus.hidePlaybackButtons();
    QApplication::processEvents();

    // Each menu drawn under its title, as it hangs open.
    for (QAction* title : window.menuBar()->actions()) {
        QMenu* menu = title->menu();
        const QPoint at = window.menuBar()->mapTo(&window, window.menuBar()->actionGeometry(title).bottomLeft());
        menu->popup(window.mapToGlobal(at));
        QApplication::processEvents();
        window.menuBar()->setActiveAction(title);
        QApplication::processEvents();
        const QPixmap win = window.grab();
        const QPixmap pop = menu->grab();
        QImage shot(qMax(win.width(), at.x() + pop.width()), qMax(win.height(), at.y() + pop.height()),
                    QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter p(&shot);
        p.drawPixmap(0, 0, win);
        p.drawPixmap(at, pop);
        p.end();
        ASSERT_TRUE(shot.save(dir + "/menu-" + menu->objectName() + ".png"));
        menu->hide();
        QApplication::processEvents();
    }

    // The pictures large and at toolbar size, numbered as in the image list.
    const int cell = 120;
    QImage sheet(6 * cell, 3 * cell, QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    for (int i = 1; i <= kToolbarImageCount; ++i) {
        const int x = ((i - 1) % 6) * cell, y = ((i - 1) / 6) * cell;
        p.drawImage(x + 8, y + 8, toolbarImage(i, 72));
        p.drawImage(x + 88, y + 8, toolbarImage(i, 24));
        p.drawImage(x + 88, y + 40, toolbarImage(i, 16));
        p.drawText(QRect(x, y + 84, cell, 30), Qt::AlignCenter, QString::number(i));
    }
    p.end();
    ASSERT_TRUE(sheet.save(dir + "/icons.png"));
}
