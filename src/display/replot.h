#pragma once
// Redrawing the time-height graph from the column history after its size
// changed: the resize timer waits until the size has held for one tick, then
// the graph is cleared and the newest records that fit are plotted again.
// Also the conversion of the stored height texts when the units change.
#include <cstdint>
#include <functional>
#include <string>

#include "model/settings.h"
#include "display/axes.h"
#include "display/columnpaint.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "model/menustate.h"
#include "display/timeheightgraph.h"
#include "link/panels.h"
#include "model/records.h"
#include "platform/waiter.h"

namespace nb {

// Where a replot of `count` records starts and how many it draws: `count`
// is clamped to 0 .. the records held (a graph narrower than 5 pixels asks
// for fewer than none, a window wider than the screen for more than exist).
// The start is 1 when the history has not wrapped and holds no more than
// `count`; otherwise the newest minus count plus one, wrapped below 1 to the
// top of the history.
struct ReplotRange {
    int start = 0;  // 0 when nothing is drawn
    int count = 0;
};
ReplotRange replotRange(const History& history, long long count);

// ConvertStoredHeights: the stored value texts of every record turned into
// the new `units` (0 feet, from metres by 10/3; otherwise metres, from feet
// by 3/10), rounded half to even and written as five digits with leading
// zeros. Texts whose value is 0 ("-----", "00000", empty) stay as they are.
// Computed in 32 bits: 15,400 m become 51,333 ft.
void convertStoredHeights(History& history, int16_t units);
// One text as above.
std::string convertHeightText(const std::string& text, int16_t units);

// What the replot makes happen on the window.
struct ReplotHooks {
    std::function<void()> stopResizeTimer;  // ResizeTimer.Enabled = False
    // The graph was redrawn and the value captions are the live ones again:
    // show both.
    std::function<void()> replotFinished;
};

class HistoryReplot {
public:
    // Every hook must be set; a missing one is a construction error
    // (std::invalid_argument), never a silently skipped step.
    HistoryReplot(History& history, TimeHeightGraph& graph, Axes& axes, GraphState& state, const Settings& settings,
                  CurrentMessage& message, HitCaptions& captions, Waiter& waiter, Panels& panels, ReplotHooks hooks);

    // ResizeTimer_Timer, every 100 ms while the timer runs: the first tick
    // after a size change only records the size; a tick that finds the size
    // unchanged clears the graph and replots the history, again and again
    // while a layout pass happened meanwhile, redraws the axis labels and
    // stops the timer. A tick that arrives during a yield of the replot does
    // nothing: the running replot starts over by itself when the layout
    // changed.
    void resizeTimerTick();

    // ReplotHistory: plots the newest `ReplotCount` records of the history
    // (the live messages, or the columns an open off-line file played),
    // clamped to the records held, through PlotGraphColumn, yielding on the
    // 1st, 11th, 21st ... record. It ends early when a layout pass happened during a yield or
    // when the history was emptied or resized under it. Afterwards the
    // current message's time, kind and samples per row and the value
    // captions are the live ones again. A call during a running replot does
    // nothing.
    void replotHistory();

    // True while a replot runs (including its yields). The one-second clock
    // skips its ticks meanwhile, so no message is handled and appended in
    // the middle of a replot.
    bool busy() const { return busy_; }

private:
    void replotRecords(History& history);

    History& history_;
    TimeHeightGraph& graph_;
    Axes& axes_;
    GraphState& st_;
    const Settings& s_;
    CurrentMessage& msg_;
    HitCaptions& captions_;
    Waiter& waiter_;
    Panels& panels_;
    ReplotHooks hooks_;
    bool busy_ = false;
    // The graph size seen by the previous tick.
    int lastWidth_ = 0, lastHeight_ = 0;
};

}  // namespace nb
