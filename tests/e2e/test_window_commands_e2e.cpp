// The real main window's toolbar and its shutting out of the operator: the
// port buttons start as the menu says (and the terminal copies them), an
// assistive tool's toggle of a button runs the button's command, off-line
// mode shuts off the same commands in the menu and on the toolbar, and a dialog
// open while the status enquiry talks to the instrument stays usable while
// the window itself takes no input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "accessibletoggle.h"
#include "app/mainwindow.h"
#include "filedialogchoice.h"
#include "link/terminalwindow.h"
#include "platform/pty.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

class WindowCommands : public ::testing::Test, protected testutil::WindowRig {
protected:
    // The window on a settings file that opens the port (or not).
    std::unique_ptr<MainWindow> window(bool portOpen) {
        writeSettings(std::string("[NUBIRON]\r\nPort_open=") + (portOpen ? "1" : "0") +
                      "\r\nCEILOMETER=29\r\nLog_File_Path=" + folders.logs + "\r\n[Ports]\r\nCOM1=" +
                      pty.devicePath() + "\r\n");
        return open({.clock = &clock, .shownAt = {1200, 700}});
    }

    // Runs `c` while a timer watches for the modal dialog it opens; `act`
    // gets that dialog and must see it closed.
    void runWithDialog(MainWindow& w, Command c, const std::function<void(QDialog&)>& act) {
        bool seen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            watch.stop();
            seen = true;
            act(*d);
            if (d->isVisible()) d->reject();
        });
        watch.start();
        w.runCommand(c);
        EXPECT_TRUE(seen) << "no dialog opened";
    }

    bool toggle(MainWindow& w, const char* key) { return testutil::accessibleToggle(w.menus().button(key)); }
    bool pressed(MainWindow& w, const char* key) { return w.menus().button(key)->isChecked(); }
    bool checked(MainWindow& w, Command c) { return w.menus().menuItem(c)->isChecked(); }

    Pty pty{root + "/ttyTEST"};
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
};

// Started with the port closed, "Close Communication Port" is pressed beside
// the checked "Close Port"; opened at start-up, "Open Communication Port".
// The terminal copies the same state.
TEST_F(WindowCommands, ThePortButtonsStartAsTheMenuSays) {
    for (const bool portOpen : {false, true}) {
        SCOPED_TRACE(portOpen ? "port opened at start-up" : "port closed at start-up");
        auto w = window(portOpen);
        ASSERT_TRUE(w->startedOk());
        ASSERT_EQ(w->serialLine().portOpen(), portOpen);
        EXPECT_EQ(checked(*w, Command::OpenPort), portOpen);
        EXPECT_EQ(checked(*w, Command::ClosePort), !portOpen);
        EXPECT_EQ(pressed(*w, "OpenPort"), portOpen);
        EXPECT_EQ(pressed(*w, "ClosePort"), !portOpen);

        runWithDialog(*w, Command::OpenTerminal, [&](QDialog& d) {
            auto* term = qobject_cast<TerminalWindow*>(&d);
            ASSERT_NE(term, nullptr);
            EXPECT_EQ(term->openPortButton()->isChecked(), portOpen);
            EXPECT_EQ(term->closePortButton()->isChecked(), !portOpen);
            EXPECT_EQ(term->mnuOpenPort()->isChecked(), portOpen);
            EXPECT_EQ(term->mnuClosePort()->isChecked(), !portOpen);
        });
    }
    EXPECT_TRUE(boxes.empty());
}

// An assistive tool's "Toggle" of a toolbar button does what a click does:
// the command runs, and the button shows the program's state afterwards,
// also when the toggle released a button whose mode stays on.
TEST_F(WindowCommands, AnAssistiveToggleRunsTheButtonsCommand) {
    auto w = window(false);
    ASSERT_TRUE(w->startedOk());
    ASSERT_TRUE(pressed(*w, "CloudIntensity"));

    // "Log On / Off": logging starts, a log file is made; toggled again it stops.
    ASSERT_TRUE(toggle(*w, "Log"));
    EXPECT_TRUE(w->menuState().mnuLogOn);
    EXPECT_TRUE(checked(*w, Command::LogOn));
    EXPECT_TRUE(pressed(*w, "Log"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.logs), {}), 1);
    ASSERT_TRUE(toggle(*w, "Log"));
    EXPECT_TRUE(w->menuState().mnuLogOff);
    EXPECT_FALSE(pressed(*w, "Log"));
    EXPECT_EQ(w->panels().logPanelText(), "LOG OFF");

    // The views: each toggle switches the view its button stands for.
    const struct {
        const char* key;
        Command item;
    } views[] = {{"BackScat", Command::LinePlot},
                 {"Split", Command::SplitScreen},
                 {"CloudHit", Command::Cloudhit},
                 {"CloudIntensity", Command::Points}};
    for (const auto& v : views) {
        ASSERT_TRUE(toggle(*w, v.key)) << v.key;
        EXPECT_TRUE(checked(*w, v.item)) << v.key;
        EXPECT_TRUE(pressed(*w, v.key)) << v.key;
        // Toggled again, the button is released; the view stays, and so does the press.
        ASSERT_TRUE(toggle(*w, v.key)) << v.key;
        EXPECT_TRUE(checked(*w, v.item)) << v.key;
        EXPECT_TRUE(pressed(*w, v.key)) << v.key;
    }

    // The port buttons open and close the port.
    ASSERT_TRUE(toggle(*w, "OpenPort"));
    EXPECT_TRUE(w->serialLine().portOpen());
    EXPECT_TRUE(pressed(*w, "OpenPort"));
    EXPECT_FALSE(pressed(*w, "ClosePort"));
    ASSERT_TRUE(toggle(*w, "ClosePort"));
    EXPECT_FALSE(w->serialLine().portOpen());
    EXPECT_TRUE(pressed(*w, "ClosePort"));
    EXPECT_FALSE(pressed(*w, "OpenPort"));
    EXPECT_TRUE(boxes.empty());
}

// Off-line the port stays closed: opening it is shut off in the menu and on
// the toolbar alike, and Close Port, which on a closed port changes nothing,
// stays usable in both, its check mark beside the pressed button. Leaving
// off-line mode gives back what entering took.
TEST_F(WindowCommands, OffLineModeShutsOffTheSameCommandsInTheMenuAndOnTheToolbar) {
    auto w = window(false);
    ASSERT_TRUE(w->startedOk());
    const struct {
        Command item;
        const char* button;  // the item's toolbar button, if it has one
        bool offLine;        // usable while an off-line file is open
    } commands[] = {
        {Command::OpenPort, "OpenPort", false}, {Command::ClosePort, "ClosePort", true},
        {Command::LogOn, "Log", false},         {Command::LogOff, nullptr, false},
        {Command::OpenTerminal, nullptr, false}, {Command::FileOpen, "OpenFile", true},
    };
    const auto expectUsable = [&](bool offLine) {
        for (const auto& c : commands) {
            const bool usable = !offLine || c.offLine;
            QAction* item = w->menus().menuItem(c.item);
            EXPECT_EQ(item->isEnabled(), usable) << item->objectName().toStdString();
            if (c.button) {
                EXPECT_EQ(w->menus().button(c.button)->isEnabled(), usable) << c.button;
            }
        }
        EXPECT_TRUE(checked(*w, Command::ClosePort));
        EXPECT_TRUE(pressed(*w, "ClosePort"));
        EXPECT_FALSE(checked(*w, Command::OpenPort));
        EXPECT_FALSE(pressed(*w, "OpenPort"));
    };
    expectUsable(false);

    const std::string recorded = folders.logs + "/A6121409.DAT";
    testutil::writeFile(recorded, testutil::recordedFile(3, OleDate::fromParts(2026, 12, 14, 9, 0, 0)));
    QTimer poll;
    testutil::chooseInNextFileDialog(poll, QString::fromStdString(recorded));
    w->menus().menuItem(Command::FileOpen)->trigger();
    ASSERT_TRUE(w->playback().offlineFileOpen());
    {
        SCOPED_TRACE("off-line");
        expectUsable(true);
    }

    // Close Port, from the menu and from its button, leaves the closed port
    // and the open file as they are.
    w->menus().menuItem(Command::ClosePort)->trigger();
    ASSERT_TRUE(toggle(*w, "ClosePort"));
    EXPECT_FALSE(w->serialLine().portOpen());
    EXPECT_TRUE(w->playback().offlineFileOpen());
    {
        SCOPED_TRACE("off-line, after Close Port");
        expectUsable(true);
    }

    w->menus().button("CloseFile")->trigger();
    ASSERT_FALSE(w->playback().offlineFileOpen());
    {
        SCOPED_TRACE("back on-line");
        expectUsable(false);
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"End of file"});
}

// The status enquiry shuts the operator out of the main window (its menus,
// toolbar, graphs and status bar), but a dialog open over it stays usable:
// here the about box is closed with its OK button while the enquiry runs.
TEST_F(WindowCommands, ADialogOpenDuringTheStatusEnquiryStaysUsable) {
    auto w = window(true);
    ASSERT_TRUE(w->startedOk());
    ASSERT_TRUE(w->serialLine().portOpen());

    // The instrument answers each command with its prompt at once.
    std::string heard;
    QTimer instrument;
    instrument.setInterval(10);
    QObject::connect(&instrument, &QTimer::timeout, [&] {
        heard += pty.readAvailable();
        for (const auto& [command, answer] : {std::pair<std::string, std::string>{"OPEN\r", "\r\nROZER "},
                                              {"status\r", "NX29 STATUS OK\r\nROZER "}}) {
            if (const size_t at = heard.find(command); at != std::string::npos) {
                heard.erase(0, at + command.size());
                pty.writeAll(answer);
            }
        }
    });
    instrument.start();

    struct Seen {
        bool during = false;
        bool dialogEnabled = false;
        bool menuBar = true, toolbar = true, client = true, statusBar = true;
        bool dialogClosedByItsButton = false;
    } seen;
    runWithDialog(*w, Command::About, [&](QDialog& about) {
        auto* ok = about.findChild<QPushButton*>("Command1");
        ASSERT_NE(ok, nullptr);
        QTimer operatorHand;
        operatorHand.setInterval(10);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            if (!w->core().enquiry->busy()) return;
            operatorHand.stop();
            seen.during = true;
            seen.dialogEnabled = about.isEnabled();
            seen.menuBar = w->menuBar()->isEnabled();
            seen.toolbar = w->menus().toolbar()->isEnabled();
            seen.client = w->centralWidget()->isEnabled();
            seen.statusBar = w->statusBar()->isEnabled();
            ok->click();
            seen.dialogClosedByItsButton = !about.isVisible();
        });
        operatorHand.start();
        w->core().enquiry->requestStatusMessage();
    });
    instrument.stop();

    ASSERT_TRUE(seen.during) << "the enquiry never ran";
    EXPECT_TRUE(seen.dialogEnabled);
    EXPECT_TRUE(seen.dialogClosedByItsButton);
    EXPECT_FALSE(seen.menuBar);
    EXPECT_FALSE(seen.toolbar);
    EXPECT_FALSE(seen.client);
    EXPECT_FALSE(seen.statusBar);
    // The enquiry got its answer, and the window takes input again.
    EXPECT_FALSE(w->core().enquiry->busy());
    EXPECT_NE(w->core().statusText.text().find("NX29 STATUS OK"), std::string::npos);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->menuBar()->isEnabled());
    EXPECT_TRUE(w->menus().toolbar()->isEnabled());
    EXPECT_TRUE(w->centralWidget()->isEnabled());
    EXPECT_TRUE(w->statusBar()->isEnabled());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
