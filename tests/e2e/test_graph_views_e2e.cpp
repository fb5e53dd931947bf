// The real main window keeps its time-height graph whole while the operator
// moves between views and resizes the window: whatever emptied the graph
// behind the profile plot, the graph is filled from the column history again
// by the time it is shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"

using namespace nb;

namespace {

// Columns of the graph that carry paint above the bottom ticks (the cursor
// and missing-data marks live in the lowest six rows).
int paintedColumns(const QImage& img) {
    int columns = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y + 6 < img.height(); ++y)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                ++columns;
                break;
            }
    return columns;
}

class GraphViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const std::string root = dir.path().toStdString();
        folders = std::make_unique<testutil::ProgramFolders>(root);
        configEnv = std::make_unique<testutil::ScopedEnv>("XDG_CONFIG_HOME", folders->config);
        runEnv = std::make_unique<testutil::ScopedEnv>("XDG_RUNTIME_DIR", folders->run);
        pty = std::make_unique<Pty>(root + "/ttyTEST");
        testutil::writeFile(folders->settingsFile(),
                            "[NUBIRON]\r\nPort_open=1\r\nCEILOMETER=29\r\n[Ports]\r\nCOM1=" + pty->devicePath() + "\r\n");
    }

    // One message on the line, ticked in once its bytes are there; returns
    // once the window has handled it.
    void send(MainWindow& w, const std::string& bytes) {
        const int16_t before = w.history().HistoryIndex;
        ASSERT_TRUE(pty->writeAll(bytes));
        const bool handled = testutil::waitUntil(
            [&] {
                if (w.serialLine().inBufferCount() > 0) w.tickNow();
                return w.history().HistoryIndex != before;
            },
            30000);
        ASSERT_TRUE(handled) << "the message was not handled";
    }

    void trigger(MainWindow& w, const char* action) {
        auto* a = w.findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    // The debounced replot has run (or was never asked for).
    static bool replotSettled(MainWindow& w) {
        return !w.core().resizeTimer.isActive() && !w.core().replot->busy();
    }

    QTemporaryDir dir;
    std::unique_ptr<testutil::ProgramFolders> folders;
    std::unique_ptr<testutil::ScopedEnv> configEnv, runEnv;
    std::unique_ptr<Pty> pty;
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
};

enum class Detour { ThroughTheSplitView, ResizedBehindTheProfile };

class GraphComesBack : public GraphViews, public ::testing::WithParamInterface<Detour> {};

TEST_P(GraphComesBack, TheIntensityGraphShowsTheHistoryAgain) {
    MainWindow w("", &clock);
    ASSERT_TRUE(w.startedOk());
    w.messageBoxHook = [](const std::string& t) { ADD_FAILURE() << "unexpected box: " << t; };
    w.resize(1100, 700);
    w.show();
    ASSERT_TRUE(testutil::waitUntil([&] { return replotSettled(w); }));

    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) {
        clock.advanceSeconds(15);
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        o.timeSeconds = i * 15;
        send(w, sim::buildMessage(29, 1726, o));
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return replotSettled(w); }));
    const int painted = paintedColumns(w.graphCanvas().image());
    ASSERT_GE(painted, kMessages - 2) << "every message paints its column";

    if (GetParam() == Detour::ThroughTheSplitView) {
        trigger(w, "mnuSplitScreen");
        // The split view shows the history in its narrower graph first.
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return replotSettled(w) && paintedColumns(w.graphCanvas().image()) >= painted; }));
        trigger(w, "mnuLinePlot");
    } else {
        trigger(w, "mnuLinePlot");
        const int width = w.graphCanvas().width();
        w.resize(1300, 760);
        ASSERT_TRUE(testutil::waitUntil([&] { return w.graphCanvas().width() != width; }));
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return replotSettled(w); }));

    trigger(w, "mnuPoints");
    EXPECT_TRUE(testutil::waitUntil([&] { return paintedColumns(w.graphCanvas().image()) >= painted; }))
        << "painted columns: " << paintedColumns(w.graphCanvas().image()) << " of " << painted;
    EXPECT_EQ(w.history().HistoryIndex, kMessages) << "the history itself was never touched";
}

INSTANTIATE_TEST_SUITE_P(Detours, GraphComesBack,
                         ::testing::Values(Detour::ThroughTheSplitView, Detour::ResizedBehindTheProfile),
                         [](const auto& info) {
                             return info.param == Detour::ThroughTheSplitView ? "ThroughTheSplitView"
                                                                              : "ResizedBehindTheProfile";
                         });

}  // namespace
