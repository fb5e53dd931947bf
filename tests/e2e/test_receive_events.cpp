// Receive events of the real serial control on a pseudo-terminal: they are
// raised from the start, without anyone first asking for them, and reach the
// event handler (the terminal window reads its characters from them).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include "model/settings.h"
#include "link/comkrline.h"
#include "link/portcontroller.h"
#include "platform/pty.h"
#include "test_util.h"

using namespace nb;

TEST(ReceiveEvents, ReachTheTerminalThroughTheEventHandler) {
    QTemporaryDir dir;
    Pty pty((dir.path() + "/tty").toStdString());
    ComKRLine line([&](int16_t) { return pty.devicePath(); });
    EXPECT_EQ(line.rThreshold(), 1) << "receive events are on in normal use";

    FakeClock clock;
    FakeWaiter waiter(clock);
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState link;
    CurrentMessage current;
    std::vector<int16_t> terminalEvents;
    std::string terminalText;
    PortHooks hooks;
    hooks.marksChanged = [](const PortMarks&) {};
    hooks.showError = [](const RuntimeError& e) { ADD_FAILURE() << e.what(); };
    hooks.terminalOnComm = [&] {
        terminalEvents.push_back(line.commEvent());
        terminalText += line.input();
    };
    PortController port(line, waiter, clock, panels, settings, link, current, hooks);
    line.onComm = [&] { port.comKRLineOnComm(); };
    link.TerminalActive = true;

    port.mnuOpenPortClick();
    ASSERT_TRUE(line.portOpen());
    ASSERT_TRUE(pty.writeAll("AT\r\nOK\r\n"));
    QDeadlineTimer deadline(20000);
    while (terminalText.size() < 8 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(terminalEvents.empty()) << "no receive event reached the handler";
    EXPECT_EQ(terminalEvents.front(), kCommEvReceive);
    EXPECT_EQ(terminalText, "AT\r\nOK\r\n");
    EXPECT_EQ(line.rThreshold(), 1);
    port.mnuClosePortClick();
}
