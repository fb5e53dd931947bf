#include "display/axes.h"

#include <cmath>
#include <cstdio>

#include <stdexcept>

#include "display/cloudgrid.h"
#include "display/heights.h"
#include "link/instrument.h"
#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

namespace {

// Tick loops stop here whatever the inputs: a hand-edited range must not
// turn one label strip into millions of lines.
constexpr long long kMaxTicks = 100000;

int digitsOf(long long n) {
    if (n < 0) n = -n;
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

double pow10i(int e) {
    double r = 1;
    for (int i = 0; i < e; ++i) r *= 10;
    return r;
}

bool usable(double v) { return std::isfinite(v); }

// The pen every tick strip draws with: one pixel wide, dotted for grid lines
// and solid for ticks, in user units that run from `low` to `high` across the
// picture (or up it). The caller's ScaleGuard puts the old scale back.
struct TickPen {
    int w, hgt;
    QRgb c;
};
enum class Along { X, Y };

TickPen setTickPen(Canvas& pic, Along along, double low, double high, Colour colour, int16_t grid) {
    pic.setPixelScale();
    const int w = pic.width(), hgt = pic.height();
    const QRgb c = bgrToRgb(colour);
    pic.foreColor = c;
    if (along == Along::X)
        pic.setUserScale(low, hgt, high - low, -hgt);
    else
        pic.setUserScale(0, high, w, -(high - low));
    pic.drawWidth = 1;
    pic.drawStyle = grid == -1 ? DrawStyle::Dot : DrawStyle::Solid;
    return {w, hgt, c};
}

// The tick loop of the time axis (DrawTimeAxisTicks) with the time
// compression it follows.
void timeAxisTicks(double s, double e, double first, double d, Canvas& pic, Colour colour, int16_t grid,
                   int16_t compress);

// DrawTimeAxis after its flag: the axis (or, inverted, the grid over `graph`)
// for `columns` columns of `interval` seconds up to `endTime`.
void timeAxis(int16_t columns, Canvas& pic, Canvas* graph, OleDate endTime, Colour colour, int16_t invert,
              int16_t interval, int16_t compress);

}  // namespace

std::string axisNumberText(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

std::string axisNumberPrinted(double value) {
    std::string s = axisNumberText(value);
    return s[0] == '-' ? s : " " + s;
}

int16_t wrapHourOfDay(int16_t hour) { return static_cast<int16_t>(hour % 24); }

double rowsToThousands(double rows, int16_t units, int16_t type) {
    if (units == 0) return rows / 10;
    return isNewerFamily(type) ? rows / 33.32 : rows / 33;
}

AxisTicks::AxisTicks(Canvas* graph, const Settings& settings) : graph_(graph), s_(settings) {}

Axes::Axes(AxesPictures pictures, GraphState& state, const Settings& settings, const CurrentMessage& message,
           AxesLinks links, AxesHooks hooks)
    : AxisTicks(pictures.picCombination, settings),
      pics_(pictures),
      st_(state),
      msg_(message),
      links_(links),
      hooks_(std::move(hooks)) {
    if (!hooks_.captionsChanged) throw std::invalid_argument("Axes: hook captionsChanged is not set");
}

void Axes::redrawAxisLabels() {
    if (timeLabelsDue_) {
        timeLabelsDue_ = false;  // as DrawTimeAxis leaves it
        if (pics_.picXLabels) {
            // A scrolling graph asks for new time labels with every message;
            // the strip is drawn when it is next looked at, from what the
            // axis shows now, and only the newest of those drawings is made.
            const int16_t columns = st_.GraphColumn, interval = s_.Message_Interval, compress = s_.Compress;
            const OleDate end = msg_.MessageTime;
            pics_.picXLabels->redrawLater([=](Canvas& pic) {
                pic.cls();
                ScaleGuard guard(pic);
                timeAxis(columns, pic, nullptr, end, kColourBlack, 0, interval, compress);
            });
        }
    }
    if (heightLabelsDue_) {
        if (pics_.picYLabels) {
            pics_.picYLabels->cls();
            drawCloudYLabels();
        }
        heightLabelsDue_ = false;
    }
    // The grid's time lines are drawn after the time request was met above,
    // so drawing them leaves no request behind, as the time axis never does.
    if (st_.GridDrawn == 0) links_.grid.toggleCloudGrid();
}

void AxisTicks::drawTimeAxis(int16_t columns, Canvas& pic, OleDate endTime, Colour colour, int16_t invert) {
    ScaleGuard guard(pic);
    timeLabelsDue_ = false;
    timeAxis(columns, pic, graph_, endTime, colour, invert, s_.Message_Interval, s_.Compress);
}

void AxisTicks::drawTimeAxisTicks(double s, double e, double first, double d, Canvas& pic, Colour colour,
                                  int16_t grid) {
    timeAxisTicks(s, e, first, d, pic, colour, grid, s_.Compress);
}

namespace {

void timeAxis(int16_t columns, Canvas& pic, Canvas* graph, OleDate endTime, Colour colour, int16_t invert,
              int16_t intervalSetting, int16_t compress) {
    pic.setPixelScale();
    const long long w = pic.width();
    const long long interval = intervalSetting;
    if (interval <= 0) return;  // no column period: no time can be placed

    // The start's time of day in whole seconds, taken modulo a day so that a
    // window reaching back past day 0 still has a start.
    const long long seconds = static_cast<long long>(columns) * interval;
    long long endSec = static_cast<long long>(std::llround(endTime.timeOfDay() * kSecondsPerDay)) % 86400;
    long long startSec = ((endSec - seconds) % 86400 + 86400) % 86400;
    const double h = startSec / 3600.0;
    const double len = static_cast<double>(interval) * w / 3600.0;
    const double first = ((startSec + 899) / 900) / 4.0;  // next quarter hour at or after h

    if (invert != 0) {
        if (!graph) return;
        Canvas& g = *graph;
        g.drawMode = DrawMode::Invert;
        timeAxisTicks(h, h + len, first, 0.25, g, colour, -1, compress);
        g.drawMode = DrawMode::CopyPen;
    } else {
        timeAxisTicks(h, h + len, first, 0.25, pic, colour, 0, compress);
    }
}

void timeAxisTicks(double s, double e, double first, double d, Canvas& pic, Colour colour, int16_t grid,
                   int16_t compress) {
    if (grid != 0 && grid != -1) return;
    if (!(e - s > 0) || !(d > 0) || !usable(first)) return;
    ScaleGuard guard(pic);
    const auto [w, hgt, c] = setTickPen(pic, Along::X, s, e, colour, grid);
    const double p = w / (e - s);

    double f = 0;
    switch (compress) {
    case 0: f = 0.25; break;
    case 1: f = 0.5; break;
    case 2: f = 1; break;
    default: f = 0; break;  // only whole hours get ticks
    }
    const long long n = std::min<long long>(static_cast<long long>(std::floor((e - first) / d)) + 1, kMaxTicks);
    for (long long i = 1; i <= n; ++i) {
        const double t = (i - 1) * d + first;
        if (t == std::floor(t)) {
            if (grid == 0) {
                pic.line(t, hgt, t, hgt - 7, c);
                const int16_t label = wrapHourOfDay(static_cast<int16_t>(static_cast<long long>(t) % 32768));
                const int digits = digitsOf(label);
                pic.currentY = 18;
                pic.currentX = t - ((digits - 1) * 3 + 5) / p;
                pic.print(axisNumberPrinted(label));
            } else {
                pic.line(t, hgt, t, 0, c);
            }
        } else if (f > 0 && t / f == std::floor(t / f)) {
            if (grid == 0)
                pic.line(t, hgt, t, hgt - 4, c);
            else
                pic.line(t, hgt, t, 0, c);
        }
    }
    pic.drawStyle = DrawStyle::Solid;
}

}  // namespace

void Axes::drawCloudYLabels() {
    if (!pics_.picYLabels) return;
    const double low = rowsToThousands(st_.CloudRowLow, s_.Units, s_.CEILOMETER);
    const double high = rowsToThousands(st_.CloudRowHigh, s_.Units, s_.CEILOMETER);
    drawHeightAxis(low, high, *pics_.picYLabels, kColourBlack, 0, 0);
}

void AxisTicks::drawHeightAxis(double l, double u, Canvas& pic, Colour colour, int16_t grid, int16_t kind) {
    if (kind == 0 && s_.Step_Linear != 0) {
        drawStepLinearAxis(0, u * 10, pic, grid, s_.Step_Linear);
        return;
    }
    if (kind == 1 && s_.Back_Step_Linear != 0) {
        drawStepLinearAxis(0, u * 10, pic, grid, s_.Back_Step_Linear);
        return;
    }
    if (!usable(l) || !usable(u)) return;
    auto leadingStep = [](double span) {
        const long long n = static_cast<long long>(roundHalfEven(span));
        const double m = pow10i(digitsOf(n) - 1);
        return roundHalfEven(m * std::floor(n / m));
    };
    double step = leadingStep((u - l) / 10);
    double first;
    if (step != 0) {
        first = roundHalfEven(std::floor((step + l) / step) * step);
    } else {
        const double sl = leadingStep(u - l);
        step = sl / 10;
        first = std::floor((sl / 10 + l) * 10) / 10;
    }
    drawYTicks(l, u, first, step, pic, colour, grid);
}

// One tick of a height axis at y: a grid line across the graph, or a short
// tick at the strip's right edge with its label just below the tick's height.
static void heightTick(Canvas& pic, double y, double w, QRgb c, int16_t grid, double unitsPerPixel, const std::string& label) {
    if (grid == -1) {
        pic.line(0, y, w, y, c);
        return;
    }
    pic.line(w, y, w - 5, y, c);
    pic.currentX = 3;
    pic.currentY = y + 8 * unitsPerPixel;
    pic.print(label);
}

void AxisTicks::drawYTicks(double l, double u, double first, double d, Canvas& pic, Colour colour, int16_t grid) {
    if (grid != 0 && grid != -1) return;
    // A span or step of zero places no tick.
    if (!(u - l != 0) || !(d > 0) || !usable(first) || !usable(u - l)) return;
    ScaleGuard guard(pic);
    const auto [w, hgt, c] = setTickPen(pic, Along::Y, l, u, colour, grid);
    const double unitsPerPixel = (u - l) / hgt;
    const long long n = std::min<long long>(static_cast<long long>(std::floor((u - first) / d)) + 1, kMaxTicks);
    for (long long i = 1; i <= n; ++i) {
        const double y = (i - 1) * d + first;
        heightTick(pic, y, w, c, grid, unitsPerPixel, axisNumberText(y) + "K");
    }
    pic.drawStyle = DrawStyle::Solid;
}

void AxisTicks::drawStepLinearAxis(double l, double u, Canvas& pic, int16_t grid, int16_t preset) {
    if (grid != 0 && grid != -1) return;
    if (!(u - l != 0) || !usable(u - l)) return;
    ScaleGuard guard(pic);
    const auto [w, hgt, c] = setTickPen(pic, Along::Y, l, u, kColourBlack, grid);
    const double a = preset == 1 ? 1 : preset == 2 ? 2 : preset == 3 ? 4 : 6;
    const bool metres = s_.Units == 1;
    const double m = metres ? 30 : 100;
    const double unitsPerPixel = (u - l) / hgt;
    for (int k = 1; k <= 12; ++k) {
        const double h = a * k * m;
        const double y = mapStepLinearHeight(h, metres ? 1 : 0, preset) / 10.0;
        heightTick(pic, y, w, c, grid, unitsPerPixel, axisNumberText(h / 100) + "K");
    }
    pic.drawStyle = DrawStyle::Solid;
}

void Axes::drawBackscatterAxes() {
    const double low = rowsToThousands(st_.BackRowLow, s_.Units, s_.CEILOMETER);
    const double high = rowsToThousands(st_.BackRowHigh, s_.Units, s_.CEILOMETER);
    if (s_.Backscatter_Show_Grid == 1 && pics_.picLines) drawHeightAxis(low, high, *pics_.picLines, kColourBlack, -1, 1);
    if (pics_.picYLabelsBack) drawHeightAxis(low, high, *pics_.picYLabelsBack, kColourBlack, 0, 1);
    if (pics_.picXLabelsBack) drawProfileXAxis(st_.BackValueLow, st_.BackValueHigh, *pics_.picXLabelsBack, kColourBlack);
}

void Axes::drawProfileXAxis(double l, double u, Canvas& pic, Colour colour) {
    if (!usable(l) || !usable(u)) return;
    const long long n = static_cast<long long>(roundHalfEven((u - l) / 10));
    const double m = pow10i(digitsOf(n) - 1);
    double step = roundHalfEven(m * roundHalfEven(n / m));
    if (step == 0) return;  // a span under 50 hundredths: no step to tick by
    const double first = roundHalfEven(std::floor((step + l) / step) * step);
    if ((u - l) / step > 10) step *= 2;
    drawXTicks(l, u, first, step, pic, colour, 0);
    if (s_.Backscatter_Show_Grid == 1 && pics_.picLines) drawXTicks(l, u, first, step, *pics_.picLines, colour, -1);
}

void Axes::drawXTicks(double l, double u, double first, double d, Canvas& pic, Colour colour, int16_t grid) {
    if (grid != 0 && grid != -1) return;
    if (!(u - l != 0) || !(d > 0) || !usable(first) || !usable(u - l)) return;
    ScaleGuard guard(pic);
    const auto [w, hgt, c] = setTickPen(pic, Along::X, l, u, colour, grid);
    const double p = w / (u - l);
    const long long n = std::min<long long>(static_cast<long long>(std::floor((u - first) / d)) + 1, kMaxTicks);
    // Thinning: about one tick per 25 pixels; the value strip is two pixels
    // narrower than the plot, so both count the plot's width.
    const long long ww = w + (&pic == pics_.picLines ? 0 : 2);
    const long long k = (n * 25) / ww + 1;
    for (long long i = 1; i <= n; ++i) {
        if (i % k != 0) continue;
        const double v = (i - 1) * d + first;
        if (grid == -1) {
            pic.line(v, hgt, v, 0, c);
            continue;
        }
        pic.line(v, hgt, v, hgt - 7, c);
        pic.currentY = 18;
        const std::string text = axisNumberText(v / 100);
        long long len = static_cast<long long>(text.size());
        if (text.find('.') != std::string::npos) --len;
        if (text.find('-') != std::string::npos) --len;
        pic.currentX = v - 4.0 * len / p;
        if (pic.currentX < u - 5.0 * len / p) pic.print(axisNumberPrinted(v / 100));
    }
    pic.drawStyle = DrawStyle::Solid;
}

void Axes::updateAxisCaptions() {
    const bool linePlot = links_.menus.mnuLinePlot;
    const bool split = links_.menus.mnuSplitScreen;
    if (!linePlot) {
        captions.lblXaxis = "TIME (h)";
        captions.lblXaxisBackVisible = false;
    } else if (split) {
        captions.lblXaxisBackVisible = true;
        captions.lblXaxis = "TIME (h)";
        captions.lblXaxisBack = "BackScatter";
    } else {
        captions.lblXaxisBackVisible = false;
        captions.lblXaxis = "Backscatter (100*srad*km)^-1";
    }
    const bool metres = s_.Units == 1;
    if (st_.SlantMode == 1)
        captions.image = metres ? YAxisImage::DistanceM : YAxisImage::DistanceFt;
    else
        captions.image = metres ? YAxisImage::AltitudeM : YAxisImage::AltitudeFt;
    st_.UnitText = metres ? "[m]" : "[ft]";
    links_.valuesFrame.caption = metres ? "Instant Values [m]" : "Instant Values [ft]";
    hooks_.captionsChanged();
}

}  // namespace nb
