// The main window's commands: the menus and toolbar, the one dispatcher,
// what the rows of the command table run, the message windows and the
// status dialog.
#include <QMenu>
#include <QMessageBox>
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

// Every command of the table: each has what it runs.
std::set<Command> availableCommands() {
    std::set<Command> all;
    for (const CommandRow& row : commandRows()) all.insert(row.command);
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

    // F1 on a menu item with a section of its own opens the help there.
    std::vector<std::pair<QAction*, std::string>> sections;
    for (const MenuDef& m : menuTree())
        for (const MenuItemDef& item : m.items)
            if (item.command)
                if (auto section = helpSection(*item.command)) sections.emplace_back(menus_->menuItem(*item.command), *section);
    auto* f1 = new MenuHelpKey(this, std::move(sections), [this](const std::string& s) { openHelpAt(s); });
    for (const MenuDef& m : menuTree())
        if (QMenu* menu = menus_->menu(m.name)) menu->installEventFilter(f1);
}

void MainWindow::openHelpAt(const std::string& section) {
    const QString problem = openHelp(help.document, section, help.viewer);
    if (problem.isEmpty()) return;
    // The text names a path already decoded as the file system names it, so
    // it goes to the box as it is; the byte-text road would show each byte
    // of a non-ASCII folder name as a character of its own.
    if (messageBoxHook) {
        messageBoxHook(problem.toStdString());
        return;
    }
    if (reportWithoutBox(problem.toStdString())) return;
    QMessageBox::information(this, "NUBIRON", problem);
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
    // The shutdown has saved the settings and closed the files: what a
    // command did now would be lost, and a dialog would hold the ending up.
    if (shuttingDown_) return;
    try {
        dispatchCommand(c, *this);
        refreshPictures();
    } catch (const RuntimeError& e) {
        showErrorBox(e);
    } catch (...) {
        showErrorBox(asRuntimeError(std::current_exception()));
    }
    if (!shuttingDown_) showMenuState();
}

// What the rows of the command table run.

void MainWindow::mnuOpenPortClick() { core_->port->mnuOpenPortClick(); }
void MainWindow::mnuClosePortClick() { core_->port->mnuClosePortClick(); }
void MainWindow::mnuFileOpenClick() { core_->playback->openOfflineFile(); }
void MainWindow::mnuExcelClick() { core_->excel->mnuExcelClick(); }
void MainWindow::mnuPrintGraphClick() { printing_->mnuPrintGraphClick(); }
void MainWindow::mnuAutoPrintClick() { core_->views->mnuAutoPrintClick(); }

// The system's print dialog is modal like the settings dialogs; the sky
// window kept on top is treated as for them.
void MainWindow::mnuPrintSetupClick() {
    opener_->open(ModalDialog::Start, [this] { printing_->mnuPrintSetupClick(this); });
}

void MainWindow::mnuSaveSettingsNowClick() { saveSettingsNow(); }
void MainWindow::mnuSaveSettingsClick() { core_->menuState.mnuSaveSettings = !core_->menuState.mnuSaveSettings; }
void MainWindow::mnuExitClick() { shutdownAndQuit(); }
void MainWindow::mnuLogOnClick() { core_->logCommand(true); }
void MainWindow::mnuLogOffClick() { core_->logCommand(false); }
void MainWindow::mnuLinePlotClick() { core_->views->mnuLinePlotClick(); }
void MainWindow::mnuPointsClick() { core_->views->mnuPointsClick(); }
void MainWindow::mnuCloudhitClick() { core_->views->showCloudHitView(); }
void MainWindow::mnuSplitScreenClick() { core_->views->mnuSplitScreenClick(); }
void MainWindow::mnuSkyCondClick() { skyLink_->toggleSkyCondWindow(); }
void MainWindow::mnuContentsClick() { openHelpAt({}); }
void MainWindow::toggleGrid() { core_->views->toggleGrid(); }
void MainWindow::goToStartOfFile() { core_->playback->goToStartOfFile(); }
void MainWindow::stepBackOffline() { core_->playback->stepBackOffline(); }
void MainWindow::stepForwardOffline() { core_->playback->stepForwardOffline(); }
void MainWindow::playOfflineFile() { core_->playback->playOfflineFile(); }
void MainWindow::stopPlayback() { core_->playback->stop(); }
void MainWindow::closeOfflineFile() { core_->playback->closeOfflineFile(); }

// mnuShowMessage: the window, and during playback the message on show.
void MainWindow::mnuShowMessageClick() {
    ProgramCore& k = *core_;
    frmDebug_->showWindow();
    k.menuState.mnuShowMessage = true;
    if (k.playback->offlineFileOpen()) addCurrentOfflineMessage(*k.playback, k.settings.CEILOMETER, k.messageWindow);
}

// frmTerminal lives on this stack until its modal run returns, so no event
// handler of it is cut short; the core forgets it before it goes.
void MainWindow::mnuOpenTerminalClick() {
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

void MainWindow::mnuShowStatusClick() {
    frmStatus_->showDialog();
    core_->menuState.mnuShowStatus = true;
}

}  // namespace nb
