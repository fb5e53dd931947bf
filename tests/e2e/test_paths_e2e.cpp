// File names through the real window: a log folder named in UTF-8 shows as
// such in the caption, reaches the zip program as the bytes on disk, and an
// off-line file chosen in the file dialog from that folder plays.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <filesystem>

#include "app/mainwindow.h"
#include "filedialogchoice.h"
#include "files/logfile.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

QString shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

TEST(PathsE2E, Utf8LogFolderInCaptionZipArgumentsAndFileDialog) {
    testutil::WindowRig rig;
    const std::string& root = rig.root;
    const std::string logs = root + "/Z\xC3\xBCrich \xE2\x80\x93 Messungen";
    const std::string zipFolder = root + "/Programme \xC3\xA9";
    for (const auto& f : {logs, zipFolder}) std::filesystem::create_directories(f);
    testutil::writeArgumentRecorder(zipFolder + "/zip");
    rig.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\nLog_on=1\r\nLog_File_Path=" + logs +
                      "\r\nEnable_Zip=1\r\nZip_File_Path=" + zipFolder + "\r\nZip_Exe=" + zipFolder + "/zip\r\n");

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = rig.open({.clock = &clock});
    ASSERT_TRUE(w->startedOk());
    w->show();  // at the size the window takes of itself
    QCoreApplication::processEvents();

    const std::string log = logs + "/A6121409.DAT";
    ASSERT_TRUE(std::filesystem::exists(log)) << "logging should start from the settings file";
    const QString title = w->windowTitle();
    EXPECT_TRUE(title.endsWith("  [" + shown(log) + "]")) << title.toStdString();
    EXPECT_TRUE(title.contains(QString::fromUtf8("Z\xC3\xBCrich \xE2\x80\x93 Messungen"))) << title.toStdString();

    w->findChild<QAction*>("mnuLogOff")->trigger();
    const auto args = testutil::waitForRecordedArguments(zipFolder + "/zip");
    ASSERT_TRUE(args.has_value()) << "the zip program did not run";
    EXPECT_EQ(*args, (std::vector<std::string>{"-a", zipFolder + "/A6121409", log}));
    EXPECT_TRUE(rig.boxes.empty()) << rig.boxes.front();

    // A recorded file beside it, chosen in the file dialog.
    const std::string recorded = logs + "/B6121409.DAT";
    testutil::writeFile(recorded, testutil::recordedFile(3, OleDate::fromParts(2026, 12, 14, 9, 0, 0)));
    QTimer poll;
    testutil::chooseInNextFileDialog(poll, shown(recorded));
    w->findChild<QAction*>("mnuFileOpen")->trigger();
    ASSERT_TRUE(w->playback().offlineFileOpen()) << (rig.boxes.empty() ? std::string() : rig.boxes.back());
    EXPECT_EQ(w->playback().state().OfflineFileName, recorded);
    EXPECT_EQ(w->playback().state().OfflineMsgNumber, 3);
    EXPECT_TRUE(w->windowTitle().endsWith("  [" + shown(recorded) + "]")) << w->windowTitle().toStdString();
    w->playback().closeOfflineFile();
    w->shutdownAndQuit();
}

}  // namespace
