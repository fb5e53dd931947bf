/*
 * Wraps QButtonGroup so that each option button's id is the value it stands for, and a value with
 * no button clears the selection instead of leaving the previous one checked.
 */
#include "app/dialogs/optiongroup.h"

#include <QBoxLayout>

namespace nb {

QButtonGroup* makeOptionGroup(QWidget* parent, QBoxLayout* layout, std::initializer_list<OptionButton> buttons) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (const OptionButton& b : buttons) {
        auto* radio = new QRadioButton(QString::fromLatin1(b.caption), parent);
        radio->setObjectName(QString::fromLatin1(b.objectName));
        group->addButton(radio, b.id);
        if (layout) layout->addWidget(radio);
    }
    return group;
}

void selectOption(QButtonGroup* group, std::optional<int> id) {
    // An id that has no button also gives a null target and falls through to clearing.
    QAbstractButton* target = id ? group->button(*id) : nullptr;
    if (target) {
        target->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button go.
    group->setExclusive(false);
    // Exclusivity is turned off only while every button is unchecked, then restored.
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

std::optional<int16_t> selectedOption(const QButtonGroup* group) {
    if (!group->checkedButton()) return std::nullopt;
    // The id is narrowed to 16 bits, the width the settings keep.
    return static_cast<int16_t>(group->checkedId());
}

}  // namespace nb
