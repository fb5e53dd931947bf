#pragma once
// frmMain: the main window, a switchboard. The program's records and logic
// live in ProgramCore; this window shows them through its widgets, runs the
// commands of its menus and toolbar, lays itself out, and carries out what
// the logic asks of a window (WindowEffects). What each command runs is
// named by its row in the command table (app/menutable.h) and implemented
// here (CommandActions).
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/help.h"
#include "app/menus.h"
#include "app/openers.h"
#include "app/programcore.h"
#include "app/startup.h"
#include "app/statusbar.h"
#include "app/windoweffects.h"
#include "display/layout.h"
#include "display/showpacer.h"

namespace nb {

struct MainWidgets;
class MessageWindow;
class AboutDialog;
class BackscatterDialog;
class CloudsDialog;
class ConfigScrnDialog;
class CTypeDialog;
class SetLogDialog;
class GraphPictures;
class Printing;
class QtPrinter;
class PortControllerCommands;
class HeldSkyPanel;
class HeldSkyWindow;
class SkyPanel;
class SkyWindow;
class SkyWindowLink;
class StartDialog;
class StatusDialog;
class StatusMessageWindow;

class MainWindow : public QMainWindow, private WindowEffects, private CommandActions {
    Q_OBJECT
public:
    // `commandLine`: the program's one argument (a settings-file number), or "".
    // `clock`: where "now" comes from; the system clock when null (tests pass
    // a fake one to let an hour of messages pass in a moment). `beeper`: the
    // system beep when null (tests count beeps).
    explicit MainWindow(const std::string& commandLine = {}, Clock* clock = nullptr, Beeper* beeper = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when this copy must not run (its settings file is in use); the
    // reason has been shown.
    bool startedOk() const { return startedOk_; }

    // Shutdown without the exit question (the Exit command, the end of the
    // desktop session, SIGTERM / SIGINT / SIGHUP); never stops for a box.
    void shutdownAndQuit();

    // Runs one command of the menus or the toolbar; never throws.
    void runCommand(Command c);

    // For tests and screenshots.
    ProgramCore& core() { return *core_; }
    const Settings& settings() const { return core_->settings; }
    const StatusBarModel& panels() const { return core_->panels; }
    const MessageWindowText& messageWindow() const { return core_->messageWindow; }
    const History& history() const { return core_->history; }
    const ProfileRing& profileRing() const { return core_->ring; }
    Canvas& graphCanvas() { return core_->picCombination; }
    Playback& playback() { return *core_->playback; }
    const CurrentMessage& currentMessage() const { return core_->current; }
    const InstrumentParams& instrumentParams() const { return core_->params; }
    const MenuState& menuState() const { return core_->menuState; }
    Menus& menus() { return *menus_; }
    void tickNow() { core_->tmrClockTimer(); }
    SerialLine& serialLine() { return *core_->com; }
    // When set, the texts of the error and message boxes go here instead of a
    // modal box (tests run without an operator to close one).
    std::function<void(const std::string& text)> messageBoxHook;
    // The help document and the viewer that shows it.
    HelpSource help;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // WindowEffects
    void showErrorBox(const RuntimeError& e) override;
    void showMessage(const std::string& text) override;
    void showCaption() override;
    void refreshPictures() override;
    void picturesDrawn() override;
    void showAxisCaptions() override;
    void valuesChanged() override;
    void layOut() override;
    void viewChanged(bool layOut) override;
    void showMenuState() override;
    void setMenuEnabled(Command item, bool enabled) override;
    void setButtonEnabled(std::string_view key, bool enabled) override;
    void setButtonVisible(std::string_view key, bool visible) override;
    std::optional<std::string> chooseOfflineFiles(const std::string& preset) override;
    void requestClose() override;
    void setMainWindowEnabled(bool enabled) override;
    void statusWindowBusy(bool busy) override;
    void statusTextChanged() override;

    // Start-up and end (mainlifecycle.cpp)
    void formLoad(const std::string& commandLine);
    // A setting the window or the line cannot take: a line naming it (the
    // start-up report lists these) and the error (Restore Defaults shows it).
    using SettingRefused = std::function<void(const std::string& line, const RuntimeError& e)>;
    void applySettings(const SettingRefused& refused);
    void saveSettingsNow();
    void installSignalHandlers();
    void terminationSignalled();
    void runShutdown();
    bool quitRequested();
    bool reportWithoutBox(const std::string& text);
    void showStartupReport(const std::string& heading, const std::string& lines);

    // Commands (maincommands.cpp)
    void buildMenus();
    void buildSkyWindow();
    void openHelpAt(const std::string& section);
    void buildMessageWindows();

    // CommandActions: what the menus and the toolbar run (maincommands.cpp,
    // except where said).
    void mnuOpenPortClick() override;
    void mnuClosePortClick() override;
    void mnuFileOpenClick() override;
    void mnuExcelClick() override;
    void mnuPrintGraphClick() override;
    void mnuAutoPrintClick() override;
    void mnuPrintScreenClick() override;  // mainoutput.cpp
    void mnuPrintSetupClick() override;
    void mnuSaveSettingsNowClick() override;
    void mnuSaveSettingsClick() override;
    void mnuRestoreClick() override;  // mainlifecycle.cpp
    void mnuExitClick() override;
    void mnuCopyPictureClick() override;  // mainoutput.cpp
    void mnuLogOnClick() override;
    void mnuLogOffClick() override;
    void mnuLinePlotClick() override;
    void mnuPointsClick() override;
    void mnuCloudhitClick() override;
    void mnuSplitScreenClick() override;
    void mnuSkyCondClick() override;
    void mnuShowMessageClick() override;
    void mnuShowStatusClick() override;
    void mnuOpenTerminalClick() override;
    void mnuContentsClick() override;
    void toggleGrid() override;
    void goToStartOfFile() override;
    void stepBackOffline() override;
    void stepForwardOffline() override;
    void playOfflineFile() override;
    void stopPlayback() override;
    void closeOfflineFile() override;
    void openModalDialog(ModalDialog dialog) override;  // maindialogs.cpp

    // Pictures, clipboard and printing (mainoutput.cpp)
    void buildOutput();

    // Settings dialogs (maindialogs.cpp)
    void runCTypeDialog();
    void runPortSettingsDialog();
    void runLogSettingsDialog();
    void runBackscatterDialog();
    void runCloudsDialog();
    void showModelCaption();
    void runSkyCondSettingsDialog();

    // Shows the parts the pacer hands over (ShownPart bits).
    void showParts(unsigned parts);
    // A file plays: what is drawn is shown a frame at a time.
    bool playing() const;

    // Layout
    void layOutPass(LayoutPass pass);
    void splitBarDropped(int left);
    float bandAbove() const;

    // When the widgets show what the core drew, and its wake-up timer;
    // before the core, which calls them, and gone after it.
    QTimer showTimer_;
    std::unique_ptr<ShowPacer> pacer_;
    // What the core hands the sky panel, shown with the values.
    std::unique_ptr<HeldSkyPanel> heldSky_;
    std::unique_ptr<ProgramCore> core_;
    SkyPanel* skyPanel_ = nullptr;
    std::unique_ptr<MainWidgets> widgets_;
    StatusBarView* statusView_ = nullptr;
    Menus* menus_ = nullptr;
    // frmSkyCond: one for the run, after the core's records it shows and
    // before the opener that keeps it on top (destroyed in reverse).
    std::unique_ptr<SkyWindow> skyWindow_;
    std::unique_ptr<SkyWindowLink> skyLink_;
    // What the core hands the sky window, its sky shown with the values.
    std::unique_ptr<HeldSkyWindow> heldSkyWindow_;
    std::unique_ptr<GraphPictures> pictures_;
    std::unique_ptr<QtPrinter> printer_;
    std::unique_ptr<Printing> printing_;
    std::unique_ptr<ModalOpener> opener_;
    std::unique_ptr<TerminalOpener> terminal_;
    // The terminal's port commands: the main window's own, so its marks stay right.
    std::unique_ptr<PortControllerCommands> terminalPort_;
    // Without a parent: a window parented to the main window would be
    // disabled with it while the status enquiry runs.
    std::unique_ptr<MessageWindow> frmDebug_;
    std::unique_ptr<StatusMessageWindow> frmSmsg_;
    std::unique_ptr<StatusDialog> frmStatus_;
    // Built on first use, children of this window, kept for the run.
    CTypeDialog* frmCType_ = nullptr;
    ConfigScrnDialog* configScrn_ = nullptr;
    SetLogDialog* frmSetLog_ = nullptr;
    BackscatterDialog* frmBackScatter_ = nullptr;
    CloudsDialog* frmClouds_ = nullptr;
    AboutDialog* frmAbout_ = nullptr;
    StartDialog* frmStart_ = nullptr;

    // Instance and settings file
    InstanceClaim claim_;
    std::unique_ptr<ProfileFile> settingsFile_;
    std::vector<std::string> loadReports_;  // settings that start-up could not take
    bool startedOk_ = true;
    bool shuttingDown_ = false;
    bool shutdownPending_ = false;  // a shutdown waits for the status enquiry to end
    bool startingUp_ = true;             // until the constructor has loaded everything
    bool terminationRequested_ = false;  // SIGTERM / SIGINT / SIGHUP came

    // The parts of this window the status enquiry disabled, enabled again when it ends.
    std::vector<QPointer<QWidget>> disabledParts_;

    LayoutGate gate_;
    QSize laidOutSize_;
    bool layoutPending_ = false;  // asked for while minimised
};

}  // namespace nb
