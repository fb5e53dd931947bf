#pragma once
// The program without its window: the program-wide records, the services,
// and the logic objects wired to one another. Window effects go through
// WindowEffects; the main window owns one core and shows what it holds.
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/roadadapters.h"
#include "app/windoweffects.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "display/cloudgrid.h"
#include "display/instantvalues.h"
#include "display/profileplot.h"
#include "display/replot.h"
#include "display/skycondition.h"
#include "display/timeheightgraph.h"
#include "display/views.h"
#include "files/export.h"
#include "files/logfile.h"
#include "files/playback.h"
#include "link/comkrline.h"
#include "link/messagehandler.h"
#include "link/messagewindow.h"
#include "link/portcontroller.h"
#include "link/receiveclock.h"
#include "link/statusenquiry.h"
#include "app/settingsfile.h"
#include "app/statusbar.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "model/menustate.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/skylayers.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/diskspace.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/waiter.h"

namespace nb {

class TerminalWindow;

class ProgramCore : public ClockTimer {
public:
    // The play loop reaches the event loop once in this many milliseconds
    // at most: Stop, a resize or the showing of a frame wait no longer.
    static constexpr int kPlaybackYieldMs = 1;

    // `clock` and `beeper`: the system's when null (tests pass fakes). The
    // sky panel is the main window's; it lives as long as the core.
    ProgramCore(WindowEffects& window, SkyPanelSink& skyPanel, Clock* clock, Beeper* beeper);
    ~ProgramCore();
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    // The settings file the port numbers are looked up in (set once the
    // instance is claimed).
    void setSettingsFile(const ProfileFile* file) { settingsFile_ = file; }

    // The one-second clock (tmrClock).
    void tmrClockTimer();
    void startClock() override { tmrClock_.start(1000); }
    void stopClock() override { tmrClock_.stop(); }

    // Log On / Log Off; the log files set the marks from the real state.
    void logCommand(bool on);
    // RedrawAxisLabels after asking for the time (x) and/or height (y) labels.
    void redrawAxisLabels(bool redrawX, bool redrawY);
    // ComputeCloudRanges (clearing the graph when the range changed).
    void computeCloudRanges();
    // UpdateStatusText.
    void updateStatusText();

    // What the window tests look at and nothing else reads.
    const SkyCondition& skyLayers() const { return skyLayers_; }
    const HitCaptions& hitCaptions() const { return hitCaptions_; }
    bool replotBusy() const { return replot_ && replot_->busy(); }
    bool clockRunning() const { return tmrClock_.isActive(); }

    // The members below stay in the order they are built in (and torn down in
    // reverse); those the main window works with are public, those only the
    // core itself wires are private where they stand.

    // Before the records: the status bar's model beeps through it.
private:
    SystemBeeper systemBeeper_;
public:
    Beeper& beeper;

    // Records
    Settings settings;
    WindowAndPort windowAndPort;
    InstrumentParams params;
    CurrentMessage current;
    LinkState link;
    ProfileRing ring;
    // The live messages, or the columns an open off-line file drew.
    History history;
    GraphState graph;
    MenuState menuState;
private:
    SkyCondition skyLayers_;
public:
    MessageWindowText messageWindow;
    StatusMessageText statusText;
    PlaybackState playbackState;
    StatusBarModel panels;
private:
    HitCaptions hitCaptions_;  // the values' captions, read by the graph and the replot
    ValuesFrame valuesFrame_;  // fraValues: written by the values and the axes
public:
    std::string windowTitle;

    // Services
private:
    SystemClock systemClock_;
public:
    Clock& clock;
    EventLoopWaiter waiter;
    // The play loop's: it yields after nearly every message, far more often
    // than anything can happen in between. Real time, also under a test's clock.
    ThrottledWaiter playbackWaiter{waiter, systemClock_, kPlaybackYieldMs};
private:
    PosixFileWriter fileWriter_;
    SystemProcessStarter processStarter_;
public:
    SystemDiskSpace diskSpace;
private:
    QTimer tmrClock_;
public:
    QTimer resizeTimer;  // the debounced replot after a layout pass

    // Drawing surfaces
    Canvas picCombination, picXLabels, picYLabels;
    Canvas picLines, picXLabelsBack, picYLabelsBack;

    // Logic, in the order it is built
    std::unique_ptr<ComKRLine> com;
    std::unique_ptr<PortController> port;
    std::unique_ptr<LogFiles> logs;
private:
    std::unique_ptr<LogFilesRoad> logRoad_;
public:
    std::unique_ptr<StatusEnquiry> enquiry;
    std::unique_ptr<CloudGrid> grid;
    std::unique_ptr<Axes> axes;
    std::unique_ptr<TimeHeightGraph> graphPlot;
    std::unique_ptr<ProfilePlot> profilePlot;
    std::unique_ptr<SkyConditionDisplay> sky;
    std::unique_ptr<InstantValues> instant;
    std::unique_ptr<Views> views;
private:
    std::unique_ptr<HistoryReplot> replot_;
    std::unique_ptr<WindowGraphs> graphs_;
    std::unique_ptr<MessageHandler> handler_;
public:
    std::unique_ptr<ExcelExport> excel;
    std::unique_ptr<Playback> playback;
private:
    std::unique_ptr<PlaybackGateOf> playbackGate_;
    std::unique_ptr<ReceiveClock> receiveClock_;

public:
    // PrintGraph, set by the window that owns the printer: true when the
    // page went out. Unset, nothing is printed and the graph is kept.
    std::function<bool()> printGraph;
    // frmTerminal while its modal run lasts: the serial events go to it.
    TerminalWindow* terminal = nullptr;

private:
    void buildLink();
    void buildDisplay(SkyPanelSink& skyPanel);
    void buildMessageRoad();
    void buildPlayback();
    void buildReceiveClock();

    WindowEffects& win_;
    const ProfileFile* settingsFile_ = nullptr;
};

}  // namespace nb
