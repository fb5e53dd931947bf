#include "display/profileplot.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "display/heights.h"
#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

namespace {

// A rounded sample position held inside +-2^40 so that a wild SamplesPerRow
// cannot overflow the conversion; the range is clamped to the profile anyway.
long long roundedSample(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<long long>(roundHalfEven(std::clamp(v, -1.0e12, 1.0e12)));
}

int slotIndex(int index) { return ((index % kRingSlots) + kRingSlots) % kRingSlots; }

}  // namespace

SampleRange profileSampleRange(int16_t rowLow, int16_t rowHigh, double spr, int16_t profileSamples) {
    SampleRange r;
    const double highSamples = rowHigh * spr;
    r.first = roundedSample(rowLow * spr);
    r.last = highSamples <= profileSamples ? roundedSample(highSamples) : profileSamples;
    // A negative low row (a hand-edited low limit of -100 ft or less) would
    // start before the profile, and a type's sample count is never above the
    // profile's last entry.
    r.first = std::max<long long>(r.first, 0);
    r.last = std::min<long long>(r.last, std::min<long long>(profileSamples, kProfileEntries - 1));
    return r;
}

template <typename Sample>
void drawProfileLine(std::span<const Sample> p, int16_t r0, int16_t r1, Canvas& pic, int16_t vl, int16_t vh,
                     Colour colour, const ProfileLineInputs& in) {
    const double spr = in.SamplesPerRow;
    if (!std::isfinite(spr)) return;
    const double n = roundHalfEven((static_cast<double>(r1) - r0) * spr + 1);
    // One sample (or none) spans no height: the scale would divide by zero.
    if (!std::isfinite(n) || n <= 1 || n > 1.0e7) return;
    // The full value axis, -32700 to 32700, spans more than 16 bits hold.
    const double span = static_cast<double>(vh) - static_cast<double>(vl);
    if (span == 0) return;
    SampleRange range = profileSampleRange(r0, r1, spr, in.ProfileSamples);
    range.last = std::min<long long>(range.last, static_cast<long long>(p.size()) - 1);

    ScaleGuard guard(pic);
    pic.setPixelScale();
    const double u = span / pic.width();  // one pixel in value units
    pic.setUserScale(vl, n - 1, span, 1 - n);
    // The pen is 1 to 3 pixels; a hand-edited width of hundreds would turn
    // every segment into a blot and cost seconds per redraw.
    const int width = std::clamp<int>(in.BackDrawWidth, 1, 3);
    pic.drawWidth = width;
    pic.drawMode = DrawMode::CopyPen;
    pic.drawStyle = DrawStyle::Solid;
    // Both clamps lie the margin to the left of their edge: the high one
    // inside the plot so a wide pen stays visible, the low one outside.
    const double margin = (width + 1) * u;
    const double highClamp = vh - margin;
    const double lowClamp = vl - margin;
    const QRgb c = bgrToRgb(colour);
    pic.foreColor = c;

    double cx = 0, cy = 0;  // value 0 on the bottom edge
    auto lineTo = [&](double x, double y) {
        pic.line(cx, cy, x, y, c);
        cx = x;
        cy = y;
    };
    auto moveTo = [&](double x, double y) {
        cx = pic.currentX = x;
        cy = pic.currentY = y;
    };

    const int16_t preset = in.BackStepLinear;
    const double rowStart = r0 * spr;
    int s = 0;  // 1 while the line rests on a clamp
    for (long long g = range.first; g <= range.last; ++g) {
        double y;
        if (preset != 0) {
            try {
                y = spr * mapStepLinearHeight(g * 10.0 / spr, 0, preset) / 10;
            } catch (const RuntimeError&) {
                continue;  // a position beyond the scale: this sample is skipped, the line goes on
            }
        } else {
            y = g - rowStart;
        }
        const double v = static_cast<double>(p[static_cast<size_t>(g)]);
        if (v >= highClamp) {
            if (s != 1) {
                lineTo(highClamp, y);
                s = 1;
            } else {
                moveTo(highClamp, y);
            }
        }
        if (v > lowClamp && v < highClamp) {
            lineTo(v, y);
            s = 0;
        }
        if (v <= lowClamp) {
            if (s != 1) {
                lineTo(lowClamp, y);
                s = 1;
            } else {
                moveTo(lowClamp, y);
            }
        }
    }
}

template void drawProfileLine<int32_t>(std::span<const int32_t>, int16_t, int16_t, Canvas&, int16_t, int16_t,
                                       int32_t, const ProfileLineInputs&);
template void drawProfileLine<float>(std::span<const float>, int16_t, int16_t, Canvas&, int16_t, int16_t, int32_t,
                                     const ProfileLineInputs&);

ProfilePlot::ProfilePlot(Canvas& picLines, Axes& axes, ProfileRing& ring, const CurrentMessage& message,
                         const InstrumentParams& params, const Settings& settings, const GraphState& state)
    : pic_(picLines), axes_(axes), ring_(ring), msg_(message), params_(params), s_(settings), st_(state) {
    // The axes draw the plot's grid: on any other picture it would never
    // appear, or appear on the wrong graph.
    if (axes.pictures().picLines != &picLines)
        throw std::invalid_argument("ProfilePlot: the axes must draw onto the same profile plot");
}

ProfileLineInputs ProfilePlot::lineInputs() const {
    return {msg_.SamplesPerRow, params_.ProfileSamples, s_.Back_Step_Linear, s_.Back_Draw_Width};
}

void ProfilePlot::clearPictures() {
    pic_.cls();
    const AxesPictures& p = axes_.pictures();
    if (p.picXLabelsBack) p.picXLabelsBack->cls();
    if (p.picYLabelsBack) p.picYLabelsBack->cls();
}

void ProfilePlot::redrawBackscatterProfile() {
    keepRecords();
    // Drawn now: a drawing still waiting would only be painted over.
    drawPending_ = false;
    drawPlot();
}

void ProfilePlot::redrawBackscatterProfileLater() {
    keepRecords();
    // Still waiting: the drawing reads the records when it is made, so it
    // will show this message's plot as it is.
    if (drawPending_) return;
    drawPending_ = true;
    // Whichever of the three pictures is used first draws all of them (the
    // drawing clears each of them first, which ends the others' wait).
    const auto draw = [this](Canvas&) { drawIfPending(); };
    pic_.redrawLater(draw);
    const AxesPictures& p = axes_.pictures();
    if (p.picXLabelsBack) p.picXLabelsBack->redrawLater(draw);
    if (p.picYLabelsBack) p.picYLabelsBack->redrawLater(draw);
}

void ProfilePlot::drawIfPending() {
    if (!drawPending_) return;
    drawPending_ = false;
    drawPlot();
}

void ProfilePlot::keepRecords() {
    if (msg_.MsgType == 99) return;
    const int16_t mode = s_.Backscatter_Mode;
    if (mode == 2 || mode == 3) forgetOtherSpacings(ring_, slotIndex(ring_.RingIndex));
}

void ProfilePlot::drawPlot() {
    ++drawings_;
    if (msg_.MsgType == 99) {
        clearPictures();
        axes_.drawBackscatterAxes();
        return;
    }
    const int16_t mode = s_.Backscatter_Mode;
    const int newest = slotIndex(ring_.RingIndex);
    const ProfileRecord& slot = ring_.slot(newest);
    if ((mode == 1 || mode == 3) && slot.Valid != 0) {
        drawBackscatterProfile(slot.Profile);
    } else {
        clearPictures();
        axes_.drawBackscatterAxes();
    }
    // keepRecords has already left out the slots of another spacing.
    if (mode == 2 || mode == 3) {
        if (averageOf(averageProfile_, ring_, newest, s_.Backscatter_Averages, st_.BackRowLow, st_.BackRowHigh))
            drawAverageProfile(averageProfile_);
    }
}

void ProfilePlot::drawBackscatterProfile(std::span<const int32_t> p) {
    clearPictures();
    const Colour black = kColourBlack;
    if (isNewerFamily(s_.CEILOMETER)) {
        SampleRange r =
            profileSampleRange(st_.BackRowLow, st_.BackRowHigh, msg_.SamplesPerRow, params_.ProfileSamples);
        r.last = std::min<long long>(r.last, static_cast<long long>(p.size()) - 1);
        for (long long g = r.first; g <= r.last; ++g)
            scaledProfile_[static_cast<size_t>(g)] = static_cast<float>(p[static_cast<size_t>(g)] / 10.0);
        drawProfileSingle(scaledProfile_, st_.BackRowLow, st_.BackRowHigh, pic_, st_.BackValueLow,
                          st_.BackValueHigh, black);
    } else if (isKnownType(s_.CEILOMETER)) {
        drawProfileLong(p, st_.BackRowLow, st_.BackRowHigh, pic_, st_.BackValueLow, st_.BackValueHigh, black);
    }
    axes_.drawBackscatterAxes();
}

void ProfilePlot::drawProfileLong(std::span<const int32_t> p, int16_t r0, int16_t r1, Canvas& pic, int16_t vl,
                                  int16_t vh, Colour colour) {
    drawProfileLine(p, r0, r1, pic, vl, vh, colour, lineInputs());
}

void ProfilePlot::drawProfileSingle(std::span<const float> p, int16_t r0, int16_t r1, Canvas& pic, int16_t vl,
                                    int16_t vh, Colour colour) {
    drawProfileLine(p, r0, r1, pic, vl, vh, colour, lineInputs());
}

void ProfilePlot::drawAverageProfile(std::span<const float> a) {
    drawProfileSingle(a, st_.BackRowLow, st_.BackRowHigh, pic_, st_.BackValueLow, st_.BackValueHigh,
                      kColourGreen);
}

bool ProfilePlot::averageProfiles(std::span<float> a, ProfileRing& ring, int16_t index, int16_t count,
                                  int16_t r0, int16_t r1) {
    const int newest = slotIndex(index);
    forgetOtherSpacings(ring, newest);
    return averageOf(a, ring, newest, count, r0, r1);
}

void ProfilePlot::forgetOtherSpacings(ProfileRing& ring, int newest) {
    const double spr = msg_.SamplesPerRow;
    // Profiles of another sample spacing do not line up with the newest one:
    // the average starts again from it alone.
    if (spr != prevSamplesPerRow_) {
        for (int j = 0; j < kRingSlots; ++j)
            if (j != newest) ring.slot(j).Valid = 0;
    }
    prevSamplesPerRow_ = spr;
}

bool ProfilePlot::averageOf(std::span<float> a, const ProfileRing& ring, int newest, int16_t count, int16_t r0,
                            int16_t r1) const {
    const double spr = msg_.SamplesPerRow;
    // More than the ring's slots would count some profiles twice.
    const int n = std::clamp<int>(count, 1, kRingSlots);
    std::array<const int32_t*, kRingSlots> found{};
    int k = 0;
    for (int j = 0; j < n; ++j) {
        const ProfileRecord& r = ring.slot(slotIndex(newest - j));
        if (r.Valid != 0) found[static_cast<size_t>(k++)] = r.Profile.data();
    }

    SampleRange range = profileSampleRange(r0, r1, spr, params_.ProfileSamples);
    range.last = std::min<long long>(range.last, static_cast<long long>(a.size()) - 1);
    const double divisor = static_cast<double>(k) * (isNewerFamily(s_.CEILOMETER) ? 10 : 1);
    for (long long g = range.first; g <= range.last; ++g) {
        const auto i = static_cast<size_t>(g);
        if (k == 0) {
            a[i] = 0;
            continue;
        }
        // 64 bits: thirty large samples may pass what 32 bits hold.
        long long sum = 0;
        for (int j = 0; j < k; ++j) sum += found[static_cast<size_t>(j)][i];
        a[i] = static_cast<float>(static_cast<double>(sum) / divisor);
    }
    return k >= 1;
}

}  // namespace nb
