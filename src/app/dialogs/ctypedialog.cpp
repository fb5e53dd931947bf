/*
 * Lets the operator choose the ceilometer type from option buttons and applies the choice.
 * loadCType selects the stored type's option unless the stored type is unknown. OK builds
 * CTypeValues from the checked option and calls applyCType, which switches the type and its
 * parameters, saves or restores the cloud mode around a KR15, resets all height ranges to presets
 * and rebuilds the graphs. run returns the effects only when OK was pressed.
 */
#include "app/dialogs/ctypedialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/dialogs/dialogsupport.h"
#include "display/typereset.h"

namespace nb {

CTypeValues loadCType(const Settings& s) {
    CTypeValues v;
    // An unknown ceilometer leaves every option unchecked.
    if (s.UnknownCeilometer) return v;
    // A code is set only when the stored type is one of kCTypeCodes.
    for (int16_t code : kCTypeCodes)
        if (code == s.CEILOMETER) v.code = code;
    return v;
}

CTypeEffects applyCType(const CTypeValues& v, CTypeTargets& t,
                        const std::function<std::string(const std::string& defaultText)>& readIntervalText,
                        const std::function<void()>& clearCloudGraph) {
    CTypeEffects effects;
    Settings& s = t.settings;
    if (v.code) {
        // Read before chooseCeilometer changes CEILOMETER.
        const bool alreadyKR15 = s.CEILOMETER == kKR15 && !s.UnknownCeilometer;
        s.chooseCeilometer(*v.code);
        applyInstrumentType(*v.code, true, t.params, s.Message_Interval, s.Compress, readIntervalText,
                            &effects.intervalReport);
        if (*v.code == kKR15) {
            // Chosen a second time, Cloudmode is already the KR15 mode: the
            // operator's own mode stays saved for the next type.
            if (!alreadyKR15) s.SavedCloudmode = s.Cloudmode;
            s.Cloudmode = 2;
            s.Clouds_Color[4] = kKR15TopClassColour;
            s.Status_Log = 0;
        } else {
            s.Cloudmode = s.SavedCloudmode;
        }
    }
    // The ranges are reset to presets even when no type was chosen.
    s.Step_Linear = 0;
    s.Back_Step_Linear = 0;
    s.Clouds_Y_User_Defined = 0;
    s.Backscatter_Y_User_Defined = 0;
    try {
        resetGraphsToType(t.params, s, t.graph, t.history, t.ring, clearCloudGraph);
    } catch (const RuntimeError& e) {
        // A range failure is reported in the effects; the settings changed above stay changed.
        effects.rangeFailure = e;
    }
    return effects;
}

CTypeDialog::CTypeDialog(CTypeTargets targets, Hooks hooks, QWidget* mainWindow)
    : QDialog(mainWindow), targets_(targets), hooks_(std::move(hooks)), mainWindow_(mainWindow) {
    // Both hooks are checked here, so applyCType is never handed an empty function.
    if (!hooks_.readIntervalText || !hooks_.clearCloudGraph)
        throw std::invalid_argument("CTypeDialog: a hook is not set");
    setObjectName("frmCType");
    setWindowTitle("CEILOMETER");
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* label = new QLabel("Ceilometer Type Selection", this);
    label->setObjectName("Label1");
    outer->addWidget(label);

    auto* group = new QButtonGroup(this);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(12, 4, 12, 4);
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new QRadioButton(kCTypeCaptions[i], this);
        options_[i]->setObjectName(QString("optCType%1").arg(i));
        group->addButton(options_[i], static_cast<int>(i));
        options->addWidget(options_[i]);
    }
    outer->addLayout(options);

    const OkCancel buttons = addOkCancel(*this, outer, "Command1", "Command2");

    connect(buttons.ok, &QPushButton::clicked, this, [this] { this->ok(); });
}

void CTypeDialog::prepare() {
    // Cleared so that Cancel makes run return nullopt.
    effects_.reset();
    const CTypeValues v = loadCType(targets_.settings);
    // An exclusive group cannot show "none" once a button is checked.
    QButtonGroup* group = options_[0]->group();
    group->setExclusive(false);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->setChecked(v.code && *v.code == kCTypeCodes[i]);
    group->setExclusive(true);
    placeDialog(*this, mainWindow_, DialogPlace::Centred);
}

std::optional<CTypeEffects> CTypeDialog::run() {
    prepare();
    exec();
    return effects_;
}

void CTypeDialog::ok() {
    CTypeValues v;
    // With no option checked, code stays empty and OK only resets the ranges and graphs.
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i]->isChecked()) v.code = kCTypeCodes[i];
    effects_ = applyCType(v, targets_, hooks_.readIntervalText, hooks_.clearCloudGraph);
    accept();
}

}  // namespace nb
