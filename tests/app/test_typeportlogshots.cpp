// Pictures of the instrument type, communication and log settings dialogs,
// for a person to look at, with their tab order printed. Not a check: run by
//   tests/test_app --gtest_also_run_disabled_tests --gtest_filter='TypePortLogShots.*'
// (the folder is NUBIRON_SHOTS_DIR, /tmp/shots-t by default).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>

#include "app/dialogs/configscrndialog.h"
#include "app/dialogs/ctypedialog.h"
#include "app/dialogs/setlogdialog.h"
#include "test_util.h"

using namespace nb;

namespace {

// An empty NUBIRON_SHOTS_DIR counts as unset. The folder, with any missing parents, is made again
// on every call, so each save finds it in place.
QString shotsDir() {
    const char* env = std::getenv("NUBIRON_SHOTS_DIR");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("/tmp/shots-t");
    QDir().mkpath(dir);
    return dir;
}

// Shows the dialog, saves its picture and prints where Tab leads.
void shoot(QWidget& dialog, const QString& name) {
    dialog.show();
    // Letting queued events run lays out and paints the newly shown dialog, so grab() takes the
    // finished picture.
    QApplication::processEvents();
    // ASSERT_TRUE leaves only shoot, not the test, so a failed save skips this dialog's tab order
    // and the next dialog is still shot.
    ASSERT_TRUE(dialog.grab().save(shotsDir() + "/" + name + ".png"));
    std::printf("%s tab order:", qPrintable(name));
    QWidget* w = &dialog;
    // The walk follows the focus chain and stops when it comes back to the dialog. The cap of 40
    // steps ends the printout if the chain never comes back.
    for (int i = 0; i < 40; ++i) {
        w = w->nextInFocusChain();
        if (w == &dialog) break;
        // Only widgets a Tab press can reach are printed: visible, enabled and with TabFocus in
        // their policy. A widget without a name is printed by its class name.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            std::printf(" %s", qPrintable(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName()));
    }
    std::printf("\n");
}

}  // namespace

// One Settings object feeds all three dialogs, so whatever is set on it before a dialog's
// prepare() is what that dialog's picture shows.
TEST(TypePortLogShots, DISABLED_Dialogs) {
    Settings settings;
    InstrumentParams params;
    GraphState graph;
    History history;
    ProfileRing ring;
    // The callbacks hand back the text they get and do nothing, and the dialog has no parent.
    CTypeDialog type({settings, params, graph, history, ring}, {[](const std::string& d) { return d; }, [] {}},
                     nullptr);
    type.prepare();
    shoot(type, "ctype");

    FakeClock clock;
    FakeWaiter waiter{clock};
    FakeSerialLine line;
    line.setSettings("57600,m,8,1");
    testutil::KeyedPanels panels;
    LinkState link;
    CurrentMessage current;
    // Every PortHooks callback ignores what it is given, so nothing the controller reports reaches
    // the test.
    PortController port{line, waiter, clock, panels, settings, link, current,
                        PortHooks{[](const PortMarks&) {}, [](const RuntimeError&) {}, [](const std::string&) {},
                                  [] {}}};
    // Setting these before prepare() shows the modem fields filled in the picture.
    settings.Modem_used = 1;
    settings.Modem_Initialization_String = "ATDT0123456789";
    ConfigScrnDialog comm(settings, line, port, nullptr);
    comm.prepare();
    shoot(comm, "configscrn");

    testutil::ByteNamedTempDir dir;
    // The log and zip paths lie in a temporary folder that exists, and zipping is switched on, so
    // both pages show filled fields.
    settings.Log_File_Path = dir.path();
    settings.Zip_File_Path = dir.path() + "/archive";
    settings.Zip_Exe = "/usr/bin/zip";
    settings.Enable_Zip = 1;
    SystemDiskSpace disk;
    SetLogDialog log(settings, disk, {[](const RuntimeError&) {}}, nullptr);
    log.prepare();
    shoot(log, "setlog-log");
    // The picture after this one shows the dialog's second page.
    log.showPage(1);
    shoot(log, "setlog-zip");
}
