#pragma once
// Toggles a toolbar button the way an assistive tool does: through the
// accessible "Toggle" action of the button widget that shows the action.
// Unlike a click, that flips the button's state and triggers nothing.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QToolButton>

namespace nb::testutil {

// False when no toolbar button shows `action` or it offers no toggle.
inline bool accessibleToggle(QAction* action) {
    if (!action) return false;
    for (QObject* shown : action->associatedObjects()) {
        auto* button = qobject_cast<QToolButton*>(shown);
        if (!button) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) return false;
        actions->doAction(QAccessibleActionInterface::toggleAction());
        return true;
    }
    return false;
}

}  // namespace nb::testutil
