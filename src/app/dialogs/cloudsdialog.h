#pragma once
// frmClouds, "Cloud Graph Settings": moves a CloudValues record (see
// cloudvalues.h) between the settings and its controls.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/dialogs/cloudvalues.h"
#include "app/dialogs/heightbox.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace nb {

class ColourBox;

class CloudsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CloudsDialog(QWidget* parent = nullptr);

    // Form_Load: the fields from `s`, the preset list of the type, the unit
    // label; centred on the main window's screen.
    void load(const Settings& s, const HeightModel& m);
    CloudValues values() const;
    const CloudValues& accepted() const { return accepted_; }

    // Shows the dialog modally; on OK stores the values and returns what
    // must be done next, on Cancel or the close box nothing (and the shared
    // Message_Interval was never touched).
    std::optional<CloudsApplied> run(Settings& s, MenuState& menus, const HeightModel& m, bool splitView,
                                     CloudGrid& grid);

    // Where check messages go: a message box unless replaced (tests).
    std::function<void(const std::string&)> showMessage;
    // Chooses a colour starting from `current` (a colour value); nothing
    // when the operator cancels. QColorDialog unless replaced (tests).
    std::function<std::optional<Colour>(Colour current)> chooseColour;

    // The eight setting boxes: CloudColor1..5, then ChitColor, VVColor,
    // HSColor.
    ColourBox* colourBox(int index) const { return targets_[size_t(index)]; }

private:
    void okClicked();
    void limitsChanged();
    QWidget* buildLimitsAndSwatches();
    QWidget* buildDetection();

    HeightModel model_;
    CloudValues accepted_;
    HeightRangeBox height_;
    std::array<QLineEdit*, 5> txtLimit_{};
    std::array<QLabel*, 5> limitLabel_{};
    std::array<ColourBox*, 8> targets_{};
    QButtonGroup *optShowGrid_, *optBothGraph_, *pointSize_, *optCompress_;
};

}  // namespace nb
