// What the real window shows of the graph: a live message as soon as the
// tick that handled it is over; a played file a frame at a time while it
// plays, and once it has played what a replot of the same messages draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <chrono>

#include "app/mainwindow.h"
#include "display/graphwidget.h"
#include "display/replot.h"
#include "display/skypanel.h"
#include "display/skywindow.h"
#include "files/logfile.h"
#include "files/playbackrig.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

// `count` profile messages 15 s apart, with a pause of a minute after every
// 97th, so that the graph shows missed columns too.
std::string playedFile(int count) {
    OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    std::string bytes = headerLines(t);
    for (int i = 0; i < count; ++i) {
        t = addSeconds(t, i % 97 == 96 ? 75 : 15);
        bytes += logRecord(t, testutil::recordedMessage(i % 40 + 1));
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

// Waits (for a condition, with a deadline only a failure reaches) until
// `w` has painted once.
bool firstPaint(const GraphWidget& w) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (w.paints() == 0 && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.paints() > 0;
}

// Live, nothing waits for a frame: the events the tick that handled a
// message left behind (no timer among them) put its column on the screen.
TEST(WindowShownE2E, ALiveMessageIsOnTheScreenOnceItsTickIsOver) {
    testutil::WindowRig rig;
    Pty pty(rig.root + "/ttyTEST");
    rig.writeSettings("[NUBIRON]\r\nPort_open=1\r\nCEILOMETER=29\r\n[Ports]\r\nCOM1=" + pty.devicePath() + "\r\n");
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto w = rig.open({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {800, 500}});
    ASSERT_TRUE(w->startedOk());
    auto* shown = w->findChild<GraphWidget*>("picCombination");
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(firstPaint(*shown));

    for (int i = 0; i < 3; ++i) {
        // Only the time of day moves: as far as frames go, the messages come
        // all in one moment.
        clock.set(addSeconds(clock.now(), 15));
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        ASSERT_TRUE(pty.writeAll(sim::buildMessage(29, 1726, o)));
        const int handled = w->history().HistoryIndex;
        int paintsBefore = 0;
        // Ticks only once bytes wait: a tick without input empties a half
        // received message.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (w->history().HistoryIndex == handled && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            paintsBefore = shown->paints();
            if (w->serialLine().inBufferCount() > 0) w->tickNow();
        }
        ASSERT_EQ(w->history().HistoryIndex, handled + 1) << "message " << i << " was not handled";
        QCoreApplication::sendPostedEvents();
        EXPECT_GT(shown->paints(), paintsBefore) << "message " << i << " waited for a frame";
        EXPECT_EQ(onScreen(*shown), w->graphCanvas().image()) << "message " << i;
    }
    w->shutdownAndQuit();
}

TEST(WindowShownE2E, WhatTheWindowShowsAfterPlayingIsAReplotOfTheMessages) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\n");
    const std::string file = rig.folders.logs + "/A6121409.DAT";
    testutil::writeFile(file, playedFile(1500));

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto w = rig.open({.clock = &clock, .shownAt = {800, 500}});
    ASSERT_TRUE(w->startedOk());
    auto* shown = w->findChild<GraphWidget*>("picCombination");
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(firstPaint(*shown));

    w->playback().openSelection(file);  // plays to the end
    ASSERT_FALSE(rig.boxes.empty());
    ASSERT_EQ(rig.boxes.back(), "End of file");
    ASSERT_EQ(w->playback().state().OfflineMsgNumber, 1500);
    const Canvas& live = w->graphCanvas();
    ASSERT_EQ(shown->size(), QSize(live.width(), live.height()));

    // The same messages, played headless into a column history, replotted
    // on a graph of the shown size with the window's settings.
    Settings s = w->settings();
    History history;
    history.resize(4000, w->instrumentParams().ProfileSamples);
    {
        testutil::PlaybackRig headless;
        headless.onColumn = [&](const ProfileRecord& slot) {
            HistoryRecord& r = history.advance();
            std::copy_n(slot.Profile.begin(), r.Profile.size(), r.Profile.begin());
            r.Valid = slot.Valid;
            r.Time = headless.current.MessageTime;
            r.MsgType = headless.current.MsgType;
            r.SamplesPerRow = headless.current.SamplesPerRow;
        };
        headless.pb.openSelection(file);
        ASSERT_EQ(history.HistoryIndex, 1500);
        s.Message_Interval = headless.settings.Message_Interval;
        ASSERT_EQ(s.Message_Interval, w->settings().Message_Interval) << "both learnt the file's interval";
    }
    Canvas pic(live.width(), live.height());
    GraphState st;
    st.CloudRowLow = w->core().graph.CloudRowLow;
    st.CloudRowHigh = w->core().graph.CloudRowHigh;
    CurrentMessage msg;
    HitCaptions captions;
    testutil::KeyedPanels panels;
    FakeWaiter waiter(clock);
    MenuState menus;
    ValuesFrame frame;
    CloudGrid grid(pic, st, s, msg);
    Axes axes(AxesPictures{&pic, nullptr, nullptr, nullptr, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}});
    TimeHeightGraph graph(pic, st, s, msg, w->instrumentParams(), captions, &panels,
                          GraphLinks{axes, grid, menus, history}, GraphWindowHooks{[] { return false; }, [] {}});
    HistoryReplot replot(history, graph, axes, st, s, msg, captions, waiter, panels,
                         ReplotHooks{[] {}, [] {}});
    replot.resizeTimerTick();  // records the size
    replot.resizeTimerTick();  // replots
    ASSERT_GT(st.GraphColumn, 100);

    // The replot keeps five columns free at the right where the live graph
    // keeps its margin: the newest columns sit that much further left.
    const int offset = w->core().graph.GraphColumn - st.GraphColumn;
    ASSERT_GE(offset, 0);
    std::string difference = "never compared";
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); std::chrono::steady_clock::now() < end;) {
        difference = firstDifference(onScreen(*shown), pic, offset, st.GraphColumn);
        if (difference.empty()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(difference, "") << "the window does not show what a replot draws";
    w->playback().closeOfflineFile();
}

// The values, the panels, the sky panel and the sky-condition window are
// shown a frame at a time while a file plays, the sky changing with every
// message: once it has played they all show what its last message brought,
// as the program holds it.
TEST(WindowShownE2E, AfterPlayingValuesPanelsAndSkyShowTheLastMessage) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\nShow_Sky_Cond=1\r\nSky_Cond_On_Top=1\r\nCloud_Amount=2\r\n");
    const std::string file = rig.folders.logs + "/A6121409.DAT";
    for (const int count : {1317, 1318}) {  // two different last skies
        testutil::writeFile(file, playedFile(count));
        rig.boxes.clear();
        FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
        const auto w = rig.open({.clock = &clock, .shownAt = {800, 500}});
        ASSERT_TRUE(w->startedOk());
        auto* shown = w->findChild<GraphWidget*>("picCombination");
        ASSERT_TRUE(shown && firstPaint(*shown));
        SkyWindow* sky = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmSkyCond") sky = qobject_cast<SkyWindow*>(top);
        ASSERT_NE(sky, nullptr);
        ASSERT_TRUE(w->menuState().mnuSkyCond) << "the sky window opens at start";

        w->playback().openSelection(file);
        ASSERT_EQ(rig.boxes, std::vector<std::string>{"End of file"});
        ASSERT_EQ(w->playback().state().OfflineMsgNumber, count);

        ProgramCore& k = w->core();
        const SkyPanelView& view = k.sky->view();
        ASSERT_EQ(k.skyLayers().Valid, 1) << count;
        auto* panel = w->findChild<SkyPanel*>("fraSkyCond");
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < 2 * kSkyLayerCount; ++i) {
            const QString expected = QString::fromLatin1(view.lblSkyCond[static_cast<size_t>(i)]);
            EXPECT_EQ(panel->labelText(i), expected) << count << ": sky panel text " << i;
            EXPECT_EQ(sky->text(skyLabelControl(i)), expected) << count << ": sky window text " << i;
        }
        for (int j = 0; j < kPanelSymbolCount; ++j)
            EXPECT_EQ(panel->symbolIndex(j), view.imgSky[static_cast<size_t>(j)]) << count << ": symbol " << j;
        for (int i = 0; i < 3; ++i) {
            const QString value = QString::fromLatin1(k.hitCaptions().CloudValue[static_cast<size_t>(i)]);
            EXPECT_EQ(w->findChild<QLabel*>(QString("CloudValue%1").arg(i))->text(), value) << count << ": value " << i;
            EXPECT_EQ(sky->text(cloudValueControl(i)), value) << count << ": sky window value " << i;
        }
        EXPECT_EQ(w->findChild<QLabel*>("lblDateTime")->text().toStdString(), k.instant->dateTimeCaption()) << count;
        EXPECT_EQ(w->findChild<QLabel*>("Errors")->text().toStdString(), w->panels().errorsPanelText()) << count;
        EXPECT_EQ(w->findChild<QLabel*>("Status")->text().toStdString(), w->panels().statusPanelText()) << count;
        w->playback().closeOfflineFile();
    }
}

}  // namespace
