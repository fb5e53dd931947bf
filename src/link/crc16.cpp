#include "link/crc16.h"

#include <array>

namespace nb {

namespace {

// Table-driven form of the bitwise register update; one lookup per byte keeps
// the largest frames far below a millisecond.
constexpr std::array<uint16_t, 256> makeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t reg = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
        }
        table[i] = reg;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();

}  // namespace

uint16_t crc16Genibus(std::string_view bytes) {
    uint16_t reg = 0xFFFF;
    for (char ch : bytes) {
        const auto code = static_cast<unsigned char>(ch);
        reg = static_cast<uint16_t>((reg << 8) ^ kTable[((reg >> 8) ^ code) & 0xFF]);
    }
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
