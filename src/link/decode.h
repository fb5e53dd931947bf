#pragma once
// Profile decoding into a destination of `dest.size()` entries.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace nb {

// An older-family hexadecimal field (profile sample or status digit): up to
// four hexadecimal digits as a signed 16-bit number; blanks, tabs and line
// feeds are skipped, reading stops at the first other non-digit, no digit
// gives 0.
int32_t readOlderHexField(std::string_view field);

// Decodes the data part of a message of kind `kind` into dest. Entries past
// min(profileSamples, dest.size() - 1) are never written. Returns the last
// entry the decode wrote, -1 for none (a raw message, kind 99, leaves dest
// as it was; the KR15 kinds 3 and 4 write the cloud bitmap's 128 cells;
// every other kind writes its samples and zeros up to that bound): above it
// dest keeps what it held. Returns nothing when a field could not be read
// (the entries decoded so far stay, no zero fill), so that the live handler
// can report it.
std::optional<int> decodeProfile(std::string_view dataPart, std::span<int32_t> dest, int16_t kind, int16_t type,
                                 int16_t profileSamples);

}  // namespace nb
