// The terminal on a real line: the simulator on a pseudo-terminal, the
// serial control and the port commands wired as the main window wires them
// while the terminal is open. The operator opens the port in the terminal,
// types "OPEN" and Return, sees the instrument's answer, and finds it in the
// terminal log. With NUBIRON_SHOT_DIR set the window is saved as
// terminal.png there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/toolbaricons.h"
#include "link/comkrline.h"
#include "link/portcontroller.h"
#include "link/terminaltextbox.h"
#include "link/terminalwindow.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/waiter.h"
#include "terminal_fakes.h"
#include "eventwait.h"
#include "test_util.h"

using namespace nb;

namespace {

void typeKey(QWidget* w, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

// A command typed in capitals and Return.
void typeCommand(QWidget* w, const std::string& command) {
    for (const char c : command) typeKey(w, Qt::Key_A + (c - 'A'), QString(QChar(c)));
    typeKey(w, Qt::Key_Return, "\r");
}

// The simulator and the program share a loaded machine.
bool waitFor(const std::function<bool()>& done) { return testutil::waitUntil(done, 20000); }

TEST(TerminalOnSimulator, TypedCommandIsAnsweredShownAndLogged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string link = dir.path().toStdString() + "/ttySIM";
    const std::string logPath = dir.path().toStdString() + "/terminal.log";
    QProcess sim;
    sim.setProgram(NUBIRON_SIMULATOR);
    sim.setArguments({"--pty-link", QString::fromStdString(link), "--model", "15", "--kinds", "3", "--interval", "1"});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    QDeadlineTimer appeared(10000);
    while (!QFileInfo::exists(QString::fromStdString(link)) && !appeared.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(link)));

    // The main window's side, as it stands while the terminal is open.
    ComKRLine com([&](int16_t) { return link; });
    SystemClock clock;
    EventLoopWaiter waiter;
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState state;
    CurrentMessage current;
    TerminalWindow* terminal = nullptr;
    PortHooks hooks;
    hooks.marksChanged = [&](const PortMarks&) {
        if (terminal) terminal->portMarksChanged();
    };
    hooks.showError = [](const RuntimeError& e) { ADD_FAILURE() << e.what(); };
    hooks.addToMessageWindow = [](const std::string&) {};
    hooks.terminalOnComm = [&] {
        if (terminal) terminal->onComm();
    };
    PortController port(com, waiter, clock, panels, settings, state, current, hooks);
    com.onComm = [&] { port.comKRLineOnComm(); };
    com.onLineLosing = [&] {
        if (state.TerminalActive && terminal) terminal->takeInput();
    };
    PortControllerCommands commands(port, [] {});
    testutil::ScriptedTerminalDialogs dialogs;
    dialogs.files = {logPath};

    state.TerminalActive = true;  // what the terminal opener does before the window is made
    {
        const TerminalIcons icons{toolbarIcon(7), toolbarIcon(9), toolbarIcon(11)};
        TerminalWindow term(com, commands, clock, nullptr, icons, &dialogs);
        terminal = &term;
        term.resize(760, 420);
        term.show();
        term.mnuOpenLog()->trigger();
        ASSERT_TRUE(term.log().isOpen());
        term.openPortButton()->trigger();
        ASSERT_TRUE(com.portOpen());
        EXPECT_TRUE(term.connectTimeRunning());

        auto shown = [&] { return term.textBox()->toPlainText().toStdString(); };
        // A data message first, so the command goes in between two of them.
        ASSERT_TRUE(waitFor([&] { return shown().find('\x03') != std::string::npos; })) << "no message came";

        typeCommand(term.textBox(), "OPEN");
        const std::string answer = "LINE OPENED FOR OPERATOR COMMANDS\n\nROZER";
        ASSERT_TRUE(waitFor([&] { return shown().find(answer) != std::string::npos; })) << shown();
        // Not echoed: the typed command is only in what went down the line.
        EXPECT_EQ(shown().find("OPEN\n"), std::string::npos);

        // The dialogue closed, the messages come again.
        typeCommand(term.textBox(), "CLOSE");
        ASSERT_TRUE(waitFor([&] {
            const auto closed = shown().find("LINE CLOSED\n");
            return closed != std::string::npos && shown().find('\x03', closed) != std::string::npos;
        })) << shown();
        term.timer1Timer();
        if (const char* shots = std::getenv("NUBIRON_SHOT_DIR"); shots && *shots) {
            QDir().mkpath(QString::fromLocal8Bit(shots));
            EXPECT_TRUE(term.grab().save(QString::fromLocal8Bit(shots) + "/terminal.png"));
        }

        term.mnuFileExit()->trigger();  // closes the log; the port stays as it is
        EXPECT_FALSE(term.log().isOpen());
        EXPECT_TRUE(com.portOpen());
        terminal = nullptr;
    }
    state.TerminalActive = false;

    const std::string log = testutil::readFile(logPath);
    EXPECT_EQ(log.rfind("-NUBIRON Terminal logfile\r\n-File created: ", 0), 0u) << log;
    EXPECT_NE(log.find("LINE OPENED FOR OPERATOR COMMANDS\r\n\r\nROZER"), std::string::npos) << log;
    const std::size_t closing = log.rfind("-File Closed: ");
    ASSERT_NE(closing, std::string::npos);
    EXPECT_EQ(log.find("\r\n", closing), log.size() - 2);
    // Every line end in the log is CR LF.
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == '\n') {
            EXPECT_TRUE(i > 0 && log[i - 1] == '\r') << "bare LF at " << i;
        }

    com.setPortOpen(false);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
}

}  // namespace
