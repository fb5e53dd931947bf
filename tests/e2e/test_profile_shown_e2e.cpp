// What the real window shows of the backscatter profile plot, in the split
// view and in the profile view. While a file plays the plot is drawn once a
// frame from the newest message; what it shows after a run, a Stop or a
// step, and the ring and averages it leaves, must be what drawing the plot
// after every message gives: headless playback that draws it so is the
// reference. A live message's plot is on the screen once its tick is over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "display/cloudgrid.h"
#include "display/graphwidget.h"
#include "display/profileplot.h"
#include "files/logfile.h"
#include "files/playbackrig.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"
#include "windowsettle.h"

using namespace nb;

namespace {

// `count` NX29 profile messages 15 s apart. A few runs of them are sent at
// another sample spacing, which restarts the average, and now and then one
// cannot be identified (a character short), which leaves its ring slot
// invalid: a plot drawn only now and then must still leave the ring as
// drawing after every message does.
std::string profileFile(int count) {
    OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    std::string bytes = headerLines(t);
    for (int i = 0; i < count; ++i) {
        t = addSeconds(t, 15);
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i % 40 + 1);
        o.timeSeconds = 15.0 * i;
        o.resolutionMetres = i % 60 >= 30 && i % 60 < 35 ? 5 : 10;
        std::string message = sim::buildMessage(29, 1726, o);
        if (i % 97 == 50) message.erase(300, 1);
        bytes += logRecord(t, message);
    }
    return bytes + trailerLine(t);
}

// Its last five messages follow a change of spacing: the final average
// holds only them.
constexpr int kMessages = 1180;

// Where the pixels of `w` as they are on the screen differ from `picture`,
// leaving out the split bar, which lies over the plot's first columns in the
// split view; empty when nowhere.
std::string differenceOnScreen(QWidget& w, const QImage& picture) {
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    const QImage shown = w.screen()
                             ->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != picture.size()) return "sizes differ";
    QRect bar;
    if (auto* sizer = w.window()->findChild<QWidget*>("picSplitSizer"); sizer && sizer->isVisible())
        bar = QRect(w.mapFrom(w.window(), sizer->mapTo(w.window(), QPoint(0, 0))), sizer->size());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!bar.contains(x, y) && shown.pixel(x, y) != picture.pixel(x, y))
                return "column " + std::to_string(x) + " row " + std::to_string(y);
    return {};
}

// Headless playback that draws the profile plot at once after every
// message, on pictures of the window's sizes.
struct DrawingRig : testutil::PlaybackRig {
    DrawingRig(const Canvas& l, const Canvas& x, const Canvas& y)
        : lines(l.width(), l.height()), xback(x.width(), x.height()), yback(y.width(), y.height()) {
        menus.mnuLinePlot = true;
    }
    void redrawBackscatterProfile() override { plot.redrawBackscatterProfile(); }

    Canvas lines, xback, yback, graphPic{10, 10};
    CloudGrid grid{graphPic, graph, settings, current};
    ValuesFrame frame;
    Axes axes{AxesPictures{nullptr, nullptr, nullptr, &lines, &xback, &yback}, graph, settings, current,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    ProfilePlot plot{lines, axes, ring, current, params, settings, graph};
};

struct ProfileView {
    const char* name;
    Command view;
};

void PrintTo(const ProfileView& v, std::ostream* os) { *os << v.name; }

class ProfileShownE2E : public ::testing::TestWithParam<ProfileView> {};

// The window shows the rig's plot and strips, and holds the records the
// rig's drawing after every message left.
void expectAsDrawnEveryMessage(MainWindow& w, DrawingRig& rig, const std::string& when) {
    // Only what the command left behind, no timer: nothing may wait for a frame.
    QCoreApplication::sendPostedEvents();
    ProgramCore& k = w.core();
    ASSERT_EQ(k.playbackState.OfflineMsgNumber, rig.state.OfflineMsgNumber) << when;
    const struct {
        const char* widget;
        const Canvas& reference;
    } pictures[] = {{"picLines", rig.lines}, {"picXLabelsBack", rig.xback}, {"picYLabelsBack", rig.yback}};
    for (const auto& p : pictures) {
        auto* shown = w.findChild<GraphWidget*>(p.widget);
        ASSERT_NE(shown, nullptr) << p.widget;
        EXPECT_EQ(differenceOnScreen(*shown, p.reference.image()), "") << when << ": " << p.widget << " shows another plot";
    }

    EXPECT_EQ(k.ring.RingIndex, rig.ring.RingIndex) << when;
    for (int i = 0; i < kRingSlots; ++i) {
        EXPECT_EQ(k.ring.slot(i).Valid, rig.ring.slot(i).Valid) << when << ": ring slot " << i;
        EXPECT_TRUE(k.ring.slot(i).Profile == rig.ring.slot(i).Profile) << when << ": ring slot " << i;
    }
    const ProfilePlot& plot = *k.profilePlot;
    EXPECT_EQ(plot.prevSamplesPerRow(), rig.plot.prevSamplesPerRow()) << when;
    // The average as far as any drawing reads it: the samples of the shown rows.
    const SampleRange r = profileSampleRange(k.graph.BackRowLow, k.graph.BackRowHigh, k.current.SamplesPerRow,
                                             k.params.ProfileSamples);
    ASSERT_LE(r.first, r.last) << when;
    for (long long g = r.first; g <= r.last; ++g)
        ASSERT_EQ(plot.averageProfile()[static_cast<size_t>(g)], rig.plot.averageProfile()[static_cast<size_t>(g)])
            << when << ": average sample " << g;
}

TEST_P(ProfileShownE2E, PlayingStoppingAndSteppingShowWhatDrawingEveryMessageShows) {
    testutil::WindowRig home;
    home.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\nBackscatter_Mode=3\r\nBackscatter_Averages=10\r\n"
                       "Backscatter_Show_Grid=1\r\n");
    const std::string file = home.folders.logs + "/A6121409.DAT";
    testutil::writeFile(file, profileFile(kMessages));

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto window = home.open({.clock = &clock, .shownAt = {900, 500}});
    MainWindow& w = *window;
    ASSERT_TRUE(w.startedOk());
    const std::vector<std::string>& boxes = home.boxes;
    w.runCommand(GetParam().view);
    ASSERT_TRUE(testutil::waitForReplotAfterLayout(w));
    ProgramCore& k = w.core();
    ASSERT_TRUE(k.menuState.mnuLinePlot);

    DrawingRig rig(k.picLines, k.picXLabelsBack, k.picYLabelsBack);
    rig.settings = w.settings();
    rig.params = w.instrumentParams();
    rig.graph.BackRowLow = k.graph.BackRowLow;
    rig.graph.BackRowHigh = k.graph.BackRowHigh;
    rig.graph.BackValueLow = k.graph.BackValueLow;
    rig.graph.BackValueHigh = k.graph.BackValueHigh;

    // Stop pressed once the window has played some hundreds of messages; the
    // rig stops after the same message.
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (k.playbackState.OfflineMsgNumber < 600) return;
        stopper.stop();
        w.runCommand(Command::StopPlayback);
    });
    stopper.start();
    w.playback().openSelection(file);
    stopper.stop();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    const int stoppedAt = k.playbackState.OfflineMsgNumber;
    ASSERT_GE(stoppedAt, 600);
    ASSERT_LT(stoppedAt, kMessages) << "Stop came too late to be tested";
    rig.waiter.onYield = [&](int) {
        if (rig.state.OfflineMsgNumber == stoppedAt) rig.pb.stop();
    };
    rig.pb.openSelection(file);
    rig.waiter.onYield = nullptr;
    expectAsDrawnEveryMessage(w, rig, "after Stop");

    // Single steps are shown at once.
    const struct {
        const char* name;
        Command command;
        void (Playback::*step)();
    } steps[] = {
        {"step back", Command::StepBackOffline, &Playback::stepBackOffline},
        {"step back again", Command::StepBackOffline, &Playback::stepBackOffline},
        {"step forward", Command::StepForwardOffline, &Playback::stepForwardOffline},
        {"rewind", Command::GoToStartOfFile, &Playback::goToStartOfFile},
        {"step forward after rewinding", Command::StepForwardOffline, &Playback::stepForwardOffline},
    };
    for (const auto& s : steps) {
        w.runCommand(s.command);
        (rig.pb.*s.step)();
        expectAsDrawnEveryMessage(w, rig, s.name);
    }

    // Played to the end: every drawing of the plot made meanwhile was shown
    // (none made for a message nobody saw), and the end shows the last one.
    auto* lines = w.findChild<GraphWidget*>("picLines");
    ASSERT_NE(lines, nullptr);
    const int drawingsBefore = k.profilePlot->drawings();
    const int paintsBefore = lines->paints();
    w.runCommand(Command::PlayOfflineFile);
    rig.pb.playOfflineFile();
    ASSERT_EQ(boxes, std::vector<std::string>{"End of file"});
    ASSERT_EQ(k.playbackState.OfflineMsgNumber, kMessages);
    expectAsDrawnEveryMessage(w, rig, "after the end of the file");
    const int drawings = k.profilePlot->drawings() - drawingsBefore;
    const int paints = lines->paints() - paintsBefore;
    EXPECT_GT(drawings, 0);
    EXPECT_LE(drawings, paints + 1) << "the plot was drawn for messages that were never shown";

    w.playback().closeOfflineFile();
    w.shutdownAndQuit();
}

INSTANTIATE_TEST_SUITE_P(Views, ProfileShownE2E,
                         ::testing::Values(ProfileView{"Split", Command::SplitScreen},
                                           ProfileView{"Profile", Command::LinePlot}),
                         [](const auto& info) { return std::string(info.param.name); });

// Live, nothing waits for a frame: the events the tick that handled a
// message left behind put its profile plot on the screen, drawn once.
TEST(ProfileShownLiveE2E, ALiveMessagesPlotIsOnTheScreenOnceItsTickIsOver) {
    testutil::WindowRig home;
    Pty pty(home.root + "/ttyTEST");
    home.writeSettings("[NUBIRON]\r\nPort_open=1\r\nCEILOMETER=29\r\nBackscatter_Mode=3\r\n[Ports]\r\nCOM1=" +
                       pty.devicePath() + "\r\n");
    FakeClock clock(OleDate::fromParts(2026, 12, 14, 9, 30, 0));
    const auto window = home.open({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {900, 500}});
    MainWindow& w = *window;
    ASSERT_TRUE(w.startedOk());
    w.runCommand(Command::SplitScreen);
    ASSERT_TRUE(testutil::waitForReplotAfterLayout(w));
    auto* shown = w.findChild<GraphWidget*>("picLines");
    ASSERT_NE(shown, nullptr);
    ProgramCore& k = w.core();

    for (int i = 0; i < 3; ++i) {
        clock.set(addSeconds(clock.now(), 15));
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        ASSERT_TRUE(pty.writeAll(sim::buildMessage(29, 1726, o)));
        const int handled = w.history().HistoryIndex;
        const int drawingsBefore = k.profilePlot->drawings();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (w.history().HistoryIndex == handled && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            if (w.serialLine().inBufferCount() > 0) w.tickNow();
        }
        ASSERT_EQ(w.history().HistoryIndex, handled + 1) << "message " << i << " was not handled";
        EXPECT_EQ(k.profilePlot->drawings(), drawingsBefore + 1) << "message " << i << " waits to be drawn";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(differenceOnScreen(*shown, k.picLines.image()), "") << "message " << i << " waited for a frame";
        EXPECT_EQ(k.profilePlot->drawings(), drawingsBefore + 1) << "message " << i;
    }
    w.shutdownAndQuit();
}

}  // namespace
