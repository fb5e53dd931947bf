// Every command of the table, walked through the real main window: each has
// its row, its menu item and its toolbar button are in place, and clicking
// either reaches the procedure that command stands for. The window records
// the procedures instead of running them, so no dialog opens, no file is
// chosen and Exit ends nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <ostream>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

// The main window as the program builds it, whose procedures only say which
// command they stand for.
class RecordingWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    std::vector<Command> ran;

private:
#define RECORDS(procedure, command) \
    void procedure() override { ran.push_back(Command::command); }
    RECORDS(mnuOpenPortClick, OpenPort)
    RECORDS(mnuClosePortClick, ClosePort)
    RECORDS(mnuFileOpenClick, FileOpen)
    RECORDS(mnuExcelClick, Excel)
    RECORDS(mnuPrintGraphClick, PrintGraph)
    RECORDS(mnuAutoPrintClick, AutoPrint)
    RECORDS(mnuPrintScreenClick, PrintScreen)
    RECORDS(mnuPrintSetupClick, PrintSetup)
    RECORDS(mnuSaveSettingsNowClick, SaveSettingsNow)
    RECORDS(mnuSaveSettingsClick, SaveSettings)
    RECORDS(mnuRestoreClick, Restore)
    RECORDS(mnuExitClick, Exit)
    RECORDS(mnuCopyPictureClick, CopyPicture)
    RECORDS(mnuLogOnClick, LogOn)
    RECORDS(mnuLogOffClick, LogOff)
    RECORDS(mnuLinePlotClick, LinePlot)
    RECORDS(mnuPointsClick, Points)
    RECORDS(mnuCloudhitClick, Cloudhit)
    RECORDS(mnuSplitScreenClick, SplitScreen)
    RECORDS(mnuSkyCondClick, SkyCond)
    RECORDS(mnuShowMessageClick, ShowMessage)
    RECORDS(mnuShowStatusClick, ShowStatus)
    RECORDS(mnuOpenTerminalClick, OpenTerminal)
    RECORDS(mnuContentsClick, Contents)

    RECORDS(toggleGrid, ToggleGrid)
    RECORDS(goToStartOfFile, GoToStartOfFile)
    RECORDS(stepBackOffline, StepBackOffline)
    RECORDS(stepForwardOffline, StepForwardOffline)
    RECORDS(playOfflineFile, PlayOfflineFile)
    RECORDS(stopPlayback, StopPlayback)
    RECORDS(closeOfflineFile, CloseOfflineFile)
#undef RECORDS

    void openModalDialog(ModalDialog dialog) override {
        switch (dialog) {
            case ModalDialog::About: ran.push_back(Command::About); return;
            case ModalDialog::BackScatter: ran.push_back(Command::BackscatterSettings); return;
            case ModalDialog::CType: ran.push_back(Command::RozerType); return;
            case ModalDialog::Clouds: ran.push_back(Command::CloudSettings); return;
            case ModalDialog::SetLog: ran.push_back(Command::LogSettings); return;
            case ModalDialog::ConfigScrn: ran.push_back(Command::PortSettings); return;
            case ModalDialog::Start: ran.push_back(Command::Startup); return;
            case ModalDialog::SkyCondSettings: ran.push_back(Command::SkyCondSettings); return;
        }
    }
};

class CommandTable : public ::testing::Test, protected testutil::WindowRig {
protected:
    void SetUp() override {
        writeSettings("[NUBIRON]\r\nPort_open=0\r\nCEILOMETER=29\r\nLog_File_Path=" + folders.logs + "\r\n");
    }

    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
};

std::string nameOf(const CommandRow& row) { return row.item.present() ? row.item.name : row.button.key; }

}  // namespace

namespace nb {
// A command in a failure message: its menu item's name, or its button's key.
void PrintTo(Command c, std::ostream* out) { *out << nameOf(commandRow(c)); }
}  // namespace nb

TEST_F(CommandTable, EveryMenuItemAndButtonReachesWhatItsRowRuns) {
    const auto w = open<RecordingWindow>({.clock = &clock, .boxes = testutil::Boxes::Unexpected, .shownAt = {1200, 700}});
    ASSERT_TRUE(w->startedOk());
    // The off-line buttons take clicks as while a file is open.
    w->menus().showPlaybackButtons();

    const auto click = [&](QAction* action) {
        w->ran.clear();
        action->trigger();
        return w->ran;
    };

    for (int i = 0; i < kCommandCount; ++i) {
        const Command c = static_cast<Command>(i);
        const CommandRow& row = commandRow(c);
        ASSERT_EQ(row.command, c) << i;
        SCOPED_TRACE(nameOf(row));
        EXPECT_TRUE(row.item.present() || row.button.present()) << "neither a menu item nor a button";

        if (row.item.present()) {
            QAction* item = w->menus().menuItem(c);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->objectName().toStdString(), row.item.name);
            ASSERT_NE(w->menus().menu(row.item.menu), nullptr);
            EXPECT_TRUE(w->menus().menu(row.item.menu)->actions().contains(item)) << "in " << row.item.menu;
            EXPECT_TRUE(item->isEnabled());
            EXPECT_EQ(click(item), std::vector<Command>{c}) << "from the menu";
        }
        if (row.button.present()) {
            QAction* button = w->menus().button(row.button.key);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(w->menus().toolbar()->actions().contains(button));
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(button->isCheckable(), row.button.style == ButtonStyle::Check);
            EXPECT_EQ(click(button), std::vector<Command>{c}) << "from the toolbar";
        }
    }

    // A button that runs one of two commands runs the other while its mark is clear.
    MenuState& marks = w->core().menuState;
    for (const CommandRow& row : commandRows()) {
        if (!row.button.runsWhile) continue;
        SCOPED_TRACE(row.button.key);
        EXPECT_NE(row.button.otherwise, row.command);
        marks.*row.button.runsWhile = false;
        EXPECT_EQ(click(w->menus().button(row.button.key)), std::vector<Command>{row.button.otherwise});
        marks.*row.button.runsWhile = true;
        EXPECT_EQ(click(w->menus().button(row.button.key)), std::vector<Command>{row.command});
    }
}
