// The real main window with its serial control on a pseudo-terminal: messages
// written to the line go through the clock, the handler, the graph and the
// log file. A fake clock lets an hour of messages pass in a moment. With
// NUBIRON_SHOT_DIR set, the window and the graph are saved as PNG files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <csignal>

#include "app/mainwindow.h"
#include "files/logfile.h"
#include "link/decode.h"
#include "link/identify.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"
#include "windowsettle.h"

using namespace nb;

namespace {

// Pixels that are not white, sampled every `step` pixels each way.
int paintedPixels(const QImage& img, int step) {
    int painted = 0;
    for (int x = 0; x < img.width(); x += step)
        for (int y = 0; y < img.height(); y += step)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) ++painted;
    return painted;
}

class MainWindowE2E : public ::testing::Test, protected testutil::WindowRig {
protected:
    using WindowRig::writeSettings;
    void writeSettings(int16_t type, bool metres) {
        folders.writeLoggingSettings(type, pty->devicePath(), std::string("Units=") + (metres ? "1" : "0") + "\r\n");
    }

    // Writes one message to the line and ticks the clock until the window has
    // handled it (every handled message, good or bad, adds to the
    // received-message text).
    void send(MainWindow& w, const std::string& bytes) {
        const std::string before = w.messageWindow().text();
        ASSERT_TRUE(pty->writeAll(bytes));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (w.messageWindow().text() == before && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            tickWhenInputWaits(w);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(w.messageWindow().text(), before) << "the message was not handled";
    }

    // The test ticks far faster than the one-second clock, and the kernel
    // hands written bytes to the reader in steps. A tick without input
    // empties a half-received message (the line went quiet), so a tick here
    // only comes once the message's next bytes are there.
    static void tickWhenInputWaits(MainWindow& w) {
        if (w.serialLine().inBufferCount() > 0) w.tickNow();
    }

    void shoot(MainWindow& w, const std::string& name) {
        const char* shots = std::getenv("NUBIRON_SHOT_DIR");
        if (!shots) return;
        w.grab().save(QString::fromStdString(std::string(shots) + "/" + name + "-window.png"));
        w.graphCanvas().image().save(QString::fromStdString(std::string(shots) + "/" + name + "-graph.png"));
    }

    std::vector<std::string> logFiles() const {
        std::vector<std::string> out;
        for (const QString& f : QDir(QString::fromStdString(folders.logs)).entryList({"*.DAT"}, QDir::Files))
            out.push_back(folders.logs + "/" + f.toStdString());
        return out;
    }

    // Reset where a test pulls the adapter.
    std::unique_ptr<Pty> pty = std::make_unique<Pty>(root + "/ttyTEST");
};

struct HourCase {
    int16_t type;
    int kind;
    bool metres;
    int interval;
    const char* name;
};

class HourOfMessages : public MainWindowE2E, public ::testing::WithParamInterface<HourCase> {};

TEST_P(HourOfMessages, EveryAcceptedMessageIsDecodedPlottedAndLogged) {
    const HourCase c = GetParam();
    writeSettings(c.type, c.metres);
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {1000, 640}});
    ASSERT_TRUE(w->startedOk());
    ASSERT_EQ(w->panels().logPanelText(), "LOG ON") << "logging should start from the settings file";

    const int messages = 3600 / c.interval;
    int bad = 0;
    for (int i = 0; i < messages; ++i) {
        clock.advanceSeconds(c.interval);
        sim::MessageOptions o;
        o.metres = c.metres;
        o.seed = static_cast<uint32_t>(i + 1);
        o.timeSeconds = i * c.interval;
        std::string msg = sim::buildMessage(c.type, c.kind, o);
        ASSERT_FALSE(msg.empty());
        if (i % 50 == 25) {  // a damaged frame now and then: reported, never logged
            msg[msg.size() / 2] ^= 0x01;
            if (c.type == 29 || c.type == 17) ++bad;
        }
        send(*w, msg);
    }
    QCoreApplication::processEvents();
    shoot(*w, c.name);

    const int accepted = messages - bad;
    EXPECT_EQ(w->history().HistoryIndex, accepted);
    EXPECT_EQ(w->profileRing().newest().Valid, -1);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string log = testutil::readFile(files[0]);
    size_t records = 0;
    for (size_t p = log.find("\r\n-2026-"); p != std::string::npos; p = log.find("\r\n-2026-", p + 1)) ++records;
    EXPECT_EQ(records, static_cast<size_t>(accepted));
    // Graph columns were painted: something other than white is on it.
    EXPECT_GT(paintedPixels(w->graphCanvas().image(), 3), 100);
    w->shutdownAndQuit();
    // The log file ends with its trailer after the orderly shutdown.
    EXPECT_NE(testutil::readFile(files[0]).find("-File Closed: "), std::string::npos);
}

// The simulator program on its own pseudo-terminal, read by the real serial
// control, clock and handler: every message it sends lands decoded in the
// profile ring and the column history, merged and split chunks included.
TEST_F(MainWindowE2E, SimulatorMessagesLandInRingAndHistory) {
    const QString tty = dir.path() + "/ttySIM";
    QProcess sim;
    sim.start(NUBIRON_SIMULATOR, {"--pty-link", tty, "--model", "29", "--kinds", "26", "--interval", "1", "--count",
                                  "5", "--fast", "--split", "--merge", "--wait-signal"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    for (int i = 0; i < 100 && !QFileInfo::exists(tty); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string ini = "[NUBIRON]\r\nPort_open=1\r\nCEILOMETER=29\r\n[Ports]\r\nCOM1=" + tty.toStdString() + "\r\n";
    writeSettings(ini);

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected});
    ASSERT_TRUE(w->startedOk());
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);
    // A busy machine may take a while to run the simulator; the deadline is
    // generous and only a failure waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (w->history().HistoryIndex < 5 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        clock.advanceSeconds(1);
        tickWhenInputWaits(*w);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sim.terminate();
    sim.waitForFinished(5000);

    ASSERT_EQ(w->history().HistoryIndex, 5);
    // Every history record holds a decoded profile and the message's values;
    // the newest ring slot matches the newest record.
    for (int i = 1; i <= 5; ++i) {
        const HistoryRecord& r = w->history().records[static_cast<size_t>(i)];
        EXPECT_EQ(r.Valid, -1);
        EXPECT_EQ(r.MsgType, 1726);
        EXPECT_DOUBLE_EQ(r.SamplesPerRow, 3.0);  // 10 m resolution: 30 m rows
        long nonZero = 0;
        for (int32_t v : r.Profile) nonZero += v != 0;
        EXPECT_GT(nonZero, 1000);
    }
    const ProfileRecord& newest = w->profileRing().newest();
    const HistoryRecord& last = w->history().records[5];
    EXPECT_EQ(newest.Valid, -1);
    for (size_t k = 0; k < last.Profile.size(); ++k) ASSERT_EQ(newest.Profile[k], last.Profile[k]) << k;
    EXPECT_EQ(w->panels().errorsPanelText(), "Msg26, No Errors");
}

// A log file replayed through the playback commands of the real window: the
// messages reach the graph and the instant values, the clock stands still.
TEST_F(MainWindowE2E, LoggedFilePlaysBackThroughTheWindow) {
    writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\n");
    const std::string log = root + "/logs/A6121409.DAT";
    testutil::writeFile(log, testutil::recordedFile(40, OleDate::fromParts(2026, 12, 14, 9, 0, 0)));
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto w = open({.clock = &clock, .shownAt = {900, 600}});
    ASSERT_TRUE(w->startedOk());
    // The replot after the first layout would clear what the file draws.
    ASSERT_TRUE(testutil::waitForReplotAfterLayout(*w));
    w->playback().openSelection(log);  // opening plays the file to its end
    ASSERT_TRUE(w->playback().offlineFileOpen());
    QCoreApplication::processEvents();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "End of file");
    shoot(*w, "playback");
    EXPECT_EQ(w->playback().state().OfflineMsgNumber, 40);
    EXPECT_EQ(w->currentMessage().MsgType, 1726);
    EXPECT_EQ(w->history().HistoryIndex, 40) << "the played columns are kept for the replot";
    EXPECT_GT(paintedPixels(w->graphCanvas().image(), 2), 100);
    w->playback().closeOfflineFile();
    EXPECT_EQ(w->history().HistoryIndex, 0) << "and let go with the file";
    EXPECT_FALSE(w->playback().offlineFileOpen());
}

// The serial adapter is pulled while the port is open: the window says so,
// and the port counts as closed everywhere, so the operator can go on with an
// off-line file without first reopening a port that is gone.
TEST_F(MainWindowE2E, PulledAdapterLeavesThePortClosedForEveryPart) {
    writeSettings("[NUBIRON]\r\nPort_open=1\r\nCEILOMETER=29\r\n[Ports]\r\nCOM1=" + pty->devicePath() + "\r\n");
    const std::string log = root + "/logs/A6121409.DAT";
    {
        OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
        sim::MessageOptions o;
        testutil::writeFile(log, headerLines(t) + logRecord(addSeconds(t, 15), sim::buildMessage(29, 1726, o)) +
                                     trailerLine(addSeconds(t, 15)));
    }
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto w = open({.clock = &clock});
    ASSERT_TRUE(w->startedOk());
    auto* openPort = w->findChild<QAction*>("mnuOpenPort");
    auto* closePort = w->findChild<QAction*>("mnuClosePort");
    ASSERT_TRUE(openPort && closePort);
    ASSERT_TRUE(openPort->isChecked());

    pty.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (w->panels().errorsPanelText() != "Port lost" && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(w->panels().errorsPanelText(), "Port lost");
    EXPECT_FALSE(openPort->isChecked());
    closePort->trigger();
    EXPECT_FALSE(openPort->isChecked());
    EXPECT_TRUE(closePort->isChecked());

    w->playback().openSelection(log);
    EXPECT_TRUE(w->playback().offlineFileOpen());
    for (const auto& b : boxes) EXPECT_NE(b, kPortOpenOfflineText);
    w->playback().closeOfflineFile();
}

// Messages that stop coming turn the values frame to red "Last Values" and
// the Errors panel to "NO MESSAGE"; the next message brings them back.
TEST_F(MainWindowE2E, OverdueMessagesShowLastValuesInRed) {
    writeSettings(29, false);
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected});
    ASSERT_TRUE(w->startedOk());
    auto* frame = w->findChild<QGroupBox*>("fraValues");
    ASSERT_NE(frame, nullptr);
    clock.advanceSeconds(200);
    w->tickNow();
    EXPECT_EQ(w->panels().errorsPanelText(), "NO MESSAGE");
    EXPECT_TRUE(frame->title().startsWith("Last Values"));
    EXPECT_TRUE(frame->styleSheet().contains("#800000")) << frame->styleSheet().toStdString();
    sim::MessageOptions o;
    send(*w, sim::buildMessage(29, 1726, o));
    clock.advanceSeconds(1);
    w->tickNow();
    EXPECT_TRUE(frame->title().startsWith("Instant Values"));
    EXPECT_TRUE(frame->styleSheet().contains("#000000"));
}

// The view commands reach the window: its surfaces, check marks and pressed
// buttons follow the view, the split bar appears only in the split view, and
// a message while the profile is shown draws the profile.
TEST_F(MainWindowE2E, ViewCommandsSwitchSurfacesMarksAndButtons) {
    writeSettings(29, false);
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {1200, 800}});
    ASSERT_TRUE(w->startedOk());
    const auto hidden = [&](const char* name) { return w->findChild<QWidget*>(name)->isHidden(); };
    const auto checked = [&](const char* name) { return w->findChild<QAction*>(name)->isChecked(); };
    EXPECT_TRUE(checked("mnuPoints")) << "start-up shows the intensity view";
    EXPECT_FALSE(hidden("picCombination"));
    EXPECT_TRUE(hidden("picLines"));

    w->runCommand(Command::SplitScreen);
    EXPECT_FALSE(hidden("picCombination"));
    EXPECT_FALSE(hidden("picLines"));
    EXPECT_FALSE(hidden("picSplitSizer"));
    EXPECT_TRUE(checked("mnuSplitScreen"));
    EXPECT_TRUE(w->menus().button("Split")->isChecked());
    const QWidget* graph = w->findChild<QWidget*>("picCombination");
    const QWidget* lines = w->findChild<QWidget*>("picLines");
    EXPECT_NEAR(graph->width(), lines->width(), 1) << "Split_Ratio 0.5 shares the width";
    EXPECT_EQ(w->graphCanvas().width(), graph->width()) << "the canvas follows its widget";

    w->runCommand(Command::LinePlot);
    EXPECT_TRUE(hidden("picCombination"));
    EXPECT_FALSE(hidden("picLines"));
    EXPECT_TRUE(hidden("picSplitSizer"));
    EXPECT_TRUE(checked("mnuLinePlot"));
    EXPECT_FALSE(checked("mnuSplitScreen"));
    EXPECT_TRUE(w->menus().button("BackScat")->isChecked());
    const int before = paintedPixels(w->core().picLines.image(), 1);
    sim::MessageOptions o;
    send(*w, sim::buildMessage(29, 1726, o));
    EXPECT_GT(paintedPixels(w->core().picLines.image(), 1), before + 20) << "the profile is drawn for the new message";

    w->runCommand(Command::Cloudhit);
    EXPECT_TRUE(checked("mnuCloudhit"));
    EXPECT_FALSE(checked("mnuLinePlot"));
    EXPECT_EQ(w->settings().Cloudmode, 1);
}

// A status log that cannot be written (a folder stands at its path) is
// reported once, as a failed log write is: "SAVE ERROR" in place of the
// next message's kind. Each status change still asks the instrument and
// shows its answer; its status records fail again without a second report.
TEST_F(MainWindowE2E, AStatusLogThatCannotBeWrittenIsReportedOnceAndTheEnquiryGoesOn) {
    folders.writeLoggingSettings(29, pty->devicePath(), "Status_Log=1\r\n");
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected});
    ASSERT_TRUE(w->startedOk());
    ASSERT_EQ(w->panels().logPanelText(), "LOG ON");
    const std::string sta = w->core().logs->state.StatusFileName;
    ASSERT_FALSE(sta.empty());
    ASSERT_TRUE(std::filesystem::create_directory(sta));

    // The instrument answers each command of the enquiry with its prompt.
    std::string heard;
    int enquiries = 0;
    QTimer instrument;
    instrument.setInterval(5);
    QObject::connect(&instrument, &QTimer::timeout, [&] {
        heard += pty->readAvailable();
        for (const auto& [command, answer] : {std::pair<std::string, std::string>{"OPEN\r", "\r\nROZER "},
                                              {"status\r", "NX29 STATUS OK\r\nROZER "}}) {
            if (const size_t at = heard.find(command); at != std::string::npos) {
                heard.erase(0, at + command.size());
                if (command == "OPEN\r") ++enquiries;
                pty->writeAll(answer);
            }
        }
    });
    instrument.start();

    // Two status changes, each written to the status log before and after
    // the enquiry; "SAVE ERROR" is counted after every message.
    const char* statuses[] = {"00000000", "00100000", "00100000", "00000000", "00000000", "00000000"};
    std::vector<std::string> errorsPanel;
    for (const char* status : statuses) {
        clock.advanceSeconds(15);
        sim::MessageOptions o;
        o.statusDigits = status;
        send(*w, sim::buildMessage(29, 1726, o));
        errorsPanel.push_back(w->panels().errorsPanelText());
    }
    instrument.stop();

    EXPECT_EQ(enquiries, 2);
    EXPECT_EQ(std::count(errorsPanel.begin(), errorsPanel.end(), "SAVE ERROR"), 1)
        << testing::PrintToString(errorsPanel);
    EXPECT_EQ(errorsPanel[2], "SAVE ERROR") << "the message after the first enquiry";
    const std::string shown = w->core().statusText.text();
    size_t answers = 0;
    for (size_t at = shown.find("NX29 STATUS OK"); at != std::string::npos; at = shown.find("NX29 STATUS OK", at + 1))
        ++answers;
    EXPECT_EQ(answers, 2u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(sta));
    // The message log itself is written whole.
    const std::vector<std::string> logs = logFiles();
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = testutil::readFile(logs[0]);
    size_t records = 0;
    for (size_t at = log.find("\n-2026-12-14 "); at != std::string::npos; at = log.find("\n-2026-12-14 ", at + 1))
        ++records;
    EXPECT_EQ(records, std::size(statuses));
}

INSTANTIATE_TEST_SUITE_P(Models, HourOfMessages,
                         ::testing::Values(HourCase{29, 1726, false, 15, "nx29-feet"},
                                           HourCase{90, 46, true, 60, "kr90-metres"}),
                         [](const auto& info) { return std::string(info.param.type == 29 ? "NX29" : "KR90"); });

}  // namespace
