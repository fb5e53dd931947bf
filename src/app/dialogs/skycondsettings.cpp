/*
 * Loads the sky-condition settings into a modal dialog, applies them on OK and redraws what
 * depends on them. The constructor builds the widgets and fills them once; run fills them again
 * from the settings, clears redraw_ and enters the modal loop. accept reads the widgets through
 * values, stores them with apply, and uses the returned Redraw to show or hide the main panel, lay
 * it out for the new mode and update a shown sky window. run acts on openSkyWindow only after exec
 * returns. reject leaves the settings untouched and only restores the topmost state.
 */
#include "app/dialogs/skycondsettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/skywindowlink.h"
#include "display/skycondition.h"
#include "display/skypanel.h"

namespace nb {

namespace skycondsettings {

Values load(const Settings& s) {
    Values v;
    // A value outside the range, such as 5 or -1, falls back to numbers; showValues uses
    // cloudAmount as an unchecked index into the three buttons, so load must keep it within 0 to
    // 2.
    v.cloudAmount = s.Cloud_Amount >= kCloudAmountNumbers && s.Cloud_Amount <= kCloudAmountSymbols
                        ? s.Cloud_Amount
                        : kCloudAmountNumbers;
    v.showSkyCond = s.Show_Sky_Cond == 1;
    v.skyCondOnTop = s.Sky_Cond_On_Top == 1;
    return v;
}

std::optional<std::string> check(const Values&) { return std::nullopt; }

Redraw apply(const Values& v, Settings& s, bool skyWindowVisible, bool skyWindowChecked) {
    // The option index is turned into its matching constant; any index other than those of numbers
    // and text is stored as symbols.
    s.Cloud_Amount = v.cloudAmount == kCloudAmountNumbers ? kCloudAmountNumbers
                     : v.cloudAmount == kCloudAmountText  ? kCloudAmountText
                                                          : kCloudAmountSymbols;
    s.Show_Sky_Cond = v.showSkyCond ? 1 : 0;
    s.Sky_Cond_On_Top = v.skyCondOnTop ? 1 : 0;
    Redraw r;
    r.showMainPanel = v.showSkyCond;
    r.skyWindow = skyWindowVisible;
    // The window is opened only when the menu shows it unchecked and on-top is now set: with
    // mnuSkyCond false and Sky_Cond_On_Top 1 this gives true. A window already checked is left
    // alone, and clearing on-top never closes it.
    r.openSkyWindow = !skyWindowChecked && s.Sky_Cond_On_Top == 1;
    return r;
}

}  // namespace skycondsettings

SkyCondSettingsDialog::SkyCondSettingsDialog(Settings& settings, const MenuState& menus, SkyCondTargets targets,
                                             QWidget* parent)
    : QDialog(parent), settings_(settings), menus_(menus), targets_(targets) {
    setObjectName("frmSkyCondSettings");
    setWindowTitle("Sky Condition Settings");
    setModal(true);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    auto* label1 = new QLabel("Show Cloud Amounts as ...", this);
    label1->setObjectName("Label1");
    cmdOk_ = new QPushButton("OK", this);
    cmdOk_->setObjectName("cmdOk");
    cmdOk_->setDefault(true);
    cmdCancel_ = new QPushButton("Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    const char* optionTexts[] = {"Numbers", "Text", "Symbols and Numbers"};
    auto* group = new QButtonGroup(this);
    auto* options = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // The loop index is both the button's slot in optCloudAmount_ and its id in the group, so
        // the three options exclude each other and match cloudAmount 0 to 2.
        optCloudAmount_[static_cast<size_t>(i)] = new QRadioButton(optionTexts[i], this);
        optCloudAmount_[static_cast<size_t>(i)]->setObjectName(QString("optCloudAmount%1").arg(i));
        group->addButton(optCloudAmount_[static_cast<size_t>(i)], i);
        options->addWidget(optCloudAmount_[static_cast<size_t>(i)]);
    }
    chkShowSkyCond_ = new QCheckBox("Show Sky Condition in Main Screen", this);
    chkShowSkyCond_->setObjectName("chkShowSkyCond");
    chkSkyCondTop_ = new QCheckBox("Sky Condition Window stays on top", this);
    chkSkyCondTop_->setObjectName("chkSkyCondTop");

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    buttons->addStretch();
    grid->addWidget(label1, 0, 0);
    grid->addLayout(options, 1, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(chkShowSkyCond_, 3, 0, 1, 2);
    grid->addWidget(chkSkyCondTop_, 4, 0, 1, 2);
    setTabOrder(cmdOk_, cmdCancel_);
    setTabOrder(cmdCancel_, optCloudAmount_[0]);
    setTabOrder(optCloudAmount_[0], optCloudAmount_[1]);
    setTabOrder(optCloudAmount_[1], optCloudAmount_[2]);
    setTabOrder(optCloudAmount_[2], chkShowSkyCond_);
    setTabOrder(chkShowSkyCond_, chkSkyCondTop_);

    connect(cmdOk_, &QPushButton::clicked, this, &SkyCondSettingsDialog::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &SkyCondSettingsDialog::reject);
    // Filled once here so the widgets hold valid values before run; run loads again so that a
    // dialog shown a second time reflects the current settings.
    showValues(skycondsettings::load(settings_));
}

void SkyCondSettingsDialog::reShape(SkyPanel& panel, const Settings& s) { panel.reShape(s.Cloud_Amount); }

skycondsettings::Values SkyCondSettingsDialog::values() const {
    skycondsettings::Values v;
    // The first checked button wins; with neither of the first two checked, symbols (2) is taken.
    v.cloudAmount = optCloudAmount_[0]->isChecked() ? int16_t{0} : optCloudAmount_[1]->isChecked() ? int16_t{1} : int16_t{2};
    v.showSkyCond = chkShowSkyCond_->isChecked();
    v.skyCondOnTop = chkSkyCondTop_->isChecked();
    return v;
}

void SkyCondSettingsDialog::showValues(const skycondsettings::Values& v) {
    optCloudAmount_[static_cast<size_t>(v.cloudAmount)]->setChecked(true);
    chkShowSkyCond_->setChecked(v.showSkyCond);
    chkSkyCondTop_->setChecked(v.skyCondOnTop);
}

void SkyCondSettingsDialog::run() {
    showValues(skycondsettings::load(settings_));
    // Cleared so that only an accept during this run can set openSkyWindow.
    redraw_ = {};
    if (exec() != QDialog::Accepted) return;
    // Once the dialog is gone: the sky window opens on top of everything.
    if (redraw_.openSkyWindow && !menus_.mnuSkyCond) targets_.window.toggleSkyCondWindow();
}

void SkyCondSettingsDialog::accept() {
    const skycondsettings::Values v = values();
    // A complaint shows a warning and returns before anything is stored, so the dialog stays open.
    if (const auto complaint = skycondsettings::check(v)) {
        QMessageBox::warning(this, QString(), QString::fromLatin1(complaint->c_str()));
        return;
    }
    // The sky window's visibility and the menu check are read before storing, and apply decides
    // from them what must be redrawn.
    redraw_ = skycondsettings::apply(v, settings_, targets_.window.visible(), menus_.mnuSkyCond);
    targets_.panel.setVisible(redraw_.showMainPanel);
    // Lays the panel out for the stored Cloud_Amount whether it is shown or hidden.
    reShape(targets_.panel, settings_);
    targets_.sky.updateSkyConditionDisplay();
    // Only a shown sky window is reshaped; its ReShape also gives back the topmost state the
    // opener took away.
    if (redraw_.skyWindow) {
        targets_.window.reShape();
        targets_.window.upDateSkyCond();
    }
    QDialog::accept();
}

void SkyCondSettingsDialog::reject() {
    // The stored setting is unchanged on this path, so a window meant to stay on top is made
    // topmost again after the opener sent it back.
    if (settings_.Sky_Cond_On_Top == 1) targets_.window.setTop();
    QDialog::reject();
}

}  // namespace nb
