#pragma once
// The four views of the main window (intensity graph, cloud-hit graph,
// backscatter profile, and the split view with both graphs), the grid toggle
// and the automatic-print mark. The view lives in the menu check marks and the
// pressed toolbar buttons of MenuState; what the time-height graph paints
// lives in Cloudmode. The window only shows the surfaces named here and lays
// itself out again when asked.
#include <functional>

#include "display/axes.h"
#include "display/cloudgrid.h"
#include "display/profileplot.h"
#include "model/graphstate.h"
#include "model/menustate.h"
#include "model/settings.h"

namespace nb {

// Which drawing surfaces the window shows.
struct ViewSurfaces {
    bool picCombination = true;  // with picXLabels and picYLabels
    bool picLines = false;       // with picXLabelsBack and picYLabelsBack
    bool picSplitSizer = false;
    bool operator==(const ViewSurfaces&) const = default;
};

class Views {
public:
    // `windowChanged` shows surfaces() on the window, then lays the window out
    // again when `layOut` is true; it must be set.
    Views(MenuState& menus, Settings& settings, GraphState& state, Axes& axes, ProfilePlot& profile,
          CloudGrid& grid, std::function<void(bool layOut)> windowChanged);

    void mnuPointsClick();       // the intensity view
    void showCloudHitView();     // the cloud-hit view
    void mnuSplitScreenClick();  // both graphs side by side
    void mnuLinePlotClick();     // the backscatter profile
    void toggleGrid();           // the toolbar's "Grid"
    void mnuAutoPrintClick();

    // The time-height graph is on screen (intensity, cloud-hit or split view).
    bool timeHeightShown() const { return !menus_.mnuLinePlot || menus_.mnuSplitScreen; }
    const ViewSurfaces& surfaces() const { return surfaces_; }

private:
    void showTimeHeightGraph(bool hits);
    void keepSavedCloudmode();

    MenuState& menus_;
    Settings& s_;
    GraphState& st_;
    Axes& axes_;
    ProfilePlot& profile_;
    CloudGrid& grid_;
    std::function<void(bool)> windowChanged_;
    ViewSurfaces surfaces_;
};

}  // namespace nb
