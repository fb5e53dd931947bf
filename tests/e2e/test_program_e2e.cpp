// The real program, started with a fresh settings folder whose port 1 is the
// simulator's pseudo-terminal, logs exactly the messages that pass the frame
// and checksum tests, and writes the log trailer when it is terminated.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>
#include <csignal>

#include "link/crc16.h"
#include "launch.h"
#include "test_util.h"

namespace {

using nb::testutil::readFile;

// The messages of a log file: the text between a time-stamp line and the next.
std::vector<std::string> loggedMessages(const std::string& log) {
    std::vector<std::string> out;
    const std::string mark = "\r\n-20";
    size_t p = log.find(mark);
    while (p != std::string::npos) {
        const size_t body = p + 2 + 20 + 2;  // CR LF, the 20-character stamp, CR LF
        size_t next = log.find(mark, body);
        const size_t trailer = log.find("\r\n-File Closed: ", body);
        size_t end = std::min(next, trailer);
        if (end == std::string::npos) end = log.size();
        out.push_back(log.substr(body, end - body));
        p = next;
    }
    return out;
}

struct ProgramCase {
    int model;
    const char* kinds;
    const char* badOption;
    size_t expectAccepted;
};

class ProgramE2E : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramE2E, LogHoldsExactlyTheAcceptedMessages) {
    const ProgramCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const nb::testutil::ProgramFolders folders(root.toStdString());
    const QString tty = root + "/ttySIM";

    QProcess sim;
    sim.start(NUBIRON_SIMULATOR, {"--pty-link", tty, "--model", QString::number(c.model), "--kinds", c.kinds,
                                  "--interval", "1", "--count", "6", c.badOption, "3", "--fast", "--wait-signal"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(nb::testutil::linkAppears(tty));

    folders.writeLoggingSettings(c.model, tty.toStdString());

    QProcess program;
    ASSERT_TRUE(nb::testutil::startProgram(program, folders));

    // The simulator starts sending once the program holds the line: what it
    // wrote before would be flushed when the port opens.
    ASSERT_TRUE(nb::testutil::holdsLine(program, tty)) << "the program never opened the port";
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);

    // The simulator ends once the program has read all it sent; the program
    // cuts and logs on its own clock, so wait until the last good message
    // is logged (a busy machine may take a while; only a failure waits long).
    EXPECT_TRUE(sim.waitForFinished(30000));
    auto logText = [&] {
        const QStringList logs = QDir(root + "/logs").entryList({"*.DAT"}, QDir::Files);
        return logs.size() == 1 ? readFile((root + "/logs/" + logs[0]).toStdString()) : std::string();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loggedMessages(logText()).size() < c.expectAccepted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);

    const QStringList logs = QDir(root + "/logs").entryList({"*.DAT"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const std::string log = readFile((root + "/logs/" + logs[0]).toStdString());
    const auto messages = loggedMessages(log);
    EXPECT_EQ(messages.size(), c.expectAccepted);
    for (const auto& m : messages) {
        if (c.model == 29 || c.model == 17) {
            const size_t header = m.find("NX");
            ASSERT_NE(header, std::string::npos);
            EXPECT_TRUE(nb::newerFamilyCrcOk(std::string_view(m).substr(header))) << "a bad checksum was logged";
        } else {
            EXPECT_NE(m.find("KR"), std::string::npos) << "a frame without its header was logged";
        }
    }
    EXPECT_NE(log.find("\r\n-File Closed: "), std::string::npos) << "terminated without the log trailer";
}

INSTANTIATE_TEST_SUITE_P(TwoModels, ProgramE2E,
                         ::testing::Values(ProgramCase{29, "26", "--bad-crc-every", 4},
                                           ProgramCase{30, "23", "--bad-frame-every", 4}),
                         [](const auto& info) { return "model" + std::to_string(info.param.model); });

}  // namespace
