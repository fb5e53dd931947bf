#pragma once
// CRC-16 of the newer instrument family's frames (CRC-16/GENIBUS: poly 0x1021,
// init 0xFFFF, no reflection, final XOR 0xFFFF; "123456789" gives 0xD64E).
#include <cstdint>
#include <string>
#include <string_view>

namespace nb {

uint16_t crc16Genibus(std::string_view bytes);

// Four hexadecimal digits, zero-padded, lower case: the form the instrument
// sends and the form compared (exactly) against the frame.
std::string crcHexLower(uint16_t crc);

// `data` is the frame from its "NX" header through EOT CR LF. The CRC covers
// the header through the character before the four digits that stand just
// before the final three characters. A frame too short to hold the digits
// fails.
bool newerFamilyCrcOk(std::string_view data);

}  // namespace nb
