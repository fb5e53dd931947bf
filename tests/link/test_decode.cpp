/*
 * Checks decodeProfile, which turns the data part of an instrument message into signed profile
 * entries by instrument type and message kind, and returns the last entry it wrote. Helpers build
 * the data either as the older line layout or as one run after some filler characters. Each
 * destination is prefilled with a sentinel, so a test can see exactly which entries a decode
 * wrote, where zero fill stopped, and what a failed decode left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "link/decode.h"
#include "link/instrument.h"
#include "model/records.h"

using namespace nb;

namespace {

// An entry still holding this value was not written by the decode.
constexpr int32_t kUntouched = 777777;

// Four upper-case digits of the low 16 bits, so a negative value appears in two's complement:
// hex4(-1) is FFFF.
std::string hex4(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v) & 0xFFFFu);
    return buf;
}

// Five lower-case digits of the low 20 bits: hex5(1499) is 005db and hex5(-2) is ffffe.
std::string hex5(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%05x", static_cast<unsigned>(v) & 0xFFFFFu);
    return buf;
}

// Older-family layout: line n starts after 69 x n + 3 characters and holds 16
// four-digit samples; the rest of each 69-character line is filler.
std::string linesData(int lines, const std::function<std::string(int k)>& sample) {
    // Each line is three filler characters, 16 four-character samples and CRLF, 3 + 64 + 2 = 69
    // characters, and the sample number k runs on from one line to the next.
    std::string d;
    int k = 0;
    for (int line = 0; line < lines; ++line) {
        std::string l = "  0";
        for (int s = 0; s < 16; ++s) l += sample(k++);
        l += "\r\n";
        d += l;
    }
    return d;
}

// A single-line layout: `offset` filler characters, then the samples.
std::string singleLineData(int offset, int samples, const std::function<std::string(int k)>& sample) {
    std::string d(static_cast<size_t>(offset), '0');
    for (int k = 0; k < samples; ++k) d += sample(k);
    return d;
}

std::vector<int32_t> untouchedProfile() { return std::vector<int32_t>(kProfileEntries, kUntouched); }

}  // namespace

// By these cases the reader takes four characters as a 16-bit two's complement value in either
// case. Space, tab and newline are passed over, while a carriage return or any other non-hex
// character ends the field with the digits read so far: 12G4 gives 0x12 = 18, and 12 4 gives 0x124
// = 292.
TEST(Decode, OlderHexFieldReader) {
    struct Case {
        const char* field;
        int32_t value;
    } cases[] = {
        {"FFFF", -1},  {"7FFF", 32767}, {"8000", -32768}, {"12G4", 18}, {"12 4", 292},
        {"\t1\n2", 18}, {"ffff", -1},   {"0001", 1},      {"", 0},      {"    ", 0},
        {"G123", 0},   {"1\r23", 1},    {"-001", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(readOlderHexField(c.field), c.value) << '"' << c.field << '"';
}

TEST(Decode, NewerFamilySamples) {
    // By these values only a leading f makes a five-digit sample negative: 0xf0000 less 0x100000
    // gives -65536, while 80000 stays 524288.
    const std::vector<std::string> samples = {"fffff", "f0000", "80000", "FFFFE", "00001", "0000a", "7ffff"};
    const std::vector<int32_t> expected = {-1, -65536, 524288, -2, 1, 10, 524287};
    const std::string data =
        singleLineData(10, 1500, [&](int k) { return k < 7 ? samples[static_cast<size_t>(k)] : hex5(k); });
    auto p = untouchedProfile();
    // Kind 1713 reads the samples after ten filler characters. Samples 7 to 1499 are hex5(k), so
    // p[1499] is 1499.
    ASSERT_TRUE(decodeProfile(data, p, 1713, kNX17, 1500));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(p[i], expected[i]) << i;
    EXPECT_EQ(p[1499], 1499);
    EXPECT_EQ(p[1500], 0);  // zero fill reaches ProfileSamples
    EXPECT_EQ(p[1501], kUntouched);
}

TEST(Decode, NewerFamilyNonHexFailsAndKeepsWhatWasRead) {
    // Kind 1721 reads the samples after 47 characters; the fourth sample contains a blank, so the
    // decode fails there.
    const std::string data = singleLineData(47, 770, [](int k) { return k == 3 ? std::string("00 12") : hex5(k + 1); });
    auto p = untouchedProfile();
    EXPECT_FALSE(decodeProfile(data, p, 1721, kNX29, 1540));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], kUntouched);  // no zero fill after a failure
    EXPECT_EQ(p[1000], kUntouched);
}

TEST(Decode, NewerFamilyDataCutInsideASample) {
    // The digits of a cut sample are read as far as they go; the samples
    // past the end read as 0 and the decode still succeeds.
    const std::string data = singleLineData(10, 3, [](int k) { return hex5(k + 1); }) + "0012";
    auto p = untouchedProfile();
    ASSERT_TRUE(decodeProfile(data, p, 1711, kNX17, 1500));
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 0x12);
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[1500], 0);
    EXPECT_EQ(p[1501], kUntouched);
}

TEST(Decode, Kr15BitmapCells) {
    struct Case {
        char digit;
        int32_t first, second;
    } cases[] = {{'c', 1000, 0}, {'d', 1000, 1000}, {'3', 0, 1000}, {' ', 0, 0},
                 {'G', 0, 0},    {'F', 1000, 1000}, {'4', 1000, 0}, {'0', 0, 0}};
    for (const auto& c : cases) {
        std::string data = "xx" + std::string(64, '0');
        // The digit at position k after the two skipped characters fills entries 2k and 2k + 1,
        // each with 1000 or 0. By the cases the digit's bit of value 4 sets the first entry and
        // its bit of value 1 the second, so c (1100) gives 1000, 0 and 3 (0011) gives 0, 1000. A
        // non-hex character sets neither.
        data[2 + 10] = c.digit;  // cell pair of i = 11: entries 20 and 21
        auto p = untouchedProfile();
        ASSERT_TRUE(decodeProfile(data, p, 4, kKR15, 128));
        EXPECT_EQ(p[20], c.first) << c.digit;
        EXPECT_EQ(p[21], c.second) << c.digit;
        EXPECT_EQ(p[127], 0);
        EXPECT_EQ(p[128], kUntouched);  // no zero fill for the bitmap
    }
    auto p = untouchedProfile();
    ASSERT_TRUE(decodeProfile("", p, 3, kKR15, 128));  // missing characters read as 0
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[127], 0);
    EXPECT_EQ(p[128], kUntouched);
}

TEST(Decode, OlderFamilyLineCounts) {
    struct Case {
        const char* what;
        int16_t kind, type, profileSamples;
        int dataLines;
        int lastData;  // highest entry holding data
    } cases[] = {
        {"KR90 kind 46 fills 0..751 exactly", 46, kKR90, 751, 47, 751},
        {"KR30 kind 23 stops after 16 lines", 23, kKR30, 255, 24, 255},
        {"KR90 kind 15: 16 lines, then zeros", 15, kKR90, 751, 16, 255},
        {"kind 16: 16 lines", 16, kKR30, 255, 16, 255},
        {"NX17 kind 1725: 3 lines, then zeros", 1725, kNX17, 1500, 3, 47},
        {"kind 2: 3 lines", 2, kKR90, 751, 3, 47},
    };
    // Sixteen samples fit on each line, so 47 lines end at entry 751 and 3 lines at entry 47.
    // Entries above the data up to ProfileSamples must be 0, and the entry after the larger of the
    // two keeps the sentinel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = linesData(c.dataLines, [](int k) { return hex4(k + 1); });
        auto p = untouchedProfile();
        ASSERT_TRUE(decodeProfile(data, p, c.kind, c.type, c.profileSamples));
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[static_cast<size_t>(c.lastData)], c.lastData + 1);
        for (int i = c.lastData + 1; i <= c.profileSamples; ++i) ASSERT_EQ(p[static_cast<size_t>(i)], 0) << i;
        EXPECT_EQ(p[static_cast<size_t>(std::max<int>(c.profileSamples, c.lastData) + 1)], kUntouched);
    }
}

TEST(Decode, InvalidKindZeroFillsAndRawKindWritesNothing) {
    auto p = untouchedProfile();
    // Kind -1 reads no samples but still zero-fills entries 0 to ProfileSamples.
    ASSERT_TRUE(decodeProfile("whatever", p, -1, kNX17, 1500));
    for (int i = 0; i <= 1500; ++i) ASSERT_EQ(p[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(p[1501], kUntouched);

    auto q = untouchedProfile();
    // Kind 99 succeeds without writing any entry, even with twenty lines of data.
    ASSERT_TRUE(decodeProfile(linesData(20, [](int) { return std::string("0001"); }), q, 99, kKR90, 751));
    EXPECT_EQ(q[0], kUntouched);
    EXPECT_EQ(q[751], kUntouched);
}

TEST(Decode, ShortOlderDataReadsAsZero) {
    // Only half of the first line arrived: the missing samples are 0.
    const std::string data = linesData(1, [](int k) { return hex4(k + 1); }).substr(0, 3 + 8 * 4 + 2);
    auto p = untouchedProfile();
    ASSERT_TRUE(decodeProfile(data, p, 46, kKR90, 751));
    EXPECT_EQ(p[7], 8);
    EXPECT_EQ(p[8], 0);  // "00" of the ninth sample -> 0
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(p[751], 0);
}

TEST(Decode, VisibilityCharacterCodesAndMeanRule) {
    // Every sample is '!' (20) except two blanks (0): one below entry 20, which
    // stays 0, and one at entry 100, which takes the negated scaled mean.
    const std::string samples = [] {
        std::string s(2048, '!');
        s[5] = ' ';
        s[100] = ' ';
        return s;
    }();
    // entries 1..2048: 2045 samples of 20 (entry 2048 is not a sample and holds 0)
    const double mean = 20.0 * 2045 / 2048;
    // Worked: the mean is 20 × 2045 / 2048 ≈ 19.971 and the factor is 1 + 200/2048 ≈ 1.0977, so
    // the blank at entry 100 becomes -21.92, which rounds to -22.
    const auto expected100 = static_cast<int32_t>(std::lround(-mean * (1.0 + 2.0 * 100 / 2048)));

    struct Case {
        int16_t kind;
        int offset;
    } cases[] = {{66, 0}, {39, 97}};
    // Kind 66 reads from the first character and kind 39 after 97 characters; both must give the
    // same entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto p = std::vector<int32_t>(kProfileEntries, 0);
        ASSERT_TRUE(decodeProfile(std::string(static_cast<size_t>(c.offset), 'x') + samples, p, c.kind, kMV66, 2048));
        EXPECT_EQ(p[0], 20);
        EXPECT_EQ(p[5], 0);
        EXPECT_EQ(p[100], expected100);
        EXPECT_EQ(expected100, -22);
        EXPECT_EQ(p[2047], 20);
        EXPECT_EQ(p[2048], 0);  // zero fill follows the mean rule
    }

    auto blanks = std::vector<int32_t>(kProfileEntries, 5);
    // With every character blank the mean is 0, so every blank becomes 0, including those at entry
    // 20 and above.
    ASSERT_TRUE(decodeProfile(std::string(97 + 2048, ' '), blanks, 39, kMV66, 2048));
    for (int i = 0; i <= 2048; ++i) ASSERT_EQ(blanks[static_cast<size_t>(i)], 0) << i;
}

TEST(Decode, VisibilityShortDataFailsAndKeepsWhatWasRead) {
    auto p = untouchedProfile();
    // Ten samples after the 97-character prefix are far short of 2048, so the decode fails after
    // writing entries 0 to 9.
    EXPECT_FALSE(decodeProfile(std::string(97, '0') + "!!!!!!!!!!", p, 39, kMV66, 2048));
    EXPECT_EQ(p[9], 20);
    EXPECT_EQ(p[10], kUntouched);
    EXPECT_EQ(p[2048], kUntouched);
}

TEST(Decode, NeverWritesPastTheDestination) {
    // A 1540-sample message while NX17 (1500 samples) is selected, into a
    // history-sized destination of 1501 entries inside a guarded buffer.
    std::vector<int32_t> buffer(1600, kUntouched);
    const std::string data = singleLineData(10, 1540, [](int k) { return hex5(k + 1); });
    // The span allows only 1501 entries, so entry 1500 takes sample 1501 and the element just past
    // the span keeps the sentinel.
    ASSERT_TRUE(decodeProfile(data, std::span<int32_t>(buffer.data(), 1501), 1716, kNX17, 1500));
    EXPECT_EQ(buffer[1500], 1501);
    EXPECT_EQ(buffer[1501], kUntouched);

    // ProfileSamples larger than the destination: the destination bounds it.
    std::vector<int32_t> small(120, kUntouched);
    // With a 100-entry span, both the visibility reader and kind -1's zero fill stop at entry 99,
    // even though ProfileSamples is 2048.
    ASSERT_TRUE(decodeProfile(std::string(2053, '!'), std::span<int32_t>(small.data(), 100), 66, kMV66, 2048));
    EXPECT_EQ(small[99], 20);
    EXPECT_EQ(small[100], kUntouched);
    ASSERT_TRUE(decodeProfile("", std::span<int32_t>(small.data(), 100), -1, kNX29, 1540));
    EXPECT_EQ(small[99], 0);
    EXPECT_EQ(small[100], kUntouched);

    // Empty destination and negative sample counts are harmless.
    EXPECT_TRUE(decodeProfile("0001", std::span<int32_t>(), 46, kKR90, 751));
    auto p = untouchedProfile();
    EXPECT_TRUE(decodeProfile(linesData(2, [](int) { return std::string("0001"); }), p, 2, kKR90, -3));
    EXPECT_EQ(p[0], kUntouched);
}

TEST(Decode, AnyKindOnTruncatedDataStaysInBounds) {
    // Every listed kind is decoded with every type from five lengths of truncated data into a
    // 30-entry span of a 40-entry buffer. The result is ignored; only element 30 must keep the
    // sentinel.
    const int16_t kinds[] = {-5, -1, 2, 3, 4, 15, 16, 23, 38, 39, 46, 60, 61, 66, 99,
                             1711, 1712, 1713, 1714, 1715, 1716, 1718, 1721, 1722, 1723, 1724, 1725, 1726, 1728};
    const int16_t types[] = {kKR90, kKR30, kKR15, kNX17, kNX29, kMV66};
    const std::string full(9000, 'f');
    for (int16_t kind : kinds)
        for (int16_t type : types)
            for (size_t length : {size_t{0}, size_t{1}, size_t{70}, size_t{2100}, size_t{9000}}) {
                std::vector<int32_t> buffer(40, kUntouched);
                const std::string_view data(full.data(), length);
                decodeProfile(data, std::span<int32_t>(buffer.data(), 30), kind, type, 2048);
                EXPECT_EQ(buffer[30], kUntouched) << kind << ' ' << type << ' ' << length;
            }
}

// The last entry a successful decode names is exactly where what it wrote
// ends: all entries up to it, none above (where an earlier message's samples
// stay).
TEST(Decode, TheLastEntryItNamesEndsWhatTheDecodeWrote) {
    const struct {
        int16_t type, samples;  // the type's ProfileSamples
        std::vector<int16_t> kinds;
    } types[] = {
        {kKR90, 751, {-1, 2, 15, 16, 23, 46, 60, 61, 99}},
        {kKR30, 255, {-1, 2, 15, 23, 99}},
        {kKR15, 128, {-1, 3, 4, 99}},
        {kNX17, 1500, {-1, 1711, 1712, 1713, 1715, 1716, 1718, 1725}},
        {kNX29, 1540, {-1, 1721, 1722, 1723, 1724, 1725, 1726, 1728}},
        {kMV66, 2048, {-1, 38, 39, 66}},
    };
    // Hexadecimal digits throughout, so that every reader reads every sample.
    std::string data;
    while (data.size() < 9000) data += "0123456789abcdef";
    // The scan records the highest overwritten entry and the first entry still holding the
    // sentinel.
    for (const auto& t : types)
        for (int16_t kind : t.kinds)
            for (std::size_t size : {std::size_t{kProfileEntries}, std::size_t{1501}, std::size_t{100}}) {
                SCOPED_TRACE(std::to_string(t.type) + " kind " + std::to_string(kind) + " into " +
                             std::to_string(size));
                std::vector<int32_t> p(size, kUntouched);
                const std::optional<int> decoded = decodeProfile(data, p, kind, t.type, t.samples);
                ASSERT_TRUE(decoded);
                const int last = *decoded;
                int firstUntouched = -1, lastWritten = -1;
                for (std::size_t i = 0; i < size; ++i) {
                    if (p[i] != kUntouched)
                        lastWritten = static_cast<int>(i);
                    else if (firstUntouched < 0)
                        firstUntouched = static_cast<int>(i);
                }
                EXPECT_EQ(lastWritten, last);
                // All entries up to the returned index are written and none after it, so the first
                // sentinel is the next index, or -1 when the decode filled the whole destination.
                EXPECT_EQ(firstUntouched, last + 1 < static_cast<int>(size) ? last + 1 : -1);
            }
}
