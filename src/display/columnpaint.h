#pragma once
// Painting one column of the time-height graph: the intensity classes of the
// profile's gates, and the cloud hits taken from the instant values.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "model/settings.h"
#include "display/canvas.h"

namespace nb {

// The captions of the instant-values labels that the hit plot reads
// (CloudValue 0..2 and lblCloudtext 0..2). The instant-values panel owns them.
struct HitCaptions {
    std::array<std::string, 3> CloudValue{};
    std::array<std::string, 3> lblCloudtext{"Cloud Height 1", "Cloud Height 2", "Cloud Height 3"};
};

// Intensity class 0..4 of a backscatter value under the five lower limits,
// -1 when the value has none (below the first limit or above 32767).
int intensityClass(long long value, const std::array<int32_t, 5>& limits);

// What the painters read besides the settings.
struct ColumnInputs {
    double SamplesPerRow = 1.0;
    int16_t ProfileSamples = 0;
    int16_t InstrumentType = 0;  // NX17 and NX29 samples are scaled by 10
};

void drawBackscatterColumn(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low,
                           int16_t high, const Settings& settings, const ColumnInputs& inputs);

// Height of a hit in tens of feet from a value caption; 0 when not numeric.
int32_t hitHeightFromCaption(const std::string& caption, int16_t units);

void plotCloudHits(Canvas& pic, int16_t column, int16_t low, int16_t high, const HitCaptions& captions,
                   const Settings& settings);

}  // namespace nb
