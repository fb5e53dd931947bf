/*
 * Declares every command once in kRows: its menu item, its toolbar button and what it runs, and
 * checks the table at compile time. Views of the table (menuTree(), toolbarButtons(),
 * playbackButtonKeys()) are built lazily into function-local statics on first call and returned by
 * reference from then on. dispatchCommand() and toolbarAction() turn a command or a button key
 * into the procedure or dialog to run.
 */
#include "app/menutable.h"

#include <array>
#include <iterator>
#include <stdexcept>

namespace nb {

namespace {

using C = Command;
using S = MenuState;
using P = ToolbarPressed;
using A = CommandActions;
using D = ModalDialog;

// The menus of the bar, left to right; their items are the rows that name them.
struct MenuTitle {
    // The object name that rows use to pick this menu, compared as a string in knownMenu() and
    // menuTree().
    const char* name;
    // The caption shown in the bar. The '&' marks the keyboard mnemonic.
    const char* caption;
};
// The bar shows its menus in the order of this array, because menuTree() walks kMenus first.
constexpr MenuTitle kMenus[] = {
    {"mnuMode", "&File"},        {"mnuEdit", "&Edit"},         {"mnuLog", "&Log"},
    {"mnuShow", "&View"},        {"mnuTerminal", "&Terminal"}, {"mnuHelp", "&Help"},
};

// The places of Toolbar1 that hold a separator; every other place holds the
// button of the row that names it.
constexpr int kToolbarSeparators[] = {1, 6, 10, 13, 17};

// With no mark the item is not made checkable (Menus::build tests mark for null).
constexpr MenuItemDecl item(const char* menu, const char* name, const char* caption, MenuMark mark = nullptr) {
    return {menu, name, caption, mark};
}
// The empty declaration for toolbar-only rows.
constexpr MenuItemDecl noItem() { return {}; }

// A button that stays pressed (its pressed state `pressed`) and a plain push button.
constexpr ButtonDecl check(int place, const char* key, int image, const char* tip, ButtonMark pressed) {
    // Check style always comes with a pressed state, which buttonsAreWellFormed() requires.
    return {place, key, ButtonStyle::Check, image, tip, pressed};
}
constexpr ButtonDecl button(int place, const char* key, int image, const char* tip) {
    // A push button has no pressed state.
    return {place, key, ButtonStyle::Button, image, tip};
}
constexpr ButtonDecl noButton() { return {}; }

// runs() and opens() each fill exactly one of procedure and dialog, the shape
// everyRowRunsOneThing() demands.
constexpr Runs runs(Procedure procedure) { return {procedure, std::nullopt}; }
constexpr Runs opens(ModalDialog dialog) { return {nullptr, dialog}; }

// One row per command, in the order of Command. Within a menu the items
// stand in the order of their rows. A row reads:
//   command,
//   item(menu, item name, caption, check mark) or noItem(),
//   check(place, key, picture, tool tip, pressed state) / button(place, key,
//   picture, tool tip) or noButton(),
//   runs(procedure) or opens(dialog).
constexpr CommandRow kRows[] = {
    // File
    {C::OpenPort, item("mnuMode", "mnuOpenPort", "&Open Port", &S::mnuOpenPort).help("port"),
     check(11, "OpenPort", 7, "Open Communication Port", &P::OpenPort), runs(&A::mnuOpenPortClick)},
    {C::ClosePort, item("mnuMode", "mnuClosePort", "&Close Port", &S::mnuClosePort).help("port"),
     check(12, "ClosePort", 9, "Close Communication Port", &P::ClosePort), runs(&A::mnuClosePortClick)},
    {C::PortSettings, item("mnuMode", "mnuPortSettings", "Port S&ettings..."), noButton(), opens(D::ConfigScrn)},
    {C::FileOpen,
     item("mnuMode", "mnuFileOpen", "O&ff-Line File Open...", &S::mnuFileOpen)
         .belowSeparator("mnuFileSep4")
         .help("offline"),
     button(14, "OpenFile", 10, "Off-line File Open"), runs(&A::mnuFileOpenClick)},
    {C::Excel, item("mnuMode", "mnuExcel", "E&xcel Data Conversion", &S::mnuExcel), noButton(),
     runs(&A::mnuExcelClick)},
    {C::PrintGraph, item("mnuMode", "mnuPrintGraph", "&Print Graph").belowSeparator("mnuFileSep1"), noButton(),
     runs(&A::mnuPrintGraphClick)},
    {C::AutoPrint, item("mnuMode", "mnuAutoPrint", "&Automatic Print Graph", &S::mnuAutoPrint), noButton(),
     runs(&A::mnuAutoPrintClick)},
    {C::PrintScreen, item("mnuMode", "mnuPrintScreen", "Print &Screen"), noButton(), runs(&A::mnuPrintScreenClick)},
    {C::PrintSetup, item("mnuMode", "mnuPrintSetup", "Print S&etup..."), noButton(), runs(&A::mnuPrintSetupClick)},
    {C::RozerType, item("mnuMode", "mnuRozerType", "Rozer &Type...").belowSeparator("mnuFileSep2"), noButton(),
     opens(D::CType)},
    {C::SaveSettingsNow, item("mnuMode", "mnuSaveSettingsNow", "Save Settings &Now").belowSeparator("mnuFileSep5"),
     noButton(), runs(&A::mnuSaveSettingsNowClick)},
    {C::SaveSettings, item("mnuMode", "mnuSaveSettings", "&Save Settings on Exit", &S::mnuSaveSettings), noButton(),
     runs(&A::mnuSaveSettingsClick)},
    {C::Restore, item("mnuMode", "mnuRestore", "&Restore Defaults"), noButton(), runs(&A::mnuRestoreClick)},
    {C::Startup, item("mnuMode", "mnuStartup", "Start &Up Options..."), noButton(), opens(D::Start)},
    {C::Exit, item("mnuMode", "mnuExit", "&Exit").belowSeparator("mnuFileSep3"), noButton(), runs(&A::mnuExitClick)},
    // Edit
    {C::CopyPicture, item("mnuEdit", "mnuCopyPicture", "&Copy Graph"), noButton(), runs(&A::mnuCopyPictureClick)},
    // Log. The toolbar's "Log" starts logging while it is off and stops it otherwise.
    {C::LogOn, item("mnuLog", "mnuLogOn", "&On", &S::mnuLogOn),
     check(15, "Log", 11, "Log On / Off", &P::Log).runsOnlyWhile(&S::mnuLogOff, C::LogOff), runs(&A::mnuLogOnClick)},
    {C::LogOff, item("mnuLog", "mnuLogOff", "O&ff", &S::mnuLogOff), noButton(), runs(&A::mnuLogOffClick)},
    {C::LogSettings, item("mnuLog", "mnuLogSettings", "&Settings..."), noButton(), opens(D::SetLog)},
    // View
    {C::LinePlot, item("mnuShow", "mnuLinePlot", "Backscatter &Profile", &S::mnuLinePlot),
     check(4, "BackScat", 3, "BackScatter Graph", &P::BackScat), runs(&A::mnuLinePlotClick)},
    {C::Points, item("mnuShow", "mnuPoints", "Cloud &Intensity Graph", &S::mnuPoints),
     check(3, "CloudIntensity", 2, "Cloud Intensity Graph", &P::CloudIntensity), runs(&A::mnuPointsClick)},
    {C::Cloudhit, item("mnuShow", "mnuCloudhit", "Cloud &Detection Graph", &S::mnuCloudhit),
     check(2, "CloudHit", 1, "Cloud Detection Graph", &P::CloudHit), runs(&A::mnuCloudhitClick)},
    {C::SplitScreen, item("mnuShow", "mnuSplitScreen", "Cloud Graph &and Backscatter", &S::mnuSplitScreen),
     check(5, "Split", 4, "Cloud Graph and BackScatter", &P::Split), runs(&A::mnuSplitScreenClick)},
    {C::SkyCond, item("mnuShow", "mnuSkyCond", "Sky Condition &Window", &S::mnuSkyCond),
     button(9, "SkyCond", 8, "Sky Condition Window"), runs(&A::mnuSkyCondClick)},
    {C::BackscatterSettings,
     item("mnuShow", "mnuBackscatterSettings", "&Backscatter Profile Settings...").belowSeparator("mnuShowStep1"),
     noButton(), opens(D::BackScatter)},
    {C::CloudSettings, item("mnuShow", "mnuCloudSettings", "&Cloud Graph Settings..."), noButton(), opens(D::Clouds)},
    {C::SkyCondSettings, item("mnuShow", "mnuSkyCondSettings", "S&ky Condition Settings..."), noButton(),
     opens(D::SkyCondSettings)},
    {C::ShowMessage,
     item("mnuShow", "mnuShowMessage", "&Message", &S::mnuShowMessage).belowSeparator("mnuShowStep2"),
     button(8, "Message", 6, "Measurement Message"), runs(&A::mnuShowMessageClick)},
    {C::ShowStatus, item("mnuShow", "mnuShowStatus", "&Status", &S::mnuShowStatus),
     button(7, "Status", 5, "Status of Ceilometer"), runs(&A::mnuShowStatusClick)},
    // Terminal
    {C::OpenTerminal, item("mnuTerminal", "mnuOpenTerminal", "&Open..."), noButton(),
     runs(&A::mnuOpenTerminalClick)},
    // Help
    {C::Contents, item("mnuHelp", "mnuContents", "&Contents"), noButton(), runs(&A::mnuContentsClick)},
    {C::About, item("mnuHelp", "mnuAbout", "&About").belowSeparator("Bar"), noButton(), opens(D::About)},
    // Toolbar only
    {C::ToggleGrid, noItem(), button(16, "Grid", 12, "Grid On / Off"), runs(&A::toggleGrid)},
    {C::GoToStartOfFile, noItem(), button(18, "Start", 13, "Goto Start of File").shownWhilePlaying(),
     runs(&A::goToStartOfFile)},
    {C::StepBackOffline, noItem(), button(19, "Back", 14, "One Step Backward").shownWhilePlaying(),
     runs(&A::stepBackOffline)},
    {C::StepForwardOffline, noItem(), button(20, "Forward", 15, "One Step Forward").shownWhilePlaying(),
     runs(&A::stepForwardOffline)},
    {C::PlayOfflineFile, noItem(), button(21, "Play", 16, "Play Message").shownWhilePlaying(),
     runs(&A::playOfflineFile)},
    {C::StopPlayback, noItem(), button(22, "Stop", 17, "Stop Message Play").shownWhilePlaying(),
     runs(&A::stopPlayback)},
    {C::CloseOfflineFile, noItem(),
     button(23, "CloseFile", 18, "Close Off-line FIle").shownWhilePlaying().enablesTerminalFirst(),
     runs(&A::closeOfflineFile)},
};

// The number of toolbar places is the separators plus every row with a button. Here that is 5
// separators plus 18 buttons, giving places 1 to 23.
constexpr int kToolbarPlaces = static_cast<int>(std::size(kToolbarSeparators)) + [] {
    int n = 0;
    for (const CommandRow& r : kRows) n += r.button.present();
    return n;
}();

// What the compiler checks of the table, so that a command without its row,
// a row without anything to run or a toolbar with a gap does not build.
constexpr bool rowsFollowCommands() {
    // This check lets commandRow() index kRows by the enum value alone.
    if (std::size(kRows) != static_cast<size_t>(kCommandCount)) return false;
    for (int i = 0; i < kCommandCount; ++i)
        if (kRows[i].command != static_cast<Command>(i)) return false;
    return true;
}

constexpr bool everyRowRunsOneThing() {
    for (const CommandRow& r : kRows)
        if ((r.runs.procedure != nullptr) == r.runs.dialog.has_value()) return false;
    return true;
}

constexpr bool knownMenu(const char* name) {
    for (const MenuTitle& m : kMenus)
        if (std::string_view(m.name) == name) return true;
    return false;
}

constexpr bool everyRowIsReachable() {
    for (const CommandRow& r : kRows) {
        // A row must have at least one way to be invoked. An item also needs a known menu, a name
        // and a caption.
        if (!r.item.present() && !r.button.present()) return false;
        if (r.item.present() && (!knownMenu(r.item.menu) || !r.item.name || !r.item.caption)) return false;
    }
    return true;
}

constexpr bool buttonsAreWellFormed() {
    for (const CommandRow& r : kRows) {
        const ButtonDecl& b = r.button;
        if (!b.present()) continue;
        // The image must be positive, and the pressed state must be present exactly for Check
        // buttons. The inner loop rejects duplicate keys, because toolbarAction() and
        // Menus::button() both stop at the first match.
        if (std::string_view(b.key).empty() || b.image <= 0) return false;
        if ((b.style == ButtonStyle::Check) != (b.pressed != nullptr)) return false;
        for (const CommandRow& other : kRows)
            if (&other != &r && other.button.present() && std::string_view(other.button.key) == b.key) return false;
    }
    return true;
}

// No two menu entries, items or separators, share a name.
constexpr bool menuNamesAreDistinct() {
    // Each row adds at most two names (its item and a separator above it), so twice the row count
    // is always enough room.
    std::array<std::string_view, 2 * std::size(kRows)> names{};
    size_t n = 0;
    for (const CommandRow& r : kRows) {
        if (!r.item.present()) continue;
        names[n++] = r.item.name;
        if (r.item.separatorAbove) names[n++] = r.item.separatorAbove;
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (names[i] == names[j]) return false;
    return true;
}

// Every place from 1 to the last holds exactly one separator or button.
constexpr bool toolbarHasNoGaps() {
    // Because kToolbarPlaces equals the number of separators and buttons, any button placed beyond
    // it, or any two sharing a place, leaves some place from 1 to kToolbarPlaces holding zero or
    // two entries.
    for (int place = 1; place <= kToolbarPlaces; ++place) {
        int held = 0;
        for (int s : kToolbarSeparators) held += s == place;
        for (const CommandRow& r : kRows) held += r.button.place == place;
        if (held != 1) return false;
    }
    return true;
}

// Each failed check stops the build with the message beside it.
static_assert(rowsFollowCommands(), "every command has one row, in the order of Command");
static_assert(everyRowRunsOneThing(), "every row runs a procedure or opens a dialog");
static_assert(everyRowIsReachable(), "every row has a menu item in a known menu or a toolbar button");
static_assert(menuNamesAreDistinct(), "menu items and separators have distinct names");
static_assert(buttonsAreWellFormed(),
              "buttons have distinct keys, a picture, and a pressed state exactly when they stay pressed");
static_assert(toolbarHasNoGaps(), "every toolbar place holds one separator or one button");

}  // namespace

std::span<const CommandRow> commandRows() { return kRows; }

// Throws std::out_of_range for a value outside the enum range. Otherwise row i is command i, by
// rowsFollowCommands().
const CommandRow& commandRow(Command command) {
    const int i = static_cast<int>(command);
    if (i < 0 || i >= kCommandCount) throw std::out_of_range("commandRow: no such command");
    return kRows[i];
}

// everyRowRunsOneThing() ensures that a row without a dialog has a non-null procedure to call on
// actions.
void dispatchCommand(Command command, CommandActions& actions) {
    const Runs& r = commandRow(command).runs;
    if (r.dialog)
        actions.openModalDialog(*r.dialog);
    else
        (actions.*r.procedure)();
}

// Menus come in kMenus order, and items in row order within each menu. A separator declared above
// an item is inserted before it as an entry with caption "-" and no command. For example, the File
// menu reads mnuOpenPort, mnuClosePort, mnuPortSettings, mnuFileSep4, mnuFileOpen.
const std::vector<MenuDef>& menuTree() {
    static const std::vector<MenuDef> tree = [] {
        std::vector<MenuDef> menus;
        for (const MenuTitle& title : kMenus) {
            MenuDef& m = menus.emplace_back(MenuDef{title.name, title.caption, {}});
            for (const CommandRow& r : kRows) {
                if (!r.item.present() || std::string_view(r.item.menu) != title.name) continue;
                if (r.item.separatorAbove) m.items.push_back({r.item.separatorAbove, "-", std::nullopt});
                m.items.push_back({r.item.name, r.item.caption, r.command, r.item.mark});
            }
        }
        return menus;
    }();
    return tree;
}

const std::vector<ToolbarButtonDef>& toolbarButtons() {
    static const std::vector<ToolbarButtonDef> buttons = [] {
        // Every place starts as a separator, and each button overwrites its 1-based place at index
        // place - 1. For example, "OpenPort" at place 11 lands at index 10. Places named only in
        // kToolbarSeparators keep the separator.
        std::vector<ToolbarButtonDef> places(kToolbarPlaces, ToolbarButtonDef{"", ButtonStyle::Separator, 0, "", {}});
        for (const CommandRow& r : kRows) {
            const ButtonDecl& b = r.button;
            if (b.present())
                places[static_cast<size_t>(b.place - 1)] = {b.key, b.style, b.image, b.toolTip, r.command, b.pressed,
                                                            b.playback};
        }
        return places;
    }();
    return buttons;
}

// Collects, in toolbar order, the keys of buttons hidden at design. These are the keys Menus shows
// and hides together.
const std::vector<const char*>& playbackButtonKeys() {
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> k;
        for (const ToolbarButtonDef& b : toolbarButtons())
            if (b.hiddenAtDesign) k.push_back(b.key);
        return k;
    }();
    return keys;
}

std::optional<ToolbarAction> toolbarAction(std::string_view key, const MenuState& state) {
    for (const CommandRow& r : kRows) {
        const ButtonDecl& b = r.button;
        if (!b.present() || b.key != key) continue;
        // For "Log", declared with runsOnlyWhile(&S::mnuLogOff, C::LogOff), the button runs LogOn
        // while state.mnuLogOff is true and LogOff otherwise. Buttons with no condition always run
        // their own command.
        const bool own = !b.runsWhile || state.*b.runsWhile;
        return ToolbarAction{own ? r.command : b.otherwise, b.enableOpenTerminalFirst};
    }
    // Keys not in the table, such as separator places, give no action.
    return std::nullopt;
}

}  // namespace nb
