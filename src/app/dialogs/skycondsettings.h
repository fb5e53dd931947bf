#pragma once
// frmSkyCondSettings: the modal dialog in which the operator chooses how
// cloud amounts are shown (numbers, texts, or symbols and numbers), whether
// the main window shows its sky panel, and whether the sky-condition window
// stays on top. Its loading, checking and applying are plain functions over
// the settings; the dialog only moves values between them and its widgets.
//
// The opener (ModalOpener) sends a shown sky window to the back before the
// dialog and leaves the topmost state to the dialog: OK gives it back
// through the window's ReShape (or by opening the window), Cancel and the
// close box through SetTop.
#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/menustate.h"
#include "model/settings.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace nb {

class SkyConditionDisplay;
class SkyPanel;
class SkyWindowLink;

namespace skycondsettings {

struct Values {
    int16_t cloudAmount = 0;  // the option index: 0 numbers, 1 text, 2 symbols and numbers
    bool showSkyCond = false;
    bool skyCondOnTop = false;
};

// Form_Load: the values as the settings hold them. A Cloud_Amount outside
// 0 to 2 (an edited settings file) shows numbers, so the dialog selects
// "Numbers", the mode the panel is in.
Values load(const Settings& s);

// Every field is a choice among fixed ones, so nothing can be wrong; the
// OK path still asks, as every dialog's does. nullopt: all is well.
std::optional<std::string> check(const Values& v);

// What must be redrawn after apply. The main panel is always laid out anew
// for the mode (ReShape) and shows the sky condition in it at once.
struct Redraw {
    bool showMainPanel = false;  // fraSkyCond shown, else hidden
    bool skyWindow = false;      // the shown sky window: ReShape and UpDateSkyCond
    bool openSkyWindow = false;  // ToggleSkyCondWindow once the dialog has closed
};

// cmdOk_Click on the settings: Cloud_Amount, Show_Sky_Cond and
// Sky_Cond_On_Top; `skyWindowVisible` and `skyWindowChecked` (mnuSkyCond)
// decide what happens to the sky window. Choosing "stays on top" always
// brings the window up; clearing it never closes it.
Redraw apply(const Values& v, Settings& s, bool skyWindowVisible, bool skyWindowChecked);

}  // namespace skycondsettings

// What the dialog redraws.
struct SkyCondTargets {
    SkyPanel& panel;           // the main window's fraSkyCond
    SkyConditionDisplay& sky;  // UpdateSkyConditionDisplay
    SkyWindowLink& window;     // frmSkyCond
};

class SkyCondSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    SkyCondSettingsDialog(Settings& settings, const MenuState& menus, SkyCondTargets targets,
                          QWidget* parent = nullptr);

    // frmSkyCondSettings.ReShape: the main window's sky panel laid out for
    // Cloud_Amount (also at start-up and after Restore Defaults).
    static void reShape(SkyPanel& panel, const Settings& s);

    // Loads the settings into the widgets, runs modally and, after OK,
    // opens the sky window when "stays on top" asks for it.
    void run();

    // cmdOk_Click. Stays open when check complains.
    void accept() override;
    // cmdCancel_Click, Esc and the close box: the settings stay as they
    // were and a window kept on top is made topmost again.
    void reject() override;

    skycondsettings::Values values() const;
    void showValues(const skycondsettings::Values& v);

    QRadioButton* option(int index) const { return optCloudAmount_[static_cast<size_t>(index)]; }
    QCheckBox* showSkyCondBox() const { return chkShowSkyCond_; }
    QCheckBox* skyCondTopBox() const { return chkSkyCondTop_; }
    QPushButton* okButton() const { return cmdOk_; }
    QPushButton* cancelButton() const { return cmdCancel_; }

private:
    Settings& settings_;
    const MenuState& menus_;
    SkyCondTargets targets_;
    skycondsettings::Redraw redraw_;
    std::array<QRadioButton*, 3> optCloudAmount_{};
    QCheckBox* chkShowSkyCond_ = nullptr;
    QCheckBox* chkSkyCondTop_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace nb
