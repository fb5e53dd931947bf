// A file played through the real window: the window shows the graph a frame
// at a time while it plays, and what it shows once the file has played is
// what a replot of the same messages draws.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "app/mainwindow.h"
#include "display/graphwidget.h"
#include "display/replot.h"
#include "files/logfile.h"
#include "files/playbackrig.h"
#include "sim/generator.h"
#include "test_util.h"

using namespace nb;

namespace {

// `count` profile messages 15 s apart, with a pause of a minute after every
// 97th, so that the graph shows missed columns too.
std::string playedFile(int count) {
    OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    std::string bytes = headerLines(t);
    for (int i = 0; i < count; ++i) {
        t = addSeconds(t, i % 97 == 96 ? 75 : 15);
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i % 40 + 1);
        bytes += logRecord(t, sim::buildMessage(29, 1726, o));
    }
    return bytes + trailerLine(t);
}

// The pixels of `w` as they are on the screen (its window's pixels as handed
// out), not as a fresh paint of it would make them.
QImage onScreen(QWidget& w) {
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    return w.screen()
        ->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Where `shown`, moved `offset` columns left, differs from the replot in its
// columns 0 .. last; empty when nowhere.
std::string firstDifference(const QImage& shown, const Canvas& replot, int offset, int last) {
    if (shown.height() != replot.height() || last + offset >= shown.width())
        return "sizes differ: shown " + std::to_string(shown.width()) + "x" + std::to_string(shown.height());
    for (int x = 0; x <= last; ++x)
        for (int y = 0; y < replot.height(); ++y)
            if (shown.pixel(x + offset, y) != replot.pixel(x, y))
                return "column " + std::to_string(x) + " row " + std::to_string(y);
    return {};
}

TEST(PlaybackShownE2E, WhatTheWindowShowsAfterPlayingIsAReplotOfTheMessages) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    testutil::ProgramFolders folders(root);
    testutil::ScopedEnv configEnv("XDG_CONFIG_HOME", folders.config);
    testutil::ScopedEnv runEnv("XDG_RUNTIME_DIR", folders.run);
    testutil::writeFile(folders.settingsFile(), "[NUBIRON]\r\nCEILOMETER=29\r\n");
    const std::string file = folders.logs + "/A6121409.DAT";
    testutil::writeFile(file, playedFile(1500));

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    MainWindow w("", &clock);
    ASSERT_TRUE(w.startedOk());
    std::vector<std::string> boxes;
    w.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
    w.resize(800, 500);
    w.show();
    auto* shown = w.findChild<GraphWidget*>("picCombination");
    ASSERT_NE(shown, nullptr);
    const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(30); };
    for (auto end = deadline(); shown->paints() == 0 && std::chrono::steady_clock::now() < end;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GT(shown->paints(), 0);

    w.playback().openSelection(file);  // plays to the end
    ASSERT_FALSE(boxes.empty());
    ASSERT_EQ(boxes.back(), "End of file");
    ASSERT_EQ(w.playback().state().OfflineMsgNumber, 1500);
    const Canvas& live = w.graphCanvas();
    ASSERT_EQ(shown->size(), QSize(live.width(), live.height()));

    // The same messages, played headless into a column history, replotted
    // on a graph of the shown size with the window's settings.
    Settings s = w.settings();
    History history;
    history.resize(4000, w.instrumentParams().ProfileSamples);
    {
        testutil::PlaybackRig rig;
        rig.onColumn = [&](const ProfileRecord& slot) {
            HistoryRecord& r = history.advance();
            std::copy_n(slot.Profile.begin(), r.Profile.size(), r.Profile.begin());
            r.Valid = slot.Valid;
            r.Time = rig.current.MessageTime;
            r.MsgType = rig.current.MsgType;
            r.SamplesPerRow = rig.current.SamplesPerRow;
        };
        rig.pb.openSelection(file);
        ASSERT_EQ(history.HistoryIndex, 1500);
        s.Message_Interval = rig.settings.Message_Interval;
        ASSERT_EQ(s.Message_Interval, w.settings().Message_Interval) << "both learnt the file's interval";
    }
    Canvas pic(live.width(), live.height());
    GraphState st;
    st.CloudRowLow = w.core().graph.CloudRowLow;
    st.CloudRowHigh = w.core().graph.CloudRowHigh;
    CurrentMessage msg;
    HitCaptions captions;
    testutil::KeyedPanels panels;
    FakeWaiter waiter(clock);
    MenuState menus;
    ValuesFrame frame;
    CloudGrid grid(pic, st, s, msg);
    Axes axes(AxesPictures{&pic, nullptr, nullptr, nullptr, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}});
    TimeHeightGraph graph(pic, st, s, msg, w.instrumentParams(), captions, &panels,
                          GraphLinks{axes, grid, menus, history}, GraphWindowHooks{[] { return false; }, [] {}});
    HistoryReplot replot(history, graph, axes, st, s, msg, captions, waiter, panels, ReplotHooks{[] {}, [] {}});
    replot.resizeTimerTick();  // records the size
    replot.resizeTimerTick();  // replots
    ASSERT_GT(st.GraphColumn, 100);

    // The replot keeps five columns free at the right where the live graph
    // keeps its margin: the newest columns sit that much further left.
    const int offset = w.core().graph.GraphColumn - st.GraphColumn;
    ASSERT_GE(offset, 0);
    std::string difference = "never compared";
    for (auto end = deadline(); std::chrono::steady_clock::now() < end;) {
        difference = firstDifference(onScreen(*shown), pic, offset, st.GraphColumn);
        if (difference.empty()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(difference, "") << "the window does not show what a replot draws";
    w.playback().closeOfflineFile();
}

}  // namespace
