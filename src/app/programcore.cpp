/*
 * Builds and wires the windowless program: the injected clock and beeper, or the system ones when
 * null, then the link, the display, the message road, the playback and the receive clock. Each
 * build step takes references to objects made by the steps before it. tmrClock_ drives the receive
 * clock once a second, and resizeTimer drives the debounced replot. Both timers are stopped before
 * teardown.
 */
#include "app/programcore.h"

#include "display/heights.h"
#include "link/status.h"
#include "link/terminalwindow.h"
#include "platform/palette.h"
#include "platform/serialports.h"

namespace nb {

// The panels' port test reads com each time it is asked. Until buildLink has made com, it reports
// the port as closed.
ProgramCore::ProgramCore(WindowEffects& window, SkyPanelSink& skyPanel, Clock* clockIn, Beeper* beeperIn)
    : beeper(beeperIn ? *beeperIn : systemBeeper_),
      panels(beeper, [this] { return com && com->portOpen(); }),
      clock(clockIn ? *clockIn : systemClock_),
      win_(window) {
    current.SamplesPerRow = 1.0;
    // Only the interval is set here; nothing in this constructor starts the timer.
    resizeTimer.setInterval(100);
    buildLink();
    buildDisplay(skyPanel);
    buildMessageRoad();
    buildPlayback();
    // Must follow buildPlayback, because the playback gate is made from *playback.
    buildReceiveClock();
    QObject::connect(&tmrClock_, &QTimer::timeout, [this] { tmrClockTimer(); });
    // A failing replot tick stops the timer, so the error box appears once instead of every 100
    // ms. The pictures are refreshed whether or not the tick failed.
    QObject::connect(&resizeTimer, &QTimer::timeout, [this] {
        try {
            replot_->resizeTimerTick();
        } catch (const RuntimeError& e) {
            resizeTimer.stop();
            win_.showErrorBox(e);
        } catch (...) {
            resizeTimer.stop();
            // Any other exception is turned into a RuntimeError so it can use the same error box.
            win_.showErrorBox(asRuntimeError(std::current_exception()));
        }
        win_.refreshPictures();
    });
}

ProgramCore::~ProgramCore() {
    // The timers stop while every member still exists, so no timeout can reach an object already
    // torn down.
    tmrClock_.stop();
    resizeTimer.stop();
}

void ProgramCore::buildLink() {
    com = std::make_unique<ComKRLine>([this](int16_t n) {
        return resolvePortDevice(n, [this](const std::string& key) {
            // With no settings file set yet, every port key reads as an empty string.
            return settingsFile_ ? settingsFile_->readString("Ports", key, "") : std::string();
        });
    });
    // The line is about to go: what it still holds goes to whoever reads it.
    com->onLineLosing = [this] {
        // Before the line goes, its pending input is drained to the terminal when one is active.
        // Otherwise one last receive tick runs, unless a replot is busy.
        if (link.TerminalActive) {
            if (terminal) terminal->takeInput();
        } else if (receiveClock_ && !(replot_ && replot_->busy())) {
            receiveClock_->tick();
        }
    };
    com->onLineLost = [this](const std::string& reason) {
        messageWindow.add("Receiving Error, got the following message\r\n" + reason);
        panels.setErrorsPanel("Port lost", kColourRed);
        if (port) port->portLost();
    };

    PortHooks portHooks;
    portHooks.marksChanged = [this](const PortMarks& m) {
        // Each port mark is copied to both the menu check and the toolbar's pressed state before
        // the window and the terminal are told.
        menuState.mnuOpenPort = m.openPortChecked;
        menuState.mnuClosePort = m.closePortChecked;
        menuState.buttons.OpenPort = m.openPortChecked;
        menuState.buttons.ClosePort = m.closePortChecked;
        win_.showMenuState();
        win_.statusTextChanged();
        if (terminal) terminal->portMarksChanged();
    };
    portHooks.terminalOnComm = [this] {
        if (terminal) terminal->onComm();
    };
    portHooks.showError = [this](const RuntimeError& e) { win_.showErrorBox(e); };
    portHooks.addToMessageWindow = [this](const std::string& t) { messageWindow.add(t); };
    port = std::make_unique<PortController>(*com, waiter, clock, panels, settings, link, current, portHooks);
    // This is set only after port exists, because the handler dereferences it.
    com->onComm = [this] { port->comKRLineOnComm(); };

    LogHooks logHooks;
    logHooks.menuStateChanged = [this] { win_.showMenuState(); };
    logHooks.captionChanged = [this] { win_.showCaption(); };
    logHooks.showError = [this](const RuntimeError& e) { win_.showErrorBox(e); };
    logHooks.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    logs = std::make_unique<LogFiles>(settings, menuState, panels, clock, fileWriter_, processStarter_, diskSpace,
                                      logHooks);
    // enquiry, the message handler and the receive clock all write logs through this wrapper, so
    // it must be built before them.
    logRoad_ = std::make_unique<LogFilesRoad>(*logs);

    StatusEnquiryHooks eh;
    eh.showStatusWindowBusy = [this] { win_.statusWindowBusy(true); };
    eh.restoreStatusWindowPointer = [this] { win_.statusWindowBusy(false); };
    eh.setMainWindowEnabled = [this](bool on) { win_.setMainWindowEnabled(on); };
    eh.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    enquiry = std::make_unique<StatusEnquiry>(*com, waiter, clock, panels, settings, current, link, statusText,
                                              *logRoad_, eh);
}

void ProgramCore::buildDisplay(SkyPanelSink& skyPanel) {
    AxesPictures pictures;
    pictures.picCombination = &picCombination;
    pictures.picXLabels = &picXLabels;
    pictures.picYLabels = &picYLabels;
    pictures.picLines = &picLines;
    pictures.picXLabelsBack = &picXLabelsBack;
    pictures.picYLabelsBack = &picYLabelsBack;
    // The grid comes before the axes, and the axes before the graph, the profile plot and the
    // views, because each later one holds the earlier ones.
    grid = std::make_unique<CloudGrid>(picCombination, graph, settings, current);
    // The values frame names the unit the axes were last drawn in.
    axes = std::make_unique<Axes>(pictures, graph, settings, current, AxesLinks{*grid, menuState, valuesFrame_},
                                  AxesHooks{[this] {
                                      win_.valuesChanged();
                                      win_.showAxisCaptions();
                                  }});
    graphPlot = std::make_unique<TimeHeightGraph>(
        picCombination, graph, settings, current, params, hitCaptions_, &panels,
        GraphLinks{*axes, *grid, menuState, history},
        GraphWindowHooks{[this] { return printGraph && printGraph(); }, [this] { win_.picturesDrawn(); }});
    profilePlot = std::make_unique<ProfilePlot>(picLines, *axes, ring, current, params, settings, graph);
    sky = std::make_unique<SkyConditionDisplay>(skyLayers_, settings.Cloud_Amount, settings.CEILOMETER, skyPanel);
    instant = std::make_unique<InstantValues>(
        settings, graph, current, params,
        ValuesLinks{hitCaptions_, valuesFrame_, link, *axes, *graphPlot, history, *sky, &panels},
        InstantValuesHooks{[this] { win_.valuesChanged(); }, [this] { win_.statusTextChanged(); },
                           [this] { win_.layOut(); }});
    views = std::make_unique<Views>(menuState, settings, graph, *axes, *profilePlot, *grid,
                                    [this](bool layOut) { win_.viewChanged(layOut); });

    ReplotHooks rh;
    rh.stopResizeTimer = [this] { resizeTimer.stop(); };
    rh.replotFinished = [this] {
        win_.valuesChanged();
        win_.refreshPictures();
    };
    replot_ = std::make_unique<HistoryReplot>(history, *graphPlot, *axes, graph, settings, current, hitCaptions_,
                                             waiter, panels, rh);
}

void ProgramCore::buildMessageRoad() {
    // The message handler needs instant, graphs_, logRoad_, port and enquiry, which is why this
    // runs after buildLink and buildDisplay.
    graphs_ = std::make_unique<WindowGraphs>(*instant, *graphPlot, *profilePlot, *views, *axes, win_);
    handler_ = std::make_unique<MessageHandler>(settings, params, current, link, ring, history, panels, clock,
                                               messageWindow,
                                               MessageRoad{*instant, *graphs_, *logRoad_, *port, *enquiry, menuState});
}

// After the playback: the clock stands still while a file plays.
void ProgramCore::buildReceiveClock() {
    playbackGate_ = std::make_unique<PlaybackGateOf>(*playback);
    receiveClock_ = std::make_unique<ReceiveClock>(
        *com, clock, settings, params, current, link, panels,
        ReceiveRoad{*handler_, *instant, *logRoad_, *port, *playbackGate_, graph});
}

void ProgramCore::tmrClockTimer() {
    // A replot yields to the event loop; no message is handled in its middle.
    if (!receiveClock_ || replot_->busy()) return;
    // For example, with 5 messages handed over before the tick and 6 after, the pictures refresh;
    // if the count is still 5, they do not.
    const unsigned long taken = receiveClock_->messagesHandedOver();
    receiveClock_->tick();
    // Only a message draws on the pictures; a quiet second changes labels,
    // which repaint themselves, and repainting every graph each second was
    // most of what the program cost while it waited.
    if (receiveClock_->messagesHandedOver() != taken) win_.refreshPictures();
}

void ProgramCore::logCommand(bool on) {
    if (on)
        logs->mnuLogOnClick();
    else
        logs->mnuLogOffClick();
}

void ProgramCore::redrawAxisLabels(bool redrawX, bool redrawY) { graphs_->redrawAxisLabels(redrawX, redrawY); }

void ProgramCore::computeCloudRanges() {
    // The callback clears the graph.
    nb::computeCloudRanges(graph, settings, [this] { graphPlot->clearCloudGraph(); });
}

void ProgramCore::updateStatusText() {
    // The text is recomputed from the settings, the current message and the link state, then the
    // window is told it changed.
    current.StatusText = statusTextOf(settings, current, link);
    win_.statusTextChanged();
}

}  // namespace nb
