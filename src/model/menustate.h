#pragma once
// Modes the operator sees as check marks of the main window's menu items and
// as pressed toolbar buttons. Every part reads and sets them here; the menus
// and the toolbar only show this record after each command.
namespace nb {

struct ToolbarPressed {
    bool CloudHit = false;
    bool CloudIntensity = false;
    bool BackScat = false;
    bool Split = false;
    bool OpenPort = false;
    bool ClosePort = false;
    bool Log = false;
};

struct MenuState {
    bool mnuOpenPort = false;
    bool mnuClosePort = true;
    bool mnuLogOn = false;
    bool mnuLogOff = true;
    bool mnuFileOpen = false;
    bool mnuExcel = false;
    bool mnuLinePlot = false;
    bool mnuPoints = false;
    bool mnuCloudhit = true;
    bool mnuSplitScreen = false;
    bool mnuSkyCond = false;
    bool mnuShowMessage = false;
    bool mnuShowStatus = false;
    bool mnuAutoPrint = false;
    bool mnuSaveSettings = true;
    ToolbarPressed buttons;
};

}  // namespace nb
