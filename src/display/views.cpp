#include "display/views.h"

#include <stdexcept>

#include "display/heights.h"
#include "link/instrument.h"

namespace nb {

Views::Views(MenuState& menus, Settings& settings, GraphState& state, Axes& axes, ProfilePlot& profile,
             CloudGrid& grid, std::function<void(bool layOut)> windowChanged)
    : menus_(menus),
      s_(settings),
      st_(state),
      axes_(axes),
      profile_(profile),
      grid_(grid),
      windowChanged_(std::move(windowChanged)) {
    if (!windowChanged_) throw std::invalid_argument("Views: the window hook must be set");
}

// The KR15 keeps the mode it was switched to; the others remember theirs for
// the day the type changes back.
void Views::keepSavedCloudmode() {
    if (s_.CEILOMETER != kKR15) s_.SavedCloudmode = s_.Cloudmode;
}

// The intensity view (hits false) or the cloud-hit view (hits true); the two
// differ only in which mode they ask of the graph.
void Views::showTimeHeightGraph(bool hits) {
    menus_.mnuLinePlot = false;
    (hits ? menus_.mnuPoints : menus_.mnuCloudhit) = false;
    menus_.buttons.CloudHit = hits || s_.Cloudmode == 2;
    menus_.buttons.CloudIntensity = !hits || s_.Cloudmode == 2;
    menus_.buttons.BackScat = false;
    menus_.buttons.Split = false;
    (hits ? menus_.mnuCloudhit : menus_.mnuPoints) = true;
    surfaces_ = ViewSurfaces{true, false, false};
    axes_.updateAxisCaptions();
    const int16_t other = hits ? 0 : 1;
    bool layOut = false;
    if (s_.Cloudmode == other || menus_.mnuSplitScreen) {
        if (s_.Cloudmode == other) s_.Cloudmode = hits ? 1 : 0;
        menus_.mnuSplitScreen = false;
        layOut = true;
    }
    keepSavedCloudmode();
    windowChanged_(layOut);
}

void Views::mnuPointsClick() { showTimeHeightGraph(false); }

void Views::showCloudHitView() { showTimeHeightGraph(true); }

void Views::mnuSplitScreenClick() {
    menus_.buttons.CloudHit = false;
    menus_.buttons.CloudIntensity = false;
    menus_.buttons.BackScat = false;
    menus_.buttons.Split = true;
    (s_.Cloudmode == 1 ? menus_.mnuCloudhit : menus_.mnuPoints) = true;
    menus_.mnuLinePlot = true;
    menus_.mnuSplitScreen = true;
    // Side by side, both graphs show the same heights.
    s_.Backscatter_Y_User_Defined = s_.Clouds_Y_User_Defined;
    s_.Backscatter_Y_Low_Value = s_.Clouds_Y_Low_Value;
    s_.Backscatter_Y_High_Value = s_.Clouds_Y_High_Value;
    s_.Back_Step_Linear = s_.Step_Linear;
    computeBackscatterRanges(st_, s_);
    axes_.updateAxisCaptions();
    surfaces_ = ViewSurfaces{true, true, true};
    windowChanged_(true);
}

void Views::mnuLinePlotClick() {
    const bool wasSplit = menus_.mnuSplitScreen;
    menus_.mnuSplitScreen = false;
    surfaces_ = ViewSurfaces{false, true, false};
    // Leaving the split view resizes the time-height graph, which empties
    // it; the layout pass must still see its view mark to start the replot
    // that fills it again from the history, so the marks change afterwards.
    windowChanged_(wasSplit);
    menus_.mnuLinePlot = true;
    menus_.mnuCloudhit = false;
    menus_.buttons.CloudHit = false;
    menus_.buttons.CloudIntensity = false;
    menus_.buttons.BackScat = true;
    menus_.buttons.Split = false;
    menus_.mnuPoints = false;
    axes_.updateAxisCaptions();
    profile_.redrawBackscatterProfile();
}

void Views::toggleGrid() {
    if (timeHeightShown()) {
        if (st_.GridDrawn != 0) grid_.toggleCloudGrid();
        s_.Cloud_Show_Grid = s_.Cloud_Show_Grid == 1 ? 0 : 1;
        axes_.requestTimeLabels();
        axes_.requestHeightLabels();
        axes_.redrawAxisLabels();
    }
    if (menus_.mnuLinePlot) {
        s_.Backscatter_Show_Grid = s_.Backscatter_Show_Grid == 1 ? 0 : 1;
        computeBackscatterRanges(st_, s_);
        axes_.updateAxisCaptions();
        profile_.redrawBackscatterProfile();
    }
    windowChanged_(false);
}

void Views::mnuAutoPrintClick() { menus_.mnuAutoPrint = !menus_.mnuAutoPrint; }

}  // namespace nb
