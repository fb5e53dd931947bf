#include "display/columnpaint.h"

#include <algorithm>
#include <cmath>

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

void drawBackscatterColumn(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low,
                           int16_t high, const Settings& s, const ColumnInputs& in) {
    const double spr = in.SamplesPerRow;
    const double nd = roundHalfEven((static_cast<double>(high) - low) * spr + 1);
    // One gate (or none) spans no height: the scale would divide by zero.
    if (!std::isfinite(nd) || nd <= 1 || nd > 1.0e7) return;
    const int n = static_cast<int>(nd);

    ScaleGuard guard(pic);
    pic.drawMode = DrawMode::CopyPen;
    pic.drawWidth = 1;
    pic.setPixelScale();
    pic.setUserScale(0, n - 1, pic.width(), 1 - n);

    // Positions count from the range's own first gate; only the profile index
    // is kept inside the profile, so a negative low row (hand-edited file)
    // neither reads before the samples nor shifts the column against its axis.
    const long long firstPos = static_cast<long long>(roundHalfEven(low * spr));
    long long first = std::max<long long>(firstPos, 0);
    const double highGates = high * spr;
    long long last = highGates > in.ProfileSamples ? in.ProfileSamples : static_cast<long long>(roundHalfEven(highGates));
    last = std::min<long long>(last, static_cast<long long>(profile.size()) - 1);
    if (first > last) return;

    std::array<QRgb, 5> colours{};
    for (int j = 0; j < 5; ++j) colours[j] = bgrToRgb(s.Clouds_Color[j]) | 0xFF000000u;
    const bool scaled = isNewerFamily(in.InstrumentType);
    const int16_t preset = s.Step_Linear;

    auto position = [&](long long k) -> double {
        if (preset == 0) return static_cast<double>(k);
        return mapStepLinearHeight(10.0 * k / spr, 0, preset) * spr / 10;
    };

    // Pixel rows of a height, exactly as Canvas::toPixelY maps it; inlined
    // because a full-range column has some 1,500 gates.
    const double top = n - 1, sh = 1 - n, hPx = pic.height();
    auto pixelY = [&](double y) {
        const double v = (y - top) * hPx / sh + 0.5;
        const int i = static_cast<int>(v);  // floor without a library call
        return i - (v < i ? 1 : 0);
    };
    const Canvas::ColumnAccess col = pic.columnAccess(column);
    if (!col.base) return;
    auto fill = [&](int yTop, int yBottom, QRgb c) {
        yTop = std::max(yTop, 0);
        yBottom = std::min(yBottom, col.height - 1);
        QRgb* px = col.base + yTop * col.stride;
        for (int y = yTop; y <= yBottom; ++y, px += col.stride) *px = c;
    };

    int p0 = pixelY(position(first - firstPos - 1));
    for (long long g = first; g <= last; ++g) {
        const long long k = g - firstPos;
        const int p1 = pixelY(position(k));
        long long v = profile[static_cast<size_t>(g)];
        if (scaled) {
            // Tenths rounded half to even, in integers.
            long long q = v / 10, r = v % 10;
            if (r < 0) { r += 10; --q; }
            if (r > 5 || (r == 5 && (q & 1))) ++q;
            v = q;
        }
        const int cls = intensityClass(v, s.Clouds_Limit);
        // A line from the gate's lower edge up to its upper edge, end pixel
        // excluded (as every line).
        if (cls >= 0 && p0 != p1) {
            if (p0 > p1)
                fill(p1 + 1, p0, colours[static_cast<size_t>(cls)]);
            else
                fill(p0, p1 - 1, colours[static_cast<size_t>(cls)]);
        }
        p0 = p1;
    }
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
