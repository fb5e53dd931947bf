/*
 * Holds the rules behind the height-range checks of both graph dialogs. heightModel gathers four
 * inputs from the records, and heightPresets trims a fixed five-entry list by type.
 * highestAltitude and smallestSpan supply the limits that userHeightSentences tests. numericValue
 * and hundredths turn typed text into numbers and stored hundredths.
 */
#include "app/dialogs/heightrange.h"

#include <cmath>
#include <limits>

#include "platform/text.h"

namespace nb {

HeightModel heightModel(const Settings& s, const InstrumentParams& params, const CurrentMessage& message) {
    return {s.CEILOMETER, s.Units, params.ProfileSamples, message.SamplesPerRow};
}

std::vector<std::string> heightPresets(int16_t ceilometer, PresetSpelling spelling) {
    std::vector<std::string> items{"Full Linear", "Step 12K", "Step 25K", "Step 50K",
                                   spelling == PresetSpelling::ProfilePlot ? "Step 75k" : "Step 75K"};
    // Entries kept: KR15 2, KR30, NX17 and any unlisted code 3, MV66 and NX29 4, KR90 all 5.
    size_t count = 3;  // KR30, NX17
    switch (ceilometer) {
        case kKR15: count = 2; break;
        case kMV66:
        case kNX29: count = 4; break;
        case kKR90: count = 5; break;
        default: break;
    }
    items.resize(count);
    return items;
}

int32_t highestAltitude(const HeightModel& m) {
    const bool metres = m.units == 1;
    if (m.ceilometer == kNX17) return metres ? 7700 : 25300;
    if (m.ceilometer == kNX29) return metres ? 15400 : 50600;
    // Samples per row is never 0 once a message was decoded; before that
    // the record holds 1. A 0 would make every limit allowed, not crash.
    const double perRow = m.samplesPerRow;
    // Units other than 1 count as feet. Example: 1000 profile samples, metres, 2 samples per row
    // gives 1000*30/2 = 15000.
    const double v = double(m.profileSamples) * (metres ? 30 : 100) / perRow;
    if (auto r = toInt32(v)) return *r;
    // A value toInt32 refuses is held at the 32-bit minimum when negative and at the maximum
    // otherwise.
    return v < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

int32_t smallestSpan(int16_t units) { return units == 1 ? 600 : 2000; }

std::string unitWord(int16_t units) { return units == 1 ? "meters" : "feet"; }

double numericValue(const std::string& text) {
    if (auto v = parseNumber(text)) return *v;
    // The sign is read from the first non-blank character. Example: "-1e999" gives minus infinity
    // and "1e999" gives plus infinity.
    const auto sign = text.find_first_not_of(" \t");
    const bool negative = sign != std::string::npos && text[sign] == '-';
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

std::optional<int32_t> hundredths(double value) {
    const double x = value * 100;
    // Only products below 1e9 in magnitude are first taken to the nearest millionth; larger ones
    // go straight to toInt32, which decides whether they fit.
    if (std::abs(x) < 1e9) return toInt32(std::nearbyint(x * 1e6) / 1e6);
    return toInt32(x);
}

std::string notNumberMessage(const std::string& text) {
    return "\"" + text + "\" cannot be converted to a number.";
}

std::string tooLargeSentence(const std::string& text) {
    return "The number \"" + text + "\" is too large to be stored.  ";
}

std::string userHeightSentences(double low, double high, const HeightModel& m) {
    std::string out;
    const int32_t max = highestAltitude(m);
    const int32_t span = smallestSpan(m.units);
    const std::string unit = " " + unitWord(m.units) + ".  ";
    // Example with NX17 in metres (max 7700, span 600): 7500 to 8000 gives both sentences; 0 to
    // 500 gives only the span sentence.
    if (high > max || low < 0) out += "The valid range of altitudes is from 0 to " + std::to_string(max) + unit;
    if (low + span > high) out += "The altitude plotting range should be at least " + std::to_string(span) + unit;
    return out;
}

}  // namespace nb
