#pragma once
// Painting one column of the time-height graph: the intensity classes of the
// profile's gates, and the cloud hits taken from the instant values.
#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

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

// Paints backscatter columns from two tables instead of working each gate
// out anew: which gate owns each pixel row of the column (made again only
// when the range, preset, samples per row, graph height or gate span
// change), and the raw sample values at which each class begins (made again
// when the limits or the instrument family change). A column then costs one
// pass down its pixels.
class BackscatterPainter {
public:
    // Paints `column` of `pic` with the gates of rows low..high; the same
    // pixels, pen and scale afterwards as drawing each gate as a line.
    void paint(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low, int16_t high,
               const Settings& settings, const ColumnInputs& inputs);

private:
    struct RowKey {
        int16_t low = 0, high = 0, preset = 0;
        double samplesPerRow = 0;
        int height = 0;
        long long first = 0, last = -1;
        bool operator==(const RowKey&) const = default;
    };
    void buildRows(const RowKey& key, long long firstPos, int n);
    void buildClasses(const std::array<int32_t, 5>& limits, bool scaled);
    int classOf(int32_t sample) const;

    bool rowsBuilt_ = false;
    RowKey rowKey_;
    // Profile index painted into each pixel row, -1 for rows no gate covers;
    // rows outside rowFirst_..rowLast_ are all -1.
    std::vector<int32_t> owner_;
    int rowFirst_ = 0, rowLast_ = -1;
    // Set when working out a gate's height overflowed: the gates below it
    // are painted, then the error is raised, as when each gate is drawn in
    // turn.
    std::exception_ptr overflow_;

    bool classesBuilt_ = false;
    std::array<int32_t, 5> classLimits_{};
    bool classScaled_ = false;
    // Limits in ascending order: a sample's class is the number of these
    // thresholds it reaches, minus one, and none at or beyond tooHigh_.
    bool ordered_ = false;
    std::array<int32_t, 5> thresholds_{};
    int32_t tooHigh_ = 0;

    // The sample of each painted row of the current column; rows no gate
    // covers get one beyond every class.
    static constexpr int32_t kNoSample = 2147483647;
    std::vector<int32_t> gathered_;
};

// One column through a painter of its own (tables made for the one call).
void drawBackscatterColumn(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low,
                           int16_t high, const Settings& settings, const ColumnInputs& inputs);

// Height of a hit in tens of feet from a value caption; 0 when not numeric.
int32_t hitHeightFromCaption(const std::string& caption, int16_t units);

void plotCloudHits(Canvas& pic, int16_t column, int16_t low, int16_t high, const HitCaptions& captions,
                   const Settings& settings);

}  // namespace nb
