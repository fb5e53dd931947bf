#include "link/decode.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "link/instrument.h"
#include "platform/text.h"

namespace nb {

namespace {

struct Layout {
    int lastLine;  // lines 0..lastLine; -1 none
    int samples;   // per line
    int width;     // characters per sample
    int fixedOffset;  // start offset of the single line; -1: 69 x line + 3
};

Layout layoutOf(int16_t kind) {
    switch (kind) {
        case 1711: case 1714: return {0, 770, 5, 10};
        case 1721: case 1724: return {0, 770, 5, 47};
        case 1712: return {0, 385, 5, 10};
        case 1722: return {0, 385, 5, 47};
        case 1713: return {0, 1500, 5, 10};
        case 1723: return {0, 1500, 5, 47};
        case 1716: return {0, 1540, 5, 10};
        case 1726: return {0, 1540, 5, 52};
        case 1715: case 1718: case 1725: case 1728: return {2, 16, 4, -1};
        case 16: return {15, 16, 4, -1};
        case 38: return {0, 16, 4, 10};
        case 39: return {0, 2048, 1, 97};
        case 66: return {0, 2048, 1, 0};
        default: return {kind, 16, 4, -1};  // older family: one line per kind number
    }
}

// Digit values of every byte, -1 for a non-digit: one load per character
// instead of three range tests, which matters at a few thousand samples per
// message.
constexpr std::array<int8_t, 256> makeHexTable() {
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9')
            t[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            t[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            t[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
        else
            t[static_cast<size_t>(c)] = -1;
    }
    return t;
}

constexpr std::array<int8_t, 256> kHexDigit = makeHexTable();

inline int hexDigit(char c) { return kHexDigit[static_cast<unsigned char>(c)]; }

// The characters of 1-based `pos`, at most `len` of them, as a view into the
// text: empty past the end, shortened at the end, like the string helper
// `mid` but without a copy per sample.
inline std::string_view fieldAt(std::string_view text, long pos, long len) {
    const auto start = static_cast<size_t>(pos - 1);
    if (start >= text.size()) return {};
    return text.substr(start, static_cast<size_t>(len));
}

// Newer family: five hexadecimal digits, an f/F lead makes the number
// negative (the characters are read as if prefixed with "fff" into a 32-bit
// two's-complement word, otherwise with "000"). A character that is not a
// hexadecimal digit is a failure. A field cut short by the end of the text is
// read the same way from the characters there are; none at all reads as 0.
inline bool readNewerSample(std::string_view field, int32_t& out) {
    const char* p = field.data();
    if (field.size() == 5) {
        // The whole-field case, which is every sample of a complete message.
        const int d0 = hexDigit(p[0]), d1 = hexDigit(p[1]), d2 = hexDigit(p[2]), d3 = hexDigit(p[3]),
                  d4 = hexDigit(p[4]);
        if ((d0 | d1 | d2 | d3 | d4) < 0) return false;
        const uint32_t lead = d0 == 15 ? 0xfff00000u : 0u;  // an f or F leads
        out = static_cast<int32_t>(lead | static_cast<uint32_t>(d0) << 16 | static_cast<uint32_t>(d1) << 12 |
                                   static_cast<uint32_t>(d2) << 8 | static_cast<uint32_t>(d3) << 4 |
                                   static_cast<uint32_t>(d4));
        return true;
    }
    const bool negative = !field.empty() && (p[0] == 'f' || p[0] == 'F');
    uint32_t value = negative ? 0xfffu : 0u;
    for (char c : field) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int32_t readOlderHexField(std::string_view field) {
    uint16_t value = 0;
    int digits = 0;
    for (char c : field) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        const int d = hexDigit(c);
        if (d < 0 || digits == 4) break;
        value = static_cast<uint16_t>((value << 4) | d);
        ++digits;
    }
    return static_cast<int16_t>(value);
}

std::optional<int> decodeProfile(std::string_view dataPart, std::span<int32_t> dest, int16_t kind, int16_t type,
                                 int16_t profileSamples) {
    // The last entry this decode may write: a layout longer than the
    // destination (a 1540-sample message while a 1500-sample type is chosen)
    // loses its surplus rather than running off the end.
    const long limit = std::min<long>(profileSamples, static_cast<long>(dest.size()) - 1);
    auto put = [&](long k, int32_t v) {
        if (k >= 0 && k <= limit) dest[static_cast<size_t>(k)] = v;
    };

    if (kind == 99) return -1;

    if (kind == 3 || kind == 4) {
        for (int i = 1; i <= 64; ++i) {
            const auto at = static_cast<size_t>(i + 1);
            const int d = at < dataPart.size() ? std::max(0, hexDigit(dataPart[at])) : 0;
            put(2L * i - 2, (d & 0xC) ? 1000 : 0);
            put(2L * i - 1, (d & 0x3) ? 1000 : 0);
        }
        return static_cast<int>(std::clamp(limit, -1L, 127L));
    }

    const Layout lay = layoutOf(kind);
    const bool newerReader = isNewerFamily(type) && lay.lastLine == 0;
    const bool characterCodes = kind == 39 || kind == 66;
    long k = 0;

    if (newerReader && !characterCodes) {
        // The single line of five-digit samples that makes up nearly every
        // newer-family message, on its own so the per-sample loop carries no
        // layout or reader choice; the bound on the entries is taken once.
        const long offset = lay.fixedOffset >= 0 ? lay.fixedOffset : 3;
        const long last = std::min<long>(lay.samples, limit + 1);
        if (lay.width == 5 && last > 0 && offset + last * 5 <= static_cast<long>(dataPart.size())) {
            // Every field whole inside the text: straight through it.
            const char* p = dataPart.data() + offset;
            int32_t* out = dest.data();
            for (; k < last; ++k, p += 5) {
                if (!readNewerSample(std::string_view(p, 5), out[k])) return std::nullopt;
            }
        }
        for (; k < last; ++k) {
            int32_t value = 0;
            if (!readNewerSample(fieldAt(dataPart, offset + 1 + k * lay.width, lay.width), value)) return std::nullopt;
            dest[static_cast<size_t>(k)] = value;
        }
        for (long i = k; i <= limit; ++i) dest[static_cast<size_t>(i)] = 0;
        return static_cast<int>(std::max(limit, -1L));
    }

    for (int line = 0; line <= lay.lastLine; ++line) {
        const long offset = lay.fixedOffset >= 0 ? lay.fixedOffset : 69L * line + 3;
        for (int s = 0; s < lay.samples; ++s) {
            if (k > limit) break;  // nothing more of this line can be kept
            const long pos = offset + 1 + static_cast<long>(s) * lay.width;
            const std::string_view field = fieldAt(dataPart, pos, lay.width);
            int32_t value = 0;
            if (newerReader) {
                if (!readNewerSample(field, value)) return std::nullopt;
            } else if (characterCodes) {
                if (field.empty()) return std::nullopt;  // data part too short
                value = (static_cast<unsigned char>(field[0]) - 32) * 20;
            } else {
                value = readOlderHexField(field);
            }
            put(k, value);
            ++k;
        }

        if (characterCodes) {
            const long S = lay.samples;
            auto at = [&](long i) -> int64_t {
                return i >= 0 && i < static_cast<long>(dest.size()) ? dest[static_cast<size_t>(i)] : 0;
            };
            int64_t sum = 0;
            for (long i = 1; i <= S; ++i) sum += at(i);
            const double mean = static_cast<double>(sum) / static_cast<double>(S);
            for (long i = 20; i <= S; ++i) {
                if (at(i) < 1) {
                    const double v = -mean * (1.0 + 2.0 * static_cast<double>(i) / static_cast<double>(S));
                    put(i, toInt32(v).value_or(0));
                }
            }
        }

        if (k >= profileSamples || k > limit) break;
    }

    for (long i = k; i <= limit; ++i) dest[static_cast<size_t>(i)] = 0;
    return static_cast<int>(std::max(limit, -1L));
}

}  // namespace nb
