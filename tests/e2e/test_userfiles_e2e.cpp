// Named pipes where the program's files go, through the real program and the
// real main window: nothing at such a path stops the window. The line is
// still read, the program still ends on SIGTERM, and a pipe chosen in the
// window is refused with a message while the window goes on as it was.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>

#include "app/mainwindow.h"
#include "files/logfile.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "launch.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// The program logs on start-up into a folder where named pipes stand in
// place of its log files (no reader at their other end). Opening one used to
// wait for ever: the line was no longer read and SIGTERM, which the program
// answers from its event loop, no longer ended it.
TEST(UserFilesE2E, APipeAtTheLogPathLeavesTheLineReadAndTheProgramEndsOnSigterm) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    testutil::ProgramFolders folders(root);
    Pty pty(root + "/ttyTEST");
    folders.writeLoggingSettings(29, pty.devicePath());
    // The file of this hour and of the next, should the hour turn meanwhile.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<std::string> pipes;
    for (int h = 0; h < 2; ++h) {
        pipes.push_back(folders.logs + "/" + logFileName("A", OleDate::fromDateTime(now.addSecs(3600 * h))));
        ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0600), 0);
    }

    QProcess program;
    ASSERT_TRUE(testutil::startProgram(program, folders));
    ASSERT_TRUE(testutil::holdsLine(program, QString::fromStdString(pty.devicePath())))
        << "the program never opened the port";
    // The log is started right after the port, in the same step of start-up.
    sim::MessageOptions o;
    ASSERT_TRUE(pty.writeAll(sim::buildMessage(29, 1726, o)));
    const bool read = waitUntil([&] { return pty.pendingForReader() == 0; }, std::chrono::seconds(30));
    EXPECT_TRUE(read) << "the line is no longer read";

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "SIGTERM did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_NE(testutil::readFile(folders.settingsFile()).find("WindowState="), std::string::npos)
        << "the orderly shutdown did not run";
    for (const auto& p : pipes) EXPECT_TRUE(std::filesystem::is_fifo(p)) << p;
}

// In the real main window: a named pipe chosen as the off-line file is
// refused with a message and the window goes on as it was; one standing where
// the export of a played file goes is refused likewise, and the file plays.
TEST(UserFilesE2E, PipesChosenInTheWindowAreRefusedAndTheWindowGoesOn) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\n");

    const std::string log = rig.folders.logs + "/A6121409.DAT";
    testutil::writeFile(log, testutil::recordedFile(10, OleDate::fromParts(2026, 12, 14, 9, 0, 0)));
    const std::string offlinePipe = rig.folders.logs + "/pipe.dat";
    const std::string exportPipe = rig.folders.logs + "/A6121409.txt";
    ASSERT_EQ(::mkfifo(offlinePipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(exportPipe.c_str(), 0600), 0);

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto w = rig.open({.clock = &clock, .shownAt = {900, 600}});
    ASSERT_TRUE(w->startedOk());

    const QImage graphBefore = w->graphCanvas().image().copy();
    const QString titleBefore = w->windowTitle();
    w->playback().openSelection(offlinePipe);
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.boxes.size(), 1u);
    EXPECT_NE(rig.boxes[0].find(offlinePipe), std::string::npos) << rig.boxes[0];
    EXPECT_NE(rig.boxes[0].find("named pipe"), std::string::npos) << rig.boxes[0];
    EXPECT_FALSE(w->playback().offlineFileOpen());
    EXPECT_FALSE(w->menuState().mnuFileOpen);
    EXPECT_EQ(w->windowTitle(), titleBefore);
    EXPECT_TRUE(w->graphCanvas().image() == graphBefore) << "the graph was touched";

    rig.boxes.clear();
    w->runCommand(Command::Excel);
    ASSERT_TRUE(w->menuState().mnuExcel);
    w->playback().openSelection(log);  // plays the file to its end
    ASSERT_TRUE(w->playback().offlineFileOpen());
    EXPECT_TRUE(contains(rig.boxes, exportPipe)) << "the export's pipe was not refused";
    EXPECT_TRUE(contains(rig.boxes, "End of file"));
    EXPECT_EQ(w->playback().state().OfflineMsgNumber, 10);
    w->runCommand(Command::CloseOfflineFile);
    EXPECT_TRUE(std::filesystem::is_fifo(exportPipe));
    EXPECT_TRUE(std::filesystem::is_fifo(offlinePipe));
}

}  // namespace
