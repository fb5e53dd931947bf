// The four views, the grid toggle and the automatic-print mark over the
// menu record, Cloudmode and the surfaces the window shows.
#include <gtest/gtest.h>

#include <vector>

#include "display/heights.h"
#include "display/views.h"
#include "link/instrument.h"

namespace nb {
namespace {

// Members are built in declaration order, so grid, axes, plot and views each come after every
// canvas and record they take a reference to; moving one of them above its inputs would hand it an
// object not yet constructed.
struct ViewsFixture : ::testing::Test {
    Canvas graph{300, 200}, xlab{298, 27}, ylab{33, 198};
    Canvas lines{300, 200}, xback{298, 27}, yback{33, 198};
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    ProfileRing ring;
    MenuState menus;
    ValuesFrame frame;
    CloudGrid grid{graph, st, s, msg};
    Axes axes{AxesPictures{&graph, &xlab, &ylab, &lines, &xback, &yback}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    ProfilePlot plot{lines, axes, ring, msg, params, s, st};
    std::vector<bool> effects;  // layOut of every window call
    Views views{menus, s, st, axes, plot, grid, [this](bool layOut) { effects.push_back(layOut); }};

    // Before any test clicks a view, this gives a KR30 with 255 samples a full range of 255 rows
    // and computes the cloud and backscatter ranges, so the view handlers start from computed
    // ranges.
    ViewsFixture() {
        s.CEILOMETER = kKR30;
        params.ProfileSamples = 255;
        msg.SamplesPerRow = 1;
        setFullRangeRows(st, 255);
        computeCloudRanges(st, s, [] {});
        computeBackscatterRanges(st, s);
    }
};

// One entry per handler the table drives; CloudHit goes through showCloudHitView rather than a
// click procedure.
enum class View { Points, CloudHit, Split, LinePlot };

// One table row: the view chosen, then the Cloudmode and split mark it starts from, then every
// mark, button, Cloudmode, last layOut flag and set of surfaces expected afterwards.
struct ViewCase {
    View view;
    int16_t cloudmode;
    bool splitBefore;
    // Expected afterwards
    bool points, cloudhit, linePlot, split;
    bool btnHit, btnIntensity, btnBack, btnSplit;
    int16_t newCloudmode;
    bool layOut;
    ViewSurfaces surfaces;
};

class ViewTable : public ViewsFixture, public ::testing::WithParamInterface<ViewCase> {};

// Both graph marks are cleared before the click, so the expected points and cloudhit marks come
// only from the handler and the row's starting state.
TEST_P(ViewTable, ChecksButtonsModeAndLayout) {
    const ViewCase& c = GetParam();
    s.Cloudmode = c.cloudmode;
    menus.mnuSplitScreen = c.splitBefore;
    menus.mnuCloudhit = false;
    menus.mnuPoints = false;
    switch (c.view) {
        case View::Points: views.mnuPointsClick(); break;
        case View::CloudHit: views.showCloudHitView(); break;
        case View::Split: views.mnuSplitScreenClick(); break;
        case View::LinePlot: views.mnuLinePlotClick(); break;
    }
    EXPECT_EQ(menus.mnuPoints, c.points);
    EXPECT_EQ(menus.mnuCloudhit, c.cloudhit);
    EXPECT_EQ(menus.mnuLinePlot, c.linePlot);
    EXPECT_EQ(menus.mnuSplitScreen, c.split);
    EXPECT_EQ(menus.buttons.CloudHit, c.btnHit);
    EXPECT_EQ(menus.buttons.CloudIntensity, c.btnIntensity);
    EXPECT_EQ(menus.buttons.BackScat, c.btnBack);
    EXPECT_EQ(menus.buttons.Split, c.btnSplit);
    EXPECT_EQ(s.Cloudmode, c.newCloudmode);
    // Only the last window call is compared, and the assertion stops the row before back() could
    // be taken on an empty vector.
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back(), c.layOut);
    EXPECT_EQ(views.surfaces(), c.surfaces);
}

// Each triple is a ViewSurfaces value in its own field order; kBoth, with every field true, is
// expected only after the split view.
constexpr ViewSurfaces kGraph{true, false, false}, kLines{false, true, false}, kBoth{true, true, true};

// Points rows traced: Cloudmode 1 becomes 0 and asks for a layout; Cloudmode 0 or 2 stays and asks
// for none unless the split mark was set before the click.
INSTANTIATE_TEST_SUITE_P(
    Views, ViewTable,
    ::testing::Values(
        //        view            mode split  pts    hit    line   split  bHit   bInt   bBack  bSplit mode layOut
        ViewCase{View::Points, 0, false, true, false, false, false, false, true, false, false, 0, false, kGraph},
        ViewCase{View::Points, 1, false, true, false, false, false, false, true, false, false, 0, true, kGraph},
        ViewCase{View::Points, 2, false, true, false, false, false, true, true, false, false, 2, false, kGraph},
        ViewCase{View::Points, 2, true, true, false, false, false, true, true, false, false, 2, true, kGraph},
        ViewCase{View::CloudHit, 0, false, false, true, false, false, true, false, false, false, 1, true, kGraph},
        ViewCase{View::CloudHit, 1, false, false, true, false, false, true, false, false, false, 1, false, kGraph},
        ViewCase{View::CloudHit, 2, false, false, true, false, false, true, true, false, false, 2, false, kGraph},
        ViewCase{View::CloudHit, 1, true, false, true, false, false, true, false, false, false, 1, true, kGraph},
        ViewCase{View::Split, 0, false, true, false, true, true, false, false, false, true, 0, true, kBoth},
        ViewCase{View::Split, 1, false, false, true, true, true, false, false, false, true, 1, true, kBoth},
        ViewCase{View::Split, 2, false, true, false, true, true, false, false, false, true, 2, true, kBoth},
        ViewCase{View::LinePlot, 0, false, false, false, true, false, false, false, true, false, 0, false, kLines},
        ViewCase{View::LinePlot, 1, true, false, false, true, false, false, false, true, false, 1, true, kLines}));

// Splitting from the cloud-hit view with Cloudmode 2 keeps the cloud-hit mark, sets the points
// mark as well, and copies the graph's height range and step into the backscatter keys.
TEST_F(ViewsFixture, SplitKeepsAnOldCloudHitMarkAndTakesTheGraphHeights) {
    menus.mnuCloudhit = true;
    s.Cloudmode = 2;
    s.Clouds_Y_User_Defined = -1;
    s.Clouds_Y_Low_Value = 1000;
    s.Clouds_Y_High_Value = 9000;
    s.Step_Linear = 2;
    views.mnuSplitScreenClick();
    EXPECT_TRUE(menus.mnuCloudhit);
    EXPECT_TRUE(menus.mnuPoints);
    EXPECT_EQ(s.Backscatter_Y_User_Defined, -1);
    EXPECT_EQ(s.Backscatter_Y_Low_Value, 1000);
    EXPECT_EQ(s.Backscatter_Y_High_Value, 9000);
    EXPECT_EQ(s.Back_Step_Linear, 2);
}

// Leaving the split view resizes the time-height graph; the layout pass that
// does it must still find the graph's view mark, or it starts no replot and
// the graph stays empty when it is shown again.
TEST_F(ViewsFixture, LeavingTheSplitViewLaysOutBeforeTheGraphMarksGo) {
    // The two graph marks as a layout pass finds them.
    struct Pass {
        bool points, cloudhit;
    };
    for (const int16_t mode : {int16_t{0}, int16_t{1}}) {
        s.Cloudmode = mode;
        menus.mnuPoints = menus.mnuCloudhit = false;
        views.mnuSplitScreenClick();
        std::vector<Pass> passes;
        // A second Views on the same records, whose hook keeps only the calls that lay out, so
        // passes holds just the layouts of one mnuLinePlotClick.
        Views watched{menus, s, st, axes, plot, grid, [&](bool layOut) {
                          if (layOut) passes.push_back({menus.mnuPoints, menus.mnuCloudhit});
                      }};
        watched.mnuLinePlotClick();
        // There must be exactly one layout pass, and during it Cloudmode 0 still shows the points
        // mark and Cloudmode 1 the cloud-hit mark.
        ASSERT_EQ(passes.size(), 1u) << "mode " << mode;
        EXPECT_EQ(passes[0].points, mode == 0) << "mode " << mode;
        EXPECT_EQ(passes[0].cloudhit, mode == 1) << "mode " << mode;
        EXPECT_FALSE(menus.mnuPoints || menus.mnuCloudhit) << "the profile view clears both marks afterwards";
    }
}

// Switching to the cloud-hit view copies Cloudmode 1 into SavedCloudmode; on the KR15, the points
// click changes Cloudmode to 0 but leaves the saved 1.
TEST_F(ViewsFixture, SavedCloudmodeFollowsExceptOnTheKR15) {
    s.Cloudmode = 0;
    s.SavedCloudmode = 0;
    views.showCloudHitView();
    EXPECT_EQ(s.SavedCloudmode, 1);
    s.CEILOMETER = kKR15;
    views.mnuPointsClick();
    EXPECT_EQ(s.Cloudmode, 0);
    EXPECT_EQ(s.SavedCloudmode, 1) << "the KR15 leaves the saved mode alone";
}

// A stored 7 is not taken as on: the first toggle turns it to 1.
TEST_F(ViewsFixture, GridToggleSwitchesTheGridsOfTheShownGraphs) {
    views.mnuPointsClick();
    s.Cloud_Show_Grid = 7;  // an edited file
    views.toggleGrid();
    EXPECT_EQ(s.Cloud_Show_Grid, 1);
    EXPECT_NE(st.GridDrawn, 0) << "the axes draw the grid once it is switched on";
    EXPECT_EQ(s.Backscatter_Show_Grid, 0) << "the profile plot is not shown";
    views.toggleGrid();
    EXPECT_EQ(s.Cloud_Show_Grid, 0);
    EXPECT_EQ(st.GridDrawn, 0);

    // The split view shows both graphs, so one toggle reaches both grid settings.
    views.mnuSplitScreenClick();
    views.toggleGrid();
    EXPECT_EQ(s.Cloud_Show_Grid, 1);
    EXPECT_EQ(s.Backscatter_Show_Grid, 1) << "the split view toggles both";

    // The line plot hides the time-height graph, so the toggle reaches only the backscatter grid
    // and turns it from 1 to 0.
    views.mnuLinePlotClick();
    views.toggleGrid();
    EXPECT_EQ(s.Cloud_Show_Grid, 1) << "the hidden time-height graph keeps its grid";
    EXPECT_EQ(s.Backscatter_Show_Grid, 0);
}

// The automatic-print mark flips on each click, and a Views given an empty window hook throws
// invalid_argument at construction.
TEST_F(ViewsFixture, AutoPrintReversesItsMarkAndAMissingHookIsRefused) {
    views.mnuAutoPrintClick();
    EXPECT_TRUE(menus.mnuAutoPrint);
    views.mnuAutoPrintClick();
    EXPECT_FALSE(menus.mnuAutoPrint);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_THROW((Views{menus, s, st, axes, plot, grid, {}}), std::invalid_argument);
}

}  // namespace
}  // namespace nb
