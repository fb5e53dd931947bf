// CRC-16 of the newer family and the frame checks of the message handler.
#include <gtest/gtest.h>

#include <string>

#include "link/crc16.h"
#include "link/instrument.h"
#include "link/messagehandler.h"

namespace nb {
namespace {

// The register update exactly as the instrument documentation gives it, bit
// by bit, to hold the table-driven version to it.
uint16_t referenceCrc(const std::string& s) {
    uint16_t reg = 0xFFFF;
    for (unsigned char c : s) {
        reg ^= static_cast<uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i) {
            reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
        }
    }
    return static_cast<uint16_t>(reg ^ 0xFFFF);
}

std::string nxData(const std::string& body) {
    const std::string covered = "NX" + body;
    return covered + crcHexLower(crc16Genibus(covered)) + "\x04\r\n";
}

TEST(Crc16, CatalogueCheckValueAndBitwiseDefinitionAgree) {
    EXPECT_EQ(crc16Genibus("123456789"), 0xD64E);
    EXPECT_EQ(crc16Genibus(""), 0x0000);  // 0xFFFF xor 0xFFFF
    std::string allBytes;
    for (int c = 0; c < 256; ++c) allBytes.push_back(static_cast<char>(c));
    for (const std::string& s : {std::string("NX2910026\r\n"), allBytes, std::string("\x01\x02\xff\x80", 4)}) {
        EXPECT_EQ(crc16Genibus(s), referenceCrc(s));
    }
}

TEST(Crc16, HexFormIsFourLowerCaseDigitsWithLeadingZeros) {
    EXPECT_EQ(crcHexLower(0xD64E), "d64e");
    EXPECT_EQ(crcHexLower(0x00A1), "00a1");
    EXPECT_EQ(crcHexLower(0x0000), "0000");
    EXPECT_EQ(crcHexLower(0xFFFF), "ffff");
}

TEST(Crc16, FrameCheckCoversHeaderThroughCharacterBeforeDigits) {
    const std::string data = nxData("29100260 00100 /////\r\n00000 body of a message\r\n");
    EXPECT_TRUE(newerFamilyCrcOk(data));

    std::string flipped = data;
    flipped[10] ^= 0x01;  // one bit of the body
    EXPECT_FALSE(newerFamilyCrcOk(flipped));

    // The instrument always sends lower case; upper-case digits are a fault.
    std::string upper = data;
    const size_t digits = upper.size() - 7;
    for (size_t i = digits; i < digits + 4; ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    if (upper != data) {
        EXPECT_FALSE(newerFamilyCrcOk(upper));
    }
}

TEST(Crc16, UpperCaseDigitsFailEvenWhenTheValueIsRight) {
    // Find a body whose CRC has a letter among its digits.
    for (int n = 0;; ++n) {
        const std::string covered = "NX" + std::to_string(n);
        const std::string hex = crcHexLower(crc16Genibus(covered));
        if (hex.find_first_of("abcdef") == std::string::npos) continue;
        std::string upperHex = hex;
        for (char& c : upperHex) c = static_cast<char>(std::toupper(c));
        EXPECT_TRUE(newerFamilyCrcOk(covered + hex + "\x04\r\n"));
        EXPECT_FALSE(newerFamilyCrcOk(covered + upperHex + "\x04\r\n"));
        break;
    }
}

TEST(Crc16, SmallCrcIsComparedWithItsLeadingZeros) {
    for (int n = 0;; ++n) {
        const std::string covered = "NX" + std::to_string(n);
        const uint16_t crc = crc16Genibus(covered);
        if (crc >= 0x100) continue;
        const std::string hex = crcHexLower(crc);
        ASSERT_EQ(hex.substr(0, 2), "00");
        EXPECT_TRUE(newerFamilyCrcOk(covered + hex + "\x04\r\n"));
        // Without the padding the digits stand in the wrong place.
        EXPECT_FALSE(newerFamilyCrcOk(covered + hex.substr(2) + "  \x04\r\n"));
        break;
    }
}

TEST(Crc16, FrameTooShortToHoldDigitsFails) {
    EXPECT_FALSE(newerFamilyCrcOk(""));
    EXPECT_FALSE(newerFamilyCrcOk("NX\x04\r\n"));
    EXPECT_FALSE(newerFamilyCrcOk("ffff\x04\r"));
    // Seven characters: an empty covered part has CRC 0000.
    EXPECT_TRUE(newerFamilyCrcOk(std::string("0000\x04\r\n")));
}

struct FrameEndCase {
    int16_t type;
    std::string framed;
    bool ok;
};

TEST(FrameChecks, EndTestPerFamily) {
    const FrameEndCase cases[] = {
        {kKR90, "\x01KR body\x03\r\n", true},
        {kKR30, "\x01KR body\x04\r\n", false},
        {kKR15, "\x02 body\x03\r\n", true},
        {kNX17, "\x01NX body\x04\r\n", true},
        {kNX29, "\x01NX body\x03\r\n", false},
        {kMV66, "\x02X body\r\n\x04", true},
        {kMV66, "\x02X body\x04\r\n", false},
        {kKR90, "\r\n", false},  // too short to hold the end test
        {kMV66, "", false},
        {kNX17, "\x04\r\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageHandler::frameEndOk(c.framed, c.type), c.ok) << c.type << " " << c.framed.size();
    }
}

TEST(FrameChecks, HeaderAndItsMissingTextPerType) {
    EXPECT_EQ(MessageHandler::headerFor(kKR15), "\x02");
    EXPECT_EQ(MessageHandler::missingHeaderText(kKR15), "No <STX>");
    EXPECT_EQ(MessageHandler::headerFor(kNX17), "NX");
    EXPECT_EQ(MessageHandler::missingHeaderText(kNX29), "No NX Header");
    EXPECT_EQ(MessageHandler::headerFor(kMV66), "X");
    EXPECT_EQ(MessageHandler::missingHeaderText(kMV66), "No KR Header");
    EXPECT_EQ(MessageHandler::headerFor(kKR30), "KR");
    EXPECT_EQ(MessageHandler::headerFor(42), "KR");  // a code outside the table
    EXPECT_EQ(MessageHandler::missingHeaderText(42), "No KR Header");
}

}  // namespace
}  // namespace nb
