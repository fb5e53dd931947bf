// One live run and its log file played: the simulator's messages go through
// the real main window (the pseudo-terminal, the receive clock, the handler,
// the graph and the log file), then the port is closed and the log file the
// run wrote is played in the same window. The graph the file draws must be
// the graph the run drew, column by column and pixel for pixel, and the
// values panel must end showing what it showed live. KR15 messages are also
// written in the second off-line format (a time of day, then the message's
// lines without STX and the ETX line) and played: the same graph, the same
// values again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/mainwindow.h"
#include "files/playback.h"
#include "link/instrument.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"
#include "windowsettle.h"

using namespace nb;

namespace {

// Seconds from each message to the next: the interval, a second off now
// and then, and one message lost on the way (a gap of two intervals, drawn
// as a missed column); with `burst` the first three come at once.
int spacingBefore(int i, bool burst, int interval) {
    if (burst && i > 0 && i < 3) return 0;
    if (i == 25) return 2 * interval;
    if (i % 7 == 3) return interval + 1;
    if (i % 7 == 4) return interval - 1;
    return interval;
}

// A sky that moves from message to message, so that every column differs
// from its neighbours, in the lower part of every model's range.
std::vector<std::string> messagesOf(int16_t type, const std::vector<int>& kinds, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        o.layers = std::vector<sim::CloudLayer>{{1500.0 + 40.0 * i, 6}, {5200.0 - 30.0 * i, 3}};
        out.push_back(sim::buildMessage(type, kinds[static_cast<size_t>(i) % kinds.size()], o));
    }
    return out;
}

struct Case {
    const char* name;
    int16_t type;
    std::vector<int> kinds;
    int messages = 40;
    std::string settings = {};  // lines added to the settings file
    bool burst = false;         // the first three messages waited on the line for the port to open
    int interval = 15;          // seconds from one message to the next
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LiveAndPlayed : public ::testing::TestWithParam<Case> {};

// The real window with its port on a pseudo-terminal and logging on.
struct LiveRun {
    explicit LiveRun(const Case& c) : pty(rig.root + "/ttyTEST") {
        rig.folders.writeLoggingSettings(c.type, pty.devicePath(), c.settings);
        window = rig.open({.clock = &clock, .shownAt = {1000, 640}});
        burst = c.burst;
        interval = c.interval;
    }

    // Writes each message to the line as its time comes and ticks the clock
    // once its bytes wait, until the window has handled it; then lets the
    // replot that the learnt interval asked for run.
    void send(const std::vector<std::string>& messages) {
        ASSERT_TRUE(window->startedOk());
        ASSERT_TRUE(testutil::waitForReplotAfterLayout(*window));
        for (size_t i = 0; i < messages.size(); ++i) {
            clock.advanceSeconds(spacingBefore(static_cast<int>(i), burst, interval));
            const std::string before = window->messageWindow().text();
            ASSERT_TRUE(pty.writeAll(messages[i]));
            // Only a failure waits this long.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (window->messageWindow().text() == before && std::chrono::steady_clock::now() < deadline) {
                QCoreApplication::processEvents();
                if (window->serialLine().inBufferCount() > 0) window->tickNow();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_NE(window->messageWindow().text(), before) << "message " << i << " was not handled";
        }
        ASSERT_EQ(window->history().HistoryIndex, static_cast<int>(messages.size())) << "every message accepted";
        ASSERT_TRUE(testutil::waitForReplotAfterLayout(*window));
    }

    std::string logFile() const {
        const QStringList names = QDir(QString::fromStdString(rig.folders.logs)).entryList({"*.DAT"}, QDir::Files);
        return names.size() == 1 ? rig.folders.logs + "/" + names[0].toStdString() : std::string();
    }

    testutil::WindowRig rig;
    Pty pty;
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
    std::unique_ptr<MainWindow> window;
    bool burst = false;
    int interval = 15;
};

int paintedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// The columns where two graphs differ, with how many of their pixels do.
std::string differingColumns(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size()) return "graphs of different sizes";
    std::string out;
    int columns = 0;
    for (int x = 0; x < expected.width(); ++x) {
        int pixels = 0;
        for (int y = 0; y < expected.height(); ++y) pixels += expected.pixel(x, y) != actual.pixel(x, y);
        if (pixels == 0) continue;
        if (++columns <= 8) out += " column " + std::to_string(x) + ": " + std::to_string(pixels) + " pixels;";
    }
    return columns == 0 ? std::string() : std::to_string(columns) + " columns differ:" + out;
}

TEST_P(LiveAndPlayed, TheLogFileDrawsTheGraphTheLiveRunDrew) {
    const Case c = GetParam();
    const std::vector<std::string> messages = messagesOf(c.type, c.kinds, c.messages);
    for (const auto& m : messages) ASSERT_FALSE(m.empty());

    LiveRun run(c);
    run.send(messages);
    if (HasFatalFailure()) return;
    MainWindow& w = *run.window;
    const QImage live = w.graphCanvas().image().copy();
    const int liveColumn = w.core().graph.GraphColumn;
    const HitCaptions liveValues = w.core().hitCaptions();
    // A comparison of empty graphs would prove nothing.
    ASSERT_GT(paintedPixels(live), 4 * c.messages);

    const std::string log = run.logFile();
    ASSERT_FALSE(log.empty()) << "the live run wrote one log file";
    w.runCommand(Command::ClosePort);
    ASSERT_FALSE(w.menuState().mnuOpenPort);
    ASSERT_TRUE(testutil::waitForReplotAfterLayout(w));
    w.playback().openSelection(log);  // plays the file to its end
    ASSERT_TRUE(w.playback().offlineFileOpen());
    ASSERT_FALSE(run.rig.boxes.empty());
    EXPECT_EQ(run.rig.boxes.back(), kEndOfFileText);
    EXPECT_EQ(w.playback().state().OfflineMsgNumber, c.messages) << "every logged message played";
    QCoreApplication::processEvents();
    const QImage played = w.graphCanvas().image().copy();

    EXPECT_EQ(w.core().graph.GraphColumn, liveColumn);
    EXPECT_EQ(differingColumns(live, played), "");
    // The last message's values, as the panel showed them live.
    const HitCaptions playedValues = w.core().hitCaptions();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(playedValues.CloudValue[i], liveValues.CloudValue[i]) << "value " << i;
        EXPECT_EQ(playedValues.lblCloudtext[i], liveValues.lblCloudtext[i]) << "label " << i;
    }
    w.playback().closeOfflineFile();

    if (c.type != kKR15) return;
    // The same messages in the second format, stamped with the live run's
    // times of day.
    std::string quorvel;
    int at = 9 * 3600 + 30 * 60;  // the live run's clock, in seconds of the day
    for (size_t i = 0; i < messages.size(); ++i) {
        at += spacingBefore(static_cast<int>(i), c.burst, c.interval);
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", at / 3600, at / 60 % 60, at % 60);
        const std::string& m = messages[i];
        ASSERT_EQ(m.front(), '\x02');
        quorvel += std::string("= ") + time + "\r\n" + m.substr(1, m.rfind('\x03') - 1) + "\r\n";
    }
    const std::string second = run.rig.folders.logs + "/second.txt";
    testutil::writeFile(second, quorvel);
    run.rig.boxes.clear();
    w.playback().openSelection(second);
    ASSERT_TRUE(w.playback().offlineFileOpen());
    ASSERT_FALSE(run.rig.boxes.empty());
    EXPECT_EQ(run.rig.boxes.back(), kEndOfFileText);
    EXPECT_EQ(w.playback().state().OfflineMsgNumber, c.messages) << "every second-format message played";
    EXPECT_EQ(w.core().current.MsgType, c.kinds[static_cast<size_t>(c.messages - 1) % c.kinds.size()])
        << "the last message identified as live";
    QCoreApplication::processEvents();
    EXPECT_EQ(w.core().graph.GraphColumn, liveColumn);
    EXPECT_EQ(differingColumns(live, w.graphCanvas().image()), "");
    const HitCaptions secondValues = w.core().hitCaptions();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(secondValues.CloudValue[i], liveValues.CloudValue[i]) << "value " << i;
        EXPECT_EQ(secondValues.lblCloudtext[i], liveValues.lblCloudtext[i]) << "label " << i;
    }
    w.playback().closeOfflineFile();
}

INSTANTIATE_TEST_SUITE_P(Models, LiveAndPlayed,
                         ::testing::Values(Case{"KR15", kKR15, {4, 3}},
                                           Case{"MV66", kMV66, {39, 66, 38}},
                                           Case{"NX29", kNX29, {1726}},
                                           // Three messages a column, and a whole number of
                                           // columns: playback goes on counting the messages of
                                           // a column from where the live run stopped.
                                           Case{"NX29ThreeToAColumn", kNX29, {1726}, 39, "Compress=2\r\n"},
                                           // The demo's pace: a message every 2 s, the first
                                           // three waiting on the line until the port opened.
                                           Case{"KR15DemoPace", kKR15, {4}, 40, {}, true, 2},
                                           Case{"MV66DemoPace", kMV66, {39}, 40, {}, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
