#pragma once
// The dotted grid of the time-height graph: vertical lines at the time ticks
// and horizontal lines at the height ticks, laid over the graph as the
// inverse of the pixels under it.
//
// The grid is never painted into the graph's own pixels. Inverting it into
// them and inverting again to erase only works while nothing else is painted
// in between, and the columns of every new message are; they would come out
// in complementary colours after the erase, and an erase after a change of
// units, preset, interval or size would leave stale lines. Instead the grid
// is kept as the list of pixels it inverts and laid over a copy of the graph
// whenever the graph is shown, composed into a picture or printed, so the
// graph underneath is always exactly what it would be without it.
//
// A scrolling graph takes its grid away and draws it anew with every
// message; the list is therefore only worked out when the grid is looked at
// (shown, composed, printed), from what it was drawn for.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <vector>

#include "model/settings.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "model/graphstate.h"
#include "model/records.h"

namespace nb {

// What the grid was drawn for, written each time it is drawn.
struct GridParams {
    int16_t RowLow = 0, RowHigh = 0;
    int16_t Column = 0;
    OleDate Time{};
    int16_t Units = 0;
};

class CloudGrid {
public:
    // `picCombination` is the time-height graph the grid lies over; the tick
    // rules are those of the graph's own axes.
    CloudGrid(const Canvas& picCombination, GraphState& state, const Settings& settings,
              const CurrentMessage& message);

    // ToggleCloudGrid: with `GridDrawn` 0 and `Cloud_Show_Grid` 1 the grid
    // is drawn for the current rows, column, time and units; with `GridDrawn`
    // set it is taken away, whatever `Cloud_Show_Grid` says by now (the
    // setting may have been switched off just before). With the grid off and
    // not drawn nothing changes, not even `GridDrawn`. The program draws it
    // only from Axes::redrawAxisLabels, once the time labels asked for are
    // seen to, so its time lines leave no request for them behind; everyone
    // else only takes it away.
    void toggleCloudGrid();

    // The graph as it is shown, composed and printed: its pixels with the
    // grid laid over them when the grid is drawn. Without a grid this is the
    // graph's own image, shared rather than copied. Made again only after
    // the graph or the grid changed.
    QImage shownImage() const;

    bool drawn() const;
    // Changes whenever the grid is drawn or taken away.
    uint64_t version() const { return version_; }
    const GridParams& gridState() const { return gridState_; }
    // Pixels the drawn grid inverts, as y * width + x.
    const std::vector<uint32_t>& gridPixels() const;

private:
    void draw();
    void workOutPixels() const;

    const Canvas& pic_;
    GraphState& st_;
    const Settings& s_;
    const CurrentMessage& msg_;
    // What the tick rules read, as they were when the grid was drawn.
    Settings maskSettings_;
    // The grid is drawn on this white surface by the axes' own tick routines
    // in invert mode; a pixel crossed twice (where lines cross) comes back
    // white and is not inverted, as on the graph itself.
    mutable Canvas mask_;
    mutable AxisTicks maskAxes_;
    GridParams gridState_;
    mutable std::vector<uint32_t> pixels_;
    mutable bool pixelsDue_ = false;  // drawn, the list not yet worked out
    int maskWidth_ = 0, maskHeight_ = 0;
    uint64_t version_ = 0;  // changes whenever the grid is drawn or taken away
    mutable QImage shown_;
    mutable uint64_t shownGraph_ = 0, shownGrid_ = 0;
};

// The one way the graph becomes a picture: its pixels written into `out`,
// with the pixels of `grid` (may be null) inverted when it is drawn.
void renderGraph(const Canvas& graph, const CloudGrid* grid, QImage& out);
// The graph as seen, as renderGraph makes it (cached by the grid or the
// graph), and the same drawn by a painter with its top left corner at `at`.
QImage shownGraphImage(const Canvas& graph, const CloudGrid* grid);
void paintGraph(QPainter& painter, const QPoint& at, const Canvas& graph, const CloudGrid* grid);

}  // namespace nb
