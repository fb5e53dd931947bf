/*
 * Classifies one message text by instrument type, the length of its data part and a two-character
 * id, giving a kind code, the Errors panel text and colour, the cloud-hit switch and the new
 * samples per row. identifyMessageInPlace first chooses where the data part starts, then hands its
 * length to the family's kind table, then derives samples per row from that family's own field.
 * identifyMessage runs the same steps and adds a copy of the data part.
 */
#include "link/identify.h"

#include <algorithm>

#include "link/instrument.h"
#include "platform/text.h"

namespace nb {

namespace {

// One table entry: the kind code, its panel text, and whether the kind switches the view to cloud
// hit.
struct Kind {
    int16_t code;
    const char* text;
    bool cloudHit;
};

// Code -1 is returned by every table when length and id do not match, and panelRed is derived from
// it.
constexpr Kind kInvalid{-1, "Not Valid Msg", false};

// Older family (KR90, KR30 and unknown codes); id = the two characters at 7.
Kind olderKind(size_t length, const std::string& id) {
    // A known length with the wrong id is invalid at once rather than falling through to the id
    // tests: length 1107 with id "10" gives -1, not kind 2.
    switch (length) {
        case 1107: return id == "23" ? Kind{15, "Msg2, No Errors", false} : kInvalid;
        case 1131: return id == "73" ? Kind{16, "Msg 7, No SkyC", false} : kInvalid;
        case 1137: return id == "73" ? Kind{16, "Msg 7, No Errors", false} : kInvalid;
        case 1659: return id == "24" ? Kind{23, "Msg 2, No Errors", false} : kInvalid;
        case 3246: return id == "28" ? Kind{46, "Msg 2, No Errors", false} : kInvalid;
        default: break;
    }
    if (id == "10") return {2, "Msg 1", true};
    if (id == "60") return {60, "Msg 6", true};
    if (id == "61") return {61, "Msg 61", true};
    if (id == "33") return {2, "Msg 3", true};
    if (id == "S0") return {2, "MSG Status", true};
    return kInvalid;
}

// Newer family and the visibility model; id = the two characters at 8.
Kind newerKind(size_t length, const std::string& id, std::string_view text) {
    // Lengths are those of the data part; length 2053 and the "TA" test read the header through
    // the whole text instead of the id.
    switch (length) {
        case 1945: return id == "12" ? Kind{1712, "Msg12, No Errors", false} : kInvalid;
        case 1982: return id == "22" ? Kind{1722, "Msg22, No Errors", false} : kInvalid;
        case 2053: return mid(text, 4, 2) == "RD" ? Kind{66, "RD, No Errors", false} : kInvalid;
        case 3870:
            if (id == "11") return {1711, "Msg11, No Errors", false};
            if (id == "14") return {1714, "Msg14, No Errors", false};
            return kInvalid;
        case 3907:
            if (id == "21") return {1721, "Msg21, No Errors", false};
            if (id == "24") return {1724, "Msg24, No Errors", false};
            return kInvalid;
        case 7520: return id == "13" ? Kind{1713, "Msg13, No Errors", false} : kInvalid;
        case 7557: return id == "23" ? Kind{1723, "Msg23, No Errors", false} : kInvalid;
        case 7720: return id == "16" ? Kind{1716, "Msg16, No Errors", false} : kInvalid;
        case 7762: return id == "26" ? Kind{1726, "Msg26, No Errors", false} : kInvalid;
        default: break;
    }
    if (id == "15") return {1715, "Msg15, No Errors", true};
    if (id == "18") return {1718, "Msg18, No Errors", true};
    if (id == "25") return {1725, "Msg25, No Errors", true};
    if (id == "28") return {1728, "Msg28, No Errors", true};
    if (mid(text, 4, 2) == "TA") {
        if (mid(text, 7, 1) == "8") return {38, "TA, No Errors", false};
        return {39, "RD, No Errors", false};
    }
    return kInvalid;
}

// The two lengths of each KR15 kind are the live text (leading blank) and the
// same message read from a file (no blank).
Kind kr15Kind(std::string_view text) {
    const size_t n = text.size();
    // Texts shorter than 42 characters, where the data part starts, or with "KR" at position 2 are
    // invalid before any length is tried.
    if (n < 42 || mid(text, 2, 2) == "KR") return kInvalid;
    if (n == 142 || n == 143) return {4, "Msg6, No Errors", false};
    if (n == 112 || n == 113) return {3, "Msg3, No Errors", false};
    if (n > 400) return {99, "RAW_MESSAGE", false};
    return kInvalid;
}

bool isDigit(const std::string& c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

double newerSamplesPerRow(std::string_view text, int16_t kind) {
    // The resolution field moves with the header: "2" at 8 then "6" at 9 shifts it by 42, "5" by
    // none, any other by 37. For example, a resolution "10" gives 30 / 10 = 3 samples per row.
    int offset = 0;
    if (mid(text, 8, 1) == "2") {
        const std::string c9 = mid(text, 9, 1);
        if (c9 == "6")
            offset = 42;
        else if (c9 != "5")
            offset = 37;
    }
    // An invalid kind resets to one sample per row rather than keeping the caller's value.
    if (kind == -1) return 1.0;
    const auto resolution = parseNumber(mid(text, 54 + offset, 2));
    // A resolution that reads as zero would divide by zero; one sample per
    // row keeps the profile drawable instead of losing the message.
    if (!resolution || *resolution == 0.0) return 1.0;
    return 30.0 / *resolution;
}

}  // namespace

Identification identifyMessageInPlace(std::string_view text, int16_t type, int16_t startOfInformation,
                                      double currentSamplesPerRow) {
    Identification out;
    out.samplesPerRow = currentSamplesPerRow;
    const bool newer = isNewerFamily(type);
    // The data part from 1-based position `pos` to the end, as mid takes it.
    auto dataFrom = [&](long pos) {
        // Positions below 1 count as 1; a start at or past the end leaves dataStart and dataSize
        // at 0, so the tables see length 0 and only the id tests can match.
        const auto start = static_cast<std::size_t>(std::max(pos, 1L) - 1);
        if (start >= text.size()) return;
        out.dataStart = start;
        out.dataSize = text.size() - start;
    };

    Kind kind = kInvalid;
    if (type == kKR15) {
        kind = kr15Kind(text);
        if (kind.code != -1) dataFrom(42);
    } else {
        const long start = startOfInformation;
        // A newer-family text with "25" at 8 keeps the empty data part, so the length switch is
        // skipped and id "25" yields 1725.
        if ((mid(text, 8, 2) != "25" || !newer) && static_cast<long>(text.size()) > start && type != kMV66)
            dataFrom(start);
        else if (type == kMV66 && text.size() >= 201)
            dataFrom(6);

        if (newer || type == kMV66) {
            kind = newerKind(out.dataSize, mid(text, 8, 2), text);
        } else {
            // Only older-family types reach here; MV66 was sent to the newer table above.
            if (mid(text, 7, 1) == "R") {
                // A raw message ends identification: the rows per sample and the
                // log-failure check stay as they are.
                out.kind = 99;
                out.panelText = "RAW_MESSAGE";
                out.checkSaveError = false;
                return out;
            }
            kind = olderKind(out.dataSize, mid(text, 7, 2));
        }
    }

    out.kind = kind.code;
    out.panelText = kind.text;
    out.panelRed = kind.code == -1;
    out.switchToCloudHit = kind.cloudHit;

    if (newer) {
        out.samplesPerRow = newerSamplesPerRow(text, kind.code);
    } else {
        // The digit at 80 sets samples per row only for a valid kind: KR30 takes it directly,
        // except that 0 and 5 mean 1 (for example "3" gives 3), and other older types take 1. A
        // non-digit keeps the current value, and MV66 is forced to 4 even for an invalid kind.
        const std::string c80 = mid(text, 80, 1);
        if (kind.code != -1 && isDigit(c80)) {
            if (type == kKR30) {
                const int d = c80[0] - '0';
                out.samplesPerRow = (d == 0 || d == 5) ? 1.0 : d;
            } else {
                out.samplesPerRow = 1.0;
            }
        }
        if (type == kMV66) out.samplesPerRow = 4.0;
    }
    return out;
}

Identification identifyMessage(std::string_view text, int16_t type, int16_t startOfInformation,
                               double currentSamplesPerRow) {
    Identification out = identifyMessageInPlace(text, type, startOfInformation, currentSamplesPerRow);
    // With dataSize 0 the copy is empty.
    out.dataPart = std::string(text.substr(out.dataStart, out.dataSize));
    return out;
}

}  // namespace nb
