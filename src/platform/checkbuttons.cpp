/*
 * Each connected action runs its command on every state change, except those made inside show(),
 * where a counter held by the instance mutes it.
 */
#include "platform/checkbuttons.h"

#include <QAction>
#include <stdexcept>

namespace nb {

void CheckButtons::add(QAction* button, QObject* context, std::function<void(bool pressed)> command) {
    if (!button || !command) throw std::invalid_argument("CheckButtons: a button and its command are needed");
    button->setCheckable(true);
    QObject::connect(button, &QAction::toggled, context, [this, command = std::move(command)](bool pressed) {
        if (showing_ == 0) command(pressed);
    });
}

void CheckButtons::show(QAction* button, bool pressed) {
    // The counter is raised before the change and lowered by a destructor, so a throw from
    // setChecked cannot leave commands muted.
    ++showing_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{showing_};
    button->setChecked(pressed);
}

}  // namespace nb
