#include "display/showpacer.h"

#include <algorithm>
#include <stdexcept>

namespace nb {

ShowPacer::ShowPacer(const Clock& clock, ShowPacerHooks hooks, int frameMs)
    : clock_(clock), hooks_(std::move(hooks)), frameMs_(frameMs) {
    if (!hooks_.pacing || !hooks_.show || !hooks_.wakeLater)
        throw std::invalid_argument("ShowPacer: every hook must be set");
}

void ShowPacer::request(unsigned parts) {
    waiting_ |= parts;
    if (!waiting_) return;
    // Many changes a frame while a file plays: once a wake-up is due, they
    // only wait for it.
    const bool pacing = hooks_.pacing();
    if (wakeAsked_ && pacing) return;
    if (!pacing || !shownOnce_) {
        showNow();
        return;
    }
    const int64_t since = clock_.milliseconds() - lastShown_;
    const int64_t frame = frameMs();
    if (since >= frame || since < 0) {
        showNow();
        return;
    }
    // Once per frame is enough: the wake-up shows everything waiting then.
    if (!wakeAsked_) {
        wakeAsked_ = true;
        hooks_.wakeLater(static_cast<int>(frame - since));
    }
}

void ShowPacer::painted(int64_t ms) {
    if (ms > 0) paintMs_ += ms;
}

int64_t ShowPacer::frameMs() const { return std::max<int64_t>(frameMs_, kPaintShare * paintMs_); }

void ShowPacer::flush() {
    wakeAsked_ = false;
    if (waiting_) showNow();
}

void ShowPacer::wake() {
    wakeAsked_ = false;
    request(0);
}

void ShowPacer::showNow() {
    const unsigned parts = waiting_;
    waiting_ = 0;
    shownOnce_ = true;
    lastShown_ = clock_.milliseconds();
    paintMs_ = 0;
    ++shows_;
    hooks_.show(parts);
}

}  // namespace nb
