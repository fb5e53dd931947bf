#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"
#include <string>
#include <vector>

#include "files/logfile.h"
#include "files/offlinereader.h"
#include "link/instrument.h"
#include "platform/errors.h"
#include "platform/oledate.h"
#include "sim/generator.h"

using namespace nb;

namespace {

const std::string CRLF = "\r\n";
const std::string SOH(1, '\x01');
const std::string STX(1, '\x02');
const std::string ETX(1, '\x03');
const std::string EOT(1, '\x04');

// A fresh folder per test; files are written byte for byte.
class OfflineReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    std::string write(const std::string& bytes, const std::string& name = "A6121314.DAT") {
        const std::string path = dir.path().toStdString() + "/" + name;
        testutil::writeFile(path, bytes);
        return path;
    }

    // What the log writer puts around every message.
    static std::string header() { return "-Ceilometer Logfile " + CRLF + "-File created: 14.12.2026 12:00:00" + CRLF; }
    static std::string trailer() { return "-File Closed: 14.12.2026 13:00:00" + CRLF; }
    static std::string record(const std::string& stamp, const std::string& message) {
        return stamp + CRLF + message + CRLF;
    }

    struct Read {
        int16_t result;
        std::string message;
        OleDate stamp;
        int64_t position;
    };
    static Read next(OfflineReader& r) {
        Read out{0, "", OleDate{}, 0};
        out.result = r.readNextMessage(out.message, out.stamp, out.position);
        return out;
    }
};

// A newer-family message: SOH, header line, data lines, a last line of
// ETX, check digits and EOT.
std::string nxMessage(const std::string& tag) {
    return SOH + "NX170001" + CRLF + "10 00100 ///// ///// " + tag + CRLF + "00100 0064 0007 0000" + CRLF +
           "0a0b0c0d0e0f" + CRLF + ETX + "1a2b" + EOT + CRLF;
}

}  // namespace

TEST_F(OfflineReaderTest, LogFileYieldsEachRecordWithItsStampThenNothing) {
    const std::string path = write(header() + record("-2026-12-14 12:00:15", nxMessage("A")) +
                                   record("-2026-12-14 12:00:30", nxMessage("B")) +
                                   record("-2026-12-14 12:00:45", nxMessage("C")) + trailer());
    OfflineReader r(kNX17);
    r.openPlaybackFile(path);
    const char* tags[] = {"A", "B", "C"};
    const int seconds[] = {15, 30, 45};
    for (int i = 0; i < 3; ++i) {
        const Read got = next(r);
        ASSERT_EQ(got.result, kOfflineOwnFormat) << i;
        EXPECT_EQ(got.message, nxMessage(tags[i]) + CRLF);
        EXPECT_EQ(got.stamp, OleDate::fromParts(2026, 12, 14, 12, 0, seconds[i]));
    }
    EXPECT_EQ(next(r).result, kOfflineNone);
    EXPECT_EQ(next(r).result, kOfflineNone);
    EXPECT_TRUE(r.takeReports().empty());
}

TEST(OfflineStamp, StampLinesTable) {
    struct Case {
        const char* line;  // from its second character on
        bool valid;
        OleDate expected;
    } cases[] = {
        {"2026-12-14 12:34:56\r\n", true, OleDate::fromParts(2026, 12, 14, 12, 34, 56)},
        {"2026/12/14 12:34:56\r\n", true, OleDate::fromParts(2026, 12, 14, 12, 34, 56)},
        {"2026-13-01 00:00:00\r\n", true, OleDate::fromParts(2027, 1, 1)},
        {"2026-12-31 24:00:00\r\n", true, OleDate::fromParts(2027, 1, 1)},
        {"2026-12-14 12:3x:56\r\n", false, {}},
        {"Ceilometer Logfile \r\n", false, {}},
        {"2026-12-14 12:34:5", false, {}},  // too short
        {"9e99-12-14 12:34:56\r\n", false, {}},
    };
    for (const auto& c : cases) {
        OleDate stamp{-7.0};
        const int16_t ok = parseLogTimestamp(c.line, stamp);
        EXPECT_EQ(ok, c.valid ? 1 : 0) << c.line;
        EXPECT_EQ(stamp, c.valid ? c.expected : OleDate{-7.0}) << c.line;
    }
}

// A time line is taken when its three fields are numeric; a field out of its
// range rolls over instead of dropping the record, wherever it lands.
TEST(OfflineStamp, QuorvelTimeLinesTable) {
    auto tod = [](int h, int m, int s) { return OleDate{(h * 3600 + m * 60 + s) / 86400.0}; };
    struct Case {
        const char* text;  // the time line from its third character on
        bool valid;
        OleDate expected;
    } cases[] = {
        {"14:20:05\r\n", true, tod(14, 20, 5)},
        {"10:99:05\r\n", true, tod(11, 39, 5)},
        {"24:00:05\r\n", true, tod(0, 0, 5)},
        {"23:59:60\r\n", true, tod(0, 0, 0)},
        {"99:99:99\r\n", true, tod(4, 40, 39)},
        {"-1:00:00\r\n", true, tod(23, 0, 0)},
        {" 9:05:07\r\n", true, tod(9, 5, 7)},
        {"1x:00:00\r\n", false, {}},
        {"14:2x:05\r\n", false, {}},
        {"14:20:  \r\n", false, {}},
        {"14:20:0", false, {}},  // too short
    };
    for (const auto& c : cases) {
        OleDate stamp{-7.0};
        EXPECT_EQ(parseTimeOfDay(c.text, stamp), c.valid) << c.text;
        EXPECT_EQ(stamp, c.valid ? c.expected : OleDate{-7.0}) << c.text;
        if (c.valid) {
            EXPECT_GE(stamp.value, 0.0) << c.text;
            EXPECT_LT(stamp.value, 1.0) << c.text;
        }
    }
}

TEST_F(OfflineReaderTest, QuorvelRecordsOutOfRangeArePlayedLikeAnyOther) {
    const std::string path = write("= 24:00:05\r\nABC\r\n\r\n= 10:99:05\r\nDEF\r\n\r\n", "Q.DAT");
    OfflineReader r(kNX17);
    r.openPlaybackFile(path);
    const Read first = next(r);
    ASSERT_EQ(first.result, kOfflineQuorvel);
    EXPECT_EQ(first.message, SOH + "ABC\r\n" + ETX + CRLF);
    EXPECT_EQ(first.stamp, OleDate{5 / 86400.0});
    const Read second = next(r);
    ASSERT_EQ(second.result, kOfflineQuorvel);
    EXPECT_EQ(second.message, SOH + "DEF\r\n" + ETX + CRLF);
    EXPECT_EQ(second.stamp, OleDate{(11 * 3600 + 39 * 60 + 5) / 86400.0});
    EXPECT_EQ(next(r).result, kOfflineNone);
}

TEST_F(OfflineReaderTest, RecordWithLetterInMinutesIsSkippedWhole) {
    const std::string path = write(header() + record("-2026-12-14 12:0x:15", nxMessage("A")) +
                                   record("-2026/12/14 12:00:30", nxMessage("B")) + trailer());
    OfflineReader r(kNX17);
    r.openPlaybackFile(path);
    const Read got = next(r);
    ASSERT_EQ(got.result, kOfflineOwnFormat);
    EXPECT_EQ(got.message, nxMessage("B") + CRLF);
    EXPECT_EQ(got.stamp, OleDate::fromParts(2026, 12, 14, 12, 0, 30));
    EXPECT_EQ(next(r).result, kOfflineNone);
}

TEST_F(OfflineReaderTest, QuorvelRecordIsReframedAsALiveMessage) {
    struct Case {
        int16_t type;
        std::string expected;
    } cases[] = {
        {kNX17, SOH + "ABC\r\nDEF\r\n" + ETX + CRLF},
        // KR15 messages start with STX, not SOH.
        {kKR15, STX + "ABC\r\nDEF\r\n" + ETX + CRLF},
    };
    for (const auto& c : cases) {
        const std::string path = write("= 14:20:05\r\nABC\r\nDEF\r\n\r\n", "Q.DAT");
        OfflineReader r(c.type);
        r.openPlaybackFile(path);
        const Read got = next(r);
        ASSERT_EQ(got.result, kOfflineQuorvel);
        EXPECT_EQ(got.message, c.expected);
        EXPECT_EQ(got.stamp, OleDate{(14 * 3600 + 20 * 60 + 5) / 86400.0});
        EXPECT_LT(got.stamp.value, 1.0);
        EXPECT_EQ(next(r).result, kOfflineNone);
    }
}

TEST_F(OfflineReaderTest, BothFormatsMixInOneFile) {
    const std::string path = write("=x14:20:05\r\nABC\r\n\r\n" + record("-2026-12-14 12:00:15", nxMessage("A")));
    OfflineReader r(kNX17);
    r.openPlaybackFile(path);
    EXPECT_EQ(next(r).result, kOfflineQuorvel);
    EXPECT_EQ(next(r).result, kOfflineOwnFormat);
    EXPECT_EQ(next(r).result, kOfflineNone);
}

// The body limit counts the CR LF of every line: a body of one line of 9,998
// characters plus CR LF is exactly 10,000.
TEST_F(OfflineReaderTest, BodyLimitIsTenThousandCharacters) {
    struct Case {
        const char* stampLine;
        std::size_t lineLength;
        int16_t result;
        const char* report;
    } cases[] = {
        {"-2026-12-14 12:00:15", 9998 - 3, kOfflineOwnFormat, nullptr},
        {"-2026-12-14 12:00:15", 9999 - 3, kOfflineNone, kOwnTooLongText},
        {"= 12:00:15", 9998 - 3, kOfflineQuorvel, nullptr},
        {"= 12:00:15", 9999 - 3, kOfflineNone, kQuorvelTooLongText},
    };
    for (const auto& c : cases) {
        // One long line and a short closing line "X" CR LF (3 characters).
        const std::string body = std::string(c.lineLength, 'a') + CRLF + "X" + CRLF;
        const std::string path = write(std::string(c.stampLine) + CRLF + body, "L.DAT");
        OfflineReader r(kNX17);
        r.openPlaybackFile(path);
        const Read got = next(r);
        EXPECT_EQ(got.result, c.result) << c.stampLine << " " << c.lineLength;
        const auto reports = r.takeReports();
        if (c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], c.report);
        } else {
            EXPECT_TRUE(reports.empty());
            EXPECT_EQ(got.message.size(), c.stampLine[0] == '-' ? 10000u : 10000u - 2 + 4);
        }
    }
}

TEST_F(OfflineReaderTest, OverLongRecordIsReportedAndReadingGoesOn) {
    // A record that lost its end (a crash while writing) runs straight into
    // the next one: the next record's stamp line must not be swallowed.
    const std::string broken = "-2026-12-14 12:00:00" + CRLF + SOH + "NX17" + CRLF;
    std::string junk;
    while (junk.size() < 10050) junk += std::string(60, 'z') + CRLF;
    const std::string path = write(header() + broken + junk + record("-2026-12-14 12:00:15", nxMessage("A")) +
                                   record("-2026-12-14 12:00:30", nxMessage("B")));
    OfflineReader r(kNX17);
    r.openPlaybackFile(path);
    Read a = next(r);
    ASSERT_EQ(a.result, kOfflineOwnFormat);
    EXPECT_EQ(a.message, nxMessage("A") + CRLF);
    EXPECT_EQ(r.takeReports(), std::vector<std::string>{kOwnTooLongText});
    Read b = next(r);
    ASSERT_EQ(b.result, kOfflineOwnFormat);
    EXPECT_EQ(b.message, nxMessage("B") + CRLF);
    EXPECT_EQ(next(r).result, kOfflineNone);

    // The position of the message after the broken record reads it again
    // without a second report.
    MessagePositions pos;
    pos.set(1, a.position);
    std::string again;
    OleDate stamp{};
    EXPECT_EQ(r.readMessageByIndex(pos, 1, again, stamp), kOfflineOwnFormat);
    EXPECT_EQ(again, a.message);
    EXPECT_TRUE(r.takeReports().empty());
}

TEST_F(OfflineReaderTest, KR15RecordWithoutEtxAtEndOfFileYieldsNothing) {
    const std::string msg = STX + "10 00100 00200 00300" + CRLF + "0000 0001" + CRLF + ETX + CRLF;
    const std::string cut = STX + "10 00100 00200 00300" + CRLF + "0000 0001" + CRLF;
    const std::string path = write(header() + record("-2026-12-14 12:00:15", msg) + "-2026-12-14 12:00:27" + CRLF + cut);
    OfflineReader r(kKR15);
    r.openPlaybackFile(path);
    const Read first = next(r);
    ASSERT_EQ(first.result, kOfflineOwnFormat);
    EXPECT_EQ(first.message, msg);
    EXPECT_EQ(next(r).result, kOfflineNone);
    EXPECT_TRUE(r.takeReports().empty());
}

// Each model's message written by the log writer itself (header, record,
// trailer) and read back: the live text comes back byte for byte, with the
// writer's closing CR LF where the message's last line is longer than one
// character.
TEST_F(OfflineReaderTest, RoundTripPerModel) {
    struct Case {
        int16_t type;
        std::string message;
        bool extraLineEnd;  // the writer's CR LF is read as part of the body
    } cases[] = {
        {kKR90, SOH + "KR900001" + CRLF + "10 00100 00200 00300" + CRLF + "00a0 00b0" + CRLF + ETX + CRLF, false},
        {kKR30, SOH + "KR300001" + CRLF + "10 00100 00200 00300" + CRLF + "fff0 0001" + CRLF + ETX + CRLF, false},
        {kKR15, STX + "10 00100 00200 00300" + CRLF + "0000 0001" + CRLF + ETX + CRLF, false},
        {kNX17, nxMessage("A"), true},
        {kNX29, SOH + "NX290001" + CRLF + "10 00100 ///// /////" + CRLF + ETX + "ffff" + EOT + CRLF, true},
        {kMV66, STX + "X66001" + CRLF + "0 00100 01000 /////" + CRLF + "\xb5\xe9 latin-1 bytes" + CRLF + EOT, true},
    };
    const OleDate t1 = OleDate::fromParts(2026, 12, 14, 23, 59, 59);
    const OleDate t2 = OleDate::fromParts(2026, 12, 15, 0, 0, 14);
    for (const auto& c : cases) {
        const std::string path = write(headerLines(t1) + logRecord(t1, c.message) + logRecord(t2, c.message) +
                                           trailerLine(t2),
                                       "R" + std::to_string(c.type) + ".DAT");
        OfflineReader r(c.type);
        r.openPlaybackFile(path);
        const std::string expected = c.message + (c.extraLineEnd ? CRLF : "");
        Read first = next(r);
        ASSERT_EQ(first.result, kOfflineOwnFormat) << c.type;
        EXPECT_EQ(first.message, expected) << c.type;
        EXPECT_EQ(first.stamp, t1);
        Read second = next(r);
        ASSERT_EQ(second.result, kOfflineOwnFormat) << c.type;
        EXPECT_EQ(second.message, expected) << c.type;
        EXPECT_EQ(second.stamp, t2);
        EXPECT_EQ(next(r).result, kOfflineNone) << c.type;

        // Stepping back re-reads by stored position.
        MessagePositions pos;
        pos.set(1, first.position);
        pos.set(2, second.position);
        std::string again;
        OleDate stamp{};
        EXPECT_EQ(r.readMessageByIndex(pos, 1, again, stamp), kOfflineOwnFormat);
        EXPECT_EQ(again, expected);
        EXPECT_EQ(stamp, first.stamp);
    }
}

// Playback's acceptance and preparation of a text read back (kept here only
// to compare with what the live handler received).
std::string preparedForPlayback(int16_t type, std::string text) {
    auto fromEnd = [&](std::size_t k) { return text.size() >= k ? text[text.size() - k] : '\0'; };
    if (isNewerFamily(type)) {
        if (fromEnd(3) != '\x03' && fromEnd(10) != '\x03') return "<rejected>";
        if (fromEnd(10) != '\x03') text += "1234567";
        return text.substr(0, text.size() - 2);
    }
    if (type == kMV66) {
        if (fromEnd(3) != '\x04' && fromEnd(3) != '\x03') return "<rejected>";
        return text.substr(0, text.size() - 2);
    }
    return fromEnd(3) == '\x03' ? text : "<rejected>";
}

TEST_F(OfflineReaderTest, EveryGeneratedMessageComesBackAsReceived) {
    for (int16_t type : {kKR90, kKR30, kKR15, kNX17, kNX29, kMV66}) {
        const OleDate t = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
        std::string file = headerLines(t);
        std::vector<std::string> sent;
        for (const auto& entry : sim::messageCatalogue(type)) {
            sim::MessageOptions options;
            options.variant = entry.variant;
            const std::string msg = sim::buildMessage(type, entry.kind, options);
            if (msg.empty()) continue;
            sent.push_back(msg);
            file += logRecord(addSeconds(t, 15 * static_cast<long long>(sent.size())), msg);
        }
        file += trailerLine(t);
        ASSERT_FALSE(sent.empty()) << type;
        OfflineReader r(type);
        r.openPlaybackFile(write(file, "G" + std::to_string(type) + ".DAT"));
        for (std::size_t i = 0; i < sent.size(); ++i) {
            std::string text;
            OleDate stamp{};
            int64_t pos = 0;
            ASSERT_EQ(r.readNextMessage(text, stamp, pos), kOfflineOwnFormat) << type << " #" << i;
            // No simulated instrument may send what its own log cannot give back.
            EXPECT_FALSE(testutil::hasShortInnerLine(sent[i])) << type << " #" << i;
            EXPECT_EQ(preparedForPlayback(type, text), sent[i]) << type << " #" << i;
            EXPECT_EQ(stamp, addSeconds(t, 15 * static_cast<long long>(i + 1)));
        }
        std::string text;
        OleDate stamp{};
        int64_t pos = 0;
        EXPECT_EQ(r.readNextMessage(text, stamp, pos), kOfflineNone) << type;
    }
}

// The visibility model's messages in every shape the simulator sends them
// (kinds 66, 38 and 39, feet and metres, cloud bases or vertical visibility):
// each record ends at the line holding only EOT and comes back byte for byte,
// also when read again from its stored position.
TEST_F(OfflineReaderTest, VisibilityModelMessagesComeBackByteForByte) {
    struct Case {
        int kind;
        bool metres;
        bool visibility;
        uint32_t seed;
    } cases[] = {
        {66, false, false, 1}, {66, true, false, 2}, {66, false, true, 3}, {38, false, false, 4},
        {38, true, true, 5},   {39, false, false, 6}, {39, true, true, 7}, {39, false, true, 8},
    };
    const OleDate t = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
    std::string file = headerLines(t);
    std::vector<std::string> sent;
    for (const auto& c : cases) {
        sim::MessageOptions o;
        o.metres = c.metres;
        o.seed = c.seed;
        if (c.visibility) o.verticalVisibility = 300 + 10 * c.seed;
        sent.push_back(sim::buildMessage(kMV66, c.kind, o));
        ASSERT_FALSE(sent.back().empty()) << c.kind;
        file += logRecord(addSeconds(t, 15 * static_cast<long long>(sent.size())), sent.back());
    }
    file += trailerLine(t);
    OfflineReader r(kMV66);
    r.openPlaybackFile(write(file, "V66.DAT"));
    MessagePositions positions;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const Read got = next(r);
        ASSERT_EQ(got.result, kOfflineOwnFormat) << i;
        // The body ends with the EOT line and its CR LF; playback takes the
        // CR LF off again.
        EXPECT_EQ(got.message, sent[i] + CRLF) << i;
        EXPECT_EQ(got.stamp, addSeconds(t, 15 * static_cast<long long>(i + 1))) << i;
        positions.set(static_cast<int>(i + 1), got.position);
    }
    EXPECT_EQ(next(r).result, kOfflineNone);
    for (int n : {5, 1, 8}) {
        std::string again;
        OleDate stamp{};
        EXPECT_EQ(r.readMessageByIndex(positions, n, again, stamp), kOfflineOwnFormat) << n;
        EXPECT_EQ(again, sent[static_cast<std::size_t>(n - 1)] + CRLF) << n;
    }
}

// The record rule itself: a line of at most one character ends the body even
// when the message goes on, and the rest is skipped up to the next stamp.
TEST_F(OfflineReaderTest, ShortLineInsideAMessageEndsItsRecord) {
    const std::string cut = STX + "X1TA01" + CRLF + "0 00100 01000 /////" + CRLF;
    const std::string path = write(header() + record("-2026-12-14 12:00:15", cut + CRLF + EOT) +
                                   record("-2026-12-14 12:00:30", cut + "X" + CRLF + "tail" + CRLF + EOT));
    OfflineReader r(kMV66);
    r.openPlaybackFile(path);
    const Read first = next(r);
    ASSERT_EQ(first.result, kOfflineOwnFormat);
    EXPECT_EQ(first.message, cut + CRLF);
    const Read second = next(r);
    ASSERT_EQ(second.result, kOfflineOwnFormat);
    EXPECT_EQ(second.message, cut + "X" + CRLF);
    EXPECT_EQ(second.stamp, OleDate::fromParts(2026, 12, 14, 12, 0, 30));
    EXPECT_EQ(next(r).result, kOfflineNone);
}

// Positions are 1-based byte offsets of where the next read starts, whatever
// ends the lines; a stored position reads the same message again.
TEST_F(OfflineReaderTest, PositionsAreOneBasedByteOffsets) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", "ab\r\ncde\r\n\r\nf\r\n"},
        {"CR only", "ab\rcde\r\rf\r"},
        {"lone LF inside", "a\nb\r\n\n\r\nxyz"},
        {"CR before end of file", "abc\r"},
        {"no terminator", "abc"},
        {"empty file", ""},
        {"latin-1 and NUL", std::string("\xe9\0\xff\r\n\x04\r\n", 8)},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.bytes, "P.DAT");
        OfflineReader r;
        EXPECT_EQ(r.position(), 0) << c.name;
        r.openPlaybackFile(path);
        EXPECT_EQ(r.position(), 1) << c.name;
        // Where each line ends, found independently of the reader.
        std::size_t at = 0;
        std::string line;
        while (at < c.bytes.size()) {
            std::size_t end = c.bytes.find('\r', at);
            end = end == std::string::npos ? c.bytes.size() : end + 1;
            if (end < c.bytes.size() && c.bytes[end - 1] == '\r' && c.bytes[end] == '\n') ++end;
            ASSERT_TRUE(r.readFileLine(line)) << c.name << " at " << at;
            EXPECT_EQ(r.position(), static_cast<int64_t>(end) + 1) << c.name << " at " << at;
            at = end;
        }
        EXPECT_FALSE(r.readFileLine(line)) << c.name;
        EXPECT_EQ(r.position(), static_cast<int64_t>(c.bytes.size()) + 1) << c.name;
        // Moving back and reading again gives the same line and position.
        if (!c.bytes.empty()) {
            ASSERT_TRUE(r.seek(2)) << c.name;
            EXPECT_EQ(r.position(), 2) << c.name;
            std::string again;
            ASSERT_TRUE(r.readFileLine(again)) << c.name;
            const std::size_t cr = c.bytes.find('\r', 1);
            std::size_t end = cr == std::string::npos ? c.bytes.size() : cr + 1;
            if (end < c.bytes.size() && c.bytes[end - 1] == '\r' && c.bytes[end] == '\n') ++end;
            EXPECT_EQ(r.position(), static_cast<int64_t>(end) + 1) << c.name;
        }
        r.close();
        EXPECT_EQ(r.position(), 0) << c.name;
    }

    // Message positions: where the search for each began, just behind the
    // previous body, counted in bytes of the file.
    const std::string head = header();
    const std::string a = record("-2026-12-14 12:00:15", nxMessage("A"));
    const std::string junk = "noise\r\n";
    const std::string b = record("-2026-12-14 12:00:30", nxMessage("B"));
    OfflineReader r(kNX17);
    r.openPlaybackFile(write(head + a + junk + b + trailer(), "P2.DAT"));
    const Read first = next(r);
    const Read second = next(r);
    const Read third = next(r);
    EXPECT_EQ(first.position, 1);
    EXPECT_EQ(second.position, static_cast<int64_t>(head.size() + a.size()) + 1);
    EXPECT_EQ(third.result, kOfflineNone);
    EXPECT_EQ(third.position, static_cast<int64_t>(head.size() + a.size() + junk.size() + b.size()) + 1);
    MessagePositions pos;
    pos.set(1, second.position);
    pos.set(2, first.position);
    std::string again;
    OleDate stamp{};
    EXPECT_EQ(r.readMessageByIndex(pos, 1, again, stamp), kOfflineOwnFormat);
    EXPECT_EQ(again, nxMessage("B") + CRLF);
    EXPECT_EQ(r.readMessageByIndex(pos, 2, again, stamp), kOfflineOwnFormat);
    EXPECT_EQ(again, nxMessage("A") + CRLF);
    EXPECT_EQ(r.position(), static_cast<int64_t>(head.size() + a.size()) + 1);
}

TEST_F(OfflineReaderTest, LinesEndAtCrOrCrLfAndKeepALoneLf) {
    const std::string path = write("one\rtwo\r\nthr\nee\r\nlast");
    OfflineReader r;
    r.openPlaybackFile(path);
    std::vector<std::string> lines;
    std::string line;
    while (r.readFileLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r\n", "two\r\n", "thr\nee\r\n", "last\r\n"}));
    EXPECT_EQ(line, "");
}

TEST_F(OfflineReaderTest, ReadMessageByIndexWithoutPositionLeavesMessage) {
    const std::string path = write(header() + record("-2026-12-14 12:00:15", nxMessage("A")));
    OfflineReader r(kNX17);
    r.openPlaybackFile(path);
    MessagePositions pos;
    std::string message = "unchanged";
    OleDate stamp{};
    for (int n : {0, 1, 7, kMaxOfflineMessages, kMaxOfflineMessages + 1, -3}) {
        EXPECT_EQ(r.readMessageByIndex(pos, n, message, stamp), -1) << n;
        EXPECT_EQ(message, "unchanged");
    }
    EXPECT_TRUE(pos.set(kMaxOfflineMessages, 1));
    EXPECT_FALSE(pos.set(kMaxOfflineMessages + 1, 1));
    EXPECT_FALSE(pos.set(0, 1));
}

TEST_F(OfflineReaderTest, MissingFileThrowsAndReadsNothing) {
    OfflineReader r;
    EXPECT_THROW(r.openPlaybackFile(dir.path().toStdString() + "/nope.dat"), RuntimeError);
    EXPECT_FALSE(r.isOpen());
    std::string m;
    OleDate s{};
    int64_t p = -1;
    EXPECT_EQ(r.readNextMessage(m, s, p), kOfflineNone);
    EXPECT_EQ(p, 0);
}

TEST(OfflineSort, SortsAfterTheFolderByCharacterCode) {
    std::vector<std::string> list{"/data/logs", "b.dat", "A.dat", "a.dat"};
    sortStrings(list, 4);
    EXPECT_EQ(list, (std::vector<std::string>{"/data/logs", "A.dat", "a.dat", "b.dat"}));

    std::vector<std::string> latin{"z", "\xe9.dat", "b.dat", "Z.dat"};
    sortStrings(latin, 99);  // past the end counts as the end
    EXPECT_EQ(latin, (std::vector<std::string>{"z", "Z.dat", "b.dat", "\xe9.dat"}));

    std::vector<std::string> partial{"dir", "c", "b", "a"};
    sortStrings(partial, 3);
    EXPECT_EQ(partial, (std::vector<std::string>{"dir", "b", "c", "a"}));
}

// The reader takes the file in blocks; where a block ends must change no
// line, no line end and no position. Each block size here puts one block
// boundary exactly behind one CR of the file (so its LF starts the next
// block), and the smallest ones put a boundary inside every line.
TEST_F(OfflineReaderTest, BlockBoundariesChangeNoLineOrPosition) {
    const std::string bytes = header() + record("-2026-12-14 12:00:15", nxMessage("A")) + "one\rtwo\nthree\r\r\n" +
                              "= 12:00:20" + CRLF + "10 00100 ///// /////" + CRLF + ETX + CRLF +
                              record("-2026-12-14 12:00:30", nxMessage("B")) + "last";
    const std::string path = write(bytes);

    // Lines, their ends and the positions behind them, found independently.
    struct Line {
        std::string text;
        bool terminated;
        int64_t next;
    };
    std::vector<Line> expected;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t cr = bytes.find('\r', at);
        std::size_t end = cr == std::string::npos ? bytes.size() : cr + 1;
        if (cr != std::string::npos && end < bytes.size() && bytes[end] == '\n') ++end;
        const std::size_t textEnd = cr == std::string::npos ? bytes.size() : cr;
        expected.push_back({bytes.substr(at, textEnd - at) + CRLF, cr != std::string::npos,
                            static_cast<int64_t>(end) + 1});
        at = end;
    }
    // The messages as the default reader finds them.
    std::vector<Read> messages;
    {
        OfflineReader r(kNX17);
        r.openPlaybackFile(path);
        for (Read m = next(r); m.result != kOfflineNone; m = next(r)) messages.push_back(m);
        ASSERT_EQ(messages.size(), 3u);
    }

    std::vector<std::size_t> sizes{1, 2, 3};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') sizes.push_back(i + 1);
    for (std::size_t size : sizes) {
        OfflineReader lines(kNX17, size);
        lines.openPlaybackFile(path);
        std::string line;
        for (const Line& want : expected) {
            ASSERT_TRUE(lines.readFileLine(line)) << size;
            EXPECT_EQ(line, want.text) << size;
            EXPECT_EQ(lines.lastLineTerminated(), want.terminated) << size;
            EXPECT_EQ(lines.position(), want.next) << size;
        }
        EXPECT_FALSE(lines.readFileLine(line)) << size;

        OfflineReader r(kNX17, size);
        r.openPlaybackFile(path);
        for (const Read& want : messages) {
            const Read got = next(r);
            EXPECT_EQ(got.result, want.result) << size;
            EXPECT_EQ(got.message, want.message) << size;
            EXPECT_EQ(got.stamp, want.stamp) << size;
            EXPECT_EQ(got.position, want.position) << size;
        }
        EXPECT_EQ(next(r).result, kOfflineNone) << size;
    }
}

// A body of exactly 10,000 characters is a message and one of 10,001 is not,
// wherever a block of the file ends: at, inside or just behind the line that
// reaches the limit, or between its CR and its LF.
TEST_F(OfflineReaderTest, BodyLimitHoldsAtEveryBlockBoundary) {
    // One long line and a closing line "X" CR LF: 9,995 + 2 + 3 = 10,000.
    const std::string fits = std::string(9995, 'a') + CRLF + "X" + CRLF;
    const std::string over = std::string(9996, 'b') + CRLF + "X" + CRLF;
    const std::string first = "-2026-12-14 12:00:15" + CRLF + fits;
    const std::string second = "-2026-12-14 12:00:30" + CRLF + over;
    const std::string third = record("-2026-12-14 12:00:45", nxMessage("C"));
    const std::string path = write(first + second + third);
    ASSERT_EQ(fits.size(), 10000u);
    ASSERT_EQ(over.size(), 10001u);

    // Offsets of the lines that meet the limit: the closing line of each
    // body and the long line of the one too long.
    const std::size_t fitsX = first.size() - 3;
    const std::size_t overLong = first.size() + 22;
    const std::size_t overX = first.size() + second.size() - 3;
    std::vector<std::size_t> sizes{1, 7, 4096};
    for (std::size_t at : {fitsX, overLong, overX})
        for (std::size_t d : {0, 1, 2, 3}) sizes.push_back(at + d);
    sizes.push_back(overX - 1);  // the long line's CR ends a block, its LF begins the next

    for (std::size_t size : sizes) {
        OfflineReader r(kNX17, size);
        r.openPlaybackFile(path);
        const Read a = next(r);
        ASSERT_EQ(a.result, kOfflineOwnFormat) << size;
        EXPECT_EQ(a.message, fits) << size;
        EXPECT_EQ(a.position, 1) << size;
        EXPECT_TRUE(r.takeReports().empty()) << size;
        // The search resumes at the line that did not fit, the closing "X".
        const Read c = next(r);
        ASSERT_EQ(c.result, kOfflineOwnFormat) << size;
        EXPECT_EQ(c.message, nxMessage("C") + CRLF) << size;
        EXPECT_EQ(c.position, static_cast<int64_t>(overX) + 1) << size;
        EXPECT_EQ(r.takeReports(), std::vector<std::string>{kOwnTooLongText}) << size;
        EXPECT_EQ(next(r).result, kOfflineNone) << size;
    }
}

// Only a regular file is played. A named pipe (no writer yet, or one that
// waits for a reader) and another pipe are refused at once, without waiting
// for the other end and without reading a byte of it.
TEST_F(OfflineReaderTest, APipeIsRefusedAtOnce) {
    const std::string fifo = dir.path().toStdString() + "/pipe.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes = header() + record("-2026-12-14 12:00:15", nxMessage("A"));
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

    for (const std::string& path : {fifo, "/proc/self/fd/" + std::to_string(ends[0])}) {
        SCOPED_TRACE(path);
        OfflineReader r(kNX17, 64);
        try {
            r.openPlaybackFile(path);
            ADD_FAILURE() << "opened";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, kErrBadFileMode);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(r.isOpen());
    }
    char first = 0;
    EXPECT_EQ(::read(ends[0], &first, 1), 1);
    EXPECT_EQ(first, bytes[0]) << "the pipe was read";
    ::close(ends[0]);
    ::close(ends[1]);
}
