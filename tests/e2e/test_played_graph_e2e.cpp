// A played file's columns on the real window's graph once it has played to
// "End of file". A message kind without a profile switches the window to the
// cloud-hit view, whose layout pass starts the debounced replot of the graph;
// the operator's resize or change of view does the same. While the file is
// open, that replot draws the columns the file played, so the graph ends as
// playing the file in the view it ends in draws it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "filedialogchoice.h"
#include "files/logfile.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"
#include "windowsettle.h"

using namespace nb;

namespace {

// Message `n` (from 1) of a played file: its own profile noise and a cloud
// layer of its own, so that every column carries paint in either view.
std::string playedMessage(int16_t type, int kind, int n) {
    sim::MessageOptions o;
    o.seed = static_cast<uint32_t>(n);
    o.timeSeconds = 15.0 * n;
    o.layers = std::vector<sim::CloudLayer>{{2000.0 + 40 * (n % 50), 5}};
    return sim::buildMessage(type, kind, o);
}

// The first `count` messages of a file 15 s apart: profile messages of
// `profileKind`, the second one of `plainKind` when that is not 0.
std::string playedFile(int16_t type, int profileKind, int plainKind, int count) {
    OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    std::string bytes = headerLines(t);
    for (int n = 1; n <= count; ++n) {
        t = addSeconds(t, 15);
        const std::string m = playedMessage(type, n == 2 && plainKind != 0 ? plainKind : profileKind, n);
        if (m.empty()) throw std::runtime_error("the simulator cannot send that kind");
        bytes += logRecord(t, m);
    }
    return bytes + trailerLine(t);
}

// The graph surface and the column its next message goes to.
struct Graph {
    QImage image;
    int column = 0;
};

Graph graphOf(MainWindow& w) { return {w.graphCanvas().image().copy(), w.core().graph.GraphColumn}; }

// Where `shown` differs from `played` once their newest columns stand one
// above the other, empty when nowhere. A replot keeps five columns free at
// the right where playing keeps the graph's margin, so it may stand up to
// five columns further left; then the hit dots of the column before its
// first one, which `played` holds, reach into its first few columns, which
// are left out.
std::string differenceAtTheNewest(const Graph& shown, const Graph& played) {
    constexpr int kDotReach = 6;
    if (shown.image.size() != played.image.size())
        return "sizes differ: " + std::to_string(shown.image.width()) + "x" + std::to_string(shown.image.height()) +
               " and " + std::to_string(played.image.width()) + "x" + std::to_string(played.image.height());
    const int shift = played.column - shown.column;
    if (shift < 0 || shift > 5) return "the newest column stands " + std::to_string(shift) + " columns apart";
    for (int x = shift > 0 ? kDotReach : 0; x + shift < played.image.width(); ++x)
        for (int y = 0; y < played.image.height(); ++y)
            if (shown.image.pixel(x, y) != played.image.pixel(x + shift, y))
                return "column " + std::to_string(x) + " row " + std::to_string(y) + " (painted columns " +
                       std::to_string(testutil::paintedColumns(shown.image)) + " of " +
                       std::to_string(testutil::paintedColumns(played.image)) + ")";
    return {};
}

// Neither a replot nor its timer is pending.
bool replotSettled(MainWindow& w) {
    return testutil::waitUntil([&] { return !w.core().resizeTimer.isActive() && !w.core().replotBusy(); }, 60000);
}

void run(MainWindow& w, Command c) {
    w.runCommand(c);
    ASSERT_TRUE(replotSettled(w));
}

// File > Off-Line File Open..., the file chosen in its dialog: it plays at
// once, up to its end.
void openThroughTheMenu(MainWindow& w, const std::string& file) {
    QTimer poll;
    testutil::chooseInNextFileDialog(poll, QFile::decodeName(file.c_str()));
    auto* open = w.findChild<QAction*>("mnuFileOpen");
    ASSERT_NE(open, nullptr);
    open->trigger();
}

class PlayedGraph : public ::testing::Test, protected testutil::WindowRig {
protected:
    void useType(int16_t type) {
        writeSettings("[NUBIRON]\r\nCEILOMETER=" + std::to_string(type) + "\r\nCloud_Show_Grid=0\r\n");
    }

    std::unique_ptr<MainWindow> openAt(QSize size) {
        auto w = open({.clock = &clock, .shownAt = size});
        EXPECT_TRUE(w->startedOk());
        EXPECT_TRUE(testutil::waitForReplotAfterLayout(*w));
        return w;
    }

    // What playing `file` draws on the graph of a window of `size` that
    // shows `view` from the start and is neither resized nor switched: its
    // graph is only ever drawn column by column, never replotted.
    Graph playedInOneView(const std::string& file, int count, QSize size, Command view) {
        boxes.clear();
        const auto w = openAt(size);
        run(*w, view);
        const bool hits = w->core().menuState.mnuCloudhit;
        w->playback().openSelection(file);
        EXPECT_EQ(boxes, std::vector<std::string>{"End of file"});
        EXPECT_EQ(w->playback().state().OfflineMsgNumber, count);
        EXPECT_TRUE(replotSettled(*w));
        EXPECT_EQ(w->core().menuState.mnuCloudhit, hits) << "no message may switch the view of the reference";
        Graph g = graphOf(*w);
        EXPECT_GE(testutil::paintedColumns(g.image), std::min(count, g.image.width() - 10)) << "every message paints";
        w->playback().closeOfflineFile();
        boxes.clear();
        return g;
    }

    FakeClock clock{OleDate::fromParts(2026, 12, 14, 12, 0, 0)};
};

struct ForcedCase {
    const char* name;
    int16_t type;
    int profileKind;
    int plainKind;  // the second message's: a kind without a profile
    int count;
    Command view;  // shown when the file is opened
};

void PrintTo(const ForcedCase& c, std::ostream* os) { *os << c.name; }

class ViewForcedByAMessage : public PlayedGraph, public ::testing::WithParamInterface<ForcedCase> {};

TEST_P(ViewForcedByAMessage, TheGraphEndsWithTheFilesColumns) {
    const ForcedCase& c = GetParam();
    useType(c.type);
    const std::string file = folders.logs + "/A6121409.DAT";
    testutil::writeFile(file, playedFile(c.type, c.profileKind, c.plainKind, c.count));
    constexpr QSize kSize{900, 500};
    const Graph reference = playedInOneView(file, c.count, kSize, Command::Cloudhit);

    const auto w = openAt(kSize);
    run(*w, c.view);
    ASSERT_FALSE(w->core().menuState.mnuCloudhit);
    openThroughTheMenu(*w, file);
    ASSERT_EQ(boxes, std::vector<std::string>{"End of file"});
    ASSERT_EQ(w->playback().state().OfflineMsgNumber, c.count);
    ASSERT_TRUE(w->core().menuState.mnuCloudhit) << "the message without a profile switches to the cloud-hit view";
    ASSERT_TRUE(replotSettled(*w));

    EXPECT_EQ(differenceAtTheNewest(graphOf(*w), reference), "");
    EXPECT_EQ(w->history().held(), std::min(c.count, w->history().HistoryCapacity - 1))
        << "every played column is kept for the replot";
    w->playback().closeOfflineFile();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewForcedByAMessage,
    ::testing::Values(ForcedCase{"NX17_60_Intensity", 17, 1716, 1725, 60, Command::Points},
                      ForcedCase{"NX17_60_Profile", 17, 1716, 1725, 60, Command::LinePlot},
                      ForcedCase{"NX17_400_Intensity", 17, 1716, 1725, 400, Command::Points},
                      ForcedCase{"NX17_400_Profile", 17, 1716, 1725, 400, Command::LinePlot},
                      ForcedCase{"NX29_1500_Intensity", 29, 1726, 1715, 1500, Command::Points},
                      ForcedCase{"NX29_1500_Profile", 29, 1726, 1718, 1500, Command::LinePlot},
                      ForcedCase{"KR90_400_Intensity", 90, 15, 2, 400, Command::Points},
                      ForcedCase{"KR30_60_Profile", 30, 15, 2, 60, Command::LinePlot}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator's own resize or change of view while a file is open.
enum class Detour { Resized, CloudHitChosen, SteppedBackThenResized, ResizedHalfWayThenPlayed };

const char* nameOf(Detour d) {
    switch (d) {
        case Detour::Resized: return "Resized";
        case Detour::CloudHitChosen: return "CloudHitChosen";
        case Detour::SteppedBackThenResized: return "SteppedBackThenResized";
        case Detour::ResizedHalfWayThenPlayed: return "ResizedHalfWayThenPlayed";
    }
    return "?";
}

void PrintTo(Detour d, std::ostream* os) { *os << nameOf(d); }

class OperatorDetour : public PlayedGraph, public ::testing::WithParamInterface<Detour> {};

TEST_P(OperatorDetour, TheGraphKeepsThePlayedColumns) {
    constexpr int kCount = 400, kSteppedBack = 3, kHalfWay = 150;
    useType(29);
    const std::string file = folders.logs + "/A6121409.DAT";
    testutil::writeFile(file, playedFile(29, 1726, 0, kCount));
    const std::string shorter = folders.logs + "/B6121409.DAT";
    testutil::writeFile(shorter, playedFile(29, 1726, 0, kCount - kSteppedBack));
    constexpr QSize kSize{900, 500}, kLarger{1100, 600};

    Graph reference;
    switch (GetParam()) {
        case Detour::Resized:
        case Detour::ResizedHalfWayThenPlayed:
            reference = playedInOneView(file, kCount, kLarger, Command::Points);
            break;
        case Detour::CloudHitChosen:
            reference = playedInOneView(file, kCount, kSize, Command::Cloudhit);
            break;
        case Detour::SteppedBackThenResized:
            reference = playedInOneView(shorter, kCount - kSteppedBack, kLarger, Command::Points);
            break;
    }

    const auto w = openAt(kSize);
    run(*w, Command::Points);
    openThroughTheMenu(*w, file);
    ASSERT_EQ(boxes, std::vector<std::string>{"End of file"});
    ASSERT_TRUE(replotSettled(*w));
    ASSERT_GE(testutil::paintedColumns(w->graphCanvas().image()), kCount);

    auto resize = [&] {
        const int width = w->graphCanvas().width();
        w->resize(kLarger);
        ASSERT_TRUE(testutil::waitUntil([&] { return w->graphCanvas().width() != width; }));
        ASSERT_TRUE(replotSettled(*w));
    };
    switch (GetParam()) {
        case Detour::Resized:
            resize();
            break;
        case Detour::CloudHitChosen:
            run(*w, Command::Cloudhit);
            break;
        case Detour::SteppedBackThenResized:
            for (int i = 0; i < kSteppedBack; ++i) run(*w, Command::StepBackOffline);
            ASSERT_EQ(w->playback().state().OfflineMsgNumber, kCount - kSteppedBack);
            resize();
            break;
        case Detour::ResizedHalfWayThenPlayed:
            run(*w, Command::GoToStartOfFile);
            for (int i = 1; i < kHalfWay; ++i) run(*w, Command::StepForwardOffline);
            ASSERT_EQ(w->playback().state().OfflineMsgNumber, kHalfWay);
            resize();
            run(*w, Command::PlayOfflineFile);
            ASSERT_EQ(w->playback().state().OfflineMsgNumber, kCount);
            break;
    }
    EXPECT_EQ(differenceAtTheNewest(graphOf(*w), reference), "");
    w->playback().closeOfflineFile();
}

INSTANTIATE_TEST_SUITE_P(Detours, OperatorDetour,
                         ::testing::Values(Detour::Resized, Detour::CloudHitChosen, Detour::SteppedBackThenResized,
                                           Detour::ResizedHalfWayThenPlayed),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// Stepping back leaves every column it lands on as playing forward drew it:
// a message whose profile could not be decoded stays missing data (white,
// with the light-red mark) instead of showing the part decoded before its
// bad character, and the columns around it are painted as they were.
TEST_F(PlayedGraph, SteppingBackLeavesEachColumnAsPlayingDrewIt) {
    constexpr int kCount = 60, kSteps = 8;
    const std::set<int> undecodable{55, 57, 58};
    useType(29);
    OleDate t = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    std::string bytes = headerLines(t);
    for (int n = 1; n <= kCount; ++n) {
        t = addSeconds(t, 15);
        std::string m = playedMessage(29, 1726, n);
        if (undecodable.count(n)) {
            // A character no sample may hold, half-way up the profile.
            const size_t at = m.find("\r\n", m.find("\r\n", m.find("\r\n") + 2) + 2) + 2 + 2000;
            ASSERT_LT(at, m.size());
            m[at] = 'z';
        }
        bytes += logRecord(t, m);
    }
    const std::string file = folders.logs + "/A6121409.DAT";
    testutil::writeFile(file, bytes + trailerLine(t));

    const auto w = openAt({900, 500});
    run(*w, Command::Points);
    openThroughTheMenu(*w, file);
    ASSERT_EQ(boxes, std::vector<std::string>{"End of file"});
    ASSERT_TRUE(replotSettled(*w));
    const QImage played = w->graphCanvas().image().copy();
    ASSERT_GE(testutil::paintedColumns(played), kCount - static_cast<int>(undecodable.size()));

    for (int step = 1; step <= kSteps; ++step) {
        run(*w, Command::StepBackOffline);
        const int message = w->playback().state().OfflineMsgNumber;
        ASSERT_EQ(message, kCount - step);
        const int column = w->core().graph.GraphColumn - 1;  // the one just painted
        const QImage now = w->graphCanvas().image();
        int differing = 0;
        for (int y = 0; y < now.height(); ++y) differing += now.pixel(column, y) != played.pixel(column, y);
        EXPECT_EQ(differing, 0) << "message " << message << (undecodable.count(message) ? " (undecodable)" : "")
                                << ", column " << column;
    }
    w->playback().closeOfflineFile();
}

}  // namespace
