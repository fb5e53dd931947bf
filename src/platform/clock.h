#pragma once
// Every reading of "now" goes through a Clock so that tests can place a
// message at 23:59:59 or let an hour pass in a millisecond.
#include <cstdint>

#include "platform/oledate.h"

namespace nb {

class Clock {
public:
    virtual ~Clock() = default;
    virtual OleDate now() const = 0;
    // Milliseconds from an arbitrary start, never going back: for measuring
    // short spans (how long ago the screen was last brought up to date),
    // which the date and time of day cannot do across a change of the
    // system time or of daylight saving.
    virtual int64_t milliseconds() const = 0;
};

class SystemClock final : public Clock {
public:
    OleDate now() const override;
    int64_t milliseconds() const override;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(OleDate start = OleDate::fromParts(2026, 12, 14, 12, 0, 0)) : now_(start) {}
    OleDate now() const override { return now_; }
    int64_t milliseconds() const override { return ms_; }
    // Moves the date and time only; the span counter goes on from where it is.
    void set(OleDate t) { now_ = t; }
    void advanceSeconds(long long s) {
        now_ = addSeconds(now_, s);
        ms_ += s * 1000;
    }
    // Moves the span counter only: less than a second leaves the time of day,
    // which counts in whole seconds, where it is.
    void advanceMilliseconds(int64_t ms) { ms_ += ms; }

private:
    OleDate now_;
    int64_t ms_ = 0;
};

}  // namespace nb
