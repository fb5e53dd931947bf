/*
 * Turns heights and user limits into pixel-row ranges for the graphs. mapStepLinearHeight maps a
 * height through three linear pieces, and the slope halves at each break. computeRowRange takes a
 * row range either from user values or from the preset's entry in RangeRows; the cloud and
 * backscatter functions store it in GraphState. computeGraphRanges runs both of them. A value
 * outside the 16-bit range raises the Overflow error.
 */
#include "display/heights.h"

#include <cmath>
#include <exception>

#include "platform/errors.h"

namespace nb {

int16_t mapStepLinearHeight(double h, int16_t units, int16_t preset) {
    double a = 12, b = 36, k = 24.5;
    switch (preset) {
    case 1: a = 2; b = 6; k = 25; break;
    case 2: a = 4; b = 12; k = 25; break;
    case 3: a = 8; b = 24; k = 25; break;
    default: break;
    }
    const double m = units == 1 ? 30 : 100;
    a *= m;
    b *= m;
    double y;
    // The pieces meet: at h = a both give k*a/11, and at h = b both give (a+b)*k/22. Example,
    // preset 0 in feet: a = 1200, so h = 600 gives 24.5*600/11 = 1336.36, floored to 1336.
    if (h < a)
        y = k * h / 11;
    else if (h <= b)
        y = (a + h) * k / 22;
    else
        y = (b + h + 2 * a) * k / 44;
    const double f = std::floor(y);
    if (!std::isfinite(f) || f > 32767 || f < -32768) throw RuntimeError(kErrOverflow, "Overflow");
    return static_cast<int16_t>(f);
}

namespace {
int16_t rowsOf(int32_t value, int32_t divisor) {
    const int32_t r = value / divisor;  // truncates towards zero
    if (r > 32767 || r < -32768) throw RuntimeError(kErrOverflow, "Overflow");
    return static_cast<int16_t>(r);
}
}  // namespace

RowRange computeRowRange(int16_t userDefined, int32_t lowValue, int32_t highValue, int16_t units,
                         int16_t preset, const GraphState& state) {
    RowRange r;
    // -1 marks user-defined limits, given in feet (100 per row) or metres (30 per row), so 250 ft
    // gives row 2.
    if (userDefined == -1) {
        const int32_t d = units == 0 ? 100 : 30;
        r.low = rowsOf(lowValue, d);
        r.high = rowsOf(highValue, d);
    } else {
        if (preset < 0 || preset > 4) throw RuntimeError(kErrSubscript, "Subscript out of range");
        r.low = 0;
        r.high = state.RangeRows[static_cast<size_t>(preset)];
    }
    return r;
}

void computeCloudRanges(GraphState& state, const Settings& s, const std::function<void()>& clearGraph) {
    const RowRange r = computeRowRange(s.Clouds_Y_User_Defined, s.Clouds_Y_Low_Value, s.Clouds_Y_High_Value,
                                       s.Units, s.Step_Linear, state);
    // The graph is cleared before the new rows are stored, and only when either row changed.
    if (r.low != state.CloudRowLow || r.high != state.CloudRowHigh) {
        if (clearGraph) clearGraph();
    }
    state.CloudRowLow = r.low;
    state.CloudRowHigh = r.high;
}

void computeBackscatterRanges(GraphState& state, const Settings& s) {
    const RowRange r = computeRowRange(s.Backscatter_Y_User_Defined, s.Backscatter_Y_Low_Value,
                                       s.Backscatter_Y_High_Value, s.Units, s.Back_Step_Linear, state);
    int16_t vlow = -32700, vhigh = 32700;
    if (s.Backscatter_X_User_Defined == -1) {
        vlow = rowsOf(s.Backscatter_X_Low_Value, 1);
        vhigh = rowsOf(s.Backscatter_X_High_Value, 1);
    }
    // Stored only after every value was worked out, so an overflow leaves the state as it was.
    state.BackRowLow = r.low;
    state.BackRowHigh = r.high;
    state.BackValueLow = vlow;
    state.BackValueHigh = vhigh;
}

void computeGraphRanges(GraphState& state, const Settings& s, const std::function<void()>& clearGraph) {
    std::exception_ptr failure;
    try {
        computeBackscatterRanges(state, s);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs even when the backscatter ranges failed; the first error is the one raised.
    try {
        computeCloudRanges(state, s, clearGraph);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

void setFullRangeRows(GraphState& state, int16_t rangeRows0) { state.RangeRows[0] = rangeRows0; }

}  // namespace nb
