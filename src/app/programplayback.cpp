// The off-line playback's wiring into the core: playback gets the records,
// the log files, the export, the display (through its adapter) and the clock
// itself; only the main window's effects are hooks.
#include <stdexcept>

#include "app/programcore.h"

namespace nb {

namespace {

// The menu items and toolbar buttons playback switches are those of these
// commands' rows ("Log" is declared on the row that starts logging).
Command commandOf(PlaybackMenu m) {
    switch (m) {
        case PlaybackMenu::LogOn: return Command::LogOn;
        case PlaybackMenu::LogOff: return Command::LogOff;
        case PlaybackMenu::OpenPort: return Command::OpenPort;
        case PlaybackMenu::OpenTerminal: return Command::OpenTerminal;
        case PlaybackMenu::FileOpen: return Command::FileOpen;
    }
    throw std::invalid_argument("playback: unknown menu item");
}

Command commandOf(PlaybackButton b) {
    switch (b) {
        case PlaybackButton::Start: return Command::GoToStartOfFile;
        case PlaybackButton::Forward: return Command::StepForwardOffline;
        case PlaybackButton::Back: return Command::StepBackOffline;
        case PlaybackButton::Play: return Command::PlayOfflineFile;
        case PlaybackButton::Stop: return Command::StopPlayback;
        case PlaybackButton::CloseFile: return Command::CloseOfflineFile;
        case PlaybackButton::OpenPort: return Command::OpenPort;
        case PlaybackButton::Log: return Command::LogOn;
    }
    throw std::invalid_argument("playback: unknown toolbar button");
}

const char* keyOf(PlaybackButton b) { return commandRow(commandOf(b)).button.key; }

}  // namespace

void ProgramCore::buildPlayback() {
    ExportHooks e;
    e.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    e.showError = [this](const RuntimeError& err) { win_.showErrorBox(err); };
    e.menuStateChanged = [this] { win_.showMenuState(); };
    excel = std::make_unique<ExcelExport>(settings, params, current, graph, menuState, playbackState, clock, e);

    PlaybackHooks p;
    p.chooseFiles = [this](const std::string& preset) { return win_.chooseOfflineFiles(preset); };
    // Off-line, only opening the port is shut off, in the menu and on the
    // toolbar alike: the port is closed then, and Close Port on a closed
    // port only keeps its button pressed, so it stays beside its check mark.
    p.setMenuEnabled = [this](PlaybackMenu m, bool enabled) { win_.setMenuEnabled(commandOf(m), enabled); };
    p.setButtonEnabled = [this](PlaybackButton b, bool on) { win_.setButtonEnabled(keyOf(b), on); };
    p.setButtonVisible = [this](PlaybackButton b, bool on) { win_.setButtonVisible(keyOf(b), on); };
    p.menuStateChanged = [this] { win_.showMenuState(); };
    p.captionChanged = [this] { win_.showCaption(); };
    p.refreshPictures = [this] { win_.refreshPictures(); };
    p.printGraph = [this] {
        if (printGraph) printGraph();
    };
    p.showError = [this](const RuntimeError& err) { win_.showErrorBox(err); };
    p.showMessage = [this](const std::string& t) { win_.showMessage(t); };
    p.requestClose = [this] { win_.requestClose(); };
    playback = std::make_unique<Playback>(
        PlaybackRecords{.settings = settings,
                        .params = params,
                        .current = current,
                        .link = link,
                        .ring = ring,
                        .graph = graph,
                        .history = history,
                        .menus = menuState,
                        .state = playbackState},
        PlaybackCollaborators{.panels = panels,
                              .messageWindow = messageWindow,
                              .logs = *logs,
                              .excel = *excel,
                              .display = *graphs_,
                              .clockTimer = *this,
                              .clock = clock,
                              .waiter = playbackWaiter},
        std::move(p));
}

}  // namespace nb
