#pragma once
// The "Y-Axis Range" frame of the two graph settings dialogs: a preset list
// or two user limits, the unit beside the limits. Only the selected side is
// enabled.
#include <cstdint>
#include <optional>
#include <string>

#include "app/dialogs/heightrange.h"

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace nb {

struct HeightRangeBox {
    QGroupBox* frame = nullptr;
    QGridLayout* grid = nullptr;
    QButtonGroup* optYUser = nullptr;  // 0 predefined, 1 user-defined
    QComboBox* cboYRange = nullptr;
    QLineEdit* txtYLow = nullptr;
    QLineEdit* txtYHigh = nullptr;
    QLabel* metersLabel = nullptr;
    QLabel* feetLabel = nullptr;

    // The controls, children of `dialog` made in their tab order; the
    // caller places `frame`.
    static HeightRangeBox make(QWidget* dialog, const char* caption);

    // Fills the limits, the option and the preset list of the type (an
    // empty preset selects none), and shows the unit of `m`.
    void load(const std::string& low, const std::string& high, bool userDefined, std::optional<int16_t> preset,
              const HeightModel& m, PresetSpelling spelling) const;
    // The limits as shown, the option and the selected preset.
    void read(std::string& low, std::string& high, bool& userDefined, std::optional<int16_t>& preset) const;
    void modeChanged() const;
};

}  // namespace nb
