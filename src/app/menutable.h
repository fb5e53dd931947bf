#pragma once
// frmMain's menu tree and the toolbar Toolbar1 as data, and the toolbar's
// dispatch by key. Nothing here needs a window: the builder (app/menus.h)
// turns the tables into actions, and tests read them directly.
#include <optional>
#include <string_view>
#include <vector>

#include "model/menustate.h"

namespace nb {

// Every command a menu item or a toolbar button runs. The main window is the
// one dispatcher: it receives a Command and runs the procedure named beside
// it (frmMain.<name>_Click unless said otherwise).
enum class Command {
    // File
    OpenPort,         // mnuOpenPort_Click
    ClosePort,        // mnuClosePort_Click
    PortSettings,     // mnuPortSettings_Click: modal ConfigScrn
    FileOpen,         // mnuFileOpen_Click
    Excel,            // mnuExcel_Click
    PrintGraph,       // mnuPrintGraph_Click
    AutoPrint,        // mnuAutoPrint_Click
    PrintScreen,      // mnuPrintScreen_Click
    PrintSetup,       // mnuPrintSetup_Click
    RozerType,        // mnuRozerType_Click: modal frmCType
    SaveSettingsNow,  // mnuSaveSettingsNow_Click
    SaveSettings,     // mnuSaveSettings_Click
    Restore,          // mnuRestore_Click
    Startup,          // mnuStartup_Click: modal frmStart
    Exit,             // mnuExit_Click
    // Edit
    CopyPicture,  // mnuCopyPicture_Click
    // Log
    LogOn,        // mnuLogOn_Click
    LogOff,       // mnuLogOff_Click
    LogSettings,  // mnuLogSettings_Click: modal frmSetLog
    // View
    LinePlot,             // mnuLinePlot_Click
    Points,               // mnuPoints_Click
    Cloudhit,             // mnuCloudhit_Click
    SplitScreen,          // mnuSplitScreen_Click
    SkyCond,              // mnuSkyCond_Click
    BackscatterSettings,  // mnuBackscatterSettings_Click: modal frmBackScatter
    CloudSettings,        // mnuCloudSettings_Click: modal frmClouds
    SkyCondSettings,      // mnuSkyCondSettings_Click: modal frmSkyCondSettings
    ShowMessage,          // mnuShowMessage_Click
    ShowStatus,           // mnuShowStatus_Click
    // Terminal
    OpenTerminal,  // mnuOpenTerminal_Click
    // Help
    Contents,  // mnuContents_Click
    About,     // mnuAbout_Click: modal frmAbout
    // Toolbar only
    ToggleGrid,          // ToggleGrid
    GoToStartOfFile,     // GoToStartOfFile
    StepBackOffline,     // StepBackOffline
    StepForwardOffline,  // StepForwardOffline
    PlayOfflineFile,     // PlayOfflineFile
    StopPlayback,        // StopPlayback = -1
    CloseOfflineFile,    // CloseOfflineFile
};

// A check mark (or a pressed button) held in MenuState.
using MenuMark = bool MenuState::*;
using ButtonMark = bool ToolbarPressed::*;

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

enum class ButtonStyle { Separator, Check, Button };

// One button of Toolbar1. `image` is the picture's 1-based place in the
// image list (app/toolbaricons.h). The "Log" button's command depends on the
// logging state (toolbarAction); `command` names the one that starts it.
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
// in the order ShowPlaybackButtons and HidePlaybackButtons go through them.
const std::vector<const char*>& playbackButtonKeys();

// What Toolbar1_ButtonClick does for a key: the first equal key (exact,
// case-sensitive) decides; any other key, a separator's empty one
// included, does nothing (nullopt).
struct ToolbarAction {
    Command command;
    bool enableOpenTerminalFirst = false;  // "CloseFile" gives mnuOpenTerminal back first
    friend bool operator==(const ToolbarAction&, const ToolbarAction&) = default;
};
std::optional<ToolbarAction> toolbarAction(std::string_view key, const MenuState& state);

}  // namespace nb
