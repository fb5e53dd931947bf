#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/cloudgrid.h"
#include "display/graphwidget.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"

using namespace nb;

namespace {

// A time-height graph 200 x 100 over rows 0..50 with its label strips, the
// grid wired as the main window wires it: RedrawAxisLabels draws it when it
// is not drawn, a scroll erases it first.
struct GridFixture {
    Canvas pic{200, 100}, xLabels{200, 20}, yLabels{33, 100};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    HitCaptions captions;
    CloudGrid grid{pic, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{&pic, &xLabels, &yLabels, nullptr, nullptr, nullptr}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    History history;
    int scrolls = 0;
    // The graph redraws the labels only when it scrolls or clears.
    TimeHeightGraph graph{pic, st, s, msg, params, captions, nullptr, GraphLinks{axes, grid, menus, history},
                          GraphWindowHooks{[] { return false; }, [this] { ++scrolls; }}};
    std::vector<int32_t> profile = std::vector<int32_t>(51, 0);
    OleDate t0 = OleDate::fromParts(2026, 3, 1, 11, 50, 0);

    explicit GridFixture(int16_t showGrid) {
        params.ProfileSamples = 50;
        s.CEILOMETER = kKR90;
        s.Message_Interval = 15;
        s.Cloud_Show_Grid = showGrid;
        s.Cloudmode = 2;
        st.CloudRowLow = 0;
        st.CloudRowHigh = 50;
        msg.SamplesPerRow = 1;
        axes.requestTimeLabels();
        axes.requestHeightLabels();
        axes.redrawAxisLabels();
    }
    // Message n: a profile whose classes change with n and a cloud hit.
    void message(int n, bool backward = false) {
        msg.MessageTime = addSeconds(t0, 15LL * n);
        for (size_t g = 0; g < profile.size(); ++g)
            profile[g] = s.Clouds_Limit[(g / 7 + static_cast<size_t>(n)) % 5] + (n % 3 == 0 ? -1000 : 0);
        captions.CloudValue = {n % 4 == 0 ? "-----" : "0" + std::to_string(1000 + 40 * (n % 9)), "-----", ""};
        if (backward)
            graph.plotGraphColumnBackward(profile, -1);
        else
            graph.plotGraphColumn(profile, n % 17 == 5 ? int16_t{0} : int16_t{-1});
    }
};

// What an invert pass straight into the graph would show: the axes' own tick
// routines drawn over a copy of it in invert mode.
QImage invertedInPlace(const GridFixture& f) {
    Canvas copy(f.pic.width(), f.pic.height());
    copy.copyFrom(f.pic, 0, 0, f.pic.width(), f.pic.height(), 0, 0);
    AxisTicks a{&copy, f.s};
    a.drawTimeAxis(f.st.GraphColumn, copy, f.msg.MessageTime, 0, -1);
    copy.drawMode = DrawMode::Invert;
    a.drawHeightAxis(rowsToThousands(f.st.CloudRowLow, f.s.Units, f.s.CEILOMETER),
                     rowsToThousands(f.st.CloudRowHigh, f.s.Units, f.s.CEILOMETER), copy, 0, -1, 0);
    return copy.image();
}

}  // namespace

TEST(CloudGrid, LooksExactlyLikeTheGridInvertedIntoTheGraph) {
    for (const int16_t preset : {int16_t{0}, int16_t{1}}) {
        GridFixture f(1);
        f.s.Step_Linear = preset;
        f.grid.toggleCloudGrid();  // erase the one drawn at start
        for (int n = 0; n < 120; ++n) f.message(n);
        const QImage graph = f.pic.image();
        f.grid.toggleCloudGrid();
        ASSERT_EQ(f.st.GridDrawn, -1);
        ASSERT_FALSE(f.grid.gridPixels().empty());
        EXPECT_EQ(f.grid.shownImage(), invertedInPlace(f)) << preset;
        EXPECT_EQ(f.pic.image(), graph) << "the graph's own pixels were touched";
        EXPECT_EQ(f.grid.gridState().Column, f.st.GraphColumn);
        EXPECT_EQ(f.grid.gridState().Time.value, f.msg.MessageTime.value);
    }
}

// Columns painted while the grid is drawn and scrolls that erase and redraw
// it (forward, and back as playback steps) leave the graph exactly as a run
// without any grid.
TEST(CloudGrid, FiftyScrollsUnderTheGridGiveThePixelsOfARunWithout) {
    GridFixture with(1), without(0);
    const int full = 200 - with.graph.margin();
    for (int n = 0; with.scrolls < 50; ++n) {
        with.message(n);
        without.message(n);
        if (n == full + 20) {
            EXPECT_EQ(with.st.GridDrawn, -1);  // redrawn after each scroll
            EXPECT_NE(with.grid.shownImage(), with.pic.image());
        }
    }
    ASSERT_EQ(with.st.GraphColumn, full + 1);
    EXPECT_EQ(with.pic.image(), without.pic.image());
    int n = 400;
    for (const int scrolled = with.scrolls; with.scrolls < scrolled + 20; --n) {
        with.message(n, true);
        without.message(n, true);
    }
    EXPECT_EQ(with.st.GridDrawn, -1);
    EXPECT_EQ(with.pic.image(), without.pic.image());
    with.grid.toggleCloudGrid();
    EXPECT_EQ(with.st.GridDrawn, 0);
    EXPECT_EQ(with.grid.shownImage(), without.grid.shownImage());
    EXPECT_EQ(with.grid.shownImage(), without.pic.image());
}

// The grid is worked out when it is looked at, not when it is drawn (a
// scrolling graph draws it anew with every message): what it shows is still
// the grid for the rows, column, time, units, preset, interval, compression
// and model of the moment it was drawn, whatever changed since. Drawing it
// leaves no request for the time labels behind, as drawing the time axis
// never does.
TEST(CloudGrid, ShowsWhatItWasDrawnForWhateverChangedSince) {
    const struct {
        const char* what;
        std::function<void(GridFixture&)> change;
    } changes[] = {
        {"rows", [](GridFixture& f) { f.st.CloudRowHigh = 30; }},
        {"column and time", [](GridFixture& f) {
             f.st.GraphColumn = 150;
             f.msg.MessageTime = addSeconds(f.t0, 7777);
         }},
        {"units", [](GridFixture& f) { f.s.Units = 1; }},
        {"preset", [](GridFixture& f) { f.s.Step_Linear = 3; }},
        {"interval", [](GridFixture& f) { f.s.Message_Interval = 60; }},
        {"compression", [](GridFixture& f) { f.s.Compress = 2; }},
        {"model", [](GridFixture& f) {
             f.s.CEILOMETER = kNX29;
             f.s.Units = 1;
         }},
    };
    for (const auto& c : changes) {
        GridFixture looked(1), later(1);
        for (GridFixture* f : {&looked, &later}) {
            for (int n = 0; n < 70; ++n) f->message(n);
            f->grid.toggleCloudGrid();
            f->axes.requestTimeLabels();
            f->axes.redrawAxisLabels();
            ASSERT_EQ(f->st.GridDrawn, -1) << c.what;
            EXPECT_FALSE(f->axes.timeLabelsRequested()) << c.what;
        }
        const std::vector<uint32_t> drawn = looked.grid.gridPixels();
        const QImage shown = looked.grid.shownImage();
        c.change(later);
        EXPECT_EQ(later.grid.gridPixels(), drawn) << c.what;
        EXPECT_EQ(later.grid.shownImage(), shown) << c.what;
    }
}

TEST(CloudGrid, EraseAfterUnitsPresetOrSizeChangedLeavesNoResidue) {
    GridFixture f(1);
    for (int n = 0; n < 60; ++n) f.message(n);
    ASSERT_EQ(f.st.GridDrawn, -1);
    ASSERT_EQ(f.grid.gridState().Units, 0);
    // Feet to metres, another preset and another interval: a second invert
    // pass would draw other lines.
    f.s.Units = 1;
    f.st.CloudRowHigh = 255;
    f.s.Step_Linear = 2;
    f.s.Message_Interval = 30;
    f.grid.toggleCloudGrid();
    EXPECT_EQ(f.grid.shownImage(), f.pic.image());

    // A graph resized under a drawn grid shows no stale lines either.
    f.grid.toggleCloudGrid();
    ASSERT_EQ(f.st.GridDrawn, -1);
    f.pic.resize(150, 80);
    EXPECT_EQ(f.grid.shownImage(), f.pic.image());
}

TEST(CloudGrid, SettingDecidesOnlyTheDrawing) {
    GridFixture f(1);
    ASSERT_EQ(f.st.GridDrawn, -1);
    // Switched off after it was drawn: the next call still takes it away.
    f.s.Cloud_Show_Grid = 0;
    f.grid.toggleCloudGrid();
    EXPECT_EQ(f.st.GridDrawn, 0);
    EXPECT_EQ(f.grid.shownImage(), f.pic.image());
    // Off and not drawn: nothing changes, not even the flag.
    f.grid.toggleCloudGrid();
    EXPECT_EQ(f.st.GridDrawn, 0);
    // A value other than 1 does not draw.
    f.s.Cloud_Show_Grid = 2;
    f.grid.toggleCloudGrid();
    EXPECT_EQ(f.st.GridDrawn, 0);
    // Clearing the graph drops the grid with it.
    f.s.Cloud_Show_Grid = 1;
    f.grid.toggleCloudGrid();
    f.graph.clearCloudGraph();
    EXPECT_EQ(f.st.GridDrawn, 0);
    EXPECT_EQ(f.grid.shownImage(), f.pic.image());
}

TEST(CloudGrid, WidgetShowsTheGraphWithTheGridOver) {
    GridFixture f(1);
    for (int n = 0; n < 30; ++n) f.message(n);
    GraphWidget w(f.pic);
    w.setGrid(&f.grid);
    w.resize(f.pic.width(), f.pic.height());
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, f.grid.shownImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(shown, f.pic.image());
}

// The shown graph is kept between repaints; every column, scroll and grid
// change must still reach it.
TEST(CloudGrid, ShownImageFollowsEveryColumnScrollAndGridChange) {
    GridFixture f(1);
    QImage fresh;
    for (int n = 0; n < 230; ++n) {
        const QImage before = f.grid.shownImage();
        f.message(n);
        if (n == 120) f.grid.toggleCloudGrid();  // taken away
        if (n == 121) f.grid.toggleCloudGrid();  // drawn again
        renderGraph(f.pic, &f.grid, fresh);
        ASSERT_EQ(f.grid.shownImage(), fresh) << "message " << n;
        ASSERT_NE(f.grid.shownImage(), before) << "message " << n;
        f.pic.writeImage(fresh);
        ASSERT_EQ(f.pic.image(), fresh) << "message " << n;
    }
    EXPECT_GT(f.scrolls, 20);
}
