#pragma once
// Learns the instrument's message interval from arrival times: adopts a gap
// once two consecutive gaps are equal, and later changes it only when another
// gap has been seen three times with no different gap in between.
#include <functional>

#include "model/settings.h"
#include "link/panels.h"
#include "model/records.h"
#include "platform/oledate.h"

namespace nb {

class IntervalLearner {
public:
    struct Hooks {
        // RedrawAxisLabels after asking for the time (x) and/or height (y) labels.
        std::function<void(bool redrawX, bool redrawY)> redrawAxisLabels;
        std::function<void()> formResize;  // the main window's layout pass
    };

    IntervalLearner(LinkState& link, Settings& settings, Panels& panels, Hooks hooks = {})
        : link_(link), settings_(settings), panels_(panels), hooks_(std::move(hooks)) {}

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // For every message handed to the live handler, with t = its arrival time.
    void live(OleDate t);
    // ShowMessageTime: playback, with t = the message's time stamp. Learns
    // once and never re-measures.
    void playback(OleDate t);
    // Collect from scratch (port opened, NO CARRIER, redial, off-line file).
    void restart() { link_.IntervalState = 0; }

    // The interval in seconds, Message_Interval divided by the compression
    // factor and rounded half-even.
    long long intervalSeconds() const;

private:
    // Returns true when the comparison adopted a new interval.
    bool collectAndCompare(OleDate t, bool showTexts, bool isLive);
    void storeInterval(long long seconds);

    LinkState& link_;
    Settings& settings_;
    Panels& panels_;
    Hooks hooks_;
};

}  // namespace nb
