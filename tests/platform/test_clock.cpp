#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/waiter.h"

using namespace nb;

// The test waiter moves the clock by the steps it is asked to wait: the span
// counter by each step, the time of day only by whole seconds, so that a
// wait of 300 ms four times passes one second and keeps the rest.
TEST(FakeWaiter, StepsMoveTheSpanCounterExactlyAndTheTimeInWholeSeconds) {
    const OleDate t0 = OleDate::fromParts(2026, 12, 14, 23, 59, 59);
    FakeClock clock(t0);
    FakeWaiter waiter(clock);
    const struct {
        int stepMs;
        int64_t spanMs;
        long long seconds;
    } steps[] = {{300, 300, 0}, {300, 600, 0}, {300, 900, 0}, {300, 1200, 1}, {850, 2050, 2}, {0, 2050, 2}};
    int64_t last = clock.milliseconds();
    for (const auto& s : steps) {
        waiter.waitStep(s.stepMs);
        EXPECT_EQ(clock.milliseconds(), s.spanMs) << s.stepMs;
        EXPECT_EQ(secondsBetween(t0, clock.now()), s.seconds) << s.stepMs;
        EXPECT_GE(clock.milliseconds(), last);
        last = clock.milliseconds();
    }
    // Setting the date leaves the span counter; advancing seconds moves both.
    clock.set(t0);
    EXPECT_EQ(clock.milliseconds(), 2050);
    clock.advanceSeconds(3);
    EXPECT_EQ(clock.milliseconds(), 5050);
    EXPECT_EQ(secondsBetween(t0, clock.now()), 3);
}

// The system's span counter never goes back.
TEST(SystemClock, SpanCounterNeverGoesBack) {
    SystemClock clock;
    int64_t last = clock.milliseconds();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = clock.milliseconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

// A loop yielding on every pass reaches the event loop once per interval:
// the first yield at once, then the first one after the interval has passed,
// counted from the end of the last yield that reached it (the time spent in
// that yield is not the loop's own). Steps always go through.
TEST(ThrottledWaiter, YieldsReachTheEventLoopOncePerInterval) {
    FakeClock clock;
    FakeWaiter inner(clock);
    ThrottledWaiter waiter(inner, clock, 5);
    const struct {
        int64_t advanceMs;  // before the yield
        int reached;        // the inner waiter's yields after it
    } passes[] = {{0, 1}, {0, 1}, {4, 1}, {1, 2}, {3, 2}, {0, 2}, {2, 3}, {100, 4}, {0, 4}};
    int pass = 0;
    for (const auto& p : passes) {
        clock.advanceMilliseconds(p.advanceMs);
        waiter.yield();
        EXPECT_EQ(inner.yields(), p.reached) << "pass " << pass++;
    }

    // A yield that runs for a while (a dialog, a long paint): the interval
    // starts when it is over.
    inner.onYield = [&](int) { clock.advanceMilliseconds(50); };
    clock.advanceMilliseconds(5);
    waiter.yield();
    ASSERT_EQ(inner.yields(), 5);
    inner.onYield = nullptr;
    clock.advanceMilliseconds(4);
    waiter.yield();
    EXPECT_EQ(inner.yields(), 5);
    clock.advanceMilliseconds(1);
    waiter.yield();
    EXPECT_EQ(inner.yields(), 6);

    const int64_t before = clock.milliseconds();
    waiter.waitStep(250);
    EXPECT_EQ(inner.steps(), 1);
    EXPECT_EQ(clock.milliseconds(), before + 250);
}
