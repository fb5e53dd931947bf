/*
 * Tests identifyMessage and identifyMessageInPlace. Each reads a received text, an instrument type
 * code, the Start_Of_Information position and a samples-per-row value, and gives back a kind, a
 * panel text and flags, a data part and a new samples-per-row. The helpers build texts of an exact
 * length with '0' filler and fields at 1-based positions. checkKinds runs each case through both
 * forms and requires them to agree. The cases cover the older "KR" family, the newer "NX" family,
 * the visibility model, KR15 judged by whole length, raw messages, samples-per-row and
 * out-of-range start positions.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "link/identify.h"
#include "link/instrument.h"

using namespace nb;

namespace {

// The Start_Of_Information passed to every call here. withDataPart sizes its texts from it.
constexpr int16_t kStartOfInformation = 87;

// A message text of exactly `length` characters: a leading blank, then '0'
// filler, with `fields` written at their 1-based positions.
std::string textOf(size_t length, const std::vector<std::pair<int, std::string>>& fields) {
    // The filler is '0', so numeric fields the caller does not write read as zeros rather than
    // blanks.
    std::string s(length, '0');
    // The guard keeps a zero-length request from indexing an empty string.
    if (!s.empty()) s[0] = ' ';
    for (const auto& [pos, value] : fields) {
        for (size_t i = 0; i < value.size(); ++i) {
            // A field written at position 7 lands at index 6. Characters that would fall past the
            // end are dropped (next line), so the text keeps exactly `length` characters.
            const size_t at = static_cast<size_t>(pos - 1) + i;
            if (at < s.size()) s[at] = value[i];
        }
    }
    return s;
}

// A text whose data part (from Start_Of_Information on) is `dataLength` long.
std::string withDataPart(size_t dataLength, std::vector<std::pair<int, std::string>> fields) {
    // For example, withDataPart(1107) gives 86 + 1107 = 1193 characters.
    return textOf(kStartOfInformation - 1 + dataLength, fields);
}

// One expectation row: the type code passed in, the text, the expected kind (-1 for invalid), the
// panel text, whether the cloud-hit view is asked for, and the expected data-part length.
struct KindCase {
    int16_t type;
    std::string text;
    int16_t kind;
    const char* panel;
    bool cloudHit;
    size_t dataLength;
};

void checkKinds(const std::vector<KindCase>& cases) {
    for (const auto& c : cases) {
        // Characters 7 to 9 hold the id in both families, so the trace shows which id a failing
        // row used.
        SCOPED_TRACE("type " + std::to_string(c.type) + " length " + std::to_string(c.text.size()) + " id " +
                     (c.text.size() > 9 ? c.text.substr(6, 3) : c.text));
        const Identification id = identifyMessage(c.text, c.type, kStartOfInformation, 1.0);
        EXPECT_EQ(id.kind, c.kind);
        EXPECT_EQ(id.panelText, c.panel);
        // Every row expects the panel to be red exactly when the kind is -1.
        EXPECT_EQ(id.panelRed, c.kind == -1);
        EXPECT_EQ(id.switchToCloudHit, c.cloudHit);
        EXPECT_EQ(id.dataPart.size(), c.dataLength);
        // Every row here expects a save-error check; the raw-message test below is the case where
        // it is off.
        EXPECT_TRUE(id.checkSaveError);
        // Playback's form places the same data part in the text instead of
        // copying it, and finds the same kind.
        const Identification inPlace = identifyMessageInPlace(c.text, c.type, kStartOfInformation, 1.0);
        EXPECT_EQ(inPlace.kind, id.kind);
        EXPECT_TRUE(inPlace.dataPart.empty());
        // The in-place form returns offsets into the caller's text, and the characters they cover
        // must equal the copied data part.
        EXPECT_EQ(std::string_view(c.text).substr(inPlace.dataStart, inPlace.dataSize), id.dataPart);
    }
}

}  // namespace

// For the "KR" family, a listed data-part length together with its id gives a fixed kind with "No
// Errors". The same length with another id is invalid. At the unlisted length 500, the id alone
// decides, and only the accepted ids ask for the cloud-hit view. Type 18, which is not a known
// code, is read as this family.
TEST(Identify, OlderFamilyKinds) {
    // "KR" goes at position 2 and the two-character id at position 7.
    auto older = [](size_t L, const char* id) { return withDataPart(L, {{2, "KR"}, {7, id}}); };
    checkKinds({
        {kKR90, older(1107, "23"), 15, "Msg2, No Errors", false, 1107},
        {kKR30, older(1131, "73"), 16, "Msg 7, No SkyC", false, 1131},
        {kKR90, older(1137, "73"), 16, "Msg 7, No Errors", false, 1137},
        {kKR30, older(1137, "72"), -1, "Not Valid Msg", false, 1137},
        {kKR30, older(1659, "24"), 23, "Msg 2, No Errors", false, 1659},
        {kKR90, older(3246, "28"), 46, "Msg 2, No Errors", false, 3246},
        {kKR90, older(3246, "10"), -1, "Not Valid Msg", false, 3246},  // listed length, other id
        {kKR90, older(500, "10"), 2, "Msg 1", true, 500},
        {kKR30, older(500, "60"), 60, "Msg 6", true, 500},
        {kKR30, older(500, "61"), 61, "Msg 61", true, 500},
        {kKR90, older(500, "33"), 2, "Msg 3", true, 500},
        {kKR90, older(500, "S0"), 2, "MSG Status", true, 500},
        {kKR90, older(500, "23"), -1, "Not Valid Msg", false, 500},
        {18, older(1107, "23"), 15, "Msg2, No Errors", false, 1107},  // unknown code reads as older
        {kKR90, textOf(87, {{2, "KR"}, {7, "10"}}), 2, "Msg 1", true, 0},  // no data part
        {kKR90, textOf(88, {{2, "KR"}, {7, "10"}}), 2, "Msg 1", true, 2},
        {kKR90, "", -1, "Not Valid Msg", false, 0},
    });
}

// For the "NX" family, the kind is 1700 plus the id at position 8 (id 12 gives 1712), and each id
// is valid only at its listed lengths or at 300. The visibility rows choose 38 or 39 from "TA" at
// 4 and the digit at 7: '8' gives 38, '1' or '2' gives 39. For MV66, the expected data part is the
// whole text less five characters (2058 gives 2053), except at 200 where it is empty.
TEST(Identify, NewerFamilyAndVisibilityKinds) {
    auto newer = [](size_t L, const char* id) { return withDataPart(L, {{2, "NX"}, {8, id}}); };
    // The "X" at position 2 is appended after the caller's fields, so it always overwrites that
    // position.
    auto mv66 = [](size_t length, std::vector<std::pair<int, std::string>> f) {
        f.push_back({2, "X"});
        return textOf(length, f);
    };
    checkKinds({
        {kNX17, newer(1945, "12"), 1712, "Msg12, No Errors", false, 1945},
        {kNX29, newer(1982, "22"), 1722, "Msg22, No Errors", false, 1982},
        {kNX17, newer(3870, "11"), 1711, "Msg11, No Errors", false, 3870},
        {kNX17, newer(3870, "14"), 1714, "Msg14, No Errors", false, 3870},
        {kNX17, newer(3870, "13"), -1, "Not Valid Msg", false, 3870},
        {kNX29, newer(3907, "21"), 1721, "Msg21, No Errors", false, 3907},
        {kNX29, newer(3907, "24"), 1724, "Msg24, No Errors", false, 3907},
        {kNX17, newer(7520, "13"), 1713, "Msg13, No Errors", false, 7520},
        {kNX17, newer(7557, "23"), 1723, "Msg23, No Errors", false, 7557},
        {kNX29, newer(7720, "16"), 1716, "Msg16, No Errors", false, 7720},
        {kNX29, newer(7762, "26"), 1726, "Msg26, No Errors", false, 7762},
        {kNX17, newer(300, "15"), 1715, "Msg15, No Errors", true, 300},
        {kNX17, newer(300, "18"), 1718, "Msg18, No Errors", true, 300},
        {kNX29, newer(300, "28"), 1728, "Msg28, No Errors", true, 300},
        {kNX17, newer(300, "25"), 1725, "Msg25, No Errors", true, 0},  // id 25 has no data part
        {kNX17, newer(300, "12"), -1, "Not Valid Msg", false, 300},
        {kNX17, newer(300, "26"), -1, "Not Valid Msg", false, 300},
        {kNX17, withDataPart(300, {{4, "TA"}, {7, "8"}}), 38, "TA, No Errors", false, 300},
        {kNX17, withDataPart(300, {{4, "TA"}, {7, "1"}}), 39, "RD, No Errors", false, 300},
        {kMV66, mv66(2058, {{4, "RD"}}), 66, "RD, No Errors", false, 2053},
        {kMV66, mv66(2058, {{4, "TA"}}), -1, "Not Valid Msg", false, 2053},  // listed length, no RD
        {kMV66, mv66(2200, {{4, "TA"}, {7, "8"}}), 38, "TA, No Errors", false, 2195},
        {kMV66, mv66(2200, {{4, "TA"}, {7, "2"}}), 39, "RD, No Errors", false, 2195},
        {kMV66, mv66(200, {{4, "RD"}}), -1, "Not Valid Msg", false, 0},
        {kMV66, mv66(201, {{4, "RD"}}), -1, "Not Valid Msg", false, 196},
    });
}

// KR15 is judged by the whole text length. 142 and 143 give kind 4, 112 and 113 give kind 3, and
// 401 gives raw kind 99. Each data part is the length less 41 (401 gives 360). 141 and 400 are
// invalid, and so is a text without byte 0x02 at position 2.
TEST(Identify, Kr15ByWholeLength) {
    auto kr15 = [](size_t n) { return textOf(n, {{2, "\x02"}}); };
    checkKinds({
        {kKR15, kr15(41), -1, "Not Valid Msg", false, 0},
        {kKR15, kr15(141), -1, "Not Valid Msg", false, 0},
        {kKR15, kr15(142), 4, "Msg6, No Errors", false, 101},
        {kKR15, kr15(143), 4, "Msg6, No Errors", false, 102},
        {kKR15, kr15(112), 3, "Msg3, No Errors", false, 71},
        {kKR15, kr15(113), 3, "Msg3, No Errors", false, 72},
        {kKR15, kr15(400), -1, "Not Valid Msg", false, 0},
        {kKR15, kr15(401), 99, "RAW_MESSAGE", false, 360},
        {kKR15, textOf(142, {{2, "KR"}}), -1, "Not Valid Msg", false, 0},
    });
}

// An 'R' id at position 7 makes a raw message. samplesPerRow comes back as the 2.5 passed in,
// although the same KR30 digit 3 at position 80 gives 3.0 for a valid kind.
TEST(Identify, OlderRawMessageEndsIdentificationEarly) {
    const std::string raw = withDataPart(500, {{2, "KR"}, {7, "R"}, {80, "3"}});
    const Identification id = identifyMessage(raw, kKR30, kStartOfInformation, 2.5);
    EXPECT_EQ(id.kind, 99);
    EXPECT_EQ(id.panelText, "RAW_MESSAGE");
    EXPECT_FALSE(id.panelRed);
    EXPECT_FALSE(id.checkSaveError);  // a failed log write does not replace the panel text
    EXPECT_FALSE(id.switchToCloudHit);
    EXPECT_EQ(id.samplesPerRow, 2.5);
}

// KR30 reads the digit at position 80: 3 gives 3.0, while 0 and 5 give 1.0. A non-digit or an
// invalid kind keeps the value passed in, while KR90, KR15 and an invalid NX give 1.0. The NX rows
// read two digits at 96, 91 or 54 depending on the id, and each numeric row's expected value is 30
// divided by that number (15 gives 2.0). MV66 gives 4.0 whether valid or not.
TEST(Identify, SamplesPerRow) {
    struct Case {
        const char* what;
        int16_t type;
        std::string text;
        double before, after;
    } cases[] = {
        {"KR30 digit 3", kKR30, withDataPart(1107, {{7, "23"}, {80, "3"}}), 2.0, 3.0},
        {"KR30 digit 0", kKR30, withDataPart(1107, {{7, "23"}, {80, "0"}}), 2.0, 1.0},
        {"KR30 digit 5", kKR30, withDataPart(1107, {{7, "23"}, {80, "5"}}), 2.0, 1.0},
        {"KR90 digit 3", kKR90, withDataPart(1107, {{7, "23"}, {80, "3"}}), 2.0, 1.0},
        {"KR30 no digit", kKR30, withDataPart(1107, {{7, "23"}, {80, "x"}}), 2.0, 2.0},
        {"KR30 invalid", kKR30, withDataPart(1107, {{7, "99"}, {80, "3"}}), 2.0, 2.0},
        {"KR15 digit", kKR15, textOf(142, {{80, "7"}}), 2.0, 1.0},
        {"NX id 26, 10", kNX29, withDataPart(7762, {{8, "26"}, {96, "10"}}), 2.0, 3.0},
        {"NX id 26, no number", kNX29, withDataPart(7762, {{8, "26"}, {96, "x1"}}), 2.0, 1.0},
        {"NX id 26, zero", kNX29, withDataPart(7762, {{8, "26"}, {96, "00"}}), 2.0, 1.0},
        {"NX id 26, zero blank", kNX29, withDataPart(7762, {{8, "26"}, {96, "0 "}}), 2.0, 1.0},
        {"NX id 21 at 91", kNX29, withDataPart(3907, {{8, "21"}, {91, "15"}}), 9.0, 2.0},
        {"NX id 12 at 54", kNX17, withDataPart(1945, {{8, "12"}, {54, "05"}}), 2.0, 6.0},
        {"NX id 25 at 54", kNX17, withDataPart(300, {{8, "25"}, {54, "06"}}), 2.0, 5.0},
        {"NX invalid", kNX17, withDataPart(300, {{8, "99"}, {54, "10"}}), 2.0, 1.0},
        {"MV66 valid", kMV66, textOf(2058, {{4, "RD"}, {80, "7"}}), 2.0, 4.0},
        {"MV66 invalid", kMV66, textOf(100, {}), 2.0, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(identifyMessage(c.text, c.type, kStartOfInformation, c.before).samplesPerRow, c.after);
    }
}

// Start positions before the text, at its first characters or far past its end must still leave
// the data part and its offsets inside the 186-character text.
TEST(Identify, StartOfInformationOutOfRangeIsSafe) {
    const std::string t = withDataPart(100, {{7, "10"}});
    for (int16_t start : {int16_t{-5}, int16_t{0}, int16_t{1}, int16_t{32767}}) {
        const Identification id = identifyMessage(t, kKR90, start, 1.0);
        EXPECT_EQ(id.kind, 2);
        EXPECT_LE(id.dataPart.size(), t.size());
        // The sum is checked so that the in-place offsets can be handed to substr.
        EXPECT_LE(id.dataStart + id.dataSize, t.size());
        EXPECT_EQ(t.substr(id.dataStart, id.dataSize), id.dataPart);
    }
}
