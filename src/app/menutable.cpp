#include "app/menutable.h"

namespace nb {

namespace {
MenuItemDef sep(const char* name) { return {name, "-", std::nullopt}; }
}  // namespace

const std::vector<MenuDef>& menuTree() {
    using C = Command;
    using S = MenuState;
    static const std::vector<MenuDef> tree = {
        {"mnuMode",
         "&File",
         {
             {"mnuOpenPort", "&Open Port", C::OpenPort, &S::mnuOpenPort},
             {"mnuClosePort", "&Close Port", C::ClosePort, &S::mnuClosePort},
             {"mnuPortSettings", "Port S&ettings...", C::PortSettings},
             sep("mnuFileSep4"),
             {"mnuFileOpen", "O&ff-Line File Open...", C::FileOpen, &S::mnuFileOpen},
             {"mnuExcel", "E&xcel Data Conversion", C::Excel, &S::mnuExcel},
             sep("mnuFileSep1"),
             {"mnuPrintGraph", "&Print Graph", C::PrintGraph},
             {"mnuAutoPrint", "&Automatic Print Graph", C::AutoPrint, &S::mnuAutoPrint},
             {"mnuPrintScreen", "Print &Screen", C::PrintScreen},
             {"mnuPrintSetup", "Print S&etup...", C::PrintSetup},
             sep("mnuFileSep2"),
             {"mnuRozerType", "Rozer &Type...", C::RozerType},
             sep("mnuFileSep5"),
             {"mnuSaveSettingsNow", "Save Settings &Now", C::SaveSettingsNow},
             {"mnuSaveSettings", "&Save Settings on Exit", C::SaveSettings, &S::mnuSaveSettings},
             {"mnuRestore", "&Restore Defaults", C::Restore},
             {"mnuStartup", "Start &Up Options...", C::Startup},
             sep("mnuFileSep3"),
             {"mnuExit", "&Exit", C::Exit},
         }},
        {"mnuEdit", "&Edit", {{"mnuCopyPicture", "&Copy Graph", C::CopyPicture}}},
        {"mnuLog",
         "&Log",
         {
             {"mnuLogOn", "&On", C::LogOn, &S::mnuLogOn},
             {"mnuLogOff", "O&ff", C::LogOff, &S::mnuLogOff},
             {"mnuLogSettings", "&Settings...", C::LogSettings},
         }},
        {"mnuShow",
         "&View",
         {
             {"mnuLinePlot", "Backscatter &Profile", C::LinePlot, &S::mnuLinePlot},
             {"mnuPoints", "Cloud &Intensity Graph", C::Points, &S::mnuPoints},
             {"mnuCloudhit", "Cloud &Detection Graph", C::Cloudhit, &S::mnuCloudhit},
             {"mnuSplitScreen", "Cloud Graph &and Backscatter", C::SplitScreen, &S::mnuSplitScreen},
             {"mnuSkyCond", "Sky Condition &Window", C::SkyCond, &S::mnuSkyCond},
             sep("mnuShowStep1"),
             {"mnuBackscatterSettings", "&Backscatter Profile Settings...", C::BackscatterSettings},
             {"mnuCloudSettings", "&Cloud Graph Settings...", C::CloudSettings},
             {"mnuSkyCondSettings", "S&ky Condition Settings...", C::SkyCondSettings},
             sep("mnuShowStep2"),
             {"mnuShowMessage", "&Message", C::ShowMessage, &S::mnuShowMessage},
             {"mnuShowStatus", "&Status", C::ShowStatus, &S::mnuShowStatus},
         }},
        {"mnuTerminal", "&Terminal", {{"mnuOpenTerminal", "&Open...", C::OpenTerminal}}},
        {"mnuHelp",
         "&Help",
         {
             {"mnuContents", "&Contents", C::Contents},
             sep("Bar"),
             {"mnuAbout", "&About", C::About},
         }},
    };
    return tree;
}

const std::vector<ToolbarButtonDef>& toolbarButtons() {
    using C = Command;
    using P = ToolbarPressed;
    using B = ButtonStyle;
    static const std::vector<ToolbarButtonDef> buttons = {
        {"", B::Separator, 0, "", std::nullopt},
        {"CloudHit", B::Check, 1, "Cloud Detection Graph", C::Cloudhit, &P::CloudHit},
        {"CloudIntensity", B::Check, 2, "Cloud Intensity Graph", C::Points, &P::CloudIntensity},
        {"BackScat", B::Check, 3, "BackScatter Graph", C::LinePlot, &P::BackScat},
        {"Split", B::Check, 4, "Cloud Graph and BackScatter", C::SplitScreen, &P::Split},
        {"", B::Separator, 0, "", std::nullopt},
        {"Status", B::Button, 5, "Status of Ceilometer", C::ShowStatus},
        {"Message", B::Button, 6, "Measurement Message", C::ShowMessage},
        {"SkyCond", B::Button, 8, "Sky Condition Window", C::SkyCond},
        {"", B::Separator, 0, "", std::nullopt},
        {"OpenPort", B::Check, 7, "Open Communication Port", C::OpenPort, &P::OpenPort},
        {"ClosePort", B::Check, 9, "Close Communication Port", C::ClosePort, &P::ClosePort},
        {"", B::Separator, 0, "", std::nullopt},
        {"OpenFile", B::Button, 10, "Off-line File Open", C::FileOpen},
        {"Log", B::Check, 11, "Log On / Off", C::LogOn, &P::Log},
        {"Grid", B::Button, 12, "Grid On / Off", C::ToggleGrid},
        {"", B::Separator, 0, "", std::nullopt},
        {"Start", B::Button, 13, "Goto Start of File", C::GoToStartOfFile, nullptr, true},
        {"Back", B::Button, 14, "One Step Backward", C::StepBackOffline, nullptr, true},
        {"Forward", B::Button, 15, "One Step Forward", C::StepForwardOffline, nullptr, true},
        {"Play", B::Button, 16, "Play Message", C::PlayOfflineFile, nullptr, true},
        {"Stop", B::Button, 17, "Stop Message Play", C::StopPlayback, nullptr, true},
        {"CloseFile", B::Button, 18, "Close Off-line FIle", C::CloseOfflineFile, nullptr, true},
    };
    return buttons;
}

const std::vector<const char*>& playbackButtonKeys() {
    static const std::vector<const char*> keys = {"Start", "Forward", "Back", "Play", "Stop", "CloseFile"};
    return keys;
}

std::optional<ToolbarAction> toolbarAction(std::string_view key, const MenuState& state) {
    using C = Command;
    struct Row {
        std::string_view key;
        C command;
    };
    // The order of the comparisons; "Log" and "CloseFile" are settled below.
    static constexpr Row rows[] = {
        {"CloudHit", C::Cloudhit},
        {"CloudIntensity", C::Points},
        {"BackScat", C::LinePlot},
        {"Split", C::SplitScreen},
        {"Status", C::ShowStatus},
        {"Message", C::ShowMessage},
        {"SkyCond", C::SkyCond},
        {"OpenPort", C::OpenPort},
        {"ClosePort", C::ClosePort},
        {"OpenFile", C::FileOpen},
        {"Log", C::LogOn},
        {"Grid", C::ToggleGrid},
        {"Start", C::GoToStartOfFile},
        {"Back", C::StepBackOffline},
        {"Forward", C::StepForwardOffline},
        {"Play", C::PlayOfflineFile},
        {"Stop", C::StopPlayback},
        {"CloseFile", C::CloseOfflineFile},
    };
    for (const Row& r : rows) {
        if (r.key != key) continue;
        if (r.command == C::LogOn) return ToolbarAction{state.mnuLogOff ? C::LogOn : C::LogOff};
        if (r.command == C::CloseOfflineFile) return ToolbarAction{C::CloseOfflineFile, true};
        return ToolbarAction{r.command};
    }
    return std::nullopt;
}

}  // namespace nb
