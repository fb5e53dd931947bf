// The receive clock and the message handler under a hostile line: random
// bytes, messages cut short, messages without their beginning and messages
// with flipped bytes, in random chunks, for every instrument type. Nothing may
// crash (the tests run under the sanitizers), the column history and the
// profile ring stay in range, and what the handler accepts (and so logs and
// plots) is always one whole message as it was sent, never a splice of two.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "link/instrument.h"
#include "link/messagehandler.h"
#include "link/receiveclock.h"
#include "road_fakes.h"
#include "sim/generator.h"
#include "test_util.h"

namespace nb {
namespace {

// The framing characters (SOH, STX, ETX, EOT). A flipped byte never becomes
// or replaces one of them, nor touches the frame markers: a corruption that
// forges or erases a frame marker cannot be told from a real frame by a
// model without a checksum.
bool isFramingByte(unsigned char c) { return c >= 1 && c <= 4; }

// One piece of the stream. `complete` pieces carry both frame markers intact.
struct Piece {
    std::string bytes;
    bool complete = false;
    bool valid = false;  // a message exactly as the instrument builds it
};

class Rig {
public:
    explicit Rig(int16_t type) {
        settings.CEILOMETER = type;
        settings.Status_Log = 1;
        applyInstrumentType(type, false, params, settings.Message_Interval, settings.Compress,
                            [](const std::string& d) { return d; });
        // Sized as the main window sizes it: three screen widths (a small
        // screen here, so that a few thousand messages wrap it) of profiles
        // one longer than the type's sample count.
        ScreenInfo screen;
        screen.widthTwips = 320 * screen.twipsPerPixelX;
        history.resize(historyCapacity(screen), 0);
        history.resize(history.HistoryCapacity, params.ProfileSamples);
        line.setPortOpen(true);
        current.MessageTime = clock.now();

        road.graphs.onPlot = [this](const ProfileRecord& r) {
            // The slot handed over is one of the ring's own.
            EXPECT_GE(&r, &ring.slot(0));
            EXPECT_LE(&r, &ring.slot(kRingSlots - 1));
        };
    }

    void feed(const std::string& chunk) {
        line.feed(chunk);
        clock.advanceSeconds(1);
        clock_.tick();
        checkRanges();
    }

    void checkRanges() {
        ASSERT_GE(ring.RingIndex, 0);
        ASSERT_LT(ring.RingIndex, kRingSlots);
        ASSERT_GE(history.HistoryIndex, 0);
        ASSERT_LT(history.HistoryIndex, history.HistoryCapacity);
        ASSERT_EQ(history.records.size(), static_cast<size_t>(history.HistoryCapacity) + 1);
        ASSERT_LE(clock_.cutter().buffer().size(), 2 * MessageCutter::kBufferLimit);
    }

    Settings settings;
    InstrumentParams params;
    CurrentMessage current;
    LinkState link;
    ProfileRing ring;
    History history;
    testutil::KeyedPanels panels;
    FakeClock clock{OleDate::fromParts(2026, 3, 4, 23, 50, 0)};
    MessageWindowText window;
    FakeSerialLine line;
    testutil::RoadFakes road;
    MessageHandler handler{settings, params, current, link, ring, history, panels, clock, window,
                           MessageRoad{road.values, road.graphs, road.log, road.modem, road.enquiry, road.menus}};
    ReceiveClock clock_{line, clock, settings, params, current, link, panels,
                        ReceiveRoad{handler, road.values, road.log, road.modem, road.playback, road.graph}};
    // What the handler accepted, and so logged.
    std::vector<std::string>& accepted = road.log.logged;
};

// A few dozen different valid messages of every kind the type sends.
std::vector<std::string> messagePool(int16_t type, uint32_t seed) {
    std::vector<std::string> pool;
    const auto kinds = sim::messageCatalogue(type);
    for (uint32_t i = 0; i < 3; ++i) {
        for (const auto& k : kinds) {
            sim::MessageOptions o;
            o.seed = seed + i * 7919u + static_cast<uint32_t>(k.kind);
            o.variant = k.variant;
            o.timeSeconds = 60.0 * i;
            o.metres = i % 2 == 1;
            const std::string m = sim::buildMessage(type, k.kind, o);
            if (!m.empty()) pool.push_back(m);
        }
    }
    return pool;
}

std::string noise(std::mt19937& rng, const std::string& startMarker, bool strayStart) {
    std::uniform_int_distribution<int> len(1, 300), byte(0, 255);
    std::string s(static_cast<size_t>(len(rng)), ' ');
    for (auto& c : s) {
        int b = byte(rng);
        while (isFramingByte(static_cast<unsigned char>(b))) b = byte(rng);
        c = static_cast<char>(b);
    }
    if (strayStart && !startMarker.empty()) s.insert(s.size() / 2, startMarker);
    return s;
}

// Flips one to three bytes between the start marker and the end marker.
std::string flipped(std::mt19937& rng, std::string m, size_t startLen, size_t endLen) {
    std::uniform_int_distribution<int> count(1, 3), byte(0, 255);
    std::uniform_int_distribution<size_t> pos(startLen, m.size() - endLen - 1);
    for (int n = count(rng); n > 0; --n) {
        size_t p = pos(rng);
        while (isFramingByte(static_cast<unsigned char>(m[p]))) p = pos(rng);
        int b = byte(rng);
        while (isFramingByte(static_cast<unsigned char>(b)) || static_cast<char>(b) == m[p]) b = byte(rng);
        m[p] = static_cast<char>(b);
    }
    return m;
}

// The stream: valid messages among damaged ones and noise. A piece without
// its beginning never follows a piece without its end on a model without a
// checksum: the two would make a frame no check can refuse.
std::vector<Piece> makeStream(int16_t type, const InstrumentParams& params, uint32_t seed, int pieces) {
    std::mt19937 rng(seed);
    const auto pool = messagePool(type, seed);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    const bool checksummed = isNewerFamily(type);
    bool open = false;  // a message head without its end stands in the stream
    std::vector<Piece> out;
    for (int i = 0; i < pieces; ++i) {
        const std::string& m = pool[pick(rng)];
        const int r = percent(rng);
        Piece p;
        if (r < 50) {
            p = {m, true, true};
            open = false;
        } else if (r < 64) {
            p = {flipped(rng, m, params.MsgStartMarker.size(), params.MsgEndMarker.size()), true, false};
            open = false;
        } else if (r < 77) {
            std::uniform_int_distribution<size_t> len(1, m.size() - 1);
            p.bytes = m.substr(0, len(rng));
            open = true;
        } else if (r < 88 && (!open || checksummed)) {
            std::uniform_int_distribution<size_t> from(1, m.size() - 1);
            p.bytes = m.substr(from(rng));
            open = false;
        } else {
            const bool stray = percent(rng) < 10;
            p.bytes = noise(rng, params.MsgStartMarker, stray);
            open = open || stray;
        }
        out.push_back(std::move(p));
    }
    return out;
}

struct TypeCase {
    int16_t type;
    uint32_t seed;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << c.type << ", seed " << c.seed; }

class RobustnessTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(RobustnessTest, DamagedStreamLosesNoValidMessageAndSplicesNone) {
    const TypeCase tc = GetParam();
    Rig rig(tc.type);
    const auto pieces = makeStream(tc.type, rig.params, tc.seed, 2600);

    std::string stream;
    for (const auto& p : pieces) stream += p.bytes;
    std::mt19937 rng(tc.seed ^ 0x5eedu);
    std::uniform_int_distribution<size_t> chunk(1, 4096);
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(chunk(rng), stream.size() - at);
        rig.feed(stream.substr(at, n));
        if (::testing::Test::HasFatalFailure()) return;
        at += n;
    }

    // What was accepted is, in order, a run of the whole messages fed, and
    // no valid message is missing from it.
    size_t j = 0;
    size_t validCount = 0;
    for (size_t a = 0; a < rig.accepted.size(); ++a) {
        while (j < pieces.size() && (!pieces[j].complete || pieces[j].bytes != rig.accepted[a])) {
            if (pieces[j].valid) ADD_FAILURE() << "valid message " << j << " lost";
            ++j;
        }
        ASSERT_LT(j, pieces.size()) << "accepted message " << a << " was never sent as such:\n"
                                    << rig.accepted[a].substr(0, 200);
        validCount += pieces[j].valid ? 1 : 0;
        ++j;
    }
    for (; j < pieces.size(); ++j) EXPECT_FALSE(pieces[j].valid) << "valid message " << j << " lost at the end";
    // The history went round at least once.
    EXPECT_GT(validCount, static_cast<size_t>(rig.history.HistoryCapacity));
    EXPECT_EQ(rig.history.HistoryWrapped, -1);
    EXPECT_FALSE(rig.link.HandlingMessage);
    EXPECT_EQ(rig.panels.hourglass, 0);
}

// A message that broke off, then a whole one, within one chunk: the whole
// one is accepted exactly as sent, for every model.
TEST(Robustness, BrokenMessageBeforeAWholeOneIsNotSplicedOntoIt) {
    struct Case {
        int16_t type;
        int kind;
        size_t headLength;  // characters of the broken message that arrived
    };
    const Case cases[] = {
        {kKR90, 2, 1},  {kKR90, 15, 400}, {kKR30, 60, 40}, {kKR15, 3, 1},    {kKR15, 99, 300},
        {kNX17, 1713, 1}, {kNX17, 1715, 90}, {kNX29, 1726, 5000}, {kMV66, 66, 1}, {kMV66, 38, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", kind " + std::to_string(c.kind));
        Rig rig(c.type);
        sim::MessageOptions o;
        const std::string whole = sim::buildMessage(c.type, c.kind, o);
        o.seed = 99;
        const std::string broken = sim::buildMessage(c.type, c.kind, o).substr(0, c.headLength);
        ASSERT_FALSE(whole.empty());
        ASSERT_LT(c.headLength, whole.size() - 3);
        rig.feed(broken + whole);
        ASSERT_EQ(rig.accepted.size(), 1u);
        EXPECT_EQ(rig.accepted[0], whole);
    }
}

// Messages of every other model on the line: nothing to assert about what is
// accepted, only that decoding a foreign layout stays inside its arrays.
TEST_P(RobustnessTest, ForeignModelsAndRandomBytesDoNoHarm) {
    const TypeCase tc = GetParam();
    Rig rig(tc.type);
    std::vector<std::string> pool;
    for (int16_t other : {kKR90, kKR30, kKR15, kNX17, kNX29, kMV66}) {
        const auto p = messagePool(other, tc.seed);
        pool.insert(pool.end(), p.begin(), p.end());
    }
    std::mt19937 rng(tc.seed * 31u + 7u);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99), byte(0, 255);
    std::string stream;
    for (int i = 0; i < 1500; ++i) {
        const std::string& m = pool[pick(rng)];
        const int r = percent(rng);
        if (r < 60) {
            stream += m;
        } else if (r < 80) {
            std::string f = m;
            for (int n = 0; n < 4; ++n) f[std::uniform_int_distribution<size_t>(0, f.size() - 1)(rng)] =
                static_cast<char>(byte(rng));
            stream += f;
        } else {
            std::string s(static_cast<size_t>(percent(rng) * 3 + 1), ' ');
            for (auto& c : s) c = static_cast<char>(byte(rng));  // framing bytes included
            stream += s;
        }
    }
    std::uniform_int_distribution<size_t> chunk(1, 6000);
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(chunk(rng), stream.size() - at);
        rig.feed(stream.substr(at, n));
        if (::testing::Test::HasFatalFailure()) return;
        at += n;
    }
    EXPECT_FALSE(rig.accepted.empty());
    EXPECT_FALSE(rig.link.HandlingMessage);
}

INSTANTIATE_TEST_SUITE_P(EveryType, RobustnessTest,
                         ::testing::Values(TypeCase{kKR90, 9001}, TypeCase{kKR30, 3001}, TypeCase{kKR15, 1501},
                                           TypeCase{kNX17, 1701}, TypeCase{kNX29, 2901}, TypeCase{kMV66, 6601}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

}  // namespace
}  // namespace nb
