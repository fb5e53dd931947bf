// The real main window as the operator sees it, fed live messages: the
// time-height graph stays whole while the operator moves between views and
// resizes the window (whatever emptied it behind the profile plot, it is
// filled from the column history again by the time it is shown), and the
// values frame and the sky panel set their texts to the sides the design
// gives them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <chrono>
#include <thread>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

class LiveWindow : public ::testing::Test, protected testutil::WindowRig {
protected:
    void SetUp() override {
        writeSettings("[NUBIRON]\r\nPort_open=1\r\nCEILOMETER=29\r\nShow_Sky_Cond=1\r\n[Ports]\r\nCOM1=" +
                      pty.devicePath() + "\r\n");
    }

    // One message on the line, ticked in once its bytes are there; returns
    // once the window has handled it.
    void send(MainWindow& w, const std::string& bytes) {
        const int16_t before = w.history().HistoryIndex;
        ASSERT_TRUE(pty.writeAll(bytes));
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
        return !w.core().resizeTimer.isActive() && !w.core().replotBusy();
    }

    Pty pty{root + "/ttyTEST"};
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
};

enum class Detour { ThroughTheSplitView, ResizedBehindTheProfile };

class GraphComesBack : public LiveWindow, public ::testing::WithParamInterface<Detour> {};

TEST_P(GraphComesBack, TheIntensityGraphShowsTheHistoryAgain) {
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {1100, 700}});
    ASSERT_TRUE(w->startedOk());
    ASSERT_TRUE(testutil::waitUntil([&] { return replotSettled(*w); }));

    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) {
        clock.advanceSeconds(15);
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        o.timeSeconds = i * 15;
        send(*w, sim::buildMessage(29, 1726, o));
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return replotSettled(*w); }));
    const int painted = testutil::paintedColumns(w->graphCanvas().image());
    ASSERT_GE(painted, kMessages - 2) << "every message paints its column";

    if (GetParam() == Detour::ThroughTheSplitView) {
        trigger(*w, "mnuSplitScreen");
        // The split view shows the history in its narrower graph first.
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return replotSettled(*w) && testutil::paintedColumns(w->graphCanvas().image()) >= painted; }));
        trigger(*w, "mnuLinePlot");
    } else {
        trigger(*w, "mnuLinePlot");
        const int width = w->graphCanvas().width();
        w->resize(1300, 760);
        ASSERT_TRUE(testutil::waitUntil([&] { return w->graphCanvas().width() != width; }));
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return replotSettled(*w); }));

    trigger(*w, "mnuPoints");
    EXPECT_TRUE(testutil::waitUntil([&] { return testutil::paintedColumns(w->graphCanvas().image()) >= painted; }))
        << "painted columns: " << testutil::paintedColumns(w->graphCanvas().image()) << " of " << painted;
    EXPECT_EQ(w->history().HistoryIndex, kMessages) << "the history itself was never touched";
}

INSTANTIATE_TEST_SUITE_P(Detours, GraphComesBack,
                         ::testing::Values(Detour::ThroughTheSplitView, Detour::ResizedBehindTheProfile),
                         [](const auto& info) {
                             return info.param == Detour::ThroughTheSplitView ? "ThroughTheSplitView"
                                                                              : "ResizedBehindTheProfile";
                         });

// Where a label's text stands: the blank columns left and right of its ink.
struct InkGaps {
    int left = -1, right = -1;  // -1: no ink
};
InkGaps inkGaps(QLabel* label) {
    const QImage img = label->grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 140) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    if (first < 0) return {};
    return {first, img.width() - 1 - last};
}

TEST_F(LiveWindow, ValuesAndSkyLabelsStandWhereTheDesignPutsThem) {
    const auto w = open({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {1100, 700}});
    ASSERT_TRUE(w->startedOk());
    clock.advanceSeconds(15);
    sim::MessageOptions o;
    o.layers = std::vector<sim::CloudLayer>{{1500, 3}, {4200, 6}};
    send(*w, sim::buildMessage(29, 1726, o));
    QCoreApplication::processEvents();

    struct Case {
        QString name;
        Qt::Alignment side;
    };
    std::vector<Case> cases{{"lblDateTime", Qt::AlignLeft}};
    for (int i = 0; i < 3; ++i) {
        cases.push_back({QString("lblCloudtext%1").arg(i), Qt::AlignLeft});
        cases.push_back({QString("CloudValue%1").arg(i), Qt::AlignRight});
    }
    for (int i = 0; i < 10; ++i) cases.push_back({QString("lblSkyCond%1").arg(i), Qt::AlignRight});

    int inked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto* label = w->findChild<QLabel*>(c.name);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.side);
        // On the screen: the text keeps to its side, where there is room to tell.
        const InkGaps gaps = inkGaps(label);
        if (gaps.left < 0 || gaps.left + gaps.right < 8) continue;
        ++inked;
        const int near = c.side == Qt::AlignLeft ? gaps.left : gaps.right;
        const int far = c.side == Qt::AlignLeft ? gaps.right : gaps.left;
        EXPECT_LE(near, 4) << label->text().toStdString() << " in " << label->width() << " pixels";
        EXPECT_GT(far, near) << label->text().toStdString();
    }
    EXPECT_GE(inked, 8) << "the message filled the values and the sky rows";
}

}  // namespace
