#pragma once
// Height rows (100 ft or 30 m each), the rows and values the two graphs show,
// and the step-linear height scale of the four step presets.
#include <cstdint>
#include <functional>

#include "model/settings.h"
#include "model/graphstate.h"

namespace nb {

// Position of height h on the step-linear scale of `preset` (1..3, anything
// else the 75K preset), rounded towards minus infinity. Throws RuntimeError 6
// when the position does not fit 16 bits.
int16_t mapStepLinearHeight(double h, int16_t units, int16_t preset);

struct RowRange {
    int16_t low = 0, high = 0;
};

// Rows from user limits (feet or metres as entered) or from a preset.
// Throws RuntimeError 9 for a preset outside 0..4, 6 for rows beyond 16 bits.
RowRange computeRowRange(int16_t userDefined, int32_t lowValue, int32_t highValue, int16_t units,
                         int16_t preset, const GraphState& state);

// Sets CloudRowLow/High; calls clearGraph first when either changes.
void computeCloudRanges(GraphState& state, const Settings& settings, const std::function<void()>& clearGraph);

// Sets BackRowLow/High and BackValueLow/High.
void computeBackscatterRanges(GraphState& state, const Settings& settings);

// Both graphs' ranges: the profile plot's, then the time-height graph's
// (`clearGraph` as for computeCloudRanges). The second is computed even when
// the first fails; the first failure (RuntimeError 6 or 9 from a stored
// range) is thrown once both have run.
void computeGraphRanges(GraphState& state, const Settings& settings, const std::function<void()>& clearGraph);

// Entry 0 of the preset table follows the instrument type.
void setFullRangeRows(GraphState& state, int16_t rangeRows0);

}  // namespace nb
