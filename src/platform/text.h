#pragma once
// Byte-string helpers shared by the whole program. Serial data, log files and
// settings files are Latin-1 byte streams kept in std::string; positions are
// 1-based as the instrument documentation counts them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nb {

// Up to `len` characters from 1-based position `pos`; whatever exists, never
// past the end, never throws. len < 0 means "to the end". pos < 1 counts as 1.
std::string mid(std::string_view text, long pos, long len = -1);

// 1-based position of the first `what` in `text` at or after `start`; 0 when
// absent. An empty `what` is found at `start` (when start is inside the text
// or just past it), as the instrument framing relies on.
long inStr(std::string_view text, std::string_view what, long start = 1);

// Optional blanks, optional sign, digits with at most one '.', optional
// exponent, optional blanks. The empty string is not numeric.
bool isNumeric(std::string_view text);
std::optional<double> parseNumber(std::string_view text);

// Nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// Rounded (half-even) and range-checked stores into 16/32-bit integers.
std::optional<int16_t> toInt16(double value);
std::optional<int32_t> toInt32(double value);
int16_t clampInt16(long long value);

// A number written "with a leading blank": one blank before a non-negative
// number, the minus sign before a negative one.
std::string withLeadingBlank(long long value);

// Value 0..15 of one hexadecimal digit, -1 when the character is none.
int hexValue(char c);

std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);

}  // namespace nb
