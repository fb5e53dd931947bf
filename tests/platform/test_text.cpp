/*
 * Checks the text helpers and the date value against fixed inputs: one-based substring and search,
 * numeric tests and parsing measured against strtod, half-even rounding with 16-bit range checks,
 * and date parts, formats and arithmetic in seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/oledate.h"
#include "platform/text.h"

using namespace nb;

// Positions are one-based: start 2 with length 3 gives "BCD"; a start or length past the end is
// cut to the text, never an error.
TEST(Text, MidNeverReadsPastTheEnd) {
    EXPECT_EQ(mid("ABCDEF", 2, 3), "BCD");
    EXPECT_EQ(mid("ABCDEF", 5, 10), "EF");
    EXPECT_EQ(mid("ABCDEF", 7, 1), "");
    EXPECT_EQ(mid("ABCDEF", 100, 5), "");
    EXPECT_EQ(mid("ABCDEF", 3), "CDEF");
    EXPECT_EQ(mid("", 1, 1), "");
}

// The search is case-sensitive, so "nx" gives 0 for not found; the third argument is a one-based
// start, and the result still counts from the text's first character.
TEST(Text, InStrIsOneBasedAndFindsEmptyAtStart) {
    EXPECT_EQ(inStr("xxNXyy", "NX"), 3);
    EXPECT_EQ(inStr("xxNXyy", "nx"), 0);
    EXPECT_EQ(inStr("abc", ""), 1);
    EXPECT_EQ(inStr("abcabc", "b", 3), 5);
}

TEST(Text, IsNumericTable) {
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {{"12", true},    {" -12.5 ", true}, {"+3", true},  {"1e3", true},  {".5", true},
                 {"", false},     {" ", false},      {"1,000", false}, {"1.2.3", false}, {"12a", false},
                 {"1e", false},   {"-", false},      {"0035", true}, {"3,5", false}};
    for (const auto& c : cases) EXPECT_EQ(isNumeric(c.text), c.numeric) << c.text;
}

// Every numeric text reads as strtod reads it, to the bit (the sign of a
// zero included), whichever way it is read.
TEST(Text, ParseNumberReadsAsStrtod) {
    for (const char* text : {"0", "-0", "+0", " 00035 ", "\t-12\t", "+3", "99999", "-32768", "123456789012345",
                             "1234567890123456", "99999999999999999999", "-12.5", ".5", "1e3", "-0.0", "0035.",
                             "7E-2"}) {
        const auto v = parseNumber(text);
        ASSERT_TRUE(v.has_value()) << text;
        const double want = std::strtod(text, nullptr);
        EXPECT_EQ(*v, want) << text;
        // EXPECT_EQ holds -0 equal to 0, so the sign bit is compared on its own.
        EXPECT_EQ(std::signbit(*v), std::signbit(want)) << text;
    }
    for (const char* text : {"", " ", "-", "1 2", "12a", "1,000"}) EXPECT_FALSE(parseNumber(text).has_value()) << text;
}

TEST(Text, RoundHalfEvenAndRangedStores) {
    // Ties go to the even neighbour on both sides of zero: 2.5 gives 2, -3.5 gives -4.
    EXPECT_EQ(roundHalfEven(2.5), 2.0);
    EXPECT_EQ(roundHalfEven(3.5), 4.0);
    EXPECT_EQ(roundHalfEven(-2.5), -2.0);
    EXPECT_EQ(roundHalfEven(-3.5), -4.0);
    EXPECT_EQ(roundHalfEven(2.4999), 2.0);
    EXPECT_EQ(toInt16(32767.4).value(), 32767);
    EXPECT_FALSE(toInt16(32767.5).has_value());  // rounds to 32768
    EXPECT_FALSE(toInt16(40000).has_value());
    EXPECT_EQ(toInt16(-32768).value(), -32768);
    // Out of range saturates here, where toInt16 gives no value.
    EXPECT_EQ(clampInt16(100000), 32767);
    EXPECT_EQ(withLeadingBlank(15), " 15");
    EXPECT_EQ(withLeadingBlank(-3), "-3");
}

TEST(OleDateTest, KnownDatesAndFormats) {
    const OleDate d = OleDate::fromParts(1899, 12, 31, 6, 0, 0);
    // 1.25 is one day after day zero plus six hours, a quarter of a day.
    EXPECT_DOUBLE_EQ(d.value, 1.25);
    const OleDate t = OleDate::fromParts(2026, 3, 7, 23, 59, 59);
    EXPECT_EQ(formatDayMonth(t), "7-Mar");
    EXPECT_EQ(formatTime(t), "23:59:59");
    EXPECT_EQ(formatShortDate(t), "07.03.2026");
    EXPECT_EQ(secondsBetween(t, addSeconds(t, 1)), 1);
    // One second after 23:59:59 rolls the clock to midnight and the date to the next day.
    EXPECT_EQ(formatTime(addSeconds(t, 1)), "00:00:00");
    EXPECT_EQ(formatDayMonth(addSeconds(t, 1)), "8-Mar");
}
