#pragma once
// The display's logic objects wired to one another as the program wires
// them, on a small graph, with the window's notices only counted.
#include "display/axes.h"
#include "display/canvas.h"
#include "display/cloudgrid.h"
#include "display/instantvalues.h"
#include "display/profileplot.h"
#include "display/skycondition.h"
#include "display/timeheightgraph.h"
#include "display/valuesframe.h"
#include "model/history.h"
#include "model/menustate.h"

namespace nb::testutil {

// The window's side of the axes and the instant values.
struct WindowNotices {
    int captionsChanged = 0, valuesChanged = 0, statusTextChanged = 0, layOuts = 0;
    AxesHooks axesHooks() {
        return AxesHooks{[this] { ++captionsChanged; }};
    }
    InstantValuesHooks valuesHooks() {
        return InstantValuesHooks{[this] { ++valuesChanged; }, [this] { ++statusTextChanged; },
                                  [this] { ++layOuts; }};
    }
};

// fraSkyCond: keeps what it was last shown.
struct ShownSkyPanel : SkyPanelSink {
    SkyPanelView shown;
    int shows = 0;
    void showSkyPanel(const SkyPanelView& view) override {
        shown = view;
        ++shows;
    }
};

// The instant values with the axes, the graph and the history they work
// with; the records and the sky display are the test's.
struct ValuesRig {
    ValuesRig(Settings& s, GraphState& st, CurrentMessage& msg, const InstrumentParams& params, Panels* panels,
              SkyConditionDisplay& sky)
        : grid(pic, st, s, msg),
          axes(AxesPictures{&pic, nullptr, nullptr, nullptr, nullptr, nullptr}, st, s, msg,
               AxesLinks{grid, menus, frame}, notices.axesHooks()),
          graph(pic, st, s, msg, params, captions, panels, GraphLinks{axes, grid, menus, history},
                GraphWindowHooks{[] { return false; }, [] {}}),
          values(s, st, msg, params, ValuesLinks{captions, frame, link, axes, graph, history, sky, panels},
                 notices.valuesHooks()) {}

    Canvas pic{60, 40};
    MenuState menus;
    ValuesFrame frame;
    HitCaptions captions;
    LinkState link;
    History history;
    WindowNotices notices;
    CloudGrid grid;
    Axes axes;
    TimeHeightGraph graph;
    InstantValues values;
};

// A time-height graph alone: its axes draw on no label strip, its grid lies
// over the graph, and the window hooks do nothing; the records are the test's.
struct BareGraph {
    BareGraph(Canvas& pic, GraphState& st, Settings& s, CurrentMessage& msg, const InstrumentParams& params,
              HitCaptions& captions)
        : grid(pic, st, s, msg),
          axes(AxesPictures{}, st, s, msg, AxesLinks{grid, menus, frame}, AxesHooks{[] {}}),
          graph(pic, st, s, msg, params, captions, nullptr, GraphLinks{axes, grid, menus, history},
                GraphWindowHooks{[] { return false; }, [] {}}) {}

    MenuState menus;
    ValuesFrame frame;
    History history;
    CloudGrid grid;
    Axes axes;
    TimeHeightGraph graph;
};

// The backscatter profile plot with records and label strips of its own, on
// a plot `width` by `height`; the graph behind its grid is a small stand-in.
struct ProfilePlotRig {
    ProfilePlotRig(int width, int height) : lines(width, height), xback(width - 2, 30), yback(33, height) {}

    Canvas lines, xback, yback;
    GraphState st;
    Settings s;
    CurrentMessage msg;
    InstrumentParams params;
    ProfileRing ring;
    Canvas graph{10, 10};
    CloudGrid grid{graph, st, s, msg};
    MenuState menus;
    ValuesFrame frame;
    Axes axes{AxesPictures{nullptr, nullptr, nullptr, &lines, &xback, &yback}, st, s, msg,
              AxesLinks{grid, menus, frame}, AxesHooks{[] {}}};
    ProfilePlot plot{lines, axes, ring, msg, params, s, st};
};

}  // namespace nb::testutil
