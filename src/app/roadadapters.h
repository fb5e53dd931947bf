#pragma once
// The message road's collaborators that live beside the link rather than
// above one object: the log files seen as the road's log, the playback seen
// as the receive clock's gate, and the graphs with the window that shows
// them. Each holds references only; what it adds is the window's refresh.
#include "app/windoweffects.h"
#include "display/axes.h"
#include "display/instantvalues.h"
#include "display/profileplot.h"
#include "display/timeheightgraph.h"
#include "display/views.h"
#include "files/logfile.h"
#include "files/playback.h"
#include "files/playbackdisplay.h"
#include "link/messageroad.h"

namespace nb {

class LogFilesRoad final : public MessageLog {
public:
    explicit LogFilesRoad(LogFiles& logs) : logs_(logs) {}

    bool loggingOn() const override;
    void appendStatusLog(const std::string& bytes) override;
    bool logOk() const override;
    bool takeStatusLogFailure() override;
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

// The measurement display as the message road and playback drive it, each
// drawing followed by the window showing the new pixels (within a frame) or
// menu marks.
class WindowGraphs final : public PlaybackDisplay {
public:
    WindowGraphs(InstantValues& instant, TimeHeightGraph& graph, ProfilePlot& profile, Views& views, Axes& axes,
                 WindowEffects& window)
        : instant_(instant), graph_(graph), profile_(profile), views_(views), axes_(axes), win_(window) {}

    void plotGraphColumn(const ProfileRecord& slot) override;
    void redrawBackscatterProfile() override;
    void showCloudHitView() override;
    void redrawAxisLabels(bool redrawX, bool redrawY) override;
    void formResize() override { win_.layOut(); }
    void setTimeLabel(const std::string& text, Colour colour) override { instant_.setDateTime(text, colour); }
    void updateInstantValues(const std::string& message) override { instant_.updateInstantValues(message); }
    void clearInstantValues() override { instant_.clearInstantValues(); }
    void plotGraphColumnBackward(const ProfileRecord& slot) override;
    void clearCloudGraph() override;
    std::string cloudValueCaption(size_t index) const override { return instant_.cloudValueCaption(index); }
    std::string cloudTextCaption(size_t index) const override { return instant_.cloudTextCaption(index); }

private:
    InstantValues& instant_;
    TimeHeightGraph& graph_;
    ProfilePlot& profile_;
    Views& views_;
    Axes& axes_;
    WindowEffects& win_;
};

}  // namespace nb
