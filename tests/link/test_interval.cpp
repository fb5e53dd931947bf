// Learning the message interval from arrival times, live and in playback.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "link/intervallearner.h"
#include "test_util.h"

namespace nb {
namespace {

using testutil::KeyedPanels;

class IntervalTest : public ::testing::Test {
protected:
    IntervalTest() {
        learner.setHooks({[this](bool x, bool y) {
                              EXPECT_TRUE(x && y);
                              ++redraws;
                          },
                          [this] { ++layouts; }});
    }
    // Arrivals at the given seconds from a fixed origin.
    void arrive(std::initializer_list<long long> seconds, bool playback = false) {
        for (long long s : seconds) {
            const OleDate t = addSeconds(origin, s);
            playback ? learner.playback(t) : learner.live(t);
        }
    }
    // Learns 15 s from arrivals at 0, 15, 30 and returns the last arrival.
    long long learn15() {
        settings.Message_Interval = 15;
        arrive({0, 15, 30});
        EXPECT_EQ(link.IntervalState, 4);
        return 30;
    }

    OleDate origin = OleDate::fromParts(2026, 6, 1, 23, 59, 30);
    Settings settings;
    LinkState link;
    KeyedPanels panels;
    IntervalLearner learner{link, settings, panels};
    int redraws = 0, layouts = 0;
};

TEST_F(IntervalTest, KnownIntervalConfirmedWithoutRedraw) {
    settings.Message_Interval = 15;
    arrive({0, 15, 30});
    EXPECT_EQ(link.IntervalState, 4);
    EXPECT_EQ(settings.Message_Interval, 15);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(panels.actionsHistory, (std::vector<std::string>{"Interval Seek", "Interval Seek", "Interval Seek"}));
    // The newest arrival is the reference for the next gap.
    EXPECT_EQ(link.MsgTimes[0], addSeconds(origin, 30));
}

// Several messages cut in one tick arrive in the same second; such gaps of
// no time never become the interval, while learning and confirming still
// work from the real gaps around them.
TEST_F(IntervalTest, SameSecondArrivalsNeverBecomeTheInterval) {
    struct Case {
        const char* name;
        bool known;  // 15 s learnt first (arrivals 0, 15, 30)
        std::vector<long long> arrivals;
        int16_t interval;
        int16_t state;
    } cases[] = {
        {"burst of three while collecting", false, {100, 100, 100}, 15, 2},
        {"burst of five while collecting", false, {100, 100, 100, 100, 100}, 15, 2},
        {"burst, then a real interval is learnt", false, {100, 100, 100, 120, 140}, 20, 4},
        {"burst of three with the interval known", true, {45, 45, 45}, 15, 4},
        {"burst of four with the interval known", true, {45, 45, 45, 45, 60}, 15, 4},
        {"bursts do not count towards a new interval", true, {50, 50, 50, 70, 70}, 15, 5},
        {"a new interval is still adopted between bursts", true, {50, 70, 70, 70, 90, 110}, 20, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link = LinkState{};
        settings.Message_Interval = 15;
        if (c.known) learn15();
        for (long long s : c.arrivals) arrive({s});
        EXPECT_EQ(settings.Message_Interval, c.interval);
        EXPECT_EQ(link.IntervalState, c.state);
        // Playback learns from time stamps the same way.
        link = LinkState{};
        settings.Message_Interval = 15;
        for (long long s : c.arrivals) arrive({s}, true);
        EXPECT_GT(settings.Message_Interval, 0);
    }
}

TEST_F(IntervalTest, UnequalGapsKeepComparing) {
    settings.Message_Interval = 15;
    arrive({0, 15, 31});
    EXPECT_EQ(link.IntervalState, 2);
    arrive({46});  // 16 against 15 again
    EXPECT_EQ(link.IntervalState, 2);
    EXPECT_EQ(settings.Message_Interval, 15);
}

TEST_F(IntervalTest, TwoEqualGapsAdoptANewInterval) {
    settings.Message_Interval = 15;
    arrive({0, 15, 31, 47});
    EXPECT_EQ(link.IntervalState, 4);
    EXPECT_EQ(settings.Message_Interval, 16);
    EXPECT_EQ(link.IntervalCandidate, 16);
    EXPECT_EQ(panels.actionsHistory.back(), "MSG Interval:  16s");
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(layouts, 1);
}

TEST_F(IntervalTest, FirstGapAfterLearningIsMeasuredFromTheNewestArrival) {
    const long long t = learn15();
    arrive({t + 15, t + 30});
    EXPECT_EQ(link.IntervalState, 4);
    EXPECT_EQ(link.IntervalCandidate, 0);  // no gap other than 15 was seen
}

struct ChangeCase {
    const char* name;
    std::vector<long long> gaps;
    int expectedInterval;
    int expectedRedraws;
    int expectedState;
};

TEST_F(IntervalTest, ChangingAKnownInterval) {
    const ChangeCase cases[] = {
        {"30 confirmed with a 15 in between", {30, 15, 30, 30}, 30, 1, 4},
        {"another gap restarts the count", {30, 20, 30}, 15, 0, 4},
        {"two 30s are not enough", {30, 30}, 15, 0, 5},
        {"three 30s adopt 30", {30, 30, 30}, 30, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link = LinkState{};
        redraws = layouts = 0;
        long long t = learn15();
        for (long long g : c.gaps) arrive({t += g});
        EXPECT_EQ(settings.Message_Interval, c.expectedInterval);
        EXPECT_EQ(redraws, c.expectedRedraws);
        EXPECT_EQ(layouts, c.expectedRedraws);
        EXPECT_EQ(link.IntervalState, c.expectedState);
    }
}

TEST_F(IntervalTest, CompressionMultipliesTheStoredInterval) {
    settings.Compress = 2;
    settings.Message_Interval = 60;  // 20 s
    arrive({0, 15, 30});
    EXPECT_EQ(settings.Message_Interval, 45);
    arrive({45, 60});  // gaps equal to 15 s leave 45
    EXPECT_EQ(settings.Message_Interval, 45);
}

TEST_F(IntervalTest, HoursOfSilenceNeverWrapTheSixteenBitInterval) {
    settings.Compress = 2;
    // Two gaps of five hours: 18,000 s x 3 does not fit 16 bits.
    arrive({0, 18000, 36000});
    EXPECT_EQ(settings.Message_Interval, 32767);
    EXPECT_EQ(link.IntervalCandidate, 18000);
    // Gaps of a day are held wide as well.
    link = LinkState{};
    arrive({0, 86400, 172800});
    EXPECT_EQ(settings.Message_Interval, 32767);
    EXPECT_EQ(link.IntervalCandidate, 32767);
    EXPECT_GT(settings.Message_Interval, 0);
}

TEST_F(IntervalTest, RestartCollectsAgain) {
    learn15();
    learner.restart();
    EXPECT_EQ(link.IntervalState, 0);
    arrive({100});
    EXPECT_EQ(link.IntervalState, 1);
    EXPECT_EQ(link.MsgTimes[0], addSeconds(origin, 100));
}

TEST_F(IntervalTest, PlaybackLearnsOnceWithoutLayoutOrTexts) {
    settings.Message_Interval = 15;
    arrive({0, 60, 120}, true);
    EXPECT_EQ(link.IntervalState, 4);
    EXPECT_EQ(settings.Message_Interval, 60);
    EXPECT_EQ(link.IntervalCandidate, 0);  // unchanged in playback
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(layouts, 0);
    EXPECT_TRUE(panels.actionsHistory.empty());
    // Never re-measured afterwards.
    arrive({150, 180, 210, 240}, true);
    EXPECT_EQ(settings.Message_Interval, 60);
    EXPECT_EQ(link.IntervalState, 4);
}

}  // namespace
}  // namespace nb
