/*
 * Checks the status decoding and text building against worked cases. Each test feeds a table of
 * instrument type and status field through the real functions and compares whole results. The
 * helpers wrap decoding and line joining so that expected texts read as plain line lists. Decoding
 * turns one hex character into one digit of a StatusDigitArray, and the alarm and status texts are
 * built from those digits. The texts are lines joined by CR alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/instrument.h"
#include "link/status.h"

using namespace nb;

namespace {

// Starts from a value-initialised array, so any position the decoder leaves alone stays 0.
StatusDigitArray digitsOf(const std::string& field, int16_t type) {
    StatusDigitArray d{};
    decodeStatusDigits(field, type, d);
    return d;
}

// Builds an expected text the same way the code under test does, so separators match exactly:
// {"a","b"} gives "a\rb", with no leading CR.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s = appendLine(s, l);
    return s;
}

// Fixes every other input, so a case differs only in type, field and message type. With interval
// 15 and state 4 the first line is always "Message Interval: 15 s". The tilt and window texts show
// up only where a type prints them.
StatusTextInput input(int16_t type, const std::string& field, int16_t msgType = 2) {
    StatusTextInput in;
    in.type = type;
    in.msgType = msgType;
    in.intervalState = 4;
    in.messageInterval = 15;
    in.digits = digitsOf(field, type);
    in.tiltAngleText = "12";
    in.windowConditionText = "100";
    return in;
}

}  // namespace

// Each type decodes its own number of characters. KR90 reads 8, KR15 reads 10 and NX types read
// 12. Hex is taken in either case.
TEST(Status, DecodeStatusDigitsByType) {
    struct Case {
        int16_t type;
        const char* field;
        StatusDigitArray expected;
    } cases[] = {
        {kKR90, "0123ABCDEF", {0, 1, 2, 3, 10, 11, 12, 13, 9, 9, 9, 9}},
        {kKR15, "0123abcdEF", {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 9, 9}},
        {kNX17, "000000008421", {0, 0, 0, 0, 0, 0, 0, 0, 8, 4, 2, 1}},
        {kNX29, "G 0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // non-hex and missing give 0
    };
    for (const auto& c : cases) {
        StatusDigitArray d;
        // Pre-filling with 9 shows which positions the decoder writes. Positions past a type's
        // width keep the 9, as the KR90 and KR15 rows show.
        d.fill(9);
        decodeStatusDigits(c.field, c.type, d);
        EXPECT_EQ(d, c.expected) << c.field;
    }
}

// An empty base takes no separator. An empty line still adds one CR.
TEST(Status, AppendLine) {
    EXPECT_EQ(appendLine("", "a"), "a");
    EXPECT_EQ(appendLine("a", "b"), "a\rb");
    EXPECT_EQ(appendLine("a", ""), "a\r");
}

// Each alarm or warning line ends in (A) or (W). A set bit with no known text still gets a line
// naming its bit, and the naming differs between types, e.g. "(Unknown b16)" and "b12 Unknown".
TEST(Status, AlarmWarningTexts) {
    struct Case {
        int16_t type;
        const char* field;
        std::string expected;
    } cases[] = {
        {kKR90, "00000000", ""},
        {kNX17, "800000000000", "Transmitter shut-off (A)"},
        {kNX17, "000000000000", ""},
        {kNX29, "100000000001", "voltage failure (A)"},  // digit 11 is no alarm bit
        {kNX17, "000000010000", "(Unknown b16) (W)"},
        {kNX17, "0F0000000000",
         joined({"Alignment failure (A)", "Memory Error (A)", "Light path obstruction (A)",
                 "Receiver saturation (A)"})},
        {kKR30, "80001000", joined({"Laser Temperature shut-off (A)", "b12 Unknown (W)"})},
        {kKR90, "00000FFF", ""},  // digits 5..7 are status bits, not alarms
        {kMV66, "00300000", joined({"Laser power low (W)", "Laser temperature high or low (W)"})},
        {kKR15, "01000000", "b24 Unknown (A)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getAlarmWarningText(c.type, digitsOf(c.field, c.type)), c.expected) << c.field;
}

// The tilt or elevation line appears only for some message types: 23, 16 and 46 here, but not the
// default 2. KR90 calls it elevation, and bit 8 of its digit 7 means "< 45" where KR30 says ">
// 45". Type 18 is given as a raw number.
TEST(Status, OlderFamilyStatusText) {
    struct Case {
        const char* what;
        StatusTextInput in;
        std::string expected;
    } cases[] = {
        {"zeros, no profile kind", input(kKR30, "00000000"),
         joined({"Message Interval: 15 s", "Units are FEET"})},
        {"zeros, profile kind", input(kKR30, "00000000", 23),
         joined({"Message Interval: 15 s", "Tilt Angle:12", "Units are FEET"})},
        {"KR90 elevation", input(kKR90, "00000008", 16),
         joined({"Message Interval: 15 s", "Elevation Angle:12", "Units are FEET",
                 "Elevation angle is < 45 degrees"})},
        {"KR30 tilt bit", input(kKR30, "00000008"),
         joined({"Message Interval: 15 s", "Units are FEET", "Tilt angle is > 45 degrees"})},
        {"alarm, metres and bits", input(18, "2000011F", 46),
         joined({"Message Interval: 15 s", "Tilt Angle:12", "Receiver failure (A)", "Units are METERS",
                 "Manual settings are effective", "Tilt angle is > 45 degrees", "High background radiance",
                 "Blower is manually controlled", "b00 Unknown"})},
        {"digit 5 all", input(kKR90, "00000F40"),
         joined({"Message Interval: 15 s", "Blower is ON", "Blower Heater is ON", "Internal Heater is ON",
                 "Units are METERS", "Working from battery"})},
    };
    for (const auto& c : cases) EXPECT_EQ(buildStatusText(c.in), c.expected) << c.what;
}

// The NX types add a tilt line with "degrees" and a window condition line, in lower-case wording.
// A KR15 digit counts only when it equals 1, so E (binary 1110) shows nothing. MV66 prints only
// the interval line.
TEST(Status, NewerFamilyKr15AndVisibilityStatusText) {
    struct Case {
        const char* what;
        StatusTextInput in;
        std::string expected;
    } cases[] = {
        {"NX shut-off", input(kNX17, "800000000000"),
         joined({"Message Interval: 15 s", "Transmitter shut-off (A)", "Tilt Angle: 12degrees",
                 "Window Condition: 100", "Units are feet"})},
        {"NX status bits", input(kNX29, "00000000F8F1"),
         joined({"Message Interval: 15 s", "Tilt Angle: 12degrees", "Window Condition: 100", "Blower is on",
                 "Blower Heater is on", "Internal Heater is on", "Working from Battery", "Standby",
                 "Units are meters", "Manual Blower control", "Polling mode is on", "(spare b04)",
                 "(spare b00)"})},
        {"KR15 none", input(kKR15, "0000000000"), joined({"Message Interval: 15 s", "UNIT IS FEET"})},
        {"KR15 all", input(kKR15, "1111111111"),
         joined({"Message Interval: 15 s", "HARDWARE ALARM ", "SUPPLY VOLTAGE ALARM", "LASER POWER LOW",
                 "TEMPERATURE ALARM", "SOLAR SHUTTER ON", "BLOWER ON", "HEATER ON", "UNIT IS METERS",
                 "SAVING MODE ON", "POLLING MODE ON"})},
        {"KR15 only mask 1 counts", input(kKR15, "EEEEEEEEEE"), joined({"Message Interval: 15 s", "UNIT IS FEET"})},
        {"MV66", input(kMV66, "FFFFFFFF"), "Message Interval: 15 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(buildStatusText(c.in), c.expected) << c.what;
}

// The shown value is the interval divided by compress + 1, rounded half to even. For example 45
// with compress 2 is 45/3 = 15, and 5 with compress 1 is 2.5, which rounds to 2. States 0 and 3
// print the "not yet defined" form with that value.
TEST(Status, MessageIntervalLine) {
    struct Case {
        int16_t interval, compress, state;
        const char* first;
    } cases[] = {
        {30, 1, 0, "Message Interval: Not yet defined. (used value 15 s)"},
        {30, 1, 3, "Message Interval: Not yet defined. (used value 15 s)"},
        {45, 2, 4, "Message Interval: 15 s"},
        {5, 1, 4, "Message Interval: 2 s"},   // 2.5 rounds to even
        {7, 1, 5, "Message Interval: 4 s"},   // 3.5 rounds to even
        {-6, 0, 4, "Message Interval:-6 s"},  // a negative number carries its sign instead of a blank
    };
    for (const auto& c : cases) {
        // MV66 with an empty field gives only the interval line, so the whole text is the expected
        // first line.
        StatusTextInput in = input(kMV66, "");
        in.messageInterval = c.interval;
        in.compress = c.compress;
        in.intervalState = c.state;
        EXPECT_EQ(buildStatusText(in), c.first);
    }
}
