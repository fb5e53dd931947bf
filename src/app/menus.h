#pragma once
// The builder of frmMain's menu bar and Toolbar1 from the command table of
// app/menutable.h. Every menu item and toolbar button is one QAction made
// once; a command is handed to the one dispatcher, and the check marks and
// pressed buttons are then set from MenuState (Qt has already toggled a
// checkable action by the time its command runs, so the record, not Qt,
// has the last word). A button that stays pressed runs its command on any
// change of its state, however it came (platform/checkbuttons.h).
#include <QObject>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/menutable.h"
#include "model/menustate.h"
#include "platform/checkbuttons.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace nb {

class Menus : public QObject {
public:
    using Dispatch = std::function<void(Command)>;

    // Builds the menus into `window`'s menu bar and adds Toolbar1 to it.
    // `state` is read after every command; `dispatch` runs a command (it
    // must be set). Commands not in `available` keep their items and
    // buttons, disabled, until the main window makes them available.
    Menus(QMainWindow& window, const MenuState& state, Dispatch dispatch, std::set<Command> available);

    // Which commands exist in this program; the others are shown disabled.
    void setAvailable(std::set<Command> available);
    bool available(Command command) const { return available_.count(command) != 0; }

    // The Enabled property the commands of other parts switch. An item or
    // button is enabled only while it is both enabled here and available.
    void setMenuEnabled(Command item, bool enabled);
    void setButtonEnabled(std::string_view key, bool enabled);
    void setButtonVisible(std::string_view key, bool visible);
    bool menuEnabled(Command item) const;    // as set here, whatever the availability
    bool buttonEnabled(std::string_view key) const;

    // ShowPlaybackButtons / HidePlaybackButtons: Enabled, then Visible, of
    // "Start", "Forward", "Back", "Play", "Stop" and "CloseFile".
    void showPlaybackButtons();
    void hidePlaybackButtons();

    // Sets every check mark and every pressed toolbar button from `state`.
    void showMenuState(const MenuState& state);

    // Toolbar1_ButtonClick: runs what the key stands for, then shows the record.
    void toolbarButtonClick(std::string_view key);
    // A menu item's Click: runs its command, then shows the record.
    void menuItemClick(Command item);

    // The actions, for the main window's own needs and for tests.
    QAction* menuItem(Command item) const;
    QAction* menuItemByName(std::string_view name) const;  // separators too
    QAction* button(std::string_view key) const;           // not separators
    const std::vector<QAction*>& buttonActions() const { return buttonActions_; }  // in toolbar order
    QMenu* menu(std::string_view name) const;
    QToolBar* toolbar() const { return toolbar_; }

private:
    void build(QMainWindow& window);
    void run(const std::function<void()>& command);
    void applyEnabled();
    bool buttonAvailable(const ToolbarButtonDef& def) const;

    const MenuState& state_;
    Dispatch dispatch_;
    std::set<Command> available_;
    std::map<Command, bool> itemEnabled_;
    std::map<std::string, bool, std::less<>> buttonEnabled_;

    std::vector<QMenu*> menus_;                    // in menuTree() order
    std::vector<std::vector<QAction*>> items_;     // per menu, in item order
    std::vector<QAction*> buttonActions_;          // in toolbarButtons() order
    CheckButtons checkButtons_;                    // the buttons that stay pressed
    QToolBar* toolbar_ = nullptr;
};

}  // namespace nb
