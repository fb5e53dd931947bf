#include "link/decode.h"

#include <algorithm>
#include <cstdint>
#include <optional>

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

// Newer family: five hexadecimal digits, an f/F lead makes the number
// negative (the characters are read as if prefixed with "fff" into a 32-bit
// two's-complement word, otherwise with "000"). A character that is not a
// hexadecimal digit is a failure.
std::optional<int32_t> readNewerSample(std::string_view field) {
    const bool negative = !field.empty() && (field[0] == 'f' || field[0] == 'F');
    uint32_t value = negative ? 0xfffu : 0u;
    for (char c : field) {
        const int d = hexValue(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t readOlderHexField(std::string_view field) {
    uint16_t value = 0;
    int digits = 0;
    for (char c : field) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        const int d = hexValue(c);
        if (d < 0 || digits == 4) break;
        value = static_cast<uint16_t>((value << 4) | d);
        ++digits;
    }
    return static_cast<int16_t>(value);
}

bool decodeProfile(std::string_view dataPart, std::span<int32_t> dest, int16_t kind, int16_t type,
                   int16_t profileSamples) {
    // The last entry this decode may write: a layout longer than the
    // destination (a 1540-sample message while a 1500-sample type is chosen)
    // loses its surplus rather than running off the end.
    const long limit = std::min<long>(profileSamples, static_cast<long>(dest.size()) - 1);
    auto put = [&](long k, int32_t v) {
        if (k >= 0 && k <= limit) dest[static_cast<size_t>(k)] = v;
    };

    if (kind == 99) return true;

    if (kind == 3 || kind == 4) {
        for (int i = 1; i <= 64; ++i) {
            const std::string c = mid(dataPart, i + 2, 1);
            const int d = c.empty() ? 0 : std::max(0, hexValue(c[0]));
            put(2L * i - 2, (d & 0xC) ? 1000 : 0);
            put(2L * i - 1, (d & 0x3) ? 1000 : 0);
        }
        return true;
    }

    const Layout lay = layoutOf(kind);
    const bool newerReader = isNewerFamily(type) && lay.lastLine == 0;
    const bool characterCodes = kind == 39 || kind == 66;
    long k = 0;

    for (int line = 0; line <= lay.lastLine; ++line) {
        const long offset = lay.fixedOffset >= 0 ? lay.fixedOffset : 69L * line + 3;
        for (int s = 0; s < lay.samples; ++s) {
            if (k > limit) break;  // nothing more of this line can be kept
            const long pos = offset + 1 + static_cast<long>(s) * lay.width;
            const std::string field = mid(dataPart, pos, lay.width);
            int32_t value = 0;
            if (newerReader) {
                const auto v = readNewerSample(field);
                if (!v) return false;
                value = *v;
            } else if (characterCodes) {
                if (field.empty()) return false;  // data part too short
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
    return true;
}

}  // namespace nb
