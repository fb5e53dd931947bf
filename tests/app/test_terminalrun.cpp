// The terminal run as the main window runs it: through the terminal opener,
// modally, with the window on the stack of the run. A SIGTERM while it is
// open ends it with its log closed by the closing line, and the serial
// events and the clock go back to the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <csignal>

#include "app/endrequests.h"
#include "app/openers.h"
#include "link/portcontroller.h"
#include "link/terminalwindow.h"
#include "model/settings.h"
#include "terminal_fakes.h"
#include "test_util.h"

using namespace nb;

TEST(TerminalRun, SigtermWhileOpenClosesTheLogWithItsClosingLine) {
    testutil::ByteNamedTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string logPath = dir.path() + "/term.log";
    FakeSerialLine line;
    FakeClock clock;
    FakeWaiter waiter(clock);
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState link;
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
    PortController port(line, waiter, clock, panels, settings, link, current, hooks);
    line.onComm = [&] { port.comKRLineOnComm(); };
    PortControllerCommands commands(port, [] {});
    testutil::ScriptedTerminalDialogs dialogs;
    dialogs.files = {logPath};

    bool clockRunning = true;
    TerminalOpener opener(link, {[&] { clockRunning = false; }, [&] { clockRunning = true; },
                                 [](std::exception_ptr) { ADD_FAILURE() << "the terminal failed"; }});
    // The main window's reaction to the signal, without its quitting.
    bool signalled = false;
    EndRequests ends(
        nullptr,
        [&] {
            signalled = true;
            EndRequests::dismissModalBoxes();
            if (terminal) terminal->closeLogAtShutdown();
        },
        [] { return false; }, [] {});

    bool activeInside = false;
    bool timedOut = false;
    opener.open([&] {
        TerminalWindow term(line, commands, clock, nullptr, {}, &dialogs);
        terminal = &term;
        term.mnuOpenLog()->trigger();
        term.mnuOpenPort()->trigger();
        activeInside = link.TerminalActive;
        QTimer::singleShot(0, &term, [&] {
            line.feed("before the end\r");
            line.raise(kCommEvReceive);
            std::raise(SIGTERM);
        });
        // Only a broken signal path waits for this.
        QTimer::singleShot(30000, &term, [&] {
            timedOut = true;
            term.reject();
        });
        term.exec();
        terminal = nullptr;
    });

    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(activeInside);
    EXPECT_FALSE(link.TerminalActive);
    EXPECT_TRUE(clockRunning);
    EXPECT_TRUE(line.portOpen());  // closing the terminal leaves the port as it is
    const std::string log = testutil::readFile(logPath);
    EXPECT_EQ(log, "-NUBIRON Terminal logfile\r\n-File created: 14.12.2026 12:00:00\r\nbefore the end\r\n"
                   "-File Closed: 14.12.2026 12:00:00\r\n");
}
