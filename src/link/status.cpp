/*
 * Splits the instrument's hexadecimal status field into digits and turns their set bits into text
 * lines for the status window. decodeStatusDigits fills a StatusDigitArray, one entry per hex
 * character. Constant tables then map each digit's four bits to texts, chosen by instrument
 * family. buildStatusText starts with the message-interval line and appends alarm, warning and
 * status lines, joined by CR through appendLine. statusTextOf copies the needed fields out of the
 * settings, current message and link records into a StatusTextInput and builds the same text.
 */
#include "link/status.h"

#include "link/instrument.h"
#include "platform/text.h"

namespace nb {

namespace {

// Texts of one digit's bits, mask 8, 4, 2, 1.
using DigitTexts = std::array<const char*, 4>;
// Column m of every DigitTexts row belongs to kMasks[m], so column 0 is bit 8 and column 3 is bit
// 1.
constexpr int kMasks[4] = {8, 4, 2, 1};

// Row r is read from digit r, so these eight rows cover digits 0..7 of the newer family.
constexpr DigitTexts kNewerAlarms[8] = {
    {"Transmitter shut-off (A)", "Transmitter failure (A)", "Receiver failure (A)", "voltage failure (A)"},
    {"Alignment failure (A)", "Memory Error (A)", "Light path obstruction (A)", "Receiver saturation (A)"},
    {"(Unknown b39) (A)", "(Unknown b38) (A)", "(Unknown b37) (A)", "(Unknown b36) (A)"},
    {"(Unknown b35) (A)", "(Unknown b34) (A)", "Coaxial cable failure (A)", "Ceilometer engine board failure (A)"},
    {"Window contamination (W)", "Battery voltage low (W)", "Transmitter expires (W)", "High Humidity (W)"},
    {"(Unknown b27) (W)", "Blower failure (W)", "(Unknown b25) (W)", "Humidity sensor failure (W)"},
    {"Heater fault (W)", "High background radiance (W)", "Ceilometer engine board failure (W)",
     "Battery failure (W)"},
    {"Laser monitor failure (W)", "Receiver Warning (W)", "Tilt angle > 45 deg warning (W)", "(Unknown b16) (W)"},
};

// Rows for digits 0..4 only; buildStatusText reads these families' status bits from digits 5..7.
constexpr DigitTexts kOlderAlarms[5] = {
    {"Laser Temperature shut-off (A)", "Laser Failure (A)", "Receiver failure (A)", "Voltage failure (A)"},
    {"Profile Error (A)", "b26 Unknown (A)", "b25 Unknown (A)", "b24 Unknown (A)"},
    {"Window contaminated (W)", "Battery low (W)", "Laser power low (W)", "Laser temperature high or low (W)"},
    {"Internal temperature high or low (W)", "Voltage high or low (W)", "Relative Humidity is > 85% (W)",
     "Receiver optical cross-talk compensation poor (W)"},
    {"Blower suspect (W)", "Profile Warning (W)", "b13 Unknown (W)", "b12 Unknown (W)"},
};

// Indexed by digit, and only mask 1 of each digit is tested. Entry 7 is null because digit 7
// always produces a unit line, set or not.
constexpr const char* kKR15Bits[10] = {"HARDWARE ALARM ", "SUPPLY VOLTAGE ALARM", "LASER POWER LOW",
                                       "TEMPERATURE ALARM", "SOLAR SHUTTER ON", "BLOWER ON",
                                       "HEATER ON", nullptr,  // the unit line, set or not
                                       "SAVING MODE ON",  "POLLING MODE ON"};

// The digit index must be within 0..11; the array is not bounds-checked here.
bool bit(const StatusDigitArray& d, int digit, int mask) { return (d[static_cast<size_t>(digit)] & mask) != 0; }

// Appends the texts of the set bits of `rows`, starting at digit `first`.
template <size_t N>
std::string setBitTexts(const StatusDigitArray& d, const DigitTexts (&rows)[N], int first, std::string text) {
    // Rows are walked in order and masks from 8 down to 1. For example, digit 1 holding 0x5 sets
    // masks 4 and 1, adding rows[1][1] and then rows[1][3].
    for (size_t r = 0; r < N; ++r)
        for (int m = 0; m < 4; ++m)
            if (bit(d, first + static_cast<int>(r), kMasks[m])) text = appendLine(text, rows[r][m]);
    return text;
}

}  // namespace

// Reads 8 characters by default, 10 for KR15 and 12 for the newer family; that check comes last,
// so it decides whenever it holds. For example, the field "0A" gives entries 0 and 10. Entries
// 2..7 get 0, because mid returns nothing past the field's end.
void decodeStatusDigits(std::string_view field, int16_t type, StatusDigitArray& digits) {
    size_t count = 8;
    if (type == kKR15) count = 10;
    if (isNewerFamily(type)) count = 12;
    for (size_t i = 0; i < count; ++i) {
        const std::string c = mid(field, static_cast<long>(i) + 1, 1);
        const int v = c.empty() ? -1 : hexValue(c[0]);
        digits[i] = static_cast<int16_t>(v < 0 ? 0 : v);
    }
}

// Lines are separated by CR alone, with no line feed.
std::string appendLine(const std::string& text, const std::string& line) {
    if (text.empty()) return line;
    return text + "\r" + line;
}

// Every type outside the newer family is read with the older table, starting at digit 0.
std::string getAlarmWarningText(int16_t type, const StatusDigitArray& digits) {
    if (isNewerFamily(type)) return setBitTexts(digits, kNewerAlarms, 0, {});
    return setBitTexts(digits, kOlderAlarms, 0, {});
}

std::string buildStatusText(const StatusTextInput& in) {
    // Compress 1 divides by 2, compress 2 by 3, and any other value by 1. For example, an interval
    // of 15 with compress 1 gives 7.5, which rounds half-even to 8.
    const int divisor = in.compress == 1 ? 2 : in.compress == 2 ? 3 : 1;
    const auto n = static_cast<long long>(roundHalfEven(static_cast<double>(in.messageInterval) / divisor));
    // While IntervalState is below 4 the interval has not been established, so the line shows the
    // value in use instead.
    std::string text = in.intervalState < 4
                           ? "Message Interval: Not yet defined. (used value" + withLeadingBlank(n) + " s)"
                           : "Message Interval:" + withLeadingBlank(n) + " s";
    const StatusDigitArray& d = in.digits;

    // KR15 lists the mask-1 bit of digits 0..9; digit 7 always adds one unit line.
    if (in.type == kKR15) {
        for (int i = 0; i < 10; ++i) {
            if (i == 7)
                text = appendLine(text, bit(d, 7, 1) ? "UNIT IS METERS" : "UNIT IS FEET");
            else if (bit(d, i, 1))
                text = appendLine(text, kKR15Bits[i]);
        }
    } else if (isNewerFamily(in.type)) {
        const std::string alarms = getAlarmWarningText(in.type, d);
        if (!alarms.empty()) text = appendLine(text, alarms);
        text = appendLine(text, "Tilt Angle: " + in.tiltAngleText + "degrees");
        text = appendLine(text, "Window Condition: " + in.windowConditionText);
        // Rows for digits 8..11. Entry [2][0] is null because digit 10's bit 8 always produces a
        // units line instead.
        const DigitTexts bits[4] = {
            {"Blower is on", "Blower Heater is on", "Internal Heater is on", "Working from Battery"},
            {"Standby", "Self Test in progress", "Service mode is on (manual settings are effective)",
             "(Unknown b08)"},
            {nullptr, "Manual Blower control", "Polling mode is on", "(spare b04)"},
            {"(spare b03)", "(spare b02)", "(spare b01)", "(spare b00)"},
        };
        for (int r = 0; r < 4; ++r)
            for (int m = 0; m < 4; ++m) {
                if (r == 2 && m == 0)
                    text = appendLine(text, bit(d, 10, 8) ? "Units are meters" : "Units are feet");
                else if (bit(d, 8 + r, kMasks[m]))
                    text = appendLine(text, bits[r][m]);
            }
    } else if (in.type != kMV66) {
        const bool kr90 = in.type == kKR90;
        // Only the listed message types add the angle line. KR90 calls it an elevation angle, the
        // others a tilt angle.
        if (in.msgType == 15 || in.msgType == 23 || in.msgType == 46 || in.msgType == 16)
            text = appendLine(text, (kr90 ? "Elevation Angle:" : "Tilt Angle:") + in.tiltAngleText);
        const std::string alarms = getAlarmWarningText(in.type, d);
        if (!alarms.empty()) text = appendLine(text, alarms);
        const DigitTexts bits[3] = {
            {"Blower is ON", "Blower Heater is ON", "Internal Heater is ON", nullptr},
            {"Polling mode is on", "Working from battery", "Single sequence mode is ON",
             "Manual settings are effective"},
            {kr90 ? "Elevation angle is < 45 degrees" : "Tilt angle is > 45 degrees", "High background radiance",
             "Blower is manually controlled", "b00 Unknown"},
        };
        for (int r = 0; r < 3; ++r)
            for (int m = 0; m < 4; ++m) {
                // Digit 5's bit 1 always adds a units line, in place of the null entry in the
                // table.
                if (r == 0 && m == 3)
                    text = appendLine(text, bit(d, 5, 1) ? "Units are METERS" : "Units are FEET");
                else if (bit(d, 5 + r, kMasks[m]))
                    text = appendLine(text, bits[r][m]);
            }
    }
    return text;
}

// Copies the fields one at a time; in.digits takes its own copy of the status array.
std::string statusTextOf(const Settings& settings, const CurrentMessage& message, const LinkState& link) {
    StatusTextInput in;
    in.type = settings.CEILOMETER;
    in.msgType = message.MsgType;
    in.intervalState = link.IntervalState;
    in.messageInterval = settings.Message_Interval;
    in.compress = settings.Compress;
    in.tiltAngleText = message.TiltAngleText;
    in.windowConditionText = message.WindowConditionText;
    in.digits = message.StatusDigits;
    return buildStatusText(in);
}

}  // namespace nb
