#pragma once
// Every command of frmMain's menus and Toolbar1, declared once: one row per
// command (app/menutable.cpp) names its menu item, its toolbar button, the
// marks they show and what it runs. The menu bar, the toolbar and the
// toolbar's dispatch by key are read from those rows. Nothing here needs a
// window: the builder (app/menus.h) turns the rows into actions, the main
// window implements what they run (CommandActions), and tests read them.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/menustate.h"

namespace nb {

// Every command a menu item or a toolbar button runs, each with its row in
// the command table.
enum class Command {
    // File
    OpenPort,
    ClosePort,
    PortSettings,
    FileOpen,
    Excel,
    PrintGraph,
    AutoPrint,
    PrintScreen,
    PrintSetup,
    RozerType,
    SaveSettingsNow,
    SaveSettings,
    Restore,
    Startup,
    Exit,
    // Edit
    CopyPicture,
    // Log
    LogOn,
    LogOff,
    LogSettings,
    // View
    LinePlot,
    Points,
    Cloudhit,
    SplitScreen,
    SkyCond,
    BackscatterSettings,
    CloudSettings,
    SkyCondSettings,
    ShowMessage,
    ShowStatus,
    // Terminal
    OpenTerminal,
    // Help
    Contents,
    About,
    // Toolbar only
    ToggleGrid,
    GoToStartOfFile,
    StepBackOffline,
    StepForwardOffline,
    PlayOfflineFile,
    StopPlayback,
    CloseOfflineFile,  // stays last: the table and the walks over all commands end here
};
inline constexpr Command kLastCommand = Command::CloseOfflineFile;
inline constexpr int kCommandCount = static_cast<int>(kLastCommand) + 1;

// The modal dialogs of the opener family, by their window names.
enum class ModalDialog { About, BackScatter, CType, Clouds, SetLog, ConfigScrn, Start, SkyCondSettings };

// What the commands run: frmMain's procedures behind its menu items and
// toolbar buttons. The main window implements every one, so a row whose
// procedure nobody wrote does not build.
class CommandActions {
public:
    virtual ~CommandActions() = default;

    virtual void mnuOpenPortClick() = 0;
    virtual void mnuClosePortClick() = 0;
    virtual void mnuFileOpenClick() = 0;
    virtual void mnuExcelClick() = 0;
    virtual void mnuPrintGraphClick() = 0;
    virtual void mnuAutoPrintClick() = 0;
    virtual void mnuPrintScreenClick() = 0;
    virtual void mnuPrintSetupClick() = 0;
    virtual void mnuSaveSettingsNowClick() = 0;
    virtual void mnuSaveSettingsClick() = 0;
    virtual void mnuRestoreClick() = 0;
    virtual void mnuExitClick() = 0;
    virtual void mnuCopyPictureClick() = 0;
    virtual void mnuLogOnClick() = 0;
    virtual void mnuLogOffClick() = 0;
    virtual void mnuLinePlotClick() = 0;
    virtual void mnuPointsClick() = 0;
    virtual void mnuCloudhitClick() = 0;
    virtual void mnuSplitScreenClick() = 0;
    virtual void mnuSkyCondClick() = 0;
    virtual void mnuShowMessageClick() = 0;
    virtual void mnuShowStatusClick() = 0;
    virtual void mnuOpenTerminalClick() = 0;
    virtual void mnuContentsClick() = 0;
    virtual void toggleGrid() = 0;
    virtual void goToStartOfFile() = 0;
    virtual void stepBackOffline() = 0;
    virtual void stepForwardOffline() = 0;
    virtual void playOfflineFile() = 0;
    virtual void stopPlayback() = 0;  // StopPlayback = -1: the play loop ends at its next pass
    virtual void closeOfflineFile() = 0;
    // The opener family: `dialog` shown modally, a sky window kept on top
    // sent back meanwhile.
    virtual void openModalDialog(ModalDialog dialog) = 0;
};

// A check mark (or a pressed button) held in MenuState.
using MenuMark = bool MenuState::*;
using ButtonMark = bool ToolbarPressed::*;
using Procedure = void (CommandActions::*)();

enum class ButtonStyle { Separator, Check, Button };

// A command's menu item.
struct MenuItemDecl {
    const char* menu = nullptr;  // the name of the menu it stands in; nullptr: no menu item
    const char* name = nullptr;
    const char* caption = nullptr;
    MenuMark mark = nullptr;                // checkable: its check mark is this field of MenuState
    const char* separatorAbove = nullptr;   // the name of a separator line just above it
    const char* helpSection = nullptr;      // F1 on the item opens the help at this section

    constexpr bool present() const { return menu != nullptr; }
    constexpr MenuItemDecl belowSeparator(const char* separatorName) const {
        MenuItemDecl d = *this;
        d.separatorAbove = separatorName;
        return d;
    }
    constexpr MenuItemDecl help(const char* section) const {
        MenuItemDecl d = *this;
        d.helpSection = section;
        return d;
    }
};

// A command's toolbar button. A Check button stays pressed; its pressed
// state is its own field of MenuState's buttons, set by the commands beside
// the menu marks (the split view checks mnuPoints but presses "Split" only).
struct ButtonDecl {
    int place = 0;  // 1-based place in Toolbar1; 0: no button
    const char* key = "";
    ButtonStyle style = ButtonStyle::Button;
    int image = 0;  // the picture's 1-based place in the image list (app/toolbaricons.h)
    const char* toolTip = "";
    ButtonMark pressed = nullptr;  // Check buttons: the pressed state they show
    bool playback = false;         // shown only while an off-line file is open; hidden and disabled at design
    // A button that runs one of two commands: its row's while this mark is
    // checked, `otherwise` when it is not.
    MenuMark runsWhile = nullptr;
    Command otherwise{};
    bool enableOpenTerminalFirst = false;  // gives mnuOpenTerminal back before its command runs

    constexpr bool present() const { return place != 0; }
    constexpr ButtonDecl shownWhilePlaying() const {
        ButtonDecl d = *this;
        d.playback = true;
        return d;
    }
    constexpr ButtonDecl runsOnlyWhile(MenuMark mark, Command other) const {
        ButtonDecl d = *this;
        d.runsWhile = mark;
        d.otherwise = other;
        return d;
    }
    constexpr ButtonDecl enablesTerminalFirst() const {
        ButtonDecl d = *this;
        d.enableOpenTerminalFirst = true;
        return d;
    }
};

// What a command runs: one of frmMain's procedures, or a dialog of the
// opener family.
struct Runs {
    Procedure procedure = nullptr;
    std::optional<ModalDialog> dialog;
};

struct CommandRow {
    Command command;
    MenuItemDecl item;
    ButtonDecl button;
    Runs runs;
};

// The table, one row per command in the order of Command.
std::span<const CommandRow> commandRows();
const CommandRow& commandRow(Command command);

// Runs what `command`'s row names on `actions`.
void dispatchCommand(Command command, CommandActions& actions);

// The menu bar and the toolbar as the rows lay them out.

// One entry of a menu. A separator has the caption "-" and no command.
struct MenuItemDef {
    const char* name;
    const char* caption;
    std::optional<Command> command;
    MenuMark mark = nullptr;  // checkable: its check mark is this field of MenuState
    bool separator() const { return !command; }
};

struct MenuDef {
    const char* name;
    const char* caption;
    std::vector<MenuItemDef> items;
};

// The menu bar, left to right, each menu's items top to bottom.
const std::vector<MenuDef>& menuTree();

// One place of Toolbar1: a separator or a command's button. The "Log"
// button's command depends on the logging state (toolbarAction); `command`
// names the row that declares it.
struct ToolbarButtonDef {
    const char* key;  // "" for a separator
    ButtonStyle style;
    int image;  // 0 for a separator
    const char* toolTip;
    std::optional<Command> command;
    ButtonMark pressed = nullptr;  // check buttons: their pressed state
    bool hiddenAtDesign = false;   // also disabled at design
};

const std::vector<ToolbarButtonDef>& toolbarButtons();

// Keys of the buttons that are shown only while an off-line file is open,
// in toolbar order, as ShowPlaybackButtons and HidePlaybackButtons go
// through them.
const std::vector<const char*>& playbackButtonKeys();

// What Toolbar1_ButtonClick does for a key: the button with that key
// (exact, case-sensitive) decides; any other key, a separator's empty one
// included, does nothing (nullopt).
struct ToolbarAction {
    Command command;
    bool enableOpenTerminalFirst = false;  // "CloseFile" gives mnuOpenTerminal back first
    friend bool operator==(const ToolbarAction&, const ToolbarAction&) = default;
};
std::optional<ToolbarAction> toolbarAction(std::string_view key, const MenuState& state);

}  // namespace nb
