// Opening and closing a real pseudo-terminal through the port commands: the
// menu marks follow the port's real state, and a device that is not there is
// reported once with the marks left closed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "model/settings.h"
#include "link/comkrline.h"
#include "link/portcontroller.h"
#include "platform/pty.h"
#include "test_util.h"

using namespace nb;

TEST(PortOnPty, OpenAndCloseFollowTheRealPort) {
    QTemporaryDir dir;
    Pty pty((dir.path() + "/tty").toStdString());
    std::string device = pty.devicePath();
    ComKRLine line([&](int16_t) { return device; });
    FakeClock clock;
    FakeWaiter waiter(clock);
    testutil::KeyedPanels panels;
    Settings settings;
    LinkState link;
    CurrentMessage current;
    std::vector<int> errors;
    PortMarks seen;
    PortHooks hooks;
    hooks.marksChanged = [&](const PortMarks& m) { seen = m; };
    hooks.showError = [&](const RuntimeError& e) { errors.push_back(e.number); };
    PortController port(line, waiter, clock, panels, settings, link, current, hooks);

    port.mnuOpenPortClick();
    EXPECT_TRUE(line.portOpen());
    EXPECT_TRUE(seen.openPortChecked);
    EXPECT_FALSE(seen.closePortChecked);
    // Bytes from the instrument reach the control's input.
    ASSERT_TRUE(pty.writeAll("\x01NX\x04\r\n"));
    std::string got;
    for (int i = 0; i < 200 && got.size() < 6; ++i) {
        QCoreApplication::processEvents();
        got += line.input();
    }
    EXPECT_EQ(got, std::string("\x01NX\x04\r\n"));

    port.mnuClosePortClick();
    EXPECT_FALSE(line.portOpen());
    EXPECT_FALSE(seen.openPortChecked);
    EXPECT_TRUE(seen.closePortChecked);
    EXPECT_TRUE(errors.empty());

    // The device vanishes: the open fails with "device unavailable" and the
    // marks stay closed.
    device = (dir.path() + "/missing").toStdString();
    port.mnuOpenPortClick();
    EXPECT_FALSE(line.portOpen());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], kErrDeviceUnavailable);
    EXPECT_FALSE(seen.openPortChecked);
    EXPECT_FALSE(port.portMarkedOpen());
}
