#pragma once
// Every reading of "now" goes through a Clock so that tests can place a
// message at 23:59:59 or let an hour pass in a millisecond.
#include "platform/oledate.h"

namespace nb {

class Clock {
public:
    virtual ~Clock() = default;
    virtual OleDate now() const = 0;
};

class SystemClock final : public Clock {
public:
    OleDate now() const override;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(OleDate start = OleDate::fromParts(2026, 12, 14, 12, 0, 0)) : now_(start) {}
    OleDate now() const override { return now_; }
    void set(OleDate t) { now_ = t; }
    void advanceSeconds(long long s) { now_ = addSeconds(now_, s); }

private:
    OleDate now_;
};

}  // namespace nb
