#pragma once
// frmMain: the main window. It owns the program-wide records and the logic
// objects, and only wires timers, the serial control, menu commands and the
// status bar to them.
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/settings.h"
#include "app/settingsfile.h"
#include "app/startup.h"
#include "app/statusbar.h"
#include "app/valuesview.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "display/instantvalues.h"
#include "display/timeheightgraph.h"
#include "files/logfile.h"
#include "files/playback.h"
#include "link/comkrline.h"
#include "link/instrument.h"
#include "link/messagehandler.h"
#include "link/messagewindow.h"
#include "link/portcontroller.h"
#include "link/receiveclock.h"
#include "model/records.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/diskspace.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/waiter.h"

class QAction;
class QLabel;

namespace nb {

class GraphWidget;

class MainWindow : public QMainWindow {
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
    // desktop session, SIGTERM / SIGINT); never stops for a box.
    void shutdownAndQuit();

    // For tests and screenshots.
    const Settings& settings() const { return settings_; }
    const StatusBarModel& panels() const { return panels_; }
    const MessageWindowText& messageWindow() const { return messageWindow_; }
    const History& history() const { return history_; }
    const ProfileRing& profileRing() const { return ring_; }
    Canvas& graphCanvas() { return picCombination_; }
    Playback& playback() { return *playback_; }
    const CurrentMessage& currentMessage() const { return current_; }
    const InstrumentParams& instrumentParams() const { return params_; }
    void tickNow() { tmrClockTimer(); }
    SerialLine& serialLine() { return *com_; }
    // When set, the texts of the error and message boxes go here instead of a
    // modal box (tests run without an operator to close one).
    std::function<void(const std::string& text)> messageBoxHook;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formInitialize();
    void formLoad(const std::string& commandLine);
    void buildWidgets();
    void buildMenus();
    void wireLogic();
    void wirePlayback();
    void plotColumn(const ProfileRecord& r);
    void redrawAxisLabels(bool redrawX, bool redrawY);
    void logCommand(bool on);
    void tmrClockTimer();
    void layoutGraphs();
    void showAxisCaptions();
    void refreshPictures();
    void setPortMarks(const PortMarks& marks);
    void showErrorBox(const RuntimeError& e);
    void showMessage(const std::string& text);
    void saveSettingsNow();
    void restoreSettings();
    void installSignalHandlers();
    void terminationSignalled();
    void runShutdown();
    bool reportWithoutBox(const std::string& text);
    std::string statusTextNow() const;

    // Before the records: the status bar's model beeps through it.
    SystemBeeper systemBeeper_;
    Beeper& beeper_;

    // Records
    Settings settings_;
    WindowAndPort windowAndPort_;
    InstrumentParams params_;
    CurrentMessage current_;
    LinkState link_;
    ProfileRing ring_;
    History history_;
    GraphState graph_;
    MessageWindowText messageWindow_;
    StatusBarModel panels_;

    // Instance and settings file
    InstanceClaim claim_;
    std::unique_ptr<ProfileFile> settingsFile_;
    std::string windowTitle_;
    std::vector<std::string> loadReports_;
    bool startedOk_ = true;
    bool shuttingDown_ = false;
    bool startingUp_ = true;             // until the constructor has loaded everything
    bool terminationRequested_ = false;  // SIGTERM / SIGINT came
    bool saveOnExit_ = true;  // mnuSaveSettings, checked at design

    // Services
    SystemClock systemClock_;
    Clock& clock_;
    EventLoopWaiter waiter_;
    PosixFileWriter fileWriter_;
    SystemProcessStarter processStarter_;
    SystemDiskSpace diskSpace_;

    // Drawing surfaces
    Canvas picCombination_;
    Canvas picXLabels_;
    Canvas picYLabels_;

    // Logic
    std::unique_ptr<ComKRLine> com_;
    std::unique_ptr<PortController> port_;
    std::unique_ptr<MessageHandler> handler_;
    std::unique_ptr<ReceiveClock> receiveClock_;
    std::unique_ptr<Axes> axes_;
    std::unique_ptr<TimeHeightGraph> graphPlot_;
    std::unique_ptr<InstantValues> instant_;
    std::unique_ptr<LogFiles> logs_;
    std::unique_ptr<Playback> playback_;

    // Widgets
    QTimer tmrClock_;
    StatusBarView* statusView_ = nullptr;
    GraphWidget* graphWidget_ = nullptr;
    GraphWidget* xLabelsWidget_ = nullptr;
    GraphWidget* yLabelsWidget_ = nullptr;
    QWidget* graphArea_ = nullptr;
    ValuesView* fraValues_ = nullptr;
    QLabel* lblXaxis_ = nullptr;
    QWidget* imgYaxis_ = nullptr;  // the vertical caption of the height axis
    QAction* mnuOpenPort_ = nullptr;
    QAction* mnuClosePort_ = nullptr;
    QAction* mnuLogOn_ = nullptr;
    QAction* mnuLogOff_ = nullptr;
    QAction* mnuSaveSettings_ = nullptr;
    QAction* mnuFileOpen_ = nullptr;
    std::array<QAction*, 8> playbackButtons_{};  // by PlaybackButton
    QSize laidOutGraph_;
};

}  // namespace nb
