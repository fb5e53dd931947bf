// The graph painted from its tables into column storage against the
// straightforward way it used to be painted: every gate worked out and drawn
// as a line into an image kept in rows, scrolled by copying. Every pixel must
// agree, on every preset, compression and view, across scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "display/columnpaint.h"
#include "display/heights.h"
#include "display/timeheightgraph.h"
#include "link/instrument.h"
#include "platform/errors.h"
#include "platform/palette.h"
#include "displayrig.h"
#include "platform/text.h"

using namespace nb;

namespace {

// The per-gate routine as it was before the tables, kept word for word as
// the reference.
void referenceColumn(Canvas& pic, int16_t column, std::span<const int32_t> profile, int16_t low, int16_t high,
                     const Settings& s, const ColumnInputs& in) {
    const double spr = in.SamplesPerRow;
    const double nd = roundHalfEven((static_cast<double>(high) - low) * spr + 1);
    if (!std::isfinite(nd) || nd <= 1 || nd > 1.0e7) return;
    const int n = static_cast<int>(nd);

    ScaleGuard guard(pic);
    pic.drawMode = DrawMode::CopyPen;
    pic.drawWidth = 1;
    pic.setPixelScale();
    pic.setUserScale(0, n - 1, pic.width(), 1 - n);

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
    auto pixelY = [&](double y) { return pic.toPixelY(y); };
    int p0 = pixelY(position(first - firstPos - 1));
    for (long long g = first; g <= last; ++g) {
        const long long k = g - firstPos;
        const int p1 = pixelY(position(k));
        long long v = profile[static_cast<size_t>(g)];
        if (scaled) {
            long long q = v / 10, r = v % 10;
            if (r < 0) { r += 10; --q; }
            if (r > 5 || (r == 5 && (q & 1))) ++q;
            v = q;
        }
        const int cls = intensityClass(v, s.Clouds_Limit);
        if (cls >= 0 && p0 != p1) {
            if (p0 > p1)
                pic.fillColumnSpan(column, p1 + 1, p0, colours[static_cast<size_t>(cls)]);
            else
                pic.fillColumnSpan(column, p0, p1 - 1, colours[static_cast<size_t>(cls)]);
        }
        p0 = p1;
    }
}

// The graph's placing of evenly spaced, valid messages, painted the old way
// on a surface kept in rows and scrolled as a block copy plus a white strip.
struct ReferenceGraph {
    Canvas pic;
    int column = 0, cursor = -1, counter = 0;

    ReferenceGraph(int w, int h) : pic(w, h) {}
    void plot(std::span<const int32_t> profile, int16_t low, int16_t high, const Settings& s, const ColumnInputs& in,
              const HitCaptions& captions) {
        if (cursor != -1) toggleCursorMark(pic, cursor);
        const int w = pic.width();
        const int m = static_cast<int>(roundHalfEven((s.Chit_Point_Size + 1) / 2.0)) + 2;
        if (column > w - m) {
            const int shift = m + column - w;
            pic.copyRect(0, 0, w - shift, pic.height(), shift, 0);
            pic.whiteness(w - shift, 0, shift, pic.height());
            column -= shift;
        }
        const int16_t col = static_cast<int16_t>(column);
        if (s.Cloudmode != 1) referenceColumn(pic, col, profile, low, high, s, in);
        if (s.Cloudmode != 0) plotCloudHits(pic, col, low, high, captions, s);
        if ((s.Compress == 1 || s.Compress == 2) && counter < s.Compress) {
            ++counter;
        } else {
            counter = 0;
            ++column;
        }
        cursor = column;
        toggleCursorMark(pic, cursor);
    }
};

// Sample values at and around where every class begins (raw and in tenths),
// at the ends of 16 and 32 bits, and noise.
std::vector<int32_t> makeProfile(int samples, uint32_t seed, const std::array<int32_t, 5>& limits) {
    std::vector<int32_t> edges{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), -1, 0,
                               32767, 32768, 327674, 327675, 327676, -35, -34};
    for (const int32_t l : limits)
        for (int d = -6; d <= 6; ++d) {
            edges.push_back(l + d);
            edges.push_back(10 * l + d);
        }
    std::vector<int32_t> p(static_cast<size_t>(samples) + 1);
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& v : p) {
        x = x * 1664525u + 1013904223u;
        const uint32_t r = x >> 8;
        v = r % 3 == 0 ? edges[r / 3 % edges.size()] : static_cast<int32_t>(r % 14000) - 1000;
    }
    return p;
}

// A range and sampling of the column: gates many to a pixel, few to a pixel,
// a range below row 0, unordered limits; odd limits in tenths, where rounding
// half to even moves where a class begins.
struct Shape {
    const char* name;
    int16_t instrument;
    double samplesPerRow;
    int16_t low, high, samples;
    int width, height;
    std::array<int32_t, 5> limits;
};
const Shape kShapes[] = {
    {"full range, tenths", kNX29, 3, 0, 514, 1540, 61, 97, {105, 200, 351, 777, 1000}},
    {"few gates, tall", kKR90, 1, 0, 80, 100, 53, 211, {100, 200, 350, 600, 1000}},
    {"below row 0, unordered limits", kNX17, 2, -3, 40, 300, 47, 64, {101, 500, 300, 300, 2001}},
};

HitCaptions captionsFor(int n) {
    HitCaptions c;
    c.CloudValue = {n % 5 == 0 ? "-----" : "0" + std::to_string(1000 + 173 * (n % 11)),
                    "0" + std::to_string(4000 + 61 * (n % 7)), n % 3 ? "-----" : "02500"};
    if (n % 4 == 1) c.lblCloudtext[0] = "V-Visibility";
    return c;
}

std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

}  // namespace

TEST(PaintReference, EveryPixelAsTheStraightforwardPaintingOnEveryPresetCompressionAndView) {
    for (const Shape& shape : kShapes) {
        for (int16_t preset = 0; preset <= 4; ++preset) {
            for (int16_t compress = 0; compress <= 2; ++compress) {
                for (int16_t mode = 0; mode <= 2; ++mode) {
                    Canvas pic(shape.width, shape.height);
                    GraphState st;
                    Settings s;
                    CurrentMessage msg;
                    InstrumentParams params;
                    HitCaptions captions;
                    testutil::BareGraph bare{pic, st, s, msg, params, captions};
                    TimeHeightGraph& graph = bare.graph;
                    ReferenceGraph ref(shape.width, shape.height);
                    s.CEILOMETER = shape.instrument;
                    s.Step_Linear = preset;
                    s.Compress = compress;
                    s.Cloudmode = mode;
                    s.Clouds_Limit = shape.limits;
                    s.Message_Interval = 15;
                    s.Chit_Point_Size = static_cast<int16_t>((preset + compress) % 3);
                    params.ProfileSamples = shape.samples;
                    msg.SamplesPerRow = shape.samplesPerRow;
                    st.CloudRowLow = shape.low;
                    st.CloudRowHigh = shape.high;
                    const ColumnInputs in{shape.samplesPerRow, shape.samples, shape.instrument};
                    const OleDate t0 = OleDate::fromParts(2026, 3, 1, 0, 0, 0);
                    // Enough messages to fill the graph and scroll it by half its width.
                    const int messages = (shape.width * 3 / 2) * (compress + 1);
                    for (int n = 0; n < messages; ++n) {
                        const std::vector<int32_t> profile =
                            makeProfile(shape.samples, static_cast<uint32_t>(n), shape.limits);
                        captions = captionsFor(n);
                        msg.MessageTime = addSeconds(t0, 15LL * n);
                        graph.plotGraphColumn(profile, -1);
                        ref.plot(profile, shape.low, shape.high, s, in, captions);
                    }
                    ASSERT_EQ(st.GraphColumn, ref.column);
                    EXPECT_EQ(pic.image(), ref.pic.image())
                        << shape.name << ", preset " << preset << ", compression " << compress << ", mode " << mode
                        << ": first difference at " << firstDifference(pic.image(), ref.pic.image());
                }
            }
        }
    }
}

// Heights beyond 16 bits on the step scale (a hand-edited range): the gates
// below the first such height are painted, then the overflow is raised, on
// the first column and on every later one that reuses the tables.
TEST(PaintReference, OverflowingHeightPaintsTheGatesBelowAndFailsAsBefore) {
    Settings s;
    s.Step_Linear = 4;
    const ColumnInputs in{0.1, 700, kKR90};
    const std::vector<int32_t> profile(701, 500);
    Canvas ref(4, 300), pic(4, 300);
    pic.setLayout(Canvas::Layout::Columns);
    BackscatterPainter painter;
    for (const int16_t column : {int16_t{1}, int16_t{2}}) {
        EXPECT_THROW(referenceColumn(ref, column, profile, 0, 7000, s, in), RuntimeError);
        EXPECT_THROW(painter.paint(pic, column, profile, 0, 7000, s, in), RuntimeError);
    }
    EXPECT_EQ(pic.image(), ref.image());
    EXPECT_NE(pic.pixel(2, 299), 0xFFFFFFFFu) << "the gates below were painted";
}
