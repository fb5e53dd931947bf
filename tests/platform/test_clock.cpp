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
