#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "display/showpacer.h"

using namespace nb;

namespace {

// A pacer on a fake clock that keeps what it showed and the wake-ups it
// asked for.
struct PacerRig {
    FakeClock clock;
    bool pacing = true;
    std::vector<unsigned> shown;
    std::vector<int> wakes;
    ShowPacer pacer{clock, ShowPacerHooks{[this] { return pacing; }, [this](unsigned p) { shown.push_back(p); },
                                          [this](int ms) { wakes.push_back(ms); }}};
    void later(int ms) { clock.advanceMilliseconds(ms); }
};

// Outside a paced run every change is shown as it comes, however close the
// changes: a live message is on the screen in the tick that handled it.
TEST(ShowPacer, UnpacedChangesAreShownAtOnce) {
    PacerRig r;
    r.pacing = false;
    r.pacer.request(kShowPictures);
    r.pacer.request(kShowValues);
    r.later(1);
    r.pacer.request(kShowPanels | kShowPictures);
    EXPECT_EQ(r.shown, (std::vector<unsigned>{kShowPictures, kShowValues, kShowPanels | kShowPictures}));
    EXPECT_TRUE(r.wakes.empty());
    EXPECT_EQ(r.pacer.waiting(), 0u);
}

// While a file plays, changes within a frame wait and are shown together at
// most once a frame; the wake-up asked for at the first waiting change shows
// them when the frame is over, also when nothing else changes after them.
TEST(ShowPacer, PacedChangesAreShownOnceAFrameAndNeverLost) {
    PacerRig r;
    r.pacer.request(kShowPictures);  // the first one: nothing was shown yet
    ASSERT_EQ(r.shown.size(), 1u);
    for (int i = 0; i < 10; ++i) {
        r.later(3);
        r.pacer.request(i % 2 ? kShowValues : kShowPictures);
    }
    EXPECT_EQ(r.shown.size(), 1u) << "30 ms after a showing is still the same frame";
    EXPECT_EQ(r.wakes, (std::vector<int>{ShowPacer::kFrameMs - 3})) << "one wake-up per frame";
    EXPECT_EQ(r.pacer.waiting(), kShowPictures | kShowValues);

    // A wake-up that comes early (a busy event loop runs timers late and
    // early alike) does not show before the frame is over.
    r.pacer.wake();
    EXPECT_EQ(r.shown.size(), 1u);
    ASSERT_EQ(r.wakes.size(), 2u);
    EXPECT_EQ(r.wakes[1], ShowPacer::kFrameMs - 30);

    r.later(3);
    r.pacer.wake();  // the last change before the run ended, shown all the same
    EXPECT_EQ(r.shown, (std::vector<unsigned>{kShowPictures, kShowPictures | kShowValues}));
    EXPECT_EQ(r.pacer.waiting(), 0u);

    // The next change after a whole frame is shown at once.
    r.later(ShowPacer::kFrameMs);
    r.pacer.request(kShowPanels);
    EXPECT_EQ(r.shown.back(), unsigned{kShowPanels});
    EXPECT_EQ(r.shown.size(), 3u);
}

// flush shows at once whatever waits, frame or not; with nothing waiting it
// shows nothing.
TEST(ShowPacer, FlushShowsWhatWaitsAtOnce) {
    PacerRig r;
    r.pacer.request(kShowPictures);
    r.later(5);
    r.pacer.request(kShowValues | kShowPanels);
    r.pacer.flush();
    EXPECT_EQ(r.shown, (std::vector<unsigned>{kShowPictures, kShowValues | kShowPanels}));
    r.pacer.flush();
    EXPECT_EQ(r.shown.size(), 2u);
    // The frame starts again at the flush.
    r.later(5);
    r.pacer.request(kShowPictures);
    EXPECT_EQ(r.shown.size(), 2u);
}

// A window that takes long to paint what it was shown gets longer frames, so
// that it spends at most about a third of the time painting; a quick one
// keeps the shortest frame.
TEST(ShowPacer, SlowPaintingMakesTheFrameLonger) {
    const struct {
        int paintMs;
        int64_t frame;
    } cases[] = {{0, ShowPacer::kFrameMs}, {5, ShowPacer::kFrameMs}, {11, 33}, {20, 60}, {40, 120}};
    for (const auto& c : cases) {
        PacerRig r;
        r.pacer.request(kShowPictures);
        r.pacer.painted(c.paintMs);
        EXPECT_EQ(r.pacer.frameMs(), c.frame) << c.paintMs;
        r.later(static_cast<int>(c.frame) - 1);
        r.pacer.request(kShowPictures);
        EXPECT_EQ(r.shown.size(), 1u) << c.paintMs;
        ASSERT_EQ(r.wakes, std::vector<int>{1}) << c.paintMs;
        r.later(1);
        r.pacer.wake();
        EXPECT_EQ(r.shown.size(), 2u) << c.paintMs;
        EXPECT_EQ(r.pacer.frameMs(), ShowPacer::kFrameMs) << "each frame's painting counts for the next";
    }
}

TEST(ShowPacer, MissingHookIsAConstructionError) {
    FakeClock clock;
    EXPECT_THROW(ShowPacer(clock, ShowPacerHooks{nullptr, [](unsigned) {}, [](int) {}}), std::invalid_argument);
    EXPECT_THROW(ShowPacer(clock, ShowPacerHooks{[] { return true; }, nullptr, [](int) {}}), std::invalid_argument);
    EXPECT_THROW(ShowPacer(clock, ShowPacerHooks{[] { return true; }, [](unsigned) {}, nullptr}),
                 std::invalid_argument);
}

}  // namespace
