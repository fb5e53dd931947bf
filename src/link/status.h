#pragma once
// The instrument's status word: splitting the hexadecimal status field into
// digits and naming its alarm, warning and status bits.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"
#include "model/settings.h"

namespace nb {

using StatusDigitArray = std::array<int16_t, 12>;

// DecodeStatusDigits: entries 0..7 from characters 1..8 of `field`; for KR15
// also 8..9, for NX17/NX29 also 8..11. A character that is not a hexadecimal
// digit, or one the field lacks, gives 0. Entries not reached keep their
// values.
void decodeStatusDigits(std::string_view field, int16_t type, StatusDigitArray& digits);

// AppendLine: `line` alone when `text` is empty, else text, CR, line.
std::string appendLine(const std::string& text, const std::string& line);

// GetAlarmWarningText: the texts of every set alarm and warning bit of the
// type's family, in table order, one per line; empty when none is set.
std::string getAlarmWarningText(int16_t type, const StatusDigitArray& digits);

// What UpdateStatusText reads to build the status text.
struct StatusTextInput {
    int16_t type = 17;               // CEILOMETER
    int16_t msgType = -1;            // MsgType
    int16_t intervalState = 0;       // IntervalState
    int16_t messageInterval = 15;    // Message_Interval (seconds x compression factor)
    int16_t compress = 0;            // Compress
    std::string tiltAngleText;       // TiltAngleText
    std::string windowConditionText; // WindowConditionText
    StatusDigitArray digits{};       // StatusDigits
};

// The StatusText that UpdateStatusText stores: lines joined by CR.
std::string buildStatusText(const StatusTextInput& in);
// The same from the records it is read from.
std::string statusTextOf(const Settings& settings, const CurrentMessage& message, const LinkState& link);

}  // namespace nb
