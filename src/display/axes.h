#pragma once
// Everything around the two graphs: the time axis under the time-height
// graph, the height axes beside both graphs, the value axis of the profile
// plot, the grid lines drawn by the same tick rules, and the axis captions.
// Label texts go through Canvas::print, so they can be read back from the
// canvas's record of text calls.
#include <cstdint>
#include <functional>
#include <string>

#include "display/canvas.h"
#include "display/valuesframe.h"
#include "model/graphstate.h"
#include "model/menustate.h"
#include "model/records.h"
#include "model/settings.h"
#include "platform/palette.h"

namespace nb {

// A number as the axis labels show it: at most 15 significant digits, so
// binary noise such as 0.6000000000000001 never reaches the screen.
std::string axisNumberText(double value);
// The same with the toolkit's leading blank for non-negative numbers.
std::string axisNumberPrinted(double value);

int16_t wrapHourOfDay(int16_t hour);

// Rows to thousands of the display unit: /10 in feet, /33.32 in metres for
// the newer family, /33 in metres otherwise.
double rowsToThousands(double rows, int16_t units, int16_t instrumentType);

enum class YAxisImage { AltitudeFt, AltitudeM, DistanceFt, DistanceM };

struct AxisCaptions {
    std::string lblXaxis = "TIME (h)";
    std::string lblXaxisBack = "BackScatter";
    bool lblXaxisBackVisible = false;
    YAxisImage image = YAxisImage::AltitudeFt;
};

class CloudGrid;

// What the axes work with beside their pictures.
struct AxesLinks {
    CloudGrid& grid;              // ToggleCloudGrid of picCombination
    const MenuState& menus;       // mnuLinePlot, mnuSplitScreen
    ValuesFrame& valuesFrame;     // fraValues: its caption names the unit
};

// The window's part: every member must be set (std::invalid_argument names
// the one missing).
struct AxesHooks {
    // `captions` and the values frame's caption changed: show them.
    std::function<void()> captionsChanged;
};

// The surfaces the axes draw on; any may be absent.
struct AxesPictures {
    Canvas* picCombination = nullptr;
    Canvas* picXLabels = nullptr;
    Canvas* picYLabels = nullptr;
    Canvas* picLines = nullptr;
    Canvas* picXLabelsBack = nullptr;
    Canvas* picYLabelsBack = nullptr;
};

// The tick rules of the time and height axes, for the label strips and for
// grid lines. The grid keeps one of its own to draw on its mask, so it needs
// no whole Axes (which calls the grid in turn). `graph` is where an inverted
// time grid goes; without one it is not drawn.
class AxisTicks {
public:
    AxisTicks(Canvas* graph, const Settings& settings);

    // Any drawing of the time axis, also as grid lines only, meets a pending
    // request for the time labels.
    void drawTimeAxis(int16_t columns, Canvas& pic, OleDate endTime, Colour colour, int16_t invert);
    void drawTimeAxisTicks(double start, double end, double firstTick, double step, Canvas& pic, Colour colour,
                           int16_t grid);
    void drawHeightAxis(double low, double high, Canvas& pic, Colour colour, int16_t grid, int16_t kind);
    void drawYTicks(double low, double high, double firstTick, double step, Canvas& pic, Colour colour,
                    int16_t grid);
    void drawStepLinearAxis(double low, double high, Canvas& pic, int16_t grid, int16_t preset);

protected:
    Canvas* graph_;
    const Settings& s_;
    bool timeLabelsDue_ = false;  // RedrawXLabels
};

class Axes : public AxisTicks {
public:
    Axes(AxesPictures pictures, GraphState& state, const Settings& settings, const CurrentMessage& message,
         AxesLinks links, AxesHooks hooks);

    AxisCaptions captions;

    // Code that changes what the time-height graph's axes show asks for its
    // label strips here (RedrawXLabels, RedrawYLabels); redrawAxisLabels
    // draws what was asked for since it last ran, and nothing else.
    void requestTimeLabels() { timeLabelsDue_ = true; }
    void requestHeightLabels() { heightLabelsDue_ = true; }
    bool timeLabelsRequested() const { return timeLabelsDue_; }
    bool heightLabelsRequested() const { return heightLabelsDue_; }

    void redrawAxisLabels();
    void drawCloudYLabels();
    void drawBackscatterAxes();
    void drawProfileXAxis(double low, double high, Canvas& pic, Colour colour);
    void drawXTicks(double low, double high, double firstTick, double step, Canvas& pic, Colour colour,
                    int16_t grid);
    void updateAxisCaptions();

    const AxesPictures& pictures() const { return pics_; }

private:
    AxesPictures pics_;
    GraphState& st_;
    const CurrentMessage& msg_;
    AxesLinks links_;
    AxesHooks hooks_;
    bool heightLabelsDue_ = false;  // RedrawYLabels
};

}  // namespace nb
