#include "link/crc16.h"

#include <array>

namespace nb {

namespace {

// Slicing-by-8 form of the bitwise register update: table k holds the CRC
// step of a byte followed by k zero bytes, so eight bytes cost eight lookups
// and no shifting loop.
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t reg = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
        }
        t[0][i] = reg;
    }
    for (size_t k = 1; k < t.size(); ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            const uint16_t prev = t[k - 1][i];
            t[k][i] = static_cast<uint16_t>((prev << 8) ^ t[0][prev >> 8]);
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();

}  // namespace

uint16_t crc16Genibus(std::string_view bytes) {
    uint16_t reg = 0xFFFF;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    const auto& t = kTables;
    while (n >= 8) {
        reg = static_cast<uint16_t>(t[7][(reg >> 8) ^ p[0]] ^ t[6][(reg & 0xFF) ^ p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^
                                    t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p) reg = static_cast<uint16_t>((reg << 8) ^ t[0][((reg >> 8) ^ *p) & 0xFF]);
    return static_cast<uint16_t>(reg ^ 0xFFFF);
}

std::string crcHexLower(uint16_t crc) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<size_t>(i)] = kDigits[crc & 0xF];
        crc = static_cast<uint16_t>(crc >> 4);
    }
    return out;
}

bool newerFamilyCrcOk(std::string_view data) {
    // Four digits plus EOT CR LF: anything shorter has no checksum to compare.
    if (data.size() < 7) return false;
    const size_t covered = data.size() - 7;
    const std::string_view sent = data.substr(covered, 4);
    const std::string expected = crcHexLower(crc16Genibus(data.substr(0, covered)));
    return sent == expected;
}

}  // namespace nb
