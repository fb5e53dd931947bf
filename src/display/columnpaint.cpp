#include "display/columnpaint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/heights.h"
#include "link/instrument.h"
#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

int intensityClass(long long v, const std::array<int32_t, 5>& lim) {
    // Checked first: limits out of order must not give a class to a value
    // below the first limit or beyond 16 bits.
    if (v < lim[0] || v > 32767) return -1;
    for (int j = 0; j < 4; ++j)
        if (lim[j] <= v && v <= static_cast<long long>(lim[j + 1]) - 1) return j;
    if (lim[4] <= v) return 4;
    return -1;
}

namespace {
// A newer family's sample in tenths, rounded half to even, in integers.
long long tenthsRounded(long long v) {
    long long q = v / 10, r = v % 10;
    if (r < 0) {
        r += 10;
        --q;
    }
    if (r > 5 || (r == 5 && (q & 1))) ++q;
    return q;
}

// Colours `rows` rows of a column from their samples: the class colour of
// each sample that has one, the pixel kept otherwise. Thresholds ascend, so
// the last one a sample reaches decides. No branches and no lookups, so the
// compiler does several rows at a time.
inline void shadeRows(QRgb* column, qsizetype stride, const int32_t* samples, int rows,
                      const std::array<int32_t, 5>& t, int32_t tooHigh, const std::array<QRgb, 5>& c) {
    const int32_t t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4];
    const QRgb c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
    for (int i = 0; i < rows; ++i) {
        const int32_t x = samples[i];
        const bool inRange = x < tooHigh;
        QRgb p = column[i * stride];
        p = inRange && x >= t0 ? c0 : p;
        p = inRange && x >= t1 ? c1 : p;
        p = inRange && x >= t2 ? c2 : p;
        p = inRange && x >= t3 ? c3 : p;
        p = inRange && x >= t4 ? c4 : p;
        column[i * stride] = p;
    }
}
}  // namespace

void BackscatterPainter::paint(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low,
                               int16_t high, const Settings& s, const ColumnInputs& in) {
    const double spr = in.SamplesPerRow;
    const double nd = roundHalfEven((static_cast<double>(high) - low) * spr + 1);
    // One gate (or none) spans no height: the scale would divide by zero.
    if (!std::isfinite(nd) || nd <= 1 || nd > 1.0e7) return;
    const int n = static_cast<int>(nd);

    // The pen and (rounded) scale are left as drawing the gates as lines
    // would leave them.
    ScaleGuard guard(pic);
    pic.drawMode = DrawMode::CopyPen;
    pic.drawWidth = 1;

    // Positions count from the range's own first gate; only the profile index
    // is kept inside the profile, so a negative low row (hand-edited file)
    // neither reads before the samples nor shifts the column against its axis.
    const long long firstPos = static_cast<long long>(roundHalfEven(low * spr));
    const long long first = std::max<long long>(firstPos, 0);
    const double highGates = high * spr;
    long long last = highGates > in.ProfileSamples ? in.ProfileSamples : static_cast<long long>(roundHalfEven(highGates));
    last = std::min<long long>(last, static_cast<long long>(profile.size()) - 1);
    if (first > last) return;

    const Canvas::ColumnAccess col = pic.columnAccess(column);
    if (!col.base) return;

    const RowKey key{low, high, s.Step_Linear, spr, col.height, first, last};
    if (!rowsBuilt_ || !(key == rowKey_)) buildRows(key, firstPos, n);
    const bool scaled = isNewerFamily(in.InstrumentType);
    if (!classesBuilt_ || classLimits_ != s.Clouds_Limit || classScaled_ != scaled) buildClasses(s.Clouds_Limit, scaled);

    std::array<QRgb, 5> colours{};
    for (int j = 0; j < 5; ++j) colours[j] = bgrToRgb(s.Clouds_Color[j]) | 0xFF000000u;
    if (rowFirst_ <= rowLast_) {
        const int rows = rowLast_ - rowFirst_ + 1;
        // Each row's sample first, then the colours in a pass of its own:
        // noisy gates flip between no class and some class from row to row,
        // which a branch per row would keep mispredicting.
        gathered_.resize(static_cast<size_t>(rows));
        const int32_t* const samples = profile.data();
        const int32_t* const owner = owner_.data() + rowFirst_;
        // Bottom row first: the samples are then read in ascending order, the
        // order in which memory is fetched ahead fastest (a replot reads each
        // profile from memory that is not in any cache).
        for (int i = rows - 1; i >= 0; --i) gathered_[static_cast<size_t>(i)] = owner[i] >= 0 ? samples[owner[i]] : kNoSample;
        QRgb* const column = col.base + rowFirst_ * col.stride;
        if (!ordered_) {
            for (int i = 0; i < rows; ++i) {
                const int c = classOf(gathered_[static_cast<size_t>(i)]);
                if (c >= 0) column[i * col.stride] = colours[static_cast<size_t>(c)];
            }
        } else if (col.stride == 1) {
            shadeRows(column, 1, gathered_.data(), rows, thresholds_, tooHigh_, colours);
        } else {
            shadeRows(column, col.stride, gathered_.data(), rows, thresholds_, tooHigh_, colours);
        }
    }
    if (overflow_) std::rethrow_exception(overflow_);
}

void BackscatterPainter::buildRows(const RowKey& key, long long firstPos, int n) {
    rowsBuilt_ = true;
    rowKey_ = key;
    overflow_ = nullptr;
    owner_.assign(static_cast<size_t>(key.height), -1);
    rowFirst_ = key.height;
    rowLast_ = -1;

    const double spr = key.samplesPerRow;
    const int16_t preset = key.preset;
    auto position = [&](long long k) -> double {
        if (preset == 0) return static_cast<double>(k);
        return mapStepLinearHeight(10.0 * k / spr, 0, preset) * spr / 10;
    };
    // Pixel row of a position, exactly as Canvas::toPixelY maps it on the
    // scale running from n - 1 at the top edge to 0 at the bottom edge
    // (rows far off the surface are clipped anyway).
    const double top = n - 1, sh = 1 - n, hPx = key.height;
    auto pixelY = [&](double y) {
        const double v = (y - top) * hPx / sh;
        if (!std::isfinite(v)) return v > 0 ? 1 << 28 : -(1 << 28);
        return static_cast<int>(std::floor(std::clamp(v, -1.0e8, 1.0e8) + 0.5));
    };
    // Each gate covers the rows from its lower edge up to, not including, its
    // upper edge. Positions grow with the gate on every preset, so these
    // spans never overlap and each row has at most one gate.
    try {
        int p0 = pixelY(position(key.first - firstPos - 1));
        for (long long g = key.first; g <= key.last; ++g) {
            const int p1 = pixelY(position(g - firstPos));
            if (p0 != p1) {
                int yTop = p0 > p1 ? p1 + 1 : p0;
                int yBottom = p0 > p1 ? p0 : p1 - 1;
                yTop = std::max(yTop, 0);
                yBottom = std::min(yBottom, key.height - 1);
                for (int y = yTop; y <= yBottom; ++y) owner_[static_cast<size_t>(y)] = static_cast<int32_t>(g);
                if (yTop <= yBottom) {
                    rowFirst_ = std::min(rowFirst_, yTop);
                    rowLast_ = std::max(rowLast_, yBottom);
                }
            }
            p0 = p1;
        }
    } catch (...) {
        overflow_ = std::current_exception();
    }
}

void BackscatterPainter::buildClasses(const std::array<int32_t, 5>& limits, bool scaled) {
    classesBuilt_ = true;
    classLimits_ = limits;
    classScaled_ = scaled;
    ordered_ = std::is_sorted(limits.begin(), limits.end());
    // The first raw sample whose value (in tenths when scaled) reaches v.
    auto reaching = [&](long long v) {
        if (!scaled) return v;
        long long t = 10 * v - 6;
        while (tenthsRounded(t) < v) ++t;
        return t;
    };
    // Samples are 32-bit, so are the thresholds: one past tooHigh_ gives no
    // class either way, so it may as well be tooHigh_; one below the
    // smallest sample is always reached, as the smallest is.
    const long long tooHigh = reaching(32768);
    for (size_t j = 0; j < 5; ++j)
        thresholds_[j] = static_cast<int32_t>(
            std::clamp<long long>(reaching(limits[j]), std::numeric_limits<int32_t>::min(), tooHigh));
    tooHigh_ = static_cast<int32_t>(tooHigh);
}

int BackscatterPainter::classOf(int32_t sample) const {
    const long long v = classScaled_ ? tenthsRounded(sample) : sample;
    return intensityClass(v, classLimits_);
}

void drawBackscatterColumn(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low,
                           int16_t high, const Settings& settings, const ColumnInputs& inputs) {
    BackscatterPainter painter;
    painter.paint(pic, column, profile, low, high, settings, inputs);
}

int32_t hitHeightFromCaption(const std::string& caption, int16_t units) {
    const auto v = parseNumber(caption);
    if (!v) return 0;
    if (units == 0) {
        const auto i = toInt32(*v);
        return i ? *i / 10 : 0;
    }
    // Metres to tens of feet (3.28 ft per metre). Whole metres go through
    // integers so that 1000 m is 328, not 327.99999.
    if (*v == std::floor(*v) && std::fabs(*v) < 1e12) {
        const long long num = static_cast<long long>(*v) * 328;
        long long q = num / 1000;
        if (num % 1000 != 0 && num < 0) --q;
        return static_cast<int32_t>(q);
    }
    const double r = std::floor(*v * 3.28 / 10);
    return std::fabs(r) < 2.0e9 ? static_cast<int32_t>(r) : 0;
}

void plotCloudHits(Canvas& pic, int16_t column, int16_t low, int16_t high, const HitCaptions& captions,
                   const Settings& s) {
    const int n = high - low + 1;
    if (n <= 1) return;  // no height span: nothing to place a hit on
    ScaleGuard guard(pic);
    pic.drawMode = DrawMode::CopyPen;
    pic.setPixelScale();
    pic.setUserScale(0, n, pic.width(), 1 - n);

    std::array<int32_t, 4> hitRows{};
    for (int i = 0; i < 3; ++i) hitRows[i + 1] = hitHeightFromCaption(captions.CloudValue[i], s.Units);
    pic.drawWidth = s.Chit_Point_Size + 1;
    if (s.Step_Linear != 0)
        for (int i = 1; i <= 3; ++i) hitRows[i] = mapStepLinearHeight(hitRows[i], 0, s.Step_Linear);

    auto plot = [&](int32_t h, Colour colour) {
        if (h == 0) return;  // zero heights are never hits
        const double row = h / 10.0;
        if (row > low) pic.pset(column, row + 1 - low, bgrToRgb(colour));
    };
    if (captions.lblCloudtext[0] == "V-Visibility") {
        plot(hitRows[1], s.HitColor[1]);
        plot(hitRows[2], s.HitColor[2]);
    } else {
        for (int i = 1; i <= 3; ++i) plot(hitRows[i], s.HitColor[0]);
    }
}

}  // namespace nb
