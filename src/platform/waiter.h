#pragma once
// The one way the program waits: instrument and modem replies, playback loops,
// replots and printing all wait in steps through a Waiter. The real one runs
// the event loop for the step, so timers and serial events keep flowing; the
// fake one advances a FakeClock and lets a test feed a fake port.
#include <functional>

#include "platform/clock.h"

namespace nb {

class Waiter {
public:
    virtual ~Waiter() = default;
    // Wait about `ms` milliseconds, yielding to the event loop meanwhile.
    virtual void waitStep(int ms) = 0;
    // Yield to the event loop once without waiting (DoEvents).
    virtual void yield() = 0;
};

class EventLoopWaiter final : public Waiter {
public:
    void waitStep(int ms) override;
    void yield() override;
};

// For a loop that yields far more often than anything can happen in
// between (a file played at full speed, every pass): its yields reach the
// event loop at most once every `intervalMs` of `clock`, the others return at
// once, so the loop spends its time on its own work while the window still
// takes a button or a timer within that interval. The first yield always
// reaches it; steps are the inner waiter's.
class ThrottledWaiter final : public Waiter {
public:
    ThrottledWaiter(Waiter& inner, const Clock& clock, int intervalMs)
        : inner_(inner), clock_(clock), intervalMs_(intervalMs) {}
    void waitStep(int ms) override { inner_.waitStep(ms); }
    void yield() override;

private:
    Waiter& inner_;
    const Clock& clock_;
    int intervalMs_;
    bool yielded_ = false;
    int64_t lastYield_ = 0;
};

class FakeWaiter final : public Waiter {
public:
    explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}
    // Called after the clock moved, with the number of steps taken so far.
    std::function<void(int step)> onStep;
    // Called at every yield with the number of yields so far, so a test can
    // let events (a layout pass, a button) happen in the middle of a loop.
    std::function<void(int yield)> onYield;
    void waitStep(int ms) override;
    void yield() override {
        ++yields_;
        if (onYield) onYield(yields_);
    }
    int steps() const { return steps_; }
    int yields() const { return yields_; }

private:
    FakeClock& clock_;
    int steps_ = 0;
    int yields_ = 0;
    long long pendingMs_ = 0;
};

}  // namespace nb
