#pragma once
// Toolbar buttons that stay pressed, whose pressed state belongs to the
// program. Qt changes a checkable action's state by itself on a click, on
// the keyboard and on an assistive tool's "Toggle" (which, unlike a click,
// triggers nothing). Watching the state itself, not the click, makes every
// one of these run the button's command; the program then shows its own
// state through show(), which runs nothing.
#include <QObject>
#include <functional>

class QAction;

namespace nb {

class CheckButtons {
public:
    // From now on every change of `button`'s pressed state not made by
    // show() runs `command` with the new state. The connection ends with
    // `context`. `command` must be set.
    void add(QAction* button, QObject* context, std::function<void(bool pressed)> command);
    // Shows `pressed` on `button` without running its command.
    void show(QAction* button, bool pressed);

private:
    int showing_ = 0;
};

}  // namespace nb
