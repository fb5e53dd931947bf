#pragma once
// The message road's collaborators that live beside the link rather than
// above one object: the log files seen as the road's log, the playback seen
// as the receive clock's gate, and the graphs with the window that shows
// them. Each holds references only; what it adds is the window's refresh.
#include "app/windoweffects.h"
#include "display/axes.h"
#include "display/profileplot.h"
#include "display/timeheightgraph.h"
#include "display/views.h"
#include "files/logfile.h"
#include "files/playback.h"
#include "link/messageroad.h"
#include "model/graphstate.h"

namespace nb {

class LogFilesRoad final : public MessageLog {
public:
    explicit LogFilesRoad(LogFiles& logs) : logs_(logs) {}

    bool loggingOn() const override;
    void appendStatusLog(const std::string& bytes) override;
    bool logOk() const override;
    void writeMessageToLog(const std::string& framed) override;
    void rollLogSliceIfDue() override;
    long long logDriveFreeBytes() const override;

private:
    LogFiles& logs_;
};

class PlaybackGateOf final : public PlaybackGate {
public:
    explicit PlaybackGateOf(const Playback& playback) : playback_(playback) {}
    bool playing() const override { return playback_.playing(); }

private:
    const Playback& playback_;
};

// The graphs, each change followed by the window showing the new pixels or
// menu marks.
class WindowGraphs final : public MessageGraphs {
public:
    WindowGraphs(TimeHeightGraph& graph, ProfilePlot& profile, Views& views, Axes& axes, GraphState& state,
                 WindowEffects& window)
        : graph_(graph), profile_(profile), views_(views), axes_(axes), st_(state), win_(window) {}

    void plotGraphColumn(const ProfileRecord& slot) override;
    void redrawBackscatterProfile() override;
    void showCloudHitView() override;
    void redrawAxisLabels(bool redrawX, bool redrawY) override;
    void formResize() override { win_.layOut(); }

private:
    TimeHeightGraph& graph_;
    ProfilePlot& profile_;
    Views& views_;
    Axes& axes_;
    GraphState& st_;
    WindowEffects& win_;
};

}  // namespace nb
