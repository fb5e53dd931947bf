// The simulator on a pseudo-terminal, read through the serial control: what
// the instrument writes arrives unchanged and in whole frames, and it
// answers the status dialogue.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/comkrline.h"
#include "link/identify.h"
#include "platform/text.h"
#include "sim/generator.h"

namespace nb {
namespace {

class SimulatorOnPty : public ::testing::Test {
protected:
    void start(const QStringList& args) {
        ASSERT_TRUE(dir.isValid());
        link = dir.path().toStdString() + "/ttySIM";
        sim.setProgram(NUBIRON_SIMULATOR);
        sim.setArguments(QStringList{"--pty-link", QString::fromStdString(link)} + args);
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(5000));
        // The link exists once the simulator has its line.
        QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(QString::fromStdString(link)) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(link))) << sim.readAllStandardError().toStdString();
        line = std::make_unique<ComKRLine>([this](int16_t) { return link; });
        line->setRThreshold(1);
        line->setPortOpen(true);
    }
    void TearDown() override {
        line.reset();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            EXPECT_TRUE(sim.waitForFinished(5000));
            EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(sim.exitCode(), 0);
        }
    }
    // Reads until `done(received)` or the time is up.
    template <typename F>
    std::string readUntil(F done, int ms = 15000) {
        QDeadlineTimer deadline(ms);
        while (!done(received) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (line->portOpen()) received += line->input();
        }
        return received;
    }
    // Frames cut the way the receive clock cuts them.
    static std::vector<std::string> frames(const std::string& bytes, const std::string& start, const std::string& end) {
        std::vector<std::string> out;
        std::size_t from = 0;
        for (;;) {
            const auto a = bytes.find(start, from);
            if (a == std::string::npos) break;
            const auto b = bytes.find(end, a);
            if (b == std::string::npos) break;
            out.push_back(bytes.substr(a, b + end.size() - a));
            from = b + end.size();
        }
        return out;
    }

    QTemporaryDir dir;
    std::string link;
    QProcess sim;
    std::unique_ptr<ComKRLine> line;
    std::string received;
};

TEST_F(SimulatorOnPty, NewerFamilyFramesArriveWholeWithValidChecksums) {
    const auto catalogue = sim::messageCatalogue(17);
    const int count = static_cast<int>(catalogue.size()) * 2;
    start({"--model", "17", "--kinds", "all", "--interval", "0", "--fast", "--split", "--merge", "--count",
           QString::number(count)});
    readUntil([&](const std::string& r) { return static_cast<int>(frames(r, "\x01", "\x04\r\n").size()) >= count; });
    const auto got = frames(received, "\x01", "\x04\r\n");
    ASSERT_EQ(static_cast<int>(got.size()), count);
    for (int i = 0; i < count; ++i) {
        const std::string& f = got[static_cast<std::size_t>(i)];
        const std::string data = f.substr(1);
        ASSERT_GT(data.size(), 8u);
        EXPECT_EQ(data.substr(data.size() - 7, 4), sim::crcText(sim::crc16Genibus(data.substr(0, data.size() - 7))))
            << "frame " << i;
        const auto id = identifyMessage(" " + data, 17, 87, 1.0);
        EXPECT_EQ(id.kind, catalogue[static_cast<std::size_t>(i) % catalogue.size()].kind) << "frame " << i;
    }
    // Nothing but whole frames came: no stray bytes between them.
    std::string joined;
    for (const auto& f : got) joined += f;
    EXPECT_EQ(joined, received);
}

TEST_F(SimulatorOnPty, StatusDialogueGetsTheReportBeforeThePrompt) {
    start({"--model", "30", "--interval", "60"});
    line->output("OPEN\r");
    readUntil([](const std::string& r) { return r.find("ROZER") != std::string::npos; });
    ASSERT_NE(received.find("ROZER"), std::string::npos);
    received.clear();
    line->output("GET STATUS\r");
    readUntil([](const std::string& r) { return r.find("ROZER") != std::string::npos; });
    const auto prompt = received.find("ROZER");
    ASSERT_NE(prompt, std::string::npos);
    const std::string report = received.substr(0, prompt);
    EXPECT_NE(report.find("KR30 STATUS"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n"), std::string::npos);
    received.clear();
    line->output("CLOSE\r");
    readUntil([](const std::string& r) { return r.find("LINE CLOSED") != std::string::npos; });
    EXPECT_NE(received.find("LINE CLOSED"), std::string::npos);
}

TEST_F(SimulatorOnPty, ReaderMayCloseAndReopenTheLine) {
    start({"--model", "15", "--kinds", "3", "--interval", "0.2"});
    readUntil([&](const std::string& r) { return !frames(r, "\x02", "\x03\r\n").empty(); });
    line->setPortOpen(false);
    received.clear();
    line->setPortOpen(true);
    readUntil([&](const std::string& r) { return frames(r, "\x02", "\x03\r\n").size() >= 2; });
    const auto got = frames(received, "\x02", "\x03\r\n");
    ASSERT_GE(got.size(), 2u);
    // A frame that began before the reopening may be cut; the next is whole.
    EXPECT_EQ(got[1].size(), 112u);
    EXPECT_EQ(identifyMessage(" " + got[1], 15, 87, 1.0).kind, 3);
    EXPECT_EQ(sim.state(), QProcess::Running);
}

}  // namespace
}  // namespace nb
