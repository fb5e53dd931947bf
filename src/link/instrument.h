#pragma once
// The instrument type table: framing, field positions and defaults per model.
#include <cstdint>
#include <functional>
#include <string>

namespace nb {

enum InstrumentType : int16_t {
    kKR90 = 90,
    kKR30 = 30,
    kKR15 = 15,
    kNX17 = 17,
    kNX29 = 29,
    kMV66 = 66,
};

inline bool isNewerFamily(int16_t type) { return type == kNX17 || type == kNX29; }
inline bool isKnownType(int16_t type) {
    return type == kKR90 || type == kKR30 || type == kKR15 || type == kNX17 || type == kNX29 || type == kMV66;
}

// Fields keep their previous values when a row does not set them; all zero or
// empty before the first row is applied.
struct InstrumentParams {
    int16_t ProfileSamples = 0;
    int16_t RangeRows0 = 0;  // entry 0 of the preset range table
    int16_t PosHeight1 = 0, PosHeight2 = 0, PosHeight3 = 0;
    int16_t PosAltHeight1 = 0, PosAltHeight2 = 0;
    int16_t PosTilt = 0;
    int16_t PosStatusField = 0;
    int16_t PosDetectionStatus = 0;
    int16_t PosAlarmChar = 0;
    int16_t PosSignalSum = 0;
    int16_t ReferenceAngle = 0;
    std::string MsgStartMarker;
    std::string MsgEndMarker;
    std::string ModelCaption = "NX17";  // the design caption of the model labels
};

// The model's default message interval in seconds as the settings text ("60"
// for KR90, "12" for KR15, "15" otherwise); empty for an unknown code.
std::string defaultIntervalText(int16_t code);

// ApplyInstrumentType: applies the table row of `code` to `p` (caption, then
// the message interval, then the fields, then the markers). `fromDialog`
// selects the interval rule of the instrument type dialog instead of the one
// of start-up. `readIntervalSetting(defaultText)` returns the settings text
// of Message_Interval; a text that is no 16-bit number, or whose compressed
// value would not fit 16 bits, takes the row default and is described in
// `conversionError` (left unchanged when all is well). Returns false and
// changes nothing (interval included) for a code outside the six.
bool applyInstrumentType(int16_t code, bool fromDialog, InstrumentParams& p, int16_t& messageInterval,
                         int16_t compress,
                         const std::function<std::string(const std::string& defaultText)>& readIntervalSetting,
                         std::string* conversionError = nullptr);

}  // namespace nb
