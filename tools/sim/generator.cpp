/*
 * Builds simulated instrument messages as exact byte strings for six models chosen by a type
 * number: 90 and 30 (the older family), 15, 17 and 29 (the newer family), and 66. buildMessage
 * dispatches by type to one builder per family. Each builder places its fields at fixed 1-based
 * columns through Fields. The sky comes from skyOf, the status digits from statusField and the
 * backscatter samples from profileOf, whose generator is seeded from the seed and the time, so
 * equal options always give equal bytes. messageCatalogue lists the kind and variant pairs each
 * type accepts, and an unknown type or kind yields an empty string.
 */
#include "sim/generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/text.h"

namespace nb::sim {

namespace {

// Control characters that frame every message; the newer family also ends with EOT after a
// checksum.
constexpr char SOH = '\x01', STX = '\x02', ETX = '\x03', EOT = '\x04';
const std::string CRLF = "\r\n";

// Type groups: 90 and 30 share one layout, 17 and 29 share another, and 15 and 66 are handled on
// their own.
bool isOlder(int16_t t) { return t == 90 || t == 30; }
bool isNewer(int16_t t) { return t == 17 || t == 29; }

// A text built by 1-based field positions, blanks in between, so that every
// field lands exactly where the type table puts it.
struct Fields {
    std::string text;
    void put(std::size_t pos, std::string_view s) {
        // Pads with blanks up to the field's last column, so put(5, "ab") on empty text gives four
        // blanks then "ab" (length 6); a field inside existing text overwrites it without growing
        // it.
        if (text.size() < pos - 1 + s.size()) text.resize(pos - 1 + s.size(), ' ');
        text.replace(pos - 1, s.size(), s);
    }
    void put(std::size_t pos, char c) { put(pos, std::string_view(&c, 1)); }
};

std::string format(const char* fmt, long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string heightField(std::optional<double> h) {
    if (!h || *h < 0 || *h > 99999) return "/////";
    return format("%05ld", std::lround(*h));
}

// Status width in hex digits per type: 12 for the newer family, 10 for 15, 6 for 66, 8 for the
// older family.
int statusWidth(int16_t type) {
    if (isNewer(type)) return 12;
    if (type == 15) return 10;
    if (type == 66) return 6;
    return 8;
}

std::string statusField(int16_t type, const MessageOptions& o) {
    const int width = statusWidth(type);
    // Cuts or zero-pads the caller's digits to the width and replaces any non-hex character, so
    // "12G" at width 8 becomes "12000000".
    std::string digits = o.statusDigits.substr(0, static_cast<std::size_t>(width));
    digits.resize(static_cast<std::size_t>(width), '0');
    for (char& c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) c = '0';
    auto setBit = [&](int digit, int mask, bool on) {
        int v = hexValue(digits[static_cast<std::size_t>(digit)]);
        v = on ? (v | mask) : (v & ~mask);
        digits[static_cast<std::size_t>(digit)] = "0123456789ABCDEF"[v];
    };
    // The unit is carried in one status bit, forced to match o.metres whatever the caller gave:
    // bit 0 of digit 5 (older), bit 0 of digit 7 (type 15), bit 3 of digit 10 (newer).
    if (isOlder(type)) setBit(5, 1, o.metres);
    else if (type == 15) setBit(7, 1, o.metres);
    else if (isNewer(type)) setBit(10, 8, o.metres);
    // The newer family writes its status in lowercase hex.
    if (isNewer(type)) std::transform(digits.begin(), digits.end(), digits.begin(), ::tolower);
    return digits;
}

char alarmCharOf(int16_t type, const std::string& status, const MessageOptions& o) {
    // An explicit alarm character overrides the one derived from the status.
    if (o.alarmChar) return *o.alarmChar;
    // True when any digit in [from, to] is non-zero, stopping at the end of the status.
    auto any = [&](int from, int to) {
        for (int i = from; i <= to && i < static_cast<int>(status.size()); ++i)
            if (status[static_cast<std::size_t>(i)] != '0') return true;
        return false;
    };
    // The first digit group outranks the second: 'A' when any of digits 0-3 is non-zero, else 'W'
    // when any of 4-7 is, else '0'.
    if (isNewer(type)) return any(0, 3) ? 'A' : any(4, 7) ? 'W' : '0';
    if (isOlder(type)) return any(0, 1) ? 'A' : any(2, 4) ? 'W' : '0';
    if (type == 15) {
        // Type 15 reads only bit 0 of single digits: digits 0, 1 or 3 give 'A', digit 2 gives 'W'.
        auto bit = [&](int d) { return (hexValue(status[static_cast<std::size_t>(d)]) & 1) != 0; };
        return (bit(0) || bit(1) || bit(3)) ? 'A' : bit(2) ? 'W' : '0';
    }
    return '0';
}

// Height of one profile sample in the message's unit: a height row is 100 ft
// or 30 m, holding `samplesPerRow` samples.
double sampleStep(bool metres, double samplesPerRow) { return (metres ? 30.0 : 100.0) / samplesPerRow; }

// Backscatter of a plausible sky: aerosol falling off with height, noise, and
// a peak at each cloud base (or a broad return in fog).
std::vector<double> backscatter(std::size_t n, double step, const std::vector<CloudLayer>& sky,
                                std::optional<double> vv, bool metres, double cloudPeak, double aerosol, double noise,
                                std::mt19937& rng) {
    std::normal_distribution<double> gauss(0.0, noise);
    // Aerosol falls off exponentially with a scale height of 800 m or 2600 ft.
    const double scaleHeight = metres ? 800.0 : 2600.0;
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double h = static_cast<double>(i) * step;
        double v = aerosol * std::exp(-h / scaleHeight) + gauss(rng);
        for (const auto& layer : sky) {
            // A peak is at least 1.5 samples wide and widens with height: a base at 2000 ft with a
            // 100 ft step gives width 150, since 3% of 2000 is only 60.
            const double width = std::max(step * 1.5, layer.height * 0.03);
            const double d = (h - layer.height) / width;
            // Thicker layers return more: amount 1 gives 0.475 of cloudPeak, amount 8 the full
            // cloudPeak.
            const double strength = cloudPeak * (0.4 + 0.075 * layer.amount);
            // Gaussian rise below the base and slower exponential fall above it, ignored beyond 3
            // widths below and 6 above.
            if (d > -3 && d < 6) v += strength * (d < 0 ? std::exp(-d * d) : std::exp(-d));
        }
        if (vv) {
            // Vertical visibility adds a return that fades from the ground and stops at 1.5 times
            // the visibility height.
            const double d = h / std::max(*vv, step);
            if (d < 1.5) v += cloudPeak * 0.6 * std::exp(-d);
        }
        out[i] = v;
    }
    return out;
}

std::vector<double> profileOf(int16_t type, std::size_t n, double samplesPerRow, const MessageOptions& o,
                              double cloudPeak, double aerosol, double noise) {
    // Seeding from both seed and time keeps a message repeatable while successive times give
    // different noise.
    std::mt19937 rng(o.seed * 2654435761u + static_cast<uint32_t>(o.timeSeconds));
    (void)type;
    return backscatter(n, sampleStep(o.metres, samplesPerRow), skyOf(o), o.verticalVisibility, o.metres, cloudPeak,
                       aerosol, noise, rng);
}

std::string hex4(double v) {
    // Rounds, clamps to the 16-bit signed range and writes four uppercase hex digits of the two's
    // complement, so -1 gives "FFFF".
    const long x = std::clamp<long>(std::lround(v), -32768, 32767);
    return format("%04lX", x & 0xFFFF);
}

std::string hex5(double v) {
    // 20-bit two's complement; negative values stay above -65536 so that
    // they start with "f" as the instrument writes them.
    long x = std::clamp<long>(std::lround(v), -65536, 0x7FFFF);
    // Wraps negatives into 20 bits: -1 gives "fffff", -65536 gives "f0000", and the largest
    // positive gives "7ffff".
    if (x < 0) x += 1048576;
    return format("%05lx", x);
}

// Amount (3) and height (W + 1) groups; missing layers are amount 0 with
// slashes.
std::string skyGroups(const MessageOptions& o, int groups, int w) {
    const auto sky = skyOf(o);
    std::string out;
    for (int k = 0; k < groups; ++k) {
        // With vertical visibility the first group is amount 9 and the visibility in hundreds of
        // feet or tens of metres, so 500 ft gives "  9 005".
        if (k == 0 && o.verticalVisibility) {
            out += "  9 " + format(w == 4 ? "%04ld" : "%03ld", std::lround(*o.verticalVisibility / (o.metres ? 10 : 100)));
            continue;
        }
        // When the first group holds the visibility, each layer moves one group later.
        const std::size_t idx = static_cast<std::size_t>(o.verticalVisibility ? k - 1 : k);
        if (idx < sky.size()) {
            // A layer of amount 5 at 2340 ft gives "  5 023"; heights are clamped to what 3 or 4
            // digits hold.
            const long h = std::clamp<long>(std::lround(sky[idx].height / (o.metres ? 10 : 100)), 0, w == 4 ? 9999 : 999);
            out += format("%3ld", sky[idx].amount) + " " + format(w == 4 ? "%04ld" : "%03ld", h);
        } else {
            out += "  0 " + std::string(static_cast<std::size_t>(w), '/');
        }
    }
    return out;
}

struct Values {
    char detection;
    std::string h1, h2, h3;
};

// vvCode is the detection digit used for vertical visibility; type 15 passes '3' instead of the
// default '4'.
Values valuesOf(const MessageOptions& o, char vvCode = '4') {
    const auto sky = skyOf(o);
    Values v;
    if (o.verticalVisibility) {
        v.detection = vvCode;
        v.h1 = heightField(*o.verticalVisibility);
        v.h2 = heightField(*o.verticalVisibility * 0.8);
        v.h3 = "/////";
        return v;
    }
    // The detection digit counts layers but stops at three, so four layers still give '3'.
    v.detection = static_cast<char>('0' + std::min<std::size_t>(sky.size(), 3));
    v.h1 = heightField(sky.size() > 0 ? std::optional<double>(sky[0].height) : std::nullopt);
    v.h2 = heightField(sky.size() > 1 ? std::optional<double>(sky[1].height) : std::nullopt);
    v.h3 = heightField(sky.size() > 2 ? std::optional<double>(sky[2].height) : std::nullopt);
    return v;
}

// The older and the newer family open alike and differ only in the header's
// length: SOH, the header, STX, CR LF, then a line of detection status, alarm
// character, three heights and the status digits, ended by CR LF.
std::string headerAndValueLines(int16_t type, const std::string& header, const MessageOptions& o) {
    const std::string status = statusField(type, o);
    const Values v = valuesOf(o);
    // SOH takes column 1 and the header starts at 2, so a 7-character older header such as
    // "KR19023" puts STX at column 9.
    const std::size_t stx = 2 + header.size();
    Fields f;
    f.put(1, SOH);
    f.put(2, header);
    f.put(stx, STX);
    f.put(stx + 1, CRLF);
    // The value line starts after the CR LF at stx + 3, followed by the alarm character, then the
    // three heights six columns apart.
    f.put(stx + 3, v.detection);
    f.put(stx + 4, alarmCharOf(type, status, o));
    f.put(stx + 6, v.h1);
    f.put(stx + 12, v.h2);
    f.put(stx + 18, v.h3);
    f.put(stx + 24, status);
    // The closing CR LF follows the status directly, since its width varies by type.
    f.put(stx + 24 + status.size(), CRLF);
    return f.text;
}

long signalSum(const MessageOptions& o) {
    // Callers keep only the last three digits of this value.
    return 100 + static_cast<long>(o.seed % 500) + (o.verticalVisibility ? 300 : 0);
}

// ---- KR90, KR30 ----------------------------------------------------------

std::string olderMessage(int16_t type, int kind, const MessageOptions& o) {
    std::string id;
    int lines = 0;
    int skyGroupsCount = 0;  // 4 for a 33-character block, 5 for 40
    bool line2 = false;
    bool noSkyLine = false;
    switch (kind) {
    case 15: id = "23"; lines = 16; line2 = true; break;
    case 16:
        id = "73";
        lines = 16;
        line2 = true;
        // Variant 1 of kind 16 replaces the sky groups with a line of 22 slashes.
        noSkyLine = o.variant == 1;
        skyGroupsCount = noSkyLine ? 0 : 4;
        break;
    case 23: id = "24"; lines = 24; line2 = true; break;
    case 46: id = "28"; lines = 47; line2 = true; break;
    // For kind 2 the variant picks the message id; only variant 0 leaves out the instrument line.
    case 2: id = o.variant == 1 ? "33" : o.variant == 2 ? "S0" : "10"; line2 = o.variant != 0; break;
    case 60: id = "60"; skyGroupsCount = 4; break;
    case 61: id = "61"; skyGroupsCount = 5; break;
    // Kind 99 carries sky groups only for type 30.
    case 99: id = "R0"; lines = 16; line2 = true; skyGroupsCount = type == 30 ? 4 : 0; break;
    default: return {};
    }
    const std::string header = "KR1" + std::string(type == 90 ? "90" : "30") + id;  // unit id, model, message id
    std::string msg = headerAndValueLines(type, header, o);
    if (line2) {
        Fields l;
        // Without a given tilt, type 90 reports 90 and type 30 reports 0.
        const int tilt = o.tiltDegrees.value_or(type == 90 ? 90 : 0);
        l.put(43, "00100");                          // profile scale
        l.put(49, "100");                            // laser pulse energy, %
        l.put(53, "+21");                            // laser temperature
        l.put(57, "096");                            // receiver sensitivity, %
        l.put(61, format("%04ld", 120 + static_cast<long>(o.seed % 60)));  // window contamination, mV
        l.put(66, format("%3ld", tilt).substr(0, 3));  // tilt / elevation angle
        l.put(70, "0156");                           // background light
        l.put(75, "0300");                           // pulse quantity
        l.put(80, "1");                              // samples per height row
        l.put(82, format("%03ld", signalSum(o) % 1000));
        l.put(85, CRLF);
        // Fields are placed at their columns in the full line and the first 42 columns are
        // dropped, so the stored line begins with the scale.
        msg += l.text.substr(42);
    }
    if (kind == 2 && o.variant == 2) {
        msg += "LASER OK  RECEIVER OK  WINDOW OK  BLOWER OFF  HEATER ON" + CRLF;
    }
    if (lines > 0) {
        // Sixteen samples per profile line, so 16 lines use 256 samples.
        const std::size_t n = static_cast<std::size_t>(lines) * 16;
        const auto profile = profileOf(type, n, 1.0, o, 6000, 400, 12);
        for (int line = 0; line < lines; ++line) {
            std::string row = format("%03lX", line * 16);
            for (int s = 0; s < 16; ++s) row += hex4(profile[static_cast<std::size_t>(line * 16 + s)]);
            msg += row + CRLF;
        }
    }
    if (noSkyLine) msg += std::string(22, '/') + CRLF;
    if (skyGroupsCount > 0) msg += skyGroups(o, skyGroupsCount, 3) + CRLF;
    msg += std::string{ETX} + CRLF;
    return msg;
}

// ---- KR15 ----------------------------------------------------------------

std::string kr15Message(int kind, const MessageOptions& o) {
    // Only kinds 3, 4 and 99 exist for this model.
    if (kind != 3 && kind != 4 && kind != 99) return {};
    const std::string status = statusField(15, o);
    Values v = valuesOf(o, '3');
    // This model reports at most two cloud bases: its "3" means vertical
    // visibility, so a sky of three layers must not say "3".
    if (!o.verticalVisibility && v.detection > '2') v.detection = '2';
    Fields f;
    f.put(1, STX);
    f.put(2, '1');  // unit id
    f.put(4, v.detection);
    f.put(5, alarmCharOf(15, status, o));
    f.put(8, v.h1);
    f.put(14, o.verticalVisibility ? v.h2 : v.h3);  // the highest signal sits in the third value's place
    f.put(20, o.verticalVisibility ? std::string("/////") : v.h2);
    f.put(26, "00100");
    f.put(32, status);
    // Cloud bitmap: one bit pair per digit, 128 height rows.
    const auto sky = skyOf(o);
    const double step = sampleStep(o.metres, 1.0);
    auto hit = [&](int cell) {
        const double h = cell * step;
        if (o.verticalVisibility) return h <= *o.verticalVisibility;
        for (const auto& layer : sky)
            if (h >= layer.height - step / 2 && h < layer.height + step * (1 + layer.amount / 3)) return true;
        return false;
    };
    std::string bitmap;
    // Each digit covers two rows: 0xC for the even row and 0x3 for the odd one, so both rows hit
    // gives 'F'; 64 digits cover rows 0-127.
    for (int i = 1; i <= 64; ++i) bitmap += "0123456789ABCDEF"[(hit(2 * i - 2) ? 0xC : 0) | (hit(2 * i - 1) ? 0x3 : 0)];
    f.put(43, bitmap);
    // The bitmap fills columns 43-106, leaving column 107 blank before CR LF.
    f.put(108, CRLF);
    std::string msg = f.text;
    if (kind == 4) msg += skyGroups(o, 4, 3) + CRLF;
    if (kind == 99) {
        // Kind 99 adds six lines of 16 samples without the index prefix that the older family
        // uses.
        const auto profile = profileOf(15, 6 * 16, 1.0, o, 6000, 400, 12);
        for (int line = 0; line < 6; ++line) {
            std::string row;
            for (int s = 0; s < 16; ++s) row += hex4(profile[static_cast<std::size_t>(line * 16 + s)]);
            msg += row + CRLF;
        }
    }
    msg += std::string{ETX} + CRLF;
    return msg;
}

// ---- NX17, NX29 -----------------------------------------------------------

std::string newerMessage(int16_t type, int kind, const MessageOptions& o) {
    // The kind is 1700 plus the message number.
    const int number = kind - 1700;
    // The accepted numbers are 11-16, 18, 21-26 and 28; 17, 19, 20 and 27 are refused, matching
    // the catalogue.
    if (number < 11 || number > 28 || number % 10 == 0 || number % 10 == 7 || number % 10 == 9) return {};
    const int units = number % 10;
    const bool withSky = number >= 21;
    // From 21 on the message carries sky groups, and 26 and 28 use four-digit heights.
    const int w = number == 26 || number == 28 ? 4 : 3;
    int samples = 0;
    switch (units) {
    case 1: case 4: samples = 770; break;
    case 2: samples = 385; break;
    case 3: samples = 1500; break;
    case 6: samples = 1540; break;
    default: samples = 0; break;  // 5 and 8: no profile
    }
    // For example, type 29 with number 23 gives the header "NXA02923".
    const std::string header = "NXA" + std::string(type == 17 ? "017" : "029") + format("%02ld", number);
    std::string msg = headerAndValueLines(type, header, o);
    if (withSky) msg += skyGroups(o, 5, w) + CRLF;
    // Messages 25 and 28 carry only values and the sky; 15 and 18 values and
    // the instrument line.
    if (samples > 0 || !withSky) {
        // Clamped to 1-99 so the resolution fits its two columns.
        const int res = std::clamp(o.resolutionMetres, 1, 99);
        const int tilt = o.tiltDegrees.value_or(0);
        Fields l;
        l.put(1, "00100");                                               // scale, %
        l.put(7, format("%02ld", res));                                  // resolution, m
        l.put(10, format("%04ld", samples));                             // profile length
        l.put(15, "100");                                                // laser pulse energy, %
        l.put(19, "+21");                                                // laser temperature
        l.put(23, format("%03ld", 80 + static_cast<long>(o.seed % 20)));  // window transmission, %
        l.put(27, format("%3ld", tilt).substr(0, 3));                     // tilt angle
        l.put(31, "0156");                                               // background light
        l.put(36, "0300");                                               // pulse quantity
        l.put(41, "030");                                                // sample rate, MHz
        l.put(45, format("%03ld", signalSum(o) % 1000));
        l.put(48, CRLF);
        msg += l.text;
        if (samples > 0) {
            // A 30 m row holds 30 / res samples, so each sample is res metres, or 100 * res / 30
            // feet.
            const auto profile = profileOf(type, static_cast<std::size_t>(samples), 30.0 / res, o, 40000, 2500, 40);
            std::string row;
            // Five hex digits per sample plus the CR LF.
            row.reserve(static_cast<std::size_t>(samples) * 5 + 2);
            for (double x : profile) row += hex5(x);
            msg += row + CRLF;
        }
    }
    msg += ETX;
    // The checksum covers everything after SOH up to and including ETX, written as four lowercase
    // hex digits before EOT.
    msg += crcText(crc16Genibus(std::string_view(msg).substr(1)));
    msg += std::string{EOT} + CRLF;
    return msg;
}

// ---- MV66 ----------------------------------------------------------------

std::string mv66Profile(const MessageOptions& o) {
    // 2048 samples at four per height row.
    const auto p = profileOf(66, 2048, 4.0, o, 1500, 60, 8);
    std::string out;
    out.reserve(2048);
    // Each sample becomes one printable character: value / 20 rounded and clamped to 0-94, plus
    // 32, so a value of 400 gives '4'.
    for (double x : p) out += static_cast<char>(32 + std::clamp<long>(std::lround(x / 20.0), 0, 94));
    return out;
}

// The visibility model ends every message with CR LF and a line holding only
// EOT, and has no empty line anywhere: a line of one character or less would
// end the message early when a log file is read back.
std::string mv66Message(int kind, const MessageOptions& o) {
    const std::string end = CRLF + std::string{EOT};
    if (kind == 66) {
        // The profile line closes with two characters of its own (a sum of
        // the profile characters, which the program does not check), so the
        // data part from the first profile character through the EOT is the
        // 2,053 characters that tell an RD message.
        const std::string profile = mv66Profile(o);
        unsigned sum = 0;
        for (char c : profile) sum += static_cast<unsigned char>(c);
        // The closing sum is the byte sum of the profile modulo 256, in two uppercase hex digits.
        return std::string{STX} + "X1RD" + profile + format("%02lX", static_cast<long>(sum % 256)) + end;
    }
    if (kind != 38 && kind != 39) return {};
    const std::string status = statusField(66, o);
    const auto sky = skyOf(o);
    Fields f;
    f.put(1, STX);
    f.put(2, "X1TA0");
    // Column 7 tells the two value kinds apart: '8' for kind 38, '1' for kind 39.
    f.put(7, kind == 38 ? '8' : '1');
    f.put(8, CRLF);
    // The detection status stands at both places the type table may read.
    const char detection = o.verticalVisibility ? '4' : static_cast<char>('0' + std::min<std::size_t>(sky.size(), 3));
    f.put(12, detection);
    f.put(13, detection);
    f.put(46, "VIS " + format("%05ld", 20000 + static_cast<long>(o.seed % 5000)));
    if (o.verticalVisibility) {
        f.put(28, "/////");
        f.put(34, "/////");
        f.put(40, "/////");
        // With vertical visibility the three cloud heights are slashes, and the visibility and 80%
        // of it go to columns 61 and 67.
        f.put(61, heightField(*o.verticalVisibility));
        f.put(67, heightField(*o.verticalVisibility * 0.8));
    } else {
        const Values v = valuesOf(o);
        f.put(28, v.h1);
        f.put(34, v.h2);
        f.put(40, v.h3);
        f.put(61, "/////");
        f.put(67, "/////");
    }
    f.put(74, "UNIT");
    f.put(78, o.metres ? 'm' : 'f');
    f.put(80, "ST");
    f.put(84, status);
    f.put(91, alarmCharOf(66, status, o));
    f.put(92, format("%03ld", signalSum(o) % 1000));
    std::string msg = f.text;
    // Kind 39 adds the sample count and the profile line after the values.
    if (kind == 39) msg += CRLF + "2048" + CRLF + mv66Profile(o);
    return msg + end;
}

}  // namespace

std::vector<CloudLayer> skyOf(const MessageOptions& o) {
    if (o.layers) {
        // Given layers are used as they are, at most the first five.
        std::vector<CloudLayer> sky(o.layers->begin(), o.layers->begin() + std::min<std::size_t>(o.layers->size(), 5));
        return sky;
    }
    // A made-up sky: zero to three layers whose bases wander slowly.
    std::mt19937 rng(o.seed);
    // The seed alone fixes the count (0-3), the bases and the amounts; the time only moves the
    // bases.
    const int count = static_cast<int>(rng() % 4);
    std::vector<CloudLayer> sky;
    double base = o.metres ? 300 : 1000;
    for (int i = 0; i < count; ++i) {
        // Each starting base lies 1000-5999 ft (300-1799 m) above the previous one.
        base += (o.metres ? 300 : 1000) + static_cast<double>(rng() % (o.metres ? 1500 : 5000));
        const double period = 600.0 + rng() % 3000;
        // Each base swings by up to 15% over a period of 600-3599 s, and the layer index shifts
        // the phase.
        const double drift = base * 0.15 * std::sin(o.timeSeconds / period * 2 * M_PI + i);
        const double step = o.metres ? 10 : 10;
        // Heights are rounded to a multiple of 10 and amounts run from 1 to 8.
        sky.push_back({std::round((base + drift) / step) * step, 1 + static_cast<int>(rng() % 8)});
    }
    return sky;
}

std::vector<CatalogueEntry> messageCatalogue(int16_t type) {
    // Entries are kind, variant and the label shown for them.
    if (isOlder(type))
        return {{15, 0, "23"}, {16, 0, "73"}, {16, 1, "73n"}, {23, 0, "24"}, {46, 0, "28"}, {2, 0, "10"},
                {2, 1, "33"},  {2, 2, "S0"},  {60, 0, "60"},  {61, 0, "61"}, {99, 0, "R"}};
    if (type == 15) return {{3, 0, "3"}, {4, 0, "6"}, {99, 0, "R"}};
    if (isNewer(type)) {
        std::vector<CatalogueEntry> out;
        for (int n : {11, 12, 13, 14, 15, 16, 18, 21, 22, 23, 24, 25, 26, 28})
            out.push_back({static_cast<int16_t>(1700 + n), 0, std::to_string(n)});
        return out;
    }
    if (type == 66) return {{66, 0, "RD"}, {38, 0, "TA8"}, {39, 0, "TA"}};
    return {};
}

// An unknown type gives an empty string, as an unknown kind does in each builder.
std::string buildMessage(int16_t type, int kind, const MessageOptions& options) {
    if (isOlder(type)) return olderMessage(type, kind, options);
    if (type == 15) return kr15Message(kind, options);
    if (isNewer(type)) return newerMessage(type, kind, options);
    if (type == 66) return mv66Message(kind, options);
    return {};
}

uint16_t crc16Genibus(std::string_view bytes) {
    // CRC-16 taken most significant bit first, with start value 0xFFFF, polynomial 0x1021 and the
    // result inverted.
    uint16_t crc = 0xFFFF;
    for (unsigned char c : bytes) {
        crc ^= static_cast<uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return static_cast<uint16_t>(crc ^ 0xFFFF);
}

std::string crcText(uint16_t crc) { return format("%04lx", crc); }

std::string statusReport(int16_t type, const MessageOptions& o) {
    const std::string status = statusField(type, o);
    const auto sky = skyOf(o);
    std::string model = type == 90 ? "KR90" : type == 30 ? "KR30" : type == 15 ? "KR15" : type == 17 ? "NX17"
                      : type == 29 ? "NX29" : type == 66 ? "MV66" : "?";
    std::string r;
    auto line = [&](const std::string& s) { r += s + CRLF; };
    // The report opens with an empty line, and each line ends with CR LF.
    line("");
    line(model + " STATUS   UNIT 1   SOFTWARE LEVEL 2.04");
    line("ALARM/WARNING/STATUS    " + status);
    line(std::string("UNITS                   ") + (o.metres ? "METERS" : "FEET"));
    line("LASER PULSE ENERGY      100 %");
    line("LASER TEMPERATURE       +21 C");
    line("LASER LIFE TIME         " + format("%ld", 2800 + static_cast<long>(o.seed % 900)) + " DAYS");
    line("RECEIVER SENSITIVITY    096 %");
    line("WINDOW CONTAMINATION    " + format("%04ld", 120 + static_cast<long>(o.seed % 60)) + " MV");
    line("TILT ANGLE              " + format("%ld", o.tiltDegrees.value_or(type == 90 ? 90 : 0)) + " DEG");
    line("INTERNAL TEMPERATURE    +24 C");
    line("SUPPLY VOLTAGE          12.1 V");
    line("BLOWER                  OFF");
    line("INTERNAL HEATER         ON");
    // Counts every layer of the sky, up to five, unlike the detection digit, which stops at three.
    line("DETECTED LAYERS         " + std::to_string(sky.size()));
    return r;
}

// Only the six model numbers map to a type; any other gives nullopt.
std::optional<int16_t> typeFromModel(int model) {
    switch (model) {
    case 90: case 30: case 15: case 17: case 29: case 66: return static_cast<int16_t>(model);
    default: return std::nullopt;
    }
}

}  // namespace nb::sim
