/*
 * Implements 1-based substring and search on byte strings, a strict number grammar with a fast
 * path for short whole numbers, and half-even rounding with range-checked integer stores. Case
 * mapping goes through the C library's tolower and toupper, byte by byte.
 */
#include "platform/text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace nb {

std::string mid(std::string_view text, long pos, long len) {
    if (pos < 1) pos = 1;
    // pos is at least 1 here, so the cast never wraps. For mid("ABCDE", 2, 3): start 1, avail 4, n
    // 3, giving "BCD"; a len of 10 is cut to avail and gives "BCDE".
    const auto start = static_cast<size_t>(pos - 1);
    if (start >= text.size() || len == 0) return {};
    const size_t avail = text.size() - start;
    const size_t n = (len < 0 || static_cast<size_t>(len) > avail) ? avail : static_cast<size_t>(len);
    return std::string(text.substr(start, n));
}

long inStr(std::string_view text, std::string_view what, long start) {
    if (start < 1) start = 1;
    const auto from = static_cast<size_t>(start - 1);
    // `from == size` is allowed, so an empty `what` is found just past the end: inStr("AB", "", 3)
    // returns 3, while a start of 4 returns 0.
    if (from > text.size()) return 0;
    const size_t p = text.find(what, from);
    return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks around it: the only blanks a number may hold.
std::string_view withoutBlanksAround(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

bool isNumeric(std::string_view text) {
    const std::string_view s = withoutBlanksAround(text);
    const size_t n = s.size();
    if (n == 0) return false;
    size_t i = 0;
    // At most one sign, then digits and points. "." and "+." fail on the digit count, while "5."
    // and ".5" pass.
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    // The exponent needs at least one digit: "1e" and "1e+" are not numeric, "1e+5" is.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    // Anything left over, such as a second '.' or a letter, makes the text not numeric.
    return i == n;
}

std::optional<double> parseNumber(std::string_view text) {
    if (!isNumeric(text)) return std::nullopt;
    // A whole number of up to 15 digits (the heights and counts of every
    // message) is exact in a double, so it is read here, as strtod would read
    // it, without strtod's general machinery: every message passes several.
    const std::string_view s = withoutBlanksAround(text);
    size_t i = 0;
    const size_t n = s.size();
    const bool negative = s[i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    // The limit counts characters after the sign, so it keeps `whole` below 10^15, which a double
    // holds exactly. Text holding a '.' or an exponent stops the loop with k < n and goes on to
    // strtod.
    if (n - i <= 15) {
        long long whole = 0;
        size_t k = i;
        for (; k < n && s[k] >= '0' && s[k] <= '9'; ++k) whole = whole * 10 + (s[k] - '0');
        // "-0" stays the negative zero strtod makes of it.
        if (k == n) return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    const std::string copy(s);
    // strtod is locale-dependent for the decimal point; the program pins the
    // C locale at start, and the grammar above admits only '.'.
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    // An overflow such as "1e999" becomes infinity and is rejected; an underflow stays finite and
    // is returned.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double fl = std::floor(value);
    const double diff = value - fl;
    if (diff < 0.5) return fl;
    if (diff > 0.5) return fl + 1.0;
    // For example, 2.5 gives fl 2 and fmod 0, so 2; 3.5 gives fl 3, so 4; -2.5 gives fl -3, fmod
    // -1, so -2.
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

std::optional<int16_t> toInt16(double value) {
    const double r = roundHalfEven(value);
    // Checked after rounding: 32767.4 stores as 32767, but 32767.5 rounds to the even 32768 and is
    // rejected. NaN passes through roundHalfEven unchanged and fails isfinite.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> toInt32(double value) {
    const double r = roundHalfEven(value);
    // The same order as toInt16: -2147483648.5 rounds to the even -2147483648 and is accepted.
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

int16_t clampInt16(long long value) {
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(value);
}

std::string withLeadingBlank(long long value) {
    std::string text = std::to_string(value);
    // 5 gives " 5", 0 gives " 0", -5 gives "-5".
    if (value >= 0) text.insert(text.begin(), ' ');
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps Latin-1 bytes above 127, which are negative as char, within
    // tolower's defined input range.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace nb
