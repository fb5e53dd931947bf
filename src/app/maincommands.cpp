// The main window's commands: the menus and toolbar, the one dispatcher,
// the message windows and the status dialog.
#include <QUrl>

#include "app/help.h"
#include "app/toolbaricons.h"
#include "link/terminalwindow.h"
#include "display/printing.h"
#include "app/skywindowlink.h"
#include "app/mainwindow.h"
#include "files/offlinemessageentry.h"
#include "link/messagewindows.h"
#include "link/statusdialog.h"

namespace nb {

namespace {

// Every command of the menus and the toolbar.
std::set<Command> availableCommands() {
    std::set<Command> all;
    for (const MenuDef& m : menuTree())
        for (const MenuItemDef& item : m.items)
            if (item.command) all.insert(*item.command);
    for (const ToolbarButtonDef& b : toolbarButtons())
        if (b.command) all.insert(*b.command);
    all.insert(Command::LogOff);
    return all;
}

}  // namespace

void MainWindow::buildMenus() {
    ProgramCore& k = *core_;
    menus_ = new Menus(*this, k.menuState, [this](Command c) { runCommand(c); }, availableCommands());
    opener_ = std::make_unique<ModalOpener>(*skyLink_, k.menuState, k.settings);
    TerminalOpener::Hooks th;
    th.stopClock = [this] { core_->stopClock(); };
    th.startClock = [this] { core_->startClock(); };
    th.reportFailure = [this](std::exception_ptr failure) { showErrorBox(asRuntimeError(failure)); };
    terminal_ = std::make_unique<TerminalOpener>(k.link, th);
    // "Port Settings..." of the terminal: the same dialog as the main window's.
    terminalPort_ = std::make_unique<PortControllerCommands>(*k.port, [this] { runPortSettingsDialog(); });
    menus_->hidePlaybackButtons();
}

// frmSkyCond and its link: the link takes the status bar's sky hooks and
// the sky panel's mirrors; the values' change notice (valuesChanged) also
// reaches the window's mirrors.
void MainWindow::buildSkyWindow() {
    ProgramCore& k = *core_;
    skyWindow_ = std::make_unique<SkyWindow>(k.settings, k.menuState, [this] { showMenuState(); });
    skyLink_ = std::make_unique<SkyWindowLink>(*skyWindow_, k.menuState, k.settings, k.windowTitle, *k.instant,
                                               k.panels, *k.sky);
    // The link hands the sky display the window itself; the sky of every
    // message goes to it through the holder instead, shown with the values.
    heldSkyWindow_ = std::make_unique<HeldSkyWindow>(*skyWindow_, *k.sky, k.menuState.mnuSkyCond,
                                                     [this] { pacer_->request(kShowValues); });
    k.sky->attachSkyWindow(*heldSkyWindow_, k.menuState.mnuSkyCond);
}

void MainWindow::buildMessageWindows() {
    ProgramCore& k = *core_;
    const auto title = [this] { return core_->windowTitle; };
    const auto message = [this](const std::string& t) { showMessage(t); };
    frmDebug_ = std::make_unique<MessageWindow>(k.messageWindow, title, [this] {
        core_->menuState.mnuShowMessage = false;
        showMenuState();
    });
    frmSmsg_ = std::make_unique<StatusMessageWindow>(k.statusText, k.link, title, message);
    StatusDialog::Hooks sh;
    sh.rebuildStatusText = [this] { core_->updateStatusText(); };
    sh.showStatusWindow = [this] { frmSmsg_->showWindow(); };
    sh.showMessage = message;
    sh.closed = [this] {
        core_->menuState.mnuShowStatus = false;
        showMenuState();
    };
    frmStatus_ = std::make_unique<StatusDialog>(k.settings, k.waiter, *k.enquiry, sh);
}

// No failure of a command may pass through the toolkit's signal. The marks
// show the record afterwards, whoever ran the command.
void MainWindow::runCommand(Command c) {
    try {
        dispatch(c);
    } catch (const RuntimeError& e) {
        showErrorBox(e);
    } catch (...) {
        showErrorBox(asRuntimeError(std::current_exception()));
    }
    if (!shuttingDown_) showMenuState();
}

void MainWindow::dispatch(Command c) {
    ProgramCore& k = *core_;
    if (const auto dialog = modalDialogFor(c)) {
        runSettingsDialog(*dialog);
        refreshPictures();
        return;
    }
    switch (c) {
        case Command::OpenPort: k.port->mnuOpenPortClick(); break;
        case Command::ClosePort: k.port->mnuClosePortClick(); break;
        case Command::LogOn: k.logCommand(true); break;
        case Command::LogOff: k.logCommand(false); break;
        case Command::FileOpen: k.playback->openOfflineFile(); break;
        case Command::SaveSettingsNow: saveSettingsNow(); break;
        case Command::SaveSettings: k.menuState.mnuSaveSettings = !k.menuState.mnuSaveSettings; break;
        case Command::Restore: restoreSettings(); break;
        case Command::Exit: shutdownAndQuit(); break;
        case Command::LinePlot: k.views->mnuLinePlotClick(); break;
        case Command::Points: k.views->mnuPointsClick(); break;
        case Command::Cloudhit: k.views->showCloudHitView(); break;
        case Command::SplitScreen: k.views->mnuSplitScreenClick(); break;
        case Command::ToggleGrid: k.views->toggleGrid(); break;
        case Command::AutoPrint: k.views->mnuAutoPrintClick(); break;
        case Command::Excel: k.excel->mnuExcelClick(); break;
        case Command::CopyPicture: copyGraph(); break;
        case Command::PrintGraph: printing_->mnuPrintGraphClick(); break;
        case Command::PrintScreen: printScreen(); break;
        case Command::PrintSetup:
            // The system's print dialog is modal like the settings dialogs;
            // the sky window kept on top is treated as for them.
            opener_->open(ModalDialog::Start, [this] { printing_->mnuPrintSetupClick(this); });
            break;
        case Command::SkyCond: skyLink_->toggleSkyCondWindow(); break;
        case Command::ShowMessage: showMessageWindow(); break;
        case Command::ShowStatus: showStatusDialog(); break;
        case Command::OpenTerminal: openTerminal(); break;
        case Command::Contents: {
            const QString problem = openHelpContents(installedHelpDocumentPath());
            if (!problem.isEmpty()) showMessage(problem.toStdString());
            break;
        }
        case Command::GoToStartOfFile: k.playback->goToStartOfFile(); break;
        case Command::StepBackOffline: k.playback->stepBackOffline(); break;
        case Command::StepForwardOffline: k.playback->stepForwardOffline(); break;
        case Command::PlayOfflineFile: k.playback->playOfflineFile(); break;
        case Command::StopPlayback: k.playback->stop(); break;
        case Command::CloseOfflineFile: k.playback->closeOfflineFile(); break;
        default: break;
    }
    refreshPictures();
}

// mnuShowMessage: the window, and during playback the message on show.
void MainWindow::showMessageWindow() {
    ProgramCore& k = *core_;
    frmDebug_->showWindow();
    k.menuState.mnuShowMessage = true;
    if (k.playback->offlineFileOpen()) addCurrentOfflineMessage(*k.playback, k.settings.CEILOMETER, k.messageWindow);
}

// frmTerminal lives on this stack until its modal run returns, so no event
// handler of it is cut short; the core forgets it before it goes.
void MainWindow::openTerminal() {
    terminal_->open([this] {
        ProgramCore& k = *core_;
        TerminalWindow term(*k.com, *terminalPort_, k.clock, this,
                            TerminalIcons{toolbarIcon(7), toolbarIcon(9), toolbarIcon(11)});
        k.terminal = &term;
        struct Clear {
            TerminalWindow*& p;
            ~Clear() { p = nullptr; }
        } clear{k.terminal};
        term.exec();
    });
}

void MainWindow::showStatusDialog() {
    frmStatus_->showDialog();
    core_->menuState.mnuShowStatus = true;
}

}  // namespace nb
