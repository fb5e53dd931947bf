#include "link/instrument.h"

#include <optional>

#include "platform/text.h"

namespace nb {

namespace {

const std::string kSOH(1, '\x01');
const std::string kSTX(1, '\x02');
const std::string kETX(1, '\x03');
const std::string kEOT(1, '\x04');
const std::string kCRLF = "\r\n";

struct Row {
    int16_t code;
    const char* caption;
    const char* defaultInterval;
    int16_t profileSamples;
    int16_t rangeRows0;
    int16_t height1, height2, height3;
    int16_t altHeight1, altHeight2;
    int16_t tilt;  // 0 where the model's tilt is never read
    int16_t statusField;
    int16_t detectionStatus;
    int16_t alarmChar;
    // KR15 sets neither: both keep what an earlier row left.
    std::optional<int16_t> signalSum;
    std::optional<int16_t> referenceAngle;
    const std::string* startMarker;
    std::string endMarker;
};

// The visibility model's detection status and signal sum sit at 13 and 92:
// a signal sum at 82 would run into the status field at 84. Start-up and the
// type dialog both use this one pair so that the export and the instant
// values read the same positions whichever way the type was chosen.
const Row kRows[] = {
    {kKR90, "KR90", "60", 751, 751, 15, 21, 27, 15, 21, 67, 33, 12, 13, 82, 90, &kSOH, kETX + kCRLF},
    {kKR30, "KR30", "15", 255, 255, 15, 21, 27, 15, 21, 67, 33, 12, 13, 82, 0, &kSOH, kETX + kCRLF},
    {kKR15, "KR15", "12", 128, 128, 8, 20, 14, 8, 20, 0, 32, 4, 5, std::nullopt, std::nullopt, &kSTX,
     kETX + kCRLF},
    {kNX17, "NX17", "15", 1500, 257, 16, 22, 28, 16, 22, 74, 34, 13, 14, 92, 0, &kSOH, kEOT + kCRLF},
    {kNX29, "NX29", "15", 1540, 514, 16, 22, 28, 16, 22, 74, 34, 13, 14, 92, 0, &kSOH, kEOT + kCRLF},
    {kMV66, "MV66", "15", 2048, 512, 28, 34, 40, 61, 67, 0, 84, 13, 91, 92, 0, &kSTX, kCRLF + kEOT},
};

const Row* findRow(int16_t code) {
    for (const Row& r : kRows)
        if (r.code == code) return &r;
    return nullptr;
}

// Reads Message_Interval with `defaultText` and scales it by the compression
// factor. A bad text falls back to the default rather than leaving the
// interval at a value that would make every message look overdue.
int16_t readInterval(const std::string& defaultText, int16_t compress,
                     const std::function<std::string(const std::string&)>& readSetting, std::string* error) {
    const int factor = compress == 1 ? 2 : compress == 2 ? 3 : 1;
    const long long fallback = std::stoll(defaultText) * factor;
    const std::string text = readSetting ? readSetting(defaultText) : defaultText;
    const auto number = parseNumber(text);
    const auto value = number ? toInt16(*number) : std::nullopt;
    if (!value) {
        if (error)
            *error = "Message_Interval \"" + text + "\" is not a whole number from -32768 to 32767; " +
                     defaultText + " s is used.";
        return static_cast<int16_t>(fallback);
    }
    const long long scaled = static_cast<long long>(*value) * factor;
    if (scaled < -32768 || scaled > 32767) {
        if (error)
            *error = "Message_Interval \"" + text + "\" is too large for the time compression; " + defaultText +
                     " s is used.";
        return static_cast<int16_t>(fallback);
    }
    return static_cast<int16_t>(scaled);
}

}  // namespace

std::string defaultIntervalText(int16_t code) {
    const Row* r = findRow(code);
    return r ? r->defaultInterval : "";
}

bool applyInstrumentType(int16_t code, bool fromDialog, InstrumentParams& p, int16_t& messageInterval,
                         int16_t compress,
                         const std::function<std::string(const std::string& defaultText)>& readIntervalSetting,
                         std::string* conversionError) {
    const Row* r = findRow(code);
    if (!r) return false;

    p.ModelCaption = r->caption;

    if (!fromDialog)
        messageInterval = readInterval(r->defaultInterval, compress, readIntervalSetting, conversionError);
    else if (code == kNX17 || code == kNX29 || code == kMV66)
        messageInterval = readInterval("15", compress, readIntervalSetting, conversionError);
    // The dialog leaves the older family's interval as it stands.

    p.ProfileSamples = r->profileSamples;
    p.RangeRows0 = r->rangeRows0;
    p.PosHeight1 = r->height1;
    p.PosHeight2 = r->height2;
    p.PosHeight3 = r->height3;
    p.PosAltHeight1 = r->altHeight1;
    p.PosAltHeight2 = r->altHeight2;
    p.PosTilt = r->tilt;
    p.PosStatusField = r->statusField;
    p.PosDetectionStatus = r->detectionStatus;
    p.PosAlarmChar = r->alarmChar;
    if (r->signalSum) p.PosSignalSum = *r->signalSum;
    if (r->referenceAngle) p.ReferenceAngle = *r->referenceAngle;
    p.MsgStartMarker = *r->startMarker;
    p.MsgEndMarker = r->endMarker;
    return true;
}

}  // namespace nb
