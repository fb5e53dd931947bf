// The off-line playback's and the receive clock's wiring into the core.
#include "app/programcore.h"

namespace nb {

namespace {

std::optional<Command> menuOf(PlaybackMenu m) {
    switch (m) {
        case PlaybackMenu::LogOn: return Command::LogOn;
        case PlaybackMenu::LogOff: return Command::LogOff;
        case PlaybackMenu::OpenPort: return Command::OpenPort;
        case PlaybackMenu::OpenTerminal: return Command::OpenTerminal;
        case PlaybackMenu::FileOpen: return Command::FileOpen;
    }
    return std::nullopt;
}

const char* keyOf(PlaybackButton b) {
    switch (b) {
        case PlaybackButton::Start: return "Start";
        case PlaybackButton::Forward: return "Forward";
        case PlaybackButton::Back: return "Back";
        case PlaybackButton::Play: return "Play";
        case PlaybackButton::Stop: return "Stop";
        case PlaybackButton::CloseFile: return "CloseFile";
        case PlaybackButton::OpenPort: return "OpenPort";
        case PlaybackButton::Log: return "Log";
    }
    return "";
}

}  // namespace

void ProgramCore::buildPlayback() {
    PlaybackHooks p;
    p.chooseFiles = [this](const std::string& preset) { return win_.chooseOfflineFiles(preset); };
    p.portOpen = [this] { return port->portMarkedOpen(); };
    p.showMessageChecked = [this] { return menuState.mnuShowMessage; };
    p.linePlotChecked = [this] { return menuState.mnuLinePlot; };
    p.autoPrintChecked = [this] { return menuState.mnuAutoPrint; };
    p.excelChecked = [this] { return menuState.mnuExcel; };
    p.cloudHitChecked = [this] { return menuState.mnuCloudhit; };
    p.setMenuEnabled = [this](PlaybackMenu m, bool enabled) {
        if (const auto c = menuOf(m)) {
            win_.setMenuEnabled(*c, enabled);
            // The port's two items go together.
            if (*c == Command::OpenPort) win_.setMenuEnabled(Command::ClosePort, enabled);
        }
    };
    p.setMenuChecked = [this](PlaybackMenu m, bool checked) {
        if (m == PlaybackMenu::FileOpen) menuState.mnuFileOpen = checked;
        win_.showMenuState();
    };
    p.setButtonEnabled = [this](PlaybackButton b, bool on) { win_.setButtonEnabled(keyOf(b), on); };
    p.setButtonVisible = [this](PlaybackButton b, bool on) { win_.setButtonVisible(keyOf(b), on); };
    p.windowTitle = [this] { return windowTitle; };
    p.setCaption = [this](const std::string& t, const std::string& path) { win_.setCaption(t, path); };
    p.setTimeLabel = [this](const std::string& text, Colour colour) { instant->setDateTime(text, colour); };
    p.showCloudHitView = [this] {
        views->showCloudHitView();
        win_.showMenuState();
    };
    p.updateInstantValues = [this](const std::string& m) { instant->updateInstantValues(m); };
    p.clearInstantValues = [this] { instant->clearInstantValues(); };
    p.plotGraphColumn = [this](const ProfileRecord& r) { plotColumn(r); };
    p.plotGraphColumnBackward = [this](const ProfileRecord& r) {
        graphPlot->plotGraphColumnBackward(std::span<const int32_t>(r.Profile.data(), r.Profile.size()));
        win_.refreshPictures();
    };
    p.clearCloudGraph = [this] {
        graphPlot->clearCloudGraph();
        win_.refreshPictures();
    };
    p.resetPrevMessageTime = [this] { graph.PrevMessageTime = OleDate{}; };
    p.emptyHistory = [this] { history.clear(); };
    p.redrawAxisLabels = [this](bool x, bool y) { redrawAxisLabels(x, y); };
    p.redrawBackscatterProfile = [this] {
        profilePlot->redrawBackscatterProfile();
        win_.refreshPictures();
    };
    p.refreshGraphPicture = [this] { win_.refreshPictures(); };
    p.stopClock = [this] { stopClock(); };
    p.startClock = [this] { startClock(); };
    p.logOff = [this] { logCommand(false); };
    p.showError = [this](const RuntimeError& e) { win_.showErrorBox(e); };
    p.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    p.requestClose = [this] { win_.requestClose(); };
    p.printGraph = [this] {
        if (printGraph) printGraph();
    };
    p.createExportFile = [this](const std::string& name) { excel->openForOfflineFile(name); };
    p.closeExportFile = [this] { excel->closeExcelFile(); };
    p.writeExportRow = [this](const ProfileRecord& slot, OleDate stamp, const std::string& message) {
        excel->writeExcelRow(slot, stamp, message);
    };
    playback = std::make_unique<Playback>(settings, params, current, link, ring, panels, messageWindow, clock, waiter,
                                          p);
    ExportHooks e;
    e.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    e.showError = [this](const RuntimeError& err) { win_.showErrorBox(err); };
    e.menuStateChanged = [this] { win_.showMenuState(); };
    excel = std::make_unique<ExcelExport>(settings, params, current, graph, menuState, playback->state(), clock, e);

    ReceiveClock::Hooks c;
    c.playing = [this] { return playback->playing(); };
    c.logOn = [this] { return logs->loggingOn(); };
    c.rollLogSliceIfDue = [this] { logs->rollLogSliceIfDue(); };
    c.logDriveFreeBytes = [this] { return logs->logDriveFreeBytes(); };
    c.setDateTimeLabel = [this](const std::string& caption, Colour colour) { instant->setDateTime(caption, colour); };
    c.valuesFrameCaption = [this] { return instant->valuesCaption(); };
    c.setValuesFrame = [this](const std::string& caption, Colour colour) { instant->setValuesFrame(caption, colour); };
    c.unitText = [this] { return graph.UnitText; };
    c.sendModemInit = [this](const std::string& s) { port->sendModemInit(s); };
    receiveClock = std::make_unique<ReceiveClock>(*com, clock, settings, params, current, link, panels,
                                                  [this](const std::string& m) {
                                                      ++messagesTaken_;
                                                      handler->handleMessage(m);
                                                  },
                                                  c);
}

}  // namespace nb
