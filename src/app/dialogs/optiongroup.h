#pragma once
// A row or column of option buttons whose ids are the values they stand for,
// where a value none of them shows leaves nothing selected.
#include <QButtonGroup>
#include <QRadioButton>
#include <initializer_list>
#include <optional>
#include <utility>

class QBoxLayout;

namespace nb {

struct OptionButton {
    int id;
    const char* caption;
    const char* objectName;
};

// Buttons made in the given order (which is their tab order) and added to
// `layout`; the group is exclusive.
QButtonGroup* makeOptionGroup(QWidget* parent, QBoxLayout* layout, std::initializer_list<OptionButton> buttons);

// Selects the button of `id`, or none when `id` is empty or has no button.
void selectOption(QButtonGroup* group, std::optional<int> id);

// The id of the selected button; empty when none is.
std::optional<int16_t> selectedOption(const QButtonGroup* group);

}  // namespace nb
