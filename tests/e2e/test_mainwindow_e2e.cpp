// The real main window with its serial control on a pseudo-terminal: messages
// written to the line go through the clock, the handler, the graph and the
// log file. A fake clock lets an hour of messages pass in a moment. With
// NUBIRON_SHOT_DIR set, the window and the graph are saved as PNG files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/mainwindow.h"
#include "platform/pty.h"
#include "sim/generator.h"

using namespace nb;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MainWindowE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const std::string root = dir.path().toStdString();
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        QDir().mkpath(dir.path() + "/config/nubiron");
        QDir().mkpath(dir.path() + "/run");
        QDir().mkpath(dir.path() + "/logs");
        logDir = root + "/logs";
        pty = std::make_unique<Pty>(root + "/ttyTEST");
    }

    void writeSettings(int16_t type, bool metres, const std::string& extra = {}) {
        std::string ini = "[NUBIRON]\r\nPort_open=1\r\nLog_on=1\r\nCEILOMETER=" + std::to_string(type) +
                          "\r\nLog_File_Path=" + logDir + "\r\nUnits=" + (metres ? "1" : "0") + "\r\n" + extra +
                          "[Ports]\r\nCOM1=" + pty->devicePath() + "\r\n";
        std::ofstream(dir.path().toStdString() + "/config/nubiron/NUBIRON1.INI", std::ios::binary) << ini;
    }

    // Writes one chunk to the line and ticks the clock until the window has
    // taken everything that was sent.
    void send(MainWindow& w, const std::string& bytes) {
        ASSERT_TRUE(pty->writeAll(bytes));
        for (int i = 0; i < 400; ++i) {
            QCoreApplication::processEvents();
            if (pty->pendingForReader() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
        w.tickNow();
    }

    void shoot(MainWindow& w, const std::string& name) {
        const char* shots = std::getenv("NUBIRON_SHOT_DIR");
        if (!shots) return;
        w.grab().save(QString::fromStdString(std::string(shots) + "/" + name + "-window.png"));
        w.graphCanvas().image().save(QString::fromStdString(std::string(shots) + "/" + name + "-graph.png"));
    }

    std::vector<std::string> logFiles() const {
        std::vector<std::string> out;
        for (const QString& f : QDir(QString::fromStdString(logDir)).entryList({"*.DAT"}, QDir::Files))
            out.push_back(logDir + "/" + f.toStdString());
        return out;
    }

    QTemporaryDir dir;
    std::string logDir;
    std::unique_ptr<Pty> pty;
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
    MainWindow w("", &clock);
    ASSERT_TRUE(w.startedOk());
    w.resize(1000, 640);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.panels().logPanelText(), "LOG ON") << "logging should start from the settings file";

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
        send(w, msg);
    }
    QCoreApplication::processEvents();
    shoot(w, c.name);

    const int accepted = messages - bad;
    EXPECT_EQ(w.history().HistoryIndex, accepted);
    EXPECT_EQ(w.profileRing().newest().Valid, -1);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string log = readFile(files[0]);
    size_t records = 0;
    for (size_t p = log.find("\r\n-2026-"); p != std::string::npos; p = log.find("\r\n-2026-", p + 1)) ++records;
    EXPECT_EQ(records, static_cast<size_t>(accepted));
    // Graph columns were painted: something other than white is on it.
    const QImage& img = w.graphCanvas().image();
    int painted = 0;
    for (int x = 0; x < img.width(); x += 3)
        for (int y = 0; y < img.height(); y += 3)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) ++painted;
    EXPECT_GT(painted, 100);
    w.shutdownAndQuit();
    // The log file ends with its trailer after the orderly shutdown.
    EXPECT_NE(readFile(files[0]).find("-File Closed: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Models, HourOfMessages,
                         ::testing::Values(HourCase{29, 1726, false, 15, "nx29-feet"},
                                           HourCase{90, 46, true, 60, "kr90-metres"}),
                         [](const auto& info) { return std::string(info.param.type == 29 ? "NX29" : "KR90"); });

}  // namespace
