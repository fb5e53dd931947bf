// The simulator on a pseudo-terminal, read through the serial control: what
// the instrument writes arrives unchanged and in whole frames, it changes
// its status field when told, and it answers the status dialogue, also when
// the program's own status enquiry asks.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/settings.h"
#include "link/comkrline.h"
#include "link/identify.h"
#include "link/instrument.h"
#include "link/statusenquiry.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/waiter.h"
#include "sim/generator.h"
#include "test_util.h"

namespace nb {
namespace {

// Each test starts the simulator on a pseudo-terminal link in its own temporary folder and reads
// it through a ComKRLine. `received` gathers everything read so far, and tests clear it between
// steps so an earlier answer is not found again.
class SimulatorOnPty : public ::testing::Test {
protected:
    // The link path goes ahead of the test's own arguments. The line is opened only after the link
    // file exists, so it never opens before the simulator has made it.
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
        // Whatever port number is asked for, the line gets the one link path.
        line = std::make_unique<ComKRLine>([this](int16_t) { return link; });
        // The receive threshold is set before the port opens, as in normal use.
        line->setRThreshold(1);
        line->setPortOpen(true);
    }
    // The line is closed before the simulator is stopped. A simulator still running must then end
    // normally with exit code 0, and that is checked as part of every test.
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
        // The predicate sees the whole of `received`, so it can count frames across reads. Input
        // is taken only while the port is open, because one test closes it. On timeout the text so
        // far is returned, and the caller's checks report what is missing.
        while (!done(received) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (line->portOpen()) received += line->input();
        }
        return received;
    }
    // Frames cut the way the receive clock cuts them.
    static std::vector<std::string> frames(const std::string& bytes, const std::string& start, const std::string& end) {
        // Each frame runs from a start mark to the first end mark after it, both included. Bytes
        // before a start, or a last frame without its end, are dropped, so a frame still arriving
        // is not counted. With start "\x02" and end "\x03\r\n", "x\x02ab\x03\r\n\x02c" gives the
        // single frame "\x02ab\x03\r\n".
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
    // Twice the catalogue length sends every kind twice in catalogue order, which the kind check
    // below relies on through i % catalogue.size().
    const int count = static_cast<int>(catalogue.size()) * 2;
    start({"--model", "17", "--kinds", "all", "--interval", "0", "--fast", "--split", "--merge", "--count",
           QString::number(count)});
    readUntil([&](const std::string& r) { return static_cast<int>(frames(r, "\x01", "\x04\r\n").size()) >= count; });
    const auto got = frames(received, "\x01", "\x04\r\n");
    ASSERT_EQ(static_cast<int>(got.size()), count);
    for (int i = 0; i < count; ++i) {
        const std::string& f = got[static_cast<std::size_t>(i)];
        // The data is the frame without its start byte. Its last 7 characters are the 4 checksum
        // characters and then the 3-character end mark. For data of 100 characters, the checksum
        // is characters 93 to 96 and covers the first 93.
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
    // The frames joined back together must equal every byte received, even with --split and
    // --merge changing how the writes are cut.
    EXPECT_EQ(joined, received);
}

TEST_F(SimulatorOnPty, StatusDialogueGetsTheReportBeforeThePrompt) {
    // Each command is answered before the prompt "ROZER". That is why reading stops at the prompt,
    // and why `received` is cleared before each new command.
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
    // The reopened line starts with `received` cleared, so only frames read after the reopening
    // are counted.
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

TEST_F(SimulatorOnPty, StatusFieldChangesAfterTheGivenMessage) {
    // With --status-after 2, the first two messages carry the first status and the third carries
    // the new one.
    start({"--model", "30", "--kinds", "23", "--interval", "0", "--fast", "--count", "3", "--status", "00C00000",
           "--status-after", "2", "0C000000"});
    readUntil([&](const std::string& r) { return frames(r, "\x01", "\x03\r\n").size() >= 3; });
    const auto got = frames(received, "\x01", "\x03\r\n");
    ASSERT_EQ(got.size(), 3u);
    InstrumentParams params;
    int16_t interval = 15, compress = 0;
    // Only PosStatusField is used from the filled parameters. `interval` and `compress` are
    // outputs the test ignores, and the lambda returns its text unchanged.
    applyInstrumentType(kKR30, false, params, interval, compress, [](const std::string& d) { return d; });
    EXPECT_EQ(mid(got[0], params.PosStatusField, 8), "00C00000");
    EXPECT_EQ(mid(got[1], params.PosStatusField, 8), "00C00000");
    EXPECT_EQ(mid(got[2], params.PosStatusField, 8), "0C000000");
}

// The program's enquiry on the real line, with the real event-loop waits:
// the simulator's report ends up in the status-message text and the log.
TEST_F(SimulatorOnPty, StatusEnquiryGetsTheSimulatorsReport) {
    start({"--model", "30", "--interval", "60", "--status", "0C000000"});
    Settings settings;
    settings.CEILOMETER = kKR30;
    settings.Status_Log = 1;
    CurrentMessage current;
    LinkState link;
    SystemClock clock;
    EventLoopWaiter waiter;
    testutil::KeyedPanels panels;
    // This panel text is expected at the start of the status-message text, checked at the end of
    // the test.
    panels.setStatusPanel("Status: OK", 0);
    StatusMessageText window;
    struct Log : StatusLog {
        std::string written;
        bool loggingOn() const override { return true; }
        void appendStatusLog(const std::string& bytes) override { written += bytes; }
    } log;
    std::vector<std::string> boxes;
    StatusEnquiry enquiry{*line, waiter, clock, panels, settings, current, link, window, log,
                          StatusEnquiryHooks{[] {}, [] {}, [](bool) {},
                                             [&](const std::string& t) { boxes.push_back(t); }}};
    // The request runs the whole exchange on the event-loop waiter before it returns, so its
    // results can be checked right after. The log must hold the report and end with a blank line,
    // but not the prompt.
    enquiry.requestStatusMessage();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(enquiry.busy());
    EXPECT_NE(log.written.find("KR30 STATUS"), std::string::npos) << log.written;
    EXPECT_NE(log.written.find("ALARM/WARNING/STATUS    0C000000"), std::string::npos) << log.written;
    EXPECT_EQ(log.written.find("ROZER"), std::string::npos);
    EXPECT_EQ(log.written.substr(log.written.size() - 4), "\r\n\r\n");
    EXPECT_NE(window.text().find("Status: OK\r\n"), std::string::npos);
    EXPECT_NE(window.text().find("KR30 STATUS"), std::string::npos);
    EXPECT_EQ(sim.state(), QProcess::Running);
}

}  // namespace
}  // namespace nb
