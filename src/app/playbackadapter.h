#pragma once
// The measurement display as off-line playback drives it: the instant values,
// the time-height graph, its axes, the profile plot and the views, each
// drawing followed by a refresh of the window's pictures.
#include "app/windoweffects.h"
#include "display/axes.h"
#include "display/instantvalues.h"
#include "display/profileplot.h"
#include "display/timeheightgraph.h"
#include "display/views.h"
#include "files/playbackdisplay.h"
#include "model/graphstate.h"

namespace nb {

class PlaybackDisplayAdapter final : public PlaybackDisplay {
public:
    PlaybackDisplayAdapter(InstantValues& instant, TimeHeightGraph& graphPlot, Axes& axes, ProfilePlot& profilePlot,
                           Views& views, GraphState& graph, WindowEffects& window)
        : instant_(instant),
          graphPlot_(graphPlot),
          axes_(axes),
          profilePlot_(profilePlot),
          views_(views),
          graph_(graph),
          window_(window) {}

    void setTimeLabel(const std::string& text, Colour colour) override;
    void showCloudHitView() override;
    void updateInstantValues(const std::string& message) override;
    void clearInstantValues() override;
    void plotGraphColumn(const ProfileRecord& slot) override;
    void plotGraphColumnBackward(const ProfileRecord& slot) override;
    void clearCloudGraph() override;
    void redrawAxisLabels(bool redrawX, bool redrawY) override;
    void redrawBackscatterProfile() override;

private:
    InstantValues& instant_;
    TimeHeightGraph& graphPlot_;
    Axes& axes_;
    ProfilePlot& profilePlot_;
    Views& views_;
    GraphState& graph_;
    WindowEffects& window_;
};

}  // namespace nb
