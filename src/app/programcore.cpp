#include "app/programcore.h"

#include "display/heights.h"
#include "link/status.h"
#include "link/terminalwindow.h"
#include "platform/palette.h"
#include "platform/serialports.h"

namespace nb {

ProgramCore::ProgramCore(WindowEffects& window, SkyPanelSink& skyPanel, Clock* clockIn, Beeper* beeperIn)
    : beeper(beeperIn ? *beeperIn : systemBeeper),
      panels(beeper, [this] { return com && com->portOpen(); }),
      clock(clockIn ? *clockIn : systemClock),
      win_(window) {
    current.SamplesPerRow = 1.0;
    resizeTimer.setInterval(100);
    buildLink();
    buildDisplay(skyPanel);
    buildMessageRoad();
    buildPlayback();
    QObject::connect(&tmrClock, &QTimer::timeout, [this] { tmrClockTimer(); });
    QObject::connect(&resizeTimer, &QTimer::timeout, [this] {
        try {
            replot->resizeTimerTick();
        } catch (const RuntimeError& e) {
            resizeTimer.stop();
            win_.showErrorBox(e);
        } catch (...) {
            resizeTimer.stop();
            win_.showErrorBox(asRuntimeError(std::current_exception()));
        }
        win_.refreshPictures();
    });
}

ProgramCore::~ProgramCore() {
    tmrClock.stop();
    resizeTimer.stop();
}

bool ProgramCore::loggingOn() const { return logs->loggingOn(); }
void ProgramCore::appendStatusLog(const std::string& bytes) { logs->writeStatusText(bytes); }

void ProgramCore::buildLink() {
    com = std::make_unique<ComKRLine>([this](int16_t n) {
        return resolvePortDevice(n, [this](const std::string& key) {
            return settingsFile_ ? settingsFile_->readString("Ports", key, "") : std::string();
        });
    });
    // The line is about to go: what it still holds goes to whoever reads it.
    com->onLineLosing = [this] {
        if (link.TerminalActive) {
            if (terminal) terminal->takeInput();
        } else if (receiveClock && !(replot && replot->busy())) {
            receiveClock->tick();
        }
    };
    com->onLineLost = [this](const std::string& reason) {
        messageWindow.add("Receiving Error, got the following message\r\n" + reason);
        panels.setErrorsPanel("Port lost", kColourRed);
        if (port) port->portLost();
    };

    PortHooks portHooks;
    portHooks.marksChanged = [this](const PortMarks& m) {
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
    com->onComm = [this] { port->comKRLineOnComm(); };

    LogHooks logHooks;
    logHooks.setLogMenus = [this](bool on) { setLogMarks(on); };
    logHooks.setLogButton = [this](bool pressed) {
        menuState.buttons.Log = pressed;
        win_.showMenuState();
    };
    logHooks.setCaption = [this](const std::string& t, const std::string& path) { win_.setCaption(t, path); };
    logHooks.showError = [this](const RuntimeError& e) { win_.showErrorBox(e); };
    logHooks.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    logs = std::make_unique<LogFiles>(settings, panels, clock, fileWriter, processStarter, diskSpace, logHooks);

    StatusEnquiryHooks eh;
    eh.showStatusWindowBusy = [this] { win_.statusWindowBusy(true); };
    eh.restoreStatusWindowPointer = [this] { win_.statusWindowBusy(false); };
    eh.setMainWindowEnabled = [this](bool on) { win_.setMainWindowEnabled(on); };
    eh.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    enquiry = std::make_unique<StatusEnquiry>(*com, waiter, clock, panels, settings, current, link, statusText,
                                              static_cast<StatusLog&>(*this), eh);
}

void ProgramCore::buildDisplay(SkyPanelSink& skyPanel) {
    AxesPictures pictures;
    pictures.picCombination = &picCombination;
    pictures.picXLabels = &picXLabels;
    pictures.picYLabels = &picYLabels;
    pictures.picLines = &picLines;
    pictures.picXLabelsBack = &picXLabelsBack;
    pictures.picYLabelsBack = &picYLabelsBack;
    axes = std::make_unique<Axes>(pictures, graph, settings, current);
    instant = std::make_unique<InstantValues>(settings, graph, current, params, &panels);
    graphPlot = std::make_unique<TimeHeightGraph>(picCombination, graph, settings, current, params, instant->captions,
                                                  &panels);
    profilePlot = std::make_unique<ProfilePlot>(picLines, *axes, ring, current, params, settings, graph);
    grid = std::make_unique<CloudGrid>(picCombination, graph, settings, current);
    sky = std::make_unique<SkyConditionDisplay>(skyLayers, settings.Cloud_Amount, settings.CEILOMETER, skyPanel);
    views = std::make_unique<Views>(menuState, settings, graph, *axes, *profilePlot, *grid,
                                    [this](bool layOut) { win_.viewChanged(layOut); });

    graphPlot->hooks.redrawAxisLabels = [this] { redrawAxisLabels(false, false); };
    graphPlot->hooks.toggleCloudGrid = [this] { grid->toggleCloudGrid(); };
    graphPlot->hooks.emptyHistory = [this] { history.clear(); };
    graphPlot->hooks.autoPrintChecked = [this] { return menuState.mnuAutoPrint; };
    graphPlot->hooks.printGraph = [this] { return printGraph && printGraph(); };

    axes->hooks.toggleCloudGrid = [this] { grid->toggleCloudGrid(); };
    axes->hooks.setValuesCaption = [this](const std::string& c) { instant->setValuesCaption(c); };
    axes->hooks.linePlotChecked = [this] { return menuState.mnuLinePlot; };
    axes->hooks.splitScreenChecked = [this] { return menuState.mnuSplitScreen; };
    axes->hooks.captionsChanged = [this] { win_.showAxisCaptions(); };

    instant->hooks.updateStatusText = [this] { updateStatusText(); };
    instant->hooks.updateAxisCaptions = [this] { axes->updateAxisCaptions(); };
    instant->hooks.computeCloudRanges = [this] { computeCloudRanges(); };
    instant->hooks.computeBackscatterRanges = [this] { computeBackscatterRanges(graph, settings); };
    instant->hooks.convertStoredHeights = [this] { convertStoredHeights(history, settings.Units); };
    instant->hooks.formResize = [this] { win_.layOut(); };
    instant->hooks.updateSkyCondition = [this](const std::string& t) { sky->updateFromMessage(t, current.MsgType); };
    instant->hooks.clearSkyCondition = [this] { sky->clearPanelAndWindow(); };

    ReplotHooks rh;
    rh.stopResizeTimer = [this] { resizeTimer.stop(); };
    rh.replotFinished = [this] {
        if (instant->changed) instant->changed();
        win_.refreshPictures();
    };
    replot = std::make_unique<HistoryReplot>(history, *graphPlot, *axes, graph, settings, current, instant->captions,
                                             waiter, panels, rh);
}

void ProgramCore::buildMessageRoad() {
    MessageHandler::Hooks h;
    h.updateInstantValues = [this](const std::string& framed) { instant->updateInstantValues(framed); };
    h.cloudValueCaption = [this](int i) { return instant->captions.CloudValue[static_cast<size_t>(i)]; };
    h.cloudTextCaption0 = [this] { return instant->captions.lblCloudtext[0]; };
    h.linePlotChecked = [this] { return menuState.mnuLinePlot; };
    h.redrawBackscatterProfile = [this] {
        profilePlot->redrawBackscatterProfile();
        win_.refreshPictures();
    };
    h.plotGraphColumn = [this](const ProfileRecord& r) { plotColumn(r); };
    h.logOn = [this] { return logs->loggingOn(); };
    h.logOk = [this] { return logs->state.LogOk != 0; };
    h.writeMessageToLog = [this](const std::string& framed) { logs->writeMessageToLog(logs->state.LogFileNum, framed); };
    h.appendStatusLog = [this](const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        logs->writeStatusText(text);
    };
    h.alarmWarningText = [this] { return getAlarmWarningText(settings.CEILOMETER, current.StatusDigits); };
    h.sendModemInit = [this](const std::string& s) { port->sendModemInit(s); };
    h.cloudHitChecked = [this] { return menuState.mnuCloudhit; };
    h.showCloudHitView = [this] {
        views->showCloudHitView();
        win_.showMenuState();
    };
    h.redrawAxisLabels = [this](bool x, bool y) { redrawAxisLabels(x, y); };
    h.formResize = [this] { win_.layOut(); };
    handler = std::make_unique<MessageHandler>(settings, params, current, link, ring, history, panels, clock,
                                               messageWindow, *enquiry, h);
}

void ProgramCore::tmrClockTimer() {
    // A replot yields to the event loop; no message is handled in its middle.
    if (!receiveClock || replot->busy()) return;
    const unsigned long taken = messagesTaken_;
    receiveClock->tick();
    // Only a message draws on the pictures; a quiet second changes labels,
    // which repaint themselves, and repainting every graph each second was
    // most of what the program cost while it waited.
    if (messagesTaken_ != taken) win_.refreshPictures();
}

void ProgramCore::logCommand(bool on) {
    if (on)
        logs->mnuLogOnClick();
    else
        logs->mnuLogOffClick();
    setLogMarks(logs->loggingOn());
}

void ProgramCore::setLogMarks(bool on) {
    menuState.mnuLogOn = on;
    menuState.mnuLogOff = !on;
    menuState.buttons.Log = on;
    win_.showMenuState();
}

void ProgramCore::redrawAxisLabels(bool redrawX, bool redrawY) {
    if (redrawX) graph.RedrawXLabels = -1;
    if (redrawY) graph.RedrawYLabels = -1;
    axes->redrawAxisLabels();
    win_.refreshPictures();
}

// The graph clips the column at the type's sample count itself.
void ProgramCore::plotColumn(const ProfileRecord& r) {
    graphPlot->plotGraphColumn(std::span<const int32_t>(r.Profile.data(), r.Profile.size()), r.Valid);
    win_.refreshPictures();
}

void ProgramCore::computeCloudRanges() {
    nb::computeCloudRanges(graph, settings, [this] { graphPlot->clearCloudGraph(); });
}

std::string ProgramCore::statusTextNow() const {
    StatusTextInput in;
    in.type = settings.CEILOMETER;
    in.msgType = current.MsgType;
    in.intervalState = link.IntervalState;
    in.messageInterval = settings.Message_Interval;
    in.compress = settings.Compress;
    in.tiltAngleText = current.TiltAngleText;
    in.windowConditionText = current.WindowConditionText;
    in.digits = current.StatusDigits;
    return buildStatusText(in);
}

void ProgramCore::updateStatusText() {
    current.StatusText = statusTextNow();
    win_.statusTextChanged();
}

}  // namespace nb
