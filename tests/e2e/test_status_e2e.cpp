// The whole program asks the instrument for its status report when the
// status field of the messages changes: the simulator changes its field, the
// real program with Status_Log=1 and logging on asks, and the status log
// beside the message log holds the simulator's report.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <thread>

#include "launch.h"
#include "test_util.h"

namespace {

using nb::testutil::readFile;

TEST(StatusE2E, StatusChangeAsksTheInstrumentAndLogsItsReport) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const nb::testutil::ProgramFolders folders(root.toStdString());
    const QString tty = root + "/ttySIM";

    QProcess sim;
    sim.start(NUBIRON_SIMULATOR, {"--pty-link", tty, "--model", "30", "--kinds", "23", "--interval", "1", "--status",
                                  "00000000", "--status-after", "2", "0C000000", "--wait-signal"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(nb::testutil::linkAppears(tty));
    folders.writeLoggingSettings(30, tty.toStdString(), "Status_Log=1\r\n");

    QProcess program;
    ASSERT_TRUE(nb::testutil::startProgram(program, folders));

    ASSERT_TRUE(nb::testutil::holdsLine(program, tty)) << "the program never opened the port";
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);

    // Wait, with a generous deadline, for the report to reach the status log.
    std::string statusLog;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        const QStringList logs = QDir(root + "/logs").entryList({"*.sta", "*.STA"}, QDir::Files);
        if (!logs.isEmpty()) {
            statusLog = readFile((root + "/logs/" + logs[0]).toStdString());
            if (statusLog.find("ALARM/WARNING/STATUS    0C000000") != std::string::npos) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(60000));
    sim.terminate();
    sim.waitForFinished(5000);

    EXPECT_NE(statusLog.find("KR30 STATUS"), std::string::npos) << statusLog;
    EXPECT_NE(statusLog.find("ALARM/WARNING/STATUS    0C000000"), std::string::npos) << statusLog;
    EXPECT_EQ(statusLog.find("ROZER"), std::string::npos) << "the prompt is not part of the report";
}

}  // namespace
