/*
 * Builds the menu bar and Toolbar1 of a main window from menuTree() and toolbarButtons(), and
 * keeps one QAction per table entry in vectors whose indices match the table, so items_[m][i] and
 * buttonActions_[b] can be found again by walking the same table. Whether an entry is enabled is
 * always recomputed by applyEnabled() as "available and switched on here", after every change to
 * either set. Clicks go through run(), which resets check marks and pressed buttons from the
 * shared MenuState both before and after the dispatched command.
 */
#include "app/menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <stdexcept>

#include "app/toolbaricons.h"

namespace nb {

// Throws std::invalid_argument when the dispatcher is empty. The order matters: build() must fill
// items_ and buttonActions_ before applyEnabled() and showMenuState() index into them.
Menus::Menus(QMainWindow& window, const MenuState& state, Dispatch dispatch, std::set<Command> available)
    : QObject(&window), state_(state), dispatch_(std::move(dispatch)), available_(std::move(available)) {
    if (!dispatch_) throw std::invalid_argument("Menus: no command dispatcher");
    // Separators get no entry. A button declared hidden at design starts switched off here as well
    // as invisible.
    for (const ToolbarButtonDef& b : toolbarButtons())
        if (b.style != ButtonStyle::Separator) buttonEnabled_[b.key] = !b.hiddenAtDesign;
    build(window);
    applyEnabled();
    showMenuState(state_);
}

void Menus::build(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    for (const MenuDef& m : menuTree()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name));
        menus_.push_back(menu);
        // One vector per menu, holding separators too, so that items_[m][i] stays aligned with
        // menuTree()[m].items[i].
        std::vector<QAction*>& actions = items_.emplace_back();
        for (const MenuItemDef& item : m.items) {
            QAction* a = item.separator() ? menu->addSeparator() : menu->addAction(QString::fromLatin1(item.caption));
            a->setObjectName(QString::fromLatin1(item.name));
            actions.push_back(a);
            if (item.separator()) continue;
            a->setCheckable(item.mark != nullptr);
            // Every command with a menu item starts switched on. Commands without an item get no
            // entry, which is what makes setMenuEnabled ignore them and keeps itemEnabled_.at() in
            // applyEnabled from throwing.
            itemEnabled_[*item.command] = true;
            // The command is captured by value, so the slot does not depend on the table entry it
            // came from.
            connect(a, &QAction::triggered, this, [this, command = *item.command] { menuItemClick(command); });
        }
    }

    toolbar_ = new QToolBar(&window);
    toolbar_->setObjectName("Toolbar1");
    toolbar_->setWindowTitle("Toolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The bar is part of the window, not something the operator hides.
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    window.addToolBar(Qt::TopToolBarArea, toolbar_);
    for (const ToolbarButtonDef& b : toolbarButtons()) {
        if (b.style == ButtonStyle::Separator) {
            // Separators are stored too, keeping buttonActions_[b] aligned with
            // toolbarButtons()[b].
            buttonActions_.push_back(toolbar_->addSeparator());
            continue;
        }
        QAction* a = toolbar_->addAction(toolbarIcon(b.image), QString::fromLatin1(b.toolTip));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setData(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.toolTip));
        a->setVisible(!b.hiddenAtDesign);
        buttonActions_.push_back(a);
        // The lambda owns its own std::string copy of the key.
        const auto click = [this, key = std::string(b.key)] { toolbarButtonClick(key); };
        // The bool passed by CheckButtons is dropped. toolbarAction() decides what to run from
        // state_, not from the toggle value.
        if (b.style == ButtonStyle::Check)
            checkButtons_.add(a, this, [click](bool) { click(); });
        else
            connect(a, &QAction::triggered, this, click);
    }
}

void Menus::setAvailable(std::set<Command> available) {
    available_ = std::move(available);
    applyEnabled();
}

// Places without a command, such as separators, are never available.
bool Menus::buttonAvailable(const ToolbarButtonDef& def) const {
    if (!def.command) return false;
    // A button that runs one of two commands by the state ("Log") needs both.
    const ButtonDecl& b = commandRow(*def.command).button;
    // For "Log", LogOn has a runsWhile condition with LogOff as the alternative, so the button is
    // enabled only when both LogOn and LogOff are in available_.
    return available(*def.command) && (!b.runsWhile || available(b.otherwise));
}

// Recomputes every item and button from scratch, so the order of earlier setMenuEnabled,
// setButtonEnabled and setAvailable calls does not matter.
void Menus::applyEnabled() {
    const std::vector<MenuDef>& tree = menuTree();
    for (size_t m = 0; m < tree.size(); ++m)
        for (size_t i = 0; i < tree[m].items.size(); ++i) {
            const MenuItemDef& item = tree[m].items[i];
            if (item.separator()) continue;
            items_[m][i]->setEnabled(available(*item.command) && itemEnabled_.at(*item.command));
        }
    const std::vector<ToolbarButtonDef>& buttons = toolbarButtons();
    for (size_t b = 0; b < buttons.size(); ++b) {
        if (buttons[b].style == ButtonStyle::Separator) continue;
        buttonActions_[b]->setEnabled(buttonAvailable(buttons[b]) && buttonEnabled(buttons[b].key));
    }
}

// An unknown command changes nothing and triggers no refresh.
void Menus::setMenuEnabled(Command item, bool enabled) {
    auto it = itemEnabled_.find(item);
    if (it == itemEnabled_.end()) return;  // a toolbar-only command has no menu item
    it->second = enabled;
    applyEnabled();
}

bool Menus::menuEnabled(Command item) const {
    auto it = itemEnabled_.find(item);
    return it != itemEnabled_.end() && it->second;
}

// Keys not in the table, and separator places, are ignored.
void Menus::setButtonEnabled(std::string_view key, bool enabled) {
    auto it = buttonEnabled_.find(key);
    if (it == buttonEnabled_.end()) return;
    it->second = enabled;
    applyEnabled();
}

bool Menus::buttonEnabled(std::string_view key) const {
    auto it = buttonEnabled_.find(key);
    return it != buttonEnabled_.end() && it->second;
}

// Visibility is set on the action directly and is not part of applyEnabled().
void Menus::setButtonVisible(std::string_view key, bool visible) {
    if (QAction* a = button(key)) a->setVisible(visible);
}

// Each key is switched on before it is made visible. Each setButtonEnabled call refreshes
// everything, once per key.
void Menus::showPlaybackButtons() {
    for (const char* key : playbackButtonKeys()) {
        setButtonEnabled(key, true);
        setButtonVisible(key, true);
    }
}

void Menus::hidePlaybackButtons() {
    for (const char* key : playbackButtonKeys()) {
        setButtonEnabled(key, false);
        setButtonVisible(key, false);
    }
}

// A mark is a pointer to a bool member of MenuState, and a pressed state points into
// state.buttons. Entries without either are left alone.
void Menus::showMenuState(const MenuState& state) {
    const std::vector<MenuDef>& tree = menuTree();
    for (size_t m = 0; m < tree.size(); ++m)
        for (size_t i = 0; i < tree[m].items.size(); ++i)
            if (MenuMark mark = tree[m].items[i].mark) items_[m][i]->setChecked(state.*mark);
    const std::vector<ToolbarButtonDef>& buttons = toolbarButtons();
    for (size_t b = 0; b < buttons.size(); ++b)
        if (ButtonMark pressed = buttons[b].pressed) checkButtons_.show(buttonActions_[b], state.buttons.*pressed);
}

// Qt toggled a checkable action before the command runs: the record is shown
// at once (so a dialog the command opens sees the true marks) and again
// after the command, also when the command fails.
void Menus::run(const std::function<void()>& command) {
    // Shows the record before the command, undoing whatever Qt toggled on the clicked action.
    showMenuState(state_);
    // A command may end the window (Exit); then there is nothing left to show.
    struct ShowAfter {
        QPointer<Menus> menus;
        ~ShowAfter() {
            if (menus) menus->showMenuState(menus->state_);
        }
    } showAfter{this};
    command();
}

// Capturing by reference is fine because run() calls the lambda before returning.
void Menus::menuItemClick(Command item) {
    run([&] { dispatch_(item); });
}

void Menus::toolbarButtonClick(std::string_view key) {
    run([&] {
        // An unknown key dispatches nothing, but run() still shows the record before and after.
        const std::optional<ToolbarAction> action = toolbarAction(key, state_);
        if (!action) return;
        // For the CloseFile button, the OpenTerminal item is switched on before its own command is
        // dispatched.
        if (action->enableOpenTerminalFirst) setMenuEnabled(Command::OpenTerminal, true);
        dispatch_(action->command);
    });
}

// Returns the first item whose command matches. Separators have no command, and toolbar-only
// commands give nullptr.
QAction* Menus::menuItem(Command item) const {
    const std::vector<MenuDef>& tree = menuTree();
    for (size_t m = 0; m < tree.size(); ++m)
        for (size_t i = 0; i < tree[m].items.size(); ++i)
            if (tree[m].items[i].command == item) return items_[m][i];
    return nullptr;
}

// Separators have names in the table, such as "mnuFileSep4", so they can be found here.
QAction* Menus::menuItemByName(std::string_view name) const {
    const std::vector<MenuDef>& tree = menuTree();
    for (size_t m = 0; m < tree.size(); ++m)
        for (size_t i = 0; i < tree[m].items.size(); ++i)
            if (tree[m].items[i].name == name) return items_[m][i];
    return nullptr;
}

// Rejecting an empty key keeps separator places, whose table key is empty, from matching.
QAction* Menus::button(std::string_view key) const {
    if (key.empty()) return nullptr;
    const std::vector<ToolbarButtonDef>& buttons = toolbarButtons();
    for (size_t b = 0; b < buttons.size(); ++b)
        if (buttons[b].key == key) return buttonActions_[b];
    return nullptr;
}

// Looks a menu up by the name of its table entry, not by its caption.
QMenu* Menus::menu(std::string_view name) const {
    const std::vector<MenuDef>& tree = menuTree();
    for (size_t m = 0; m < tree.size(); ++m)
        if (tree[m].name == name) return menus_[m];
    return nullptr;
}

}  // namespace nb
