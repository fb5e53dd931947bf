// The simulator's messages must be what a real instrument sends: framed,
// sized and checksummed so that the program takes them as the intended kind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "link/identify.h"
#include "platform/text.h"
#include "sim/generator.h"
#include "sim/generator_sky.h"

namespace nb::sim {
namespace {

const int16_t kTypes[] = {90, 30, 15, 17, 29, 66};

struct Frame {
    std::string start, end, header;
};
Frame frameOf(int16_t type) {
    switch (type) {
    case 15: return {"\x02", "\x03\r\n", "\x02"};
    case 17: case 29: return {"\x01", "\x04\r\n", "NX"};
    case 66: return {"\x02", "\r\n\x04", "X"};
    default: return {"\x01", "\x03\r\n", "KR"};
    }
}

// The message text as the handler builds it: a blank and the message from
// the first family header on.
std::string messageText(const std::string& framed, int16_t type) {
    const long at = inStr(framed, frameOf(type).header);
    return " " + mid(framed, at);
}

std::string options_label(int16_t type, const CatalogueEntry& e) {
    return "type " + std::to_string(type) + " message " + e.name;
}

TEST(SimCrc, GenibusCheckValueAndLowerCaseText) {
    EXPECT_EQ(crc16Genibus("123456789"), 0xD64E);
    EXPECT_EQ(crc16Genibus(""), 0x0000);
    EXPECT_EQ(crcText(0xD64E), "d64e");
    EXPECT_EQ(crcText(0x00A1), "00a1");
}

TEST(SimMessages, EveryKindIsOneCompleteFrameOfItsFamily) {
    for (int16_t type : kTypes) {
        const Frame fr = frameOf(type);
        ASSERT_FALSE(messageCatalogue(type).empty()) << type;
        for (const auto& e : messageCatalogue(type)) {
            MessageOptions o;
            o.variant = e.variant;
            o.seed = 7;
            const std::string m = buildMessage(type, e.kind, o);
            const std::string what = options_label(type, e);
            ASSERT_FALSE(m.empty()) << what;
            // The receive clock cuts from the first start marker through the
            // first end marker: both must be exactly the frame's own.
            EXPECT_EQ(m.find(fr.start), 0u) << what;
            EXPECT_EQ(m.find(fr.end), m.size() - fr.end.size()) << what;
            EXPECT_EQ(m.find(fr.start, 1), std::string::npos) << what;
            EXPECT_EQ(inStr(m, fr.header), type == 15 ? 1 : 2) << what;
            // Modem words anywhere would make the handler drop the message.
            EXPECT_EQ(m.find("CONNECT"), std::string::npos) << what;
            EXPECT_EQ(m.find("NO CARRIER"), std::string::npos) << what;
        }
    }
}

TEST(SimMessages, NewerFamilyChecksumCoversHeaderToEtx) {
    for (int16_t type : {int16_t{17}, int16_t{29}}) {
        for (const auto& e : messageCatalogue(type)) {
            MessageOptions o;
            o.seed = 3;
            const std::string m = buildMessage(type, e.kind, o);
            const std::string data = m.substr(1);
            const std::string crc = data.substr(data.size() - 7, 4);
            EXPECT_EQ(data[data.size() - 8], '\x03') << e.name;
            EXPECT_EQ(crc, crcText(crc16Genibus(data.substr(0, data.size() - 7)))) << e.name;
            for (char c : crc) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << crc;
        }
    }
}

// Data-part lengths that identification recognises (data from position 87
// of the message text, MV66 from position 6; KR15 by whole text length).
TEST(SimMessages, ListedLengthsAreExact) {
    struct Case {
        int16_t type;
        int kind;
        int variant;
        std::size_t length;  // of the data part; KR15: of the message text
    };
    const Case cases[] = {
        {90, 15, 0, 1107}, {30, 16, 1, 1131}, {30, 16, 0, 1137}, {90, 23, 0, 1659}, {90, 46, 0, 3246},
        {17, 1712, 0, 1945}, {29, 1722, 0, 1982}, {66, 66, 0, 2053}, {17, 1711, 0, 3870}, {17, 1714, 0, 3870},
        {29, 1721, 0, 3907}, {29, 1724, 0, 3907}, {17, 1713, 0, 7520}, {17, 1723, 0, 7557}, {29, 1716, 0, 7720},
        {29, 1726, 0, 7762}, {15, 4, 0, 143}, {15, 3, 0, 113},
    };
    for (const auto& c : cases) {
        MessageOptions o;
        o.variant = c.variant;
        const std::string text = messageText(buildMessage(c.type, c.kind, o), c.type);
        const std::size_t length = c.type == 15 ? text.size() : c.type == 66 ? text.size() - 5 : text.size() - 86;
        EXPECT_EQ(length, c.length) << c.type << "/" << c.kind;
    }
}

// The visibility model's messages end with CR LF and a line holding only
// EOT and carry no line of one character or less before it: the off-line
// reader ends a record at such a line, so a message holding one could not be
// played back from its log file.
TEST(SimMessages, VisibilityModelHasNoShortLineBeforeItsEot) {
    for (const auto& e : messageCatalogue(66)) {
        for (int shape = 0; shape < 4; ++shape) {
            MessageOptions o;
            o.variant = e.variant;
            o.metres = shape % 2 == 1;
            if (shape >= 2) o.verticalVisibility = 450;
            o.seed = static_cast<uint32_t>(20 + shape);
            const std::string m = buildMessage(66, e.kind, o);
            const std::string what = options_label(66, e) + " shape " + std::to_string(shape);
            ASSERT_GE(m.size(), 3u) << what;
            EXPECT_EQ(m.substr(m.size() - 3), "\r\n\x04") << what;
            std::vector<std::string> lines;
            std::size_t at = 0;
            for (std::size_t cr; (cr = m.find('\r', at)) != std::string::npos; at = cr + 2) {
                lines.push_back(m.substr(at, cr - at));
                EXPECT_EQ(m.substr(cr, 2), "\r\n") << what;
            }
            lines.push_back(m.substr(at));
            EXPECT_EQ(lines.back(), "\x04") << what;
            for (std::size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_GT(lines[k].size(), 1u) << what << " line " << k;
            // Profile characters are printable; only the frame holds control
            // characters (STX first, then CR LF EOT at the end).
            for (std::size_t k = 1; k + 3 < m.size(); ++k) {
                if (m[k] != '\r' && m[k] != '\n') {
                    EXPECT_GE(static_cast<unsigned char>(m[k]), 32u) << what << " at " << k;
                }
            }
        }
    }
}

TEST(SimMessages, FieldsSitAtTheTypeTablePositions) {
    MessageOptions o;
    o.layers = std::vector<CloudLayer>{{1200, 3}, {4500, 5}, {9000, 8}};
    o.metres = true;
    struct Case {
        int16_t type;
        int kind;
        int h1, h2, h3, status, statusWidth, detection, alarm;
    };
    const Case cases[] = {
        {90, 15, 15, 21, 27, 33, 8, 12, 13},
        {30, 2, 15, 21, 27, 33, 8, 12, 13},
        {15, 4, 8, 20, 14, 32, 10, 4, 5},
        {17, 1711, 16, 22, 28, 34, 12, 13, 14},
        {29, 1726, 16, 22, 28, 34, 12, 13, 14},
        {66, 39, 28, 34, 40, 84, 6, 13, 91},
    };
    for (const auto& c : cases) {
        const std::string m = buildMessage(c.type, c.kind, o);
        EXPECT_EQ(mid(m, c.h1, 5), "01200") << c.type;
        EXPECT_EQ(mid(m, c.h2, 5), "04500") << c.type;
        EXPECT_EQ(mid(m, c.h3, 5), "09000") << c.type;
        const std::string status = mid(m, c.status, c.statusWidth);
        for (char ch : status) EXPECT_NE(hexValue(ch), -1) << c.type << " status " << status;
        // Three layers; KR15 reports two at most, its "3" is vertical visibility.
        EXPECT_EQ(mid(m, c.detection, 1), c.type == 15 ? "2" : "3") << c.type;
        EXPECT_EQ(mid(m, c.alarm, 1), "0") << c.type;
    }
}

TEST(SimMessages, UnitBitFollowsTheUnitOption) {
    for (bool metres : {false, true}) {
        MessageOptions o;
        o.metres = metres;
        EXPECT_EQ(hexValue(mid(buildMessage(30, 15, o), 33 + 5, 1)[0]) & 1, metres ? 1 : 0);
        EXPECT_EQ(hexValue(mid(buildMessage(15, 3, o), 32 + 7, 1)[0]) & 1, metres ? 1 : 0);
        EXPECT_EQ(hexValue(mid(buildMessage(17, 1715, o), 34 + 10, 1)[0]) & 8, metres ? 8 : 0);
        EXPECT_EQ(mid(buildMessage(66, 38, o), 78, 1), metres ? "m" : "f");
    }
}

TEST(SimMessages, ProfileShowsTheCloudBase) {
    // KR30, one layer at 3000 ft: row 30 of the 100-ft rows holds the peak.
    MessageOptions o;
    o.layers = std::vector<CloudLayer>{{3000, 8}};
    const std::string data = mid(messageText(buildMessage(30, 15, o), 30), 87);
    auto sample = [&](int k) {
        const int line = k / 16, s = k % 16;
        const long v = std::stol(mid(data, 69 * line + 3 + 4 * s + 1, 4), nullptr, 16);
        return v >= 0x8000 ? v - 0x10000 : v;
    };
    long best = 0;
    int at = -1;
    for (int k = 0; k < 256; ++k)
        if (sample(k) > best) best = sample(k), at = k;
    EXPECT_NEAR(at, 30, 1);
    EXPECT_GT(best, 1000);
}

TEST(SimMessages, UnknownKindsGiveNothing) {
    MessageOptions o;
    EXPECT_EQ(buildMessage(90, 1711, o), "");
    EXPECT_EQ(buildMessage(17, 15, o), "");
    EXPECT_EQ(buildMessage(17, 1719, o), "");
    EXPECT_EQ(buildMessage(15, 15, o), "");
    EXPECT_EQ(buildMessage(42, 15, o), "");
    EXPECT_FALSE(typeFromModel(42).has_value());
}

TEST(SimMessages, IdentificationTakesEachAsItsKind) {
    for (int16_t type : kTypes) {
        for (const auto& e : messageCatalogue(type)) {
            for (bool metres : {false, true}) {
                MessageOptions o;
                o.variant = e.variant;
                o.metres = metres;
                o.seed = 11;
                const std::string text = messageText(buildMessage(type, e.kind, o), type);
                const Identification id = identifyMessage(text, type, 87, 1.0);
                EXPECT_EQ(id.kind, e.kind) << options_label(type, e) << " (" << id.panelText << ")";
                EXPECT_FALSE(id.panelRed) << options_label(type, e);
            }
        }
    }
}

TEST(SimMessages, NewerFamilyResolutionGivesSamplesPerRow) {
    for (int kind : {1711, 1721, 1726}) {
        MessageOptions o;
        o.resolutionMetres = 10;
        const Identification id = identifyMessage(messageText(buildMessage(17, kind, o), 17), 17, 87, 1.0);
        EXPECT_DOUBLE_EQ(id.samplesPerRow, 3.0) << kind;
    }
}

// The simulator's sky changes slowly: in every message one to three layers
// lie in the lower half of the model's range, and a layer moves only a
// little from one message to the next, so a graph shows bands, not speckles.
TEST(SimSky, DriftsSlowlyInTheLowerHalfOfTheRange) {
    for (int16_t type : kTypes) {
        for (bool metres : {false, true}) {
            SCOPED_TRACE(std::to_string(type) + (metres ? " metres" : " feet"));
            const double top = rangeTop(type, metres);
            DriftingSky sky(type, metres, 3);
            std::vector<CloudLayer> before = sky.next();
            int jumps = 0, layers = 0;
            const int messages = 3000;
            for (int i = 0; i < messages; ++i) {
                const auto now = sky.next();
                ASSERT_GE(now.size(), 1u);
                ASSERT_LE(now.size(), 3u);
                layers += static_cast<int>(now.size());
                for (std::size_t k = 0; k < now.size(); ++k) {
                    ASSERT_GE(now[k].height, top * 0.05);
                    ASSERT_LE(now[k].height, top * 0.5);
                    ASSERT_GE(now[k].amount, 1);
                    ASSERT_LE(now[k].amount, 8);
                    if (k > 0) {
                        ASSERT_GT(now[k].height, now[k - 1].height);
                    }
                }
                // Each layer had a neighbour within 1 % of the range in the
                // message before, unless one formed or dissolved.
                bool steady = now.size() == before.size();
                for (std::size_t k = 0; steady && k < now.size(); ++k)
                    steady = std::abs(now[k].height - before[k].height) <= top * 0.01;
                jumps += !steady;
                before = now;
            }
            EXPECT_LT(jumps, messages / 50);
            EXPECT_GT(layers, messages * 3 / 2) << "mostly more than one layer";
        }
    }
    // The same seed gives the same sky.
    DriftingSky a(29, false, 9), b(29, false, 9);
    for (int i = 0; i < 50; ++i) {
        const auto x = a.next(), y = b.next();
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t k = 0; k < x.size(); ++k) EXPECT_EQ(x[k].height, y[k].height);
    }
}

}  // namespace
}  // namespace nb::sim
