#pragma once
// The time-height graph picCombination: places each message's column, counts
// and marks missed columns, scrolls (or prints and clears) a full graph, and
// moves the cursor mark that shows where the next column goes.
#include <cstdint>
#include <functional>
#include <span>

#include "model/settings.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "display/cloudgrid.h"
#include "display/columnpaint.h"
#include "model/graphstate.h"
#include "link/instrument.h"
#include "link/panels.h"
#include "model/history.h"
#include "model/menustate.h"
#include "model/records.h"

namespace nb {

// Missed columns between two messages s seconds apart, one column per
// `interval` seconds: floor(s / interval - 0.6), never negative. Exact integer
// arithmetic; 0 for an interval that is not positive. `negative` tells
// whether the unclamped count was below 0.
long long missedColumns(long long seconds, long long interval, bool* negative = nullptr);
// Backward step: trunc(s / interval + 0.5), s negative when going back.
long long missedColumnsBackward(long long seconds, long long interval);

// BitBlt-scroll of a whole picture: shift > 0 moves it left, shift <= 0 right;
// the freed strip turns white. A shift of the width or more whitens it all.
void scrollPicture(int shift, Canvas& pic);
// A short light-red tick at the bottom edge of a column.
void drawMissingColumn(Canvas& pic, int column);
// A short green not-xor tick at the bottom edge; drawing it twice restores.
void toggleCursorMark(Canvas& pic, int column);

// The graph's collaborators.
struct GraphLinks {
    Axes& axes;              // asked for new labels; RedrawAxisLabels
    CloudGrid& grid;         // ToggleCloudGrid: erases a drawn grid
    const MenuState& menus;  // mnuAutoPrint
    History& history;        // emptied once a full graph went out on paper
};

// What the graph makes happen on the window; every hook must be set.
struct GraphWindowHooks {
    // PrintGraph: true when the page went out. A graph whose print failed
    // is kept and scrolls instead of being cleared.
    std::function<bool()> printGraph;
    // The axis labels were redrawn: show the new pixels.
    std::function<void()> labelsRedrawn;
};

class TimeHeightGraph {
public:
    // Throws std::invalid_argument when a window hook is missing.
    TimeHeightGraph(Canvas& picCombination, GraphState& state, const Settings& settings,
                    const CurrentMessage& message, const InstrumentParams& params, const HitCaptions& captions,
                    Panels* panels, GraphLinks links, GraphWindowHooks hooks);

    void plotGraphColumn(std::span<const int32_t> profile, int16_t valid);
    // Stepping back paints the column as playing forward painted it: a
    // message whose profile could not be decoded (or that was not
    // identified) is missing data, and a kind without a profile gets no
    // intensity column, rather than whatever its profile slot holds.
    void plotGraphColumnBackward(std::span<const int32_t> profile, int16_t valid);
    void clearCloudGraph();

    // While a replot redraws the history, a full graph scrolls even with
    // automatic printing on: printing half a replot and emptying the history
    // that is being read would lose both.
    void setReplotting(bool on) { replotting_ = on; }
    bool replotting() const { return replotting_; }

    // Keeps the widest hit point inside the graph: 2, 3 or 4 pixels.
    int margin() const;
    Canvas& picture() { return pic_; }

private:
    void paintColumn(std::span<const int32_t> profile);
    void eraseCursor();
    void eraseGridIfDrawn();
    void redrawAxisLabels();

    Canvas& pic_;
    GraphState& st_;
    const Settings& s_;
    const CurrentMessage& msg_;
    const InstrumentParams& params_;
    const HitCaptions& captions_;
    Panels* panels_;
    GraphLinks links_;
    GraphWindowHooks hooks_;
    bool replotting_ = false;
    // Columns still to be placed before a failed automatic print is tried
    // again; 0 when the next full graph may be printed.
    long long printHold_ = 0;
    BackscatterPainter painter_;
};

}  // namespace nb
