// What the terminal shows and logs of received bursts: line ends, backspaces
// within and across bursts, and a text that stays bounded however much comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/terminaltext.h"

using namespace nb;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> bursts;
    std::string shown;  // as the text box holds it: one "\n" per line break
    std::string log;    // every burst's log text, joined
};

class ShowDataTable : public ::testing::TestWithParam<Case> {};

TEST_P(ShowDataTable, ShowsAndLogs) {
    const Case& c = GetParam();
    std::string shown, log;
    for (const auto& b : c.bursts) {
        const TerminalBurst burst = showData(shown.size(), b);
        applyBurst(shown, burst);
        log += burst.log;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, ShowDataTable,
    ::testing::Values(
        Case{"CrLfMakesTwoLines", {"one\r\ntwo\r\n"}, "one\ntwo\n", "one\r\ntwo\r\n"},
        Case{"LfAloneJoinsTheLines", {"one\ntwo\n"}, "onetwo", "onetwo"},
        Case{"CrAloneMakesTwoLines", {"one\rtwo\r"}, "one\ntwo\n", "one\r\ntwo\r\n"},
        Case{"CrLfSplitOverTwoBursts", {"one\r", "\ntwo"}, "one\ntwo", "one\r\ntwo"},
        // The shown text loses the third letter; the log keeps all four.
        Case{"BackspaceInALaterBurstReplacesTheLastShown", {"abc", "\bd"}, "abd", "abcd"},
        Case{"BackspacesCancelLettersOfTheSameBurst", {"ab\b\bc"}, "c", "c"},
        Case{"BackspaceFirstOnAnEmptyTextShowsNothing", {"\b"}, "", ""},
        Case{"BackspaceFirstOnAnEmptyTextThenALetter", {"\bx"}, "x", "x"},
        Case{"SeveralLeadingBackspacesTakeOnlyOneCharacter", {"abc", "\b\b\bd"}, "abd", "abcd"},
        Case{"LeadingBackspaceAloneRemovesTheLastShown", {"abc", "\b"}, "ab", "abc"},
        Case{"BackspaceTakesALineFeedBeforeItIsDropped", {"a\n\bb"}, "ab", "ab"},
        Case{"OtherBytesPassUnchanged", {std::string("\x01\x02X\x03\xe9\t", 6)},
             std::string("\x01\x02X\x03\xe9\t", 6), std::string("\x01\x02X\x03\xe9\t", 6)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowDataBound, PastTheLimitTheFrontGoesAtTheNextBurst) {
    std::string shown(kTerminalTextLimit, 'a');
    applyBurst(shown, showData(shown.size(), "b"));
    // Exactly at the limit nothing was dropped; now past it.
    ASSERT_EQ(shown.size(), kTerminalTextLimit + 1);
    shown[kTerminalDropStep] = 'K';  // the first character to be kept
    const TerminalBurst burst = showData(shown.size(), "c");
    EXPECT_EQ(burst.dropFront, kTerminalDropStep);
    applyBurst(shown, burst);
    EXPECT_EQ(shown.size(), kTerminalTextLimit + 2 - kTerminalDropStep);
    EXPECT_EQ(shown.front(), 'K');
    EXPECT_EQ(shown.back(), 'c');
}

TEST(ShowDataBound, LongBurstsKeepTheTextBounded) {
    std::string burst;
    for (int i = 0; i < 2000; ++i) burst += "line " + std::to_string(i) + "\r\n";  // over 20,000 characters
    ASSERT_GT(burst.size(), 20000u);
    std::string shown;
    const TerminalBurst first = showData(shown.size(), burst);
    // The log holds all of it; the box shows its end.
    EXPECT_EQ(first.log, burst);
    applyBurst(shown, first);
    EXPECT_LE(shown.size(), kTerminalTextLimit);
    EXPECT_EQ(shown.substr(shown.size() - 10), "line 1999\n");

    // Bursts of every size, a full 64 KiB among them, one after another.
    std::string big(1 << 16, 'x');
    for (const std::string* b : {&burst, &big, &burst, &big, &big}) {
        applyBurst(shown, showData(shown.size(), *b));
        EXPECT_LE(shown.size(), 2 * kTerminalTextLimit);
    }
    // A text made long some other way (typed or pasted with the port closed)
    // is brought under the limit by the next burst, not one step at a time.
    shown.assign(100000, 'p');
    const TerminalBurst cut = showData(shown.size(), "z");
    applyBurst(shown, cut);
    EXPECT_LE(shown.size(), kTerminalTextLimit + 1);
    EXPECT_EQ(cut.dropFront % kTerminalDropStep, 0u);
}

TEST(ConnectTime, ElapsedTimeWithHoursModulo24) {
    EXPECT_EQ(formatConnectTime(0), "00:00:00 ");
    EXPECT_EQ(formatConnectTime(1), "00:00:01 ");
    EXPECT_EQ(formatConnectTime(3661), "01:01:01 ");
    EXPECT_EQ(formatConnectTime(23 * 3600 + 59 * 60 + 59), "23:59:59 ");
    EXPECT_EQ(formatConnectTime(25 * 3600 + 5), "01:00:05 ");
}

}  // namespace
