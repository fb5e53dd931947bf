#pragma once
// GraphState: where the time-height graph and the profile plot stand — the
// column position, the shown height rows and value bounds, whether the grid
// is drawn, and the unit/slant state of the axes. One program-wide instance.
// (Requests to redraw the axis labels are the axes' own: Axes::request*.)
#include <array>
#include <cstdint>
#include <string>

#include "platform/oledate.h"

namespace nb {

struct GraphState {
    // Columns of the time-height graph
    int16_t GraphColumn = 0;    // x pixel the next message paints
    int16_t CursorColumn = -1;  // x pixel of the drawn cursor mark, -1 none
    int16_t CompressCounter = 0;
    OleDate PrevMessageTime{};  // 0: no previous column, no gap counted

    int16_t GridDrawn = 0;  // -1 true, 0 false
    // 1 after every layout pass; a replot that finds it set again when it
    // has finished starts over at the new size.
    int16_t LayoutChanged = 0;

    // Height rows and value bounds
    int16_t CloudRowLow = 0, CloudRowHigh = 0;
    int16_t BackRowLow = 0, BackRowHigh = 0;
    int16_t BackValueLow = -32700, BackValueHigh = 32700;
    // Top row of each height preset: 0 full range of the instrument type,
    // then "Step 12K", "Step 25K", "Step 50K", "Step 75K".
    std::array<int16_t, 5> RangeRows{255, 128, 255, 514, 751};

    std::string UnitText = "[ft]";
    int16_t SlantMode = 0;  // 1: heights shown as slant distances
};

}  // namespace nb
