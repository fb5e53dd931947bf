#pragma once
// Profile decoding into a destination of `dest.size()` entries.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nb {

// An older-family hexadecimal field (profile sample or status digit): up to
// four hexadecimal digits as a signed 16-bit number; blanks, tabs and line
// feeds are skipped, reading stops at the first other non-digit, no digit
// gives 0.
int32_t readOlderHexField(std::string_view field);

// Decodes the data part of a message of kind `kind` into dest. Entries past
// min(profileSamples, dest.size() - 1) are never written. Returns false when
// a field could not be read (the entries decoded so far stay, no zero fill),
// so that the live handler can report it.
bool decodeProfile(std::string_view dataPart, std::span<int32_t> dest, int16_t kind, int16_t type,
                   int16_t profileSamples);

// The last entry of a destination of `destSize` entries that a successful
// decodeProfile of `kind` writes, -1 for none: nothing for a raw message
// (kind 99), which leaves the destination as it was; the cloud bitmap's 128
// cells for the KR15 kinds 3 and 4; every entry it may write, samples and
// zero fill, for all other kinds.
int lastDecodedEntry(int16_t kind, int16_t profileSamples, std::size_t destSize);

}  // namespace nb
