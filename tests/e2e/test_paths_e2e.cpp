// File names through the real window: a log folder named in UTF-8 shows as
// such in the caption, reaches the zip program as the bytes on disk, and an
// off-line file chosen in the file dialog from that folder plays.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>

#include "app/mainwindow.h"
#include "filedialogchoice.h"
#include "files/logfile.h"
#include "sim/generator.h"
#include "test_util.h"

using namespace nb;

namespace {

QString shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

TEST(PathsE2E, Utf8LogFolderInCaptionZipArgumentsAndFileDialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    testutil::ProgramFolders folders(root);
    testutil::ScopedEnv configEnv("XDG_CONFIG_HOME", folders.config);
    testutil::ScopedEnv runEnv("XDG_RUNTIME_DIR", folders.run);
    const std::string logs = root + "/Z\xC3\xBCrich \xE2\x80\x93 Messungen";
    const std::string zipFolder = root + "/Programme \xC3\xA9";
    for (const auto& f : {logs, zipFolder}) std::filesystem::create_directories(f);
    testutil::writeArgumentRecorder(zipFolder + "/zip");
    testutil::writeFile(folders.settingsFile(), "[NUBIRON]\r\nCEILOMETER=29\r\nLog_on=1\r\nLog_File_Path=" + logs +
                                                    "\r\nEnable_Zip=1\r\nZip_File_Path=" + zipFolder +
                                                    "\r\nZip_Exe=" + zipFolder + "/zip\r\n");

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    MainWindow w("", &clock);
    ASSERT_TRUE(w.startedOk());
    std::vector<std::string> boxes;
    w.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
    w.show();
    QCoreApplication::processEvents();

    const std::string log = logs + "/A6121409.DAT";
    ASSERT_TRUE(std::filesystem::exists(log)) << "logging should start from the settings file";
    const QString title = w.windowTitle();
    EXPECT_TRUE(title.endsWith("  [" + shown(log) + "]")) << title.toStdString();
    EXPECT_TRUE(title.contains(QString::fromUtf8("Z\xC3\xBCrich \xE2\x80\x93 Messungen"))) << title.toStdString();

    w.findChild<QAction*>("mnuLogOff")->trigger();
    const auto args = testutil::waitForRecordedArguments(zipFolder + "/zip");
    ASSERT_TRUE(args.has_value()) << "the zip program did not run";
    EXPECT_EQ(*args, (std::vector<std::string>{"-a", zipFolder + "/A6121409", log}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // A recorded file beside it, chosen in the file dialog.
    const std::string recorded = logs + "/B6121409.DAT";
    OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    std::string bytes = headerLines(t);
    for (int i = 0; i < 3; ++i) {
        t = addSeconds(t, 15);
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        bytes += logRecord(t, sim::buildMessage(29, 1726, o));
    }
    testutil::writeFile(recorded, bytes + trailerLine(t));
    QTimer poll;
    testutil::chooseInNextFileDialog(poll, shown(recorded));
    w.findChild<QAction*>("mnuFileOpen")->trigger();
    ASSERT_TRUE(w.playback().offlineFileOpen()) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(w.playback().state().OfflineFileName, recorded);
    EXPECT_EQ(w.playback().state().OfflineMsgNumber, 3);
    EXPECT_TRUE(w.windowTitle().endsWith("  [" + shown(recorded) + "]")) << w.windowTitle().toStdString();
    w.playback().closeOfflineFile();
    w.shutdownAndQuit();
}

}  // namespace
