#pragma once
// The height range as the two graph settings dialogs check it: the presets
// each instrument type offers, the highest altitude a user limit may reach,
// the smallest span, and the sentences their checks report in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/instrument.h"
#include "model/records.h"
#include "model/settings.h"

namespace nb {

// What the height checks read of the program's records.
struct HeightModel {
    int16_t ceilometer = kNX17;
    int16_t units = 0;  // 0 feet, 1 metres
    int16_t profileSamples = 0;
    double samplesPerRow = 1.0;
};
HeightModel heightModel(const Settings& s, const InstrumentParams& params, const CurrentMessage& message);

// The preset list of a type; the list index is the preset index. The profile
// plot's dialog writes its last entry "Step 75k", the time-height graph's
// "Step 75K".
enum class PresetSpelling { ProfilePlot, CloudGraph };
std::vector<std::string> heightPresets(int16_t ceilometer, PresetSpelling spelling);

// Highest user limit: fixed for the newer family, from the profile length
// otherwise (rounded; beyond 32 bits it is held at the 32-bit maximum).
int32_t highestAltitude(const HeightModel& m);
// Smallest span between the two user limits: 600 m or 2000 ft.
int32_t smallestSpan(int16_t units);
// "meters" (Units 1) or "feet".
std::string unitWord(int16_t units);

// The number a text stands for. A numeric text beyond double range counts as
// an infinite value of its sign, so range checks still refuse it. Only for
// texts that isNumeric accepts.
double numericValue(const std::string& text);

// A value typed in the shown unit as the setting keeps it, in hundredths,
// rounded half-even; empty when it does not fit 32 bits. A decimal such as
// 2.675 is 267.49999999999997 in binary once multiplied: the product is
// taken to a millionth first, so the half the operator typed stays a half.
std::optional<int32_t> hundredths(double value);

// '"' text '"' " cannot be converted to a number."
std::string notNumberMessage(const std::string& text);
// A numeric text whose value cannot be stored in its setting.
std::string tooLargeSentence(const std::string& text);

// The sentences of user limits `low`..`high` (already rounded to whole
// numbers), each ended by two blanks: the altitude range, then the span.
std::string userHeightSentences(double low, double high, const HeightModel& m);

}  // namespace nb
