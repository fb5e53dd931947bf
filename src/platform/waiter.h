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
