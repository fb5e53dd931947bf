/*
 * Builds the Y-axis range frame and moves values between it and the settings text. make lays the
 * controls out in a two-row grid. load fills them for an instrument type, read takes them back,
 * and modeChanged, called whenever the option group toggles, keeps only the chosen side enabled.
 */
#include "app/dialogs/heightbox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/dialogs/dialogsupport.h"
#include "app/dialogs/optiongroup.h"

namespace nb {

HeightRangeBox HeightRangeBox::make(QWidget* dialog, const char* caption) {
    HeightRangeBox b;
    b.frame = new QGroupBox(caption, dialog);
    b.grid = new QGridLayout(b.frame);
    b.optYUser = makeOptionGroup(dialog, nullptr, {{0, "&Predefined", "optYUser0"}});
    b.cboYRange = new QComboBox(dialog);
    b.cboYRange->setObjectName("cboYRange");
    b.cboYRange->setMinimumContentsLength(11);
    // The user-defined button is created after the preset list rather than in the group call. Its
    // creation order is then option, list, option, limits, which Qt uses as the default tab order.
    auto* userHeights = new QRadioButton("&User-defined", dialog);
    userHeights->setObjectName("optYUser1");
    b.optYUser->addButton(userHeights, 1);
    b.txtYLow = new QLineEdit(dialog);
    b.txtYLow->setObjectName("txtYLow");
    b.txtYHigh = new QLineEdit(dialog);
    b.txtYHigh->setObjectName("txtYHigh");
    b.metersLabel = new QLabel("meters", dialog);
    b.metersLabel->setObjectName("MetersLabel");
    b.feetLabel = new QLabel("feet", dialog);
    b.feetLabel->setObjectName("FeetLabel");
    b.grid->addWidget(b.optYUser->button(0), 0, 0);
    b.grid->addWidget(b.cboYRange, 0, 1, 1, 3);
    b.grid->addWidget(userHeights, 1, 0);
    b.grid->addWidget(b.txtYLow, 1, 1);
    b.grid->addWidget(new QLabel("To", dialog), 1, 2);
    b.grid->addWidget(b.txtYHigh, 1, 3);
    b.grid->addWidget(b.metersLabel, 1, 4);
    // Both unit labels share cell (1,4); load makes only one of them visible.
    b.grid->addWidget(b.feetLabel, 1, 4);
    // The lambda copies the struct, that is, its widget pointers, because `b` is returned by value
    // and the local copy does not outlive this call.
    QObject::connect(b.optYUser, &QButtonGroup::idToggled, dialog, [b] { b.modeChanged(); });
    return b;
}

void HeightRangeBox::load(const std::string& low, const std::string& high, bool userDefined,
                          std::optional<int16_t> preset, const HeightModel& m, PresetSpelling spelling) const {
    txtYLow->setText(fromLatin1(low));
    txtYHigh->setText(fromLatin1(high));
    selectOption(optYUser, userDefined ? 1 : 0);
    cboYRange->clear();
    for (const std::string& item : heightPresets(m.ceilometer, spelling)) cboYRange->addItem(fromLatin1(item));
    // An empty preset gives index -1, which leaves no list entry selected.
    cboYRange->setCurrentIndex(preset ? *preset : -1);
    // Called directly because idToggled fires only on a change; reloading with the same option
    // already checked would otherwise leave the enabled state as it was.
    modeChanged();
    // Units 0 shows feet; any other value shows meters.
    metersLabel->setVisible(m.units != 0);
    feetLabel->setVisible(m.units == 0);
}

void HeightRangeBox::read(std::string& low, std::string& high, bool& userDefined,
                          std::optional<int16_t>& preset) const {
    low = toLatin1(txtYLow->text());
    high = toLatin1(txtYHigh->text());
    userDefined = optYUser->checkedId() == 1;
    // With no list entry selected, `preset` keeps whatever value the caller passed in.
    if (cboYRange->currentIndex() >= 0) preset = static_cast<int16_t>(cboYRange->currentIndex());
}

void HeightRangeBox::modeChanged() const {
    const bool user = optYUser->checkedId() == 1;
    txtYLow->setEnabled(user);
    txtYHigh->setEnabled(user);
    cboYRange->setEnabled(!user);
}

}  // namespace nb
