#include "link/intervallearner.h"

#include "platform/text.h"

namespace nb {

namespace {
constexpr int16_t kStateCompare = 3;
constexpr int16_t kStateKnown = 4;
constexpr int16_t kStateConfirming = 5;
constexpr int16_t kStateAdopt = 6;
}  // namespace

long long IntervalLearner::intervalSeconds() const {
    const int c = settings_.compressFactor();
    return static_cast<long long>(roundHalfEven(static_cast<double>(settings_.Message_Interval) / c));
}

void IntervalLearner::storeInterval(long long seconds) {
    // Gaps are held wide; a gap of hours times the compression factor must
    // not wrap the 16-bit setting into a negative interval.
    settings_.Message_Interval = clampInt16(seconds * settings_.compressFactor());
}

bool IntervalLearner::collectAndCompare(OleDate t, bool showTexts, bool isLive) {
    // A state no path sets (the record was scribbled over) starts collecting
    // again rather than indexing outside MsgTimes.
    if (link_.IntervalState < 0 || link_.IntervalState > kStateCompare) link_.IntervalState = 0;
    if (link_.IntervalState < kStateCompare) {
        link_.MsgTimes[static_cast<size_t>(link_.IntervalState)] = t;
        if (showTexts) panels_.setActionPanel("Interval Seek", kColourBlack);
        ++link_.IntervalState;
        if (link_.IntervalState < kStateCompare) return false;
    }

    const long long d1 = secondsBetween(link_.MsgTimes[0], link_.MsgTimes[1]);
    const long long d2 = secondsBetween(link_.MsgTimes[1], link_.MsgTimes[2]);
    // Messages cut from one chunk arrive in the same second (a burst after
    // the clock stood still, or a log with repeated time stamps): gaps of no
    // time say nothing about the interval, and adopting them would set it to
    // zero, which leaves the graph without gaps and the time axis blank.
    if (d1 != d2 || d1 <= 0) {
        link_.MsgTimes[0] = link_.MsgTimes[1];
        link_.MsgTimes[1] = link_.MsgTimes[2];
        link_.IntervalState = 2;
        return false;
    }

    // From here on entry 0 is the reference for the next gap: it must be the
    // newest arrival, or the first gap measured would span all three.
    link_.MsgTimes[0] = link_.MsgTimes[2];
    link_.IntervalState = kStateKnown;
    if (d1 == intervalSeconds()) return false;

    storeInterval(d1);
    if (isLive) {
        if (showTexts) panels_.setActionPanel("MSG Interval: " + withLeadingBlank(d1) + "s", kColourBlack);
        link_.IntervalCandidate = clampInt16(d1);
    }
    return true;
}

void IntervalLearner::live(OleDate t) {
    if (link_.IntervalState < kStateKnown || link_.IntervalState > kStateConfirming) {
        if (collectAndCompare(t, true, true)) {
            if (hooks_.redrawAxisLabels) hooks_.redrawAxisLabels(true, true);
            if (hooks_.formResize) hooks_.formResize();
        }
        return;
    }

    long long m = intervalSeconds();
    const long long g = secondsBetween(link_.MsgTimes[0], t);
    if (g <= 0) {
        // No time has passed since the reference (see collectAndCompare):
        // it moves on, the candidate and its count stay as they are.
        link_.MsgTimes[0] = t;
        return;
    }
    if (g != m) {
        if (g == link_.IntervalCandidate) {
            ++link_.IntervalState;
            if (link_.IntervalState == kStateAdopt) m = link_.IntervalCandidate;
        } else {
            link_.IntervalCandidate = clampInt16(g);
            link_.IntervalState = kStateKnown;
        }
    }
    link_.MsgTimes[0] = t;
    storeInterval(m);
    if (link_.IntervalState == kStateAdopt) {
        link_.IntervalState = kStateKnown;
        if (hooks_.redrawAxisLabels) hooks_.redrawAxisLabels(true, true);
        if (hooks_.formResize) hooks_.formResize();
    }
}

void IntervalLearner::playback(OleDate t) {
    if (link_.IntervalState >= kStateKnown) return;
    if (collectAndCompare(t, false, false)) {
        if (hooks_.redrawAxisLabels) hooks_.redrawAxisLabels(true, true);
    }
}

}  // namespace nb
