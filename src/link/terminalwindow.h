#pragma once
// frmTerminal: a raw terminal on the instrument's line, shown modally from
// the main window's Terminal menu. What arrives is shown (see showData in
// link/terminaltext.h) and can be kept in a terminal log; what the operator
// types goes down the line key by key while the port is open. The port is
// opened and closed only through the main window's own commands, so its
// menus and buttons keep telling the truth.
//
// The window must outlive its modal run: make it on the stack of the
// opener's run and let exec() return before it goes. Nothing in it yields to
// the event loop on its own, so no handler of it runs inside another.
#include <QDialog>
#include <QIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "link/portcontroller.h"
#include "link/serialline.h"
#include "link/terminallog.h"
#include "platform/checkbuttons.h"
#include "platform/clock.h"

class QAction;
class QLabel;

namespace nb {

class TerminalTextBox;

// What the terminal needs of the main window.
class TerminalPortCommands {
public:
    virtual ~TerminalPortCommands() = default;
    // frmMain.mnuOpenPort_Click and frmMain.mnuClosePort_Click: they report
    // their own failures and set the main window's marks.
    virtual void openPort() = 0;
    virtual void closePort() = 0;
    // ConfigScrn, shown modally; returns when it has closed.
    virtual void portSettings() = 0;
    // The main window's marks, which the terminal copies.
    virtual PortMarks portMarks() const = 0;
};

// The main window's commands as the port controller carries them out.
class PortControllerCommands final : public TerminalPortCommands {
public:
    // `showPortSettings` runs the communication settings dialog modally;
    // throws std::invalid_argument when it is not set.
    PortControllerCommands(PortController& port, std::function<void()> showPortSettings);
    void openPort() override { port_.mnuOpenPortClick(); }
    void closePort() override { port_.mnuClosePortClick(); }
    void portSettings() override { showPortSettings_(); }
    PortMarks portMarks() const override { return port_.marks(); }

private:
    PortController& port_;
    std::function<void()> showPortSettings_;
};

// The pictures of the toolbar buttons; a button without one shows its name.
struct TerminalIcons {
    QIcon openPort;
    QIcon closePort;
    QIcon log;
};

class TerminalWindow final : public QDialog {
    Q_OBJECT
public:
    // Form_Load. `dialogs` answers the file dialog and the message boxes;
    // without one the window shows its own.
    TerminalWindow(SerialLine& line, TerminalPortCommands& port, const Clock& clock, QWidget* parent = nullptr,
                   const TerminalIcons& icons = {}, TerminalDialogs* dialogs = nullptr);
    ~TerminalWindow() override;

    // frmTerminal.OnComm: received characters are shown, other events ignored.
    void onComm();
    // Shows whatever the line holds now (the line is about to go away).
    void takeInput();
    // ShowData: shows a received burst and logs it when a log is open.
    void showData(const std::string& data);
    // The main window's marks changed under the terminal (the line was lost):
    // copy them, and stop the connect time when the port is no longer open.
    void portMarksChanged();
    // Program shutdown: the log gets its closing line and is closed; no box
    // is shown from now on. A failure to close it is thrown.
    void closeLogAtShutdown();

    // Timer1_Timer: the "ConnectTime" panel.
    void timer1Timer();
    bool connectTimeRunning() const { return timer1_.isActive(); }

    // The parts the operator works with, for the main window's tests and ours.
    TerminalTextBox* textBox() const { return txtTerm_; }
    QAction* mnuOpenLog() const { return mnuOpenLog_; }
    QAction* mnuCloseLog() const { return mnuCloseLog_; }
    QAction* mnuFileExit() const { return mnuFileExit_; }
    QAction* mnuOpenPort() const { return mnuOpenPort_; }
    QAction* mnuClosePort() const { return mnuClosePort_; }
    QAction* mnuPortSettings() const { return mnuPortSettings_; }
    QAction* openPortButton() const { return btnOpenPort_; }
    QAction* closePortButton() const { return btnClosePort_; }
    QAction* logButton() const { return btnLog_; }
    // The status bar's panel texts.
    std::string settingsPanel() const;
    std::string connectTimePanel() const;
    std::string statusPanel() const;
    const TerminalLog& log() const { return log_; }

protected:
    // Form_Unload: whichever way the window is closed, the log is closed.
    void done(int result) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildMenus();
    void buildToolbar(const TerminalIcons& icons);
    void buildStatusBar();
    void copyPortState();
    void setSettingsPanel(bool withSettings);
    void mnuOpenPortClick();
    void mnuClosePortClick();
    void mnuPortSettingsClick();
    void openPortButtonClick();
    void closePortButtonClick();
    void mnuOpenLogClick();
    void mnuCloseLogClick();
    void logMarks(bool open);
    void startConnectTimer();
    void stopConnectTimer();
    void send(char byte);
    void report(const std::exception& e);

    SerialLine& line_;
    TerminalPortCommands& port_;
    const Clock& clock_;
    std::unique_ptr<TerminalDialogs> ownDialogs_;
    TerminalDialogs* dialogs_;
    TerminalLog log_;
    bool shuttingDown_ = false;
    bool placed_ = false;

    TerminalTextBox* txtTerm_ = nullptr;
    QAction* mnuOpenLog_ = nullptr;
    QAction* mnuCloseLog_ = nullptr;
    QAction* mnuFileExit_ = nullptr;
    QAction* mnuOpenPort_ = nullptr;
    QAction* mnuClosePort_ = nullptr;
    QAction* mnuPortSettings_ = nullptr;
    QAction* btnOpenPort_ = nullptr;
    QAction* btnClosePort_ = nullptr;
    QAction* btnLog_ = nullptr;
    CheckButtons checkButtons_;
    QLabel* panelStatus_ = nullptr;
    QLabel* panelSettings_ = nullptr;
    QLabel* panelConnectTime_ = nullptr;
    QTimer timer1_;
    OleDate connectStart_;
};

}  // namespace nb
