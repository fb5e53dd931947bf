/*
 * Turns one received instrument message into what the instant-values panel shows: status and
 * battery panels, window condition, tilt and slant mode, the unit switch, the three cloud-value
 * captions and their labels, and the sky block. The constructor checks that every hook is set.
 * updateInstantValues goes through numbered steps that share the family chosen by s_.CEILOMETER
 * and the message type. Each step writes into the shared settings, graph state, current message
 * and caption records, and every change is announced through the `changed` hook.
 * clearInstantValues puts the panel back to its empty state.
 */
#include "display/instantvalues.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "display/heights.h"
#include "display/replot.h"
#include "link/status.h"
#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

// A non-numeric field comes back as it is, without the leading "0". For example "065" becomes
// "65", which floors to 65 and gives "65% (Cleaning Recommended)", while "020" gives "20%
// (Ceilometer Inoperative)".
std::string windowConditionText(const std::string& field) {
    std::string t = field;
    if (!t.empty() && t[0] == '0') t.erase(0, 1);
    const auto v = parseNumber(t);
    if (!v) return t;
    const double w = std::floor(*v);
    if (w < 21) return t + "% (Ceilometer Inoperative)";
    if (w < 35) return t + "% (Cleaning Required)";
    if (w < 70) return t + "% (Cleaning Recommended)";
    return t + "% (Ok)";
}

// Any character not listed, including an empty one from a short message, gives "Status: ?" in red.
StatusVerdict statusFromAlarmChar(const std::string& c) {
    if (c == "0") return {"Status: OK", kColourBlack};
    if (c == "W") return {"Status: WARN", kColourRed};
    if (c == "A" || c == "1" || c == "4" || c == "5" || c == "6") return {"Status: ALARM", kColourRed};
    if (c == "2") return {"Setup altered", kColourRed};
    return {"Status: ?", kColourRed};
}

InstantValues::InstantValues(Settings& settings, GraphState& state, CurrentMessage& message,
                             const InstrumentParams& params, ValuesLinks links, InstantValuesHooks hooks)
    : captions(links.captions),
      s_(settings),
      st_(state),
      msg_(message),
      params_(params),
      links_(links),
      hooks_(std::move(hooks)) {
    // The hooks are checked in member order, so the exception names the first one that is missing.
    const auto require = [](const std::function<void()>& hook, const char* name) {
        if (!hook) throw std::invalid_argument(std::string("InstantValues: hook ") + name + " is not set");
    };
    require(hooks_.changed, "changed");
    require(hooks_.statusTextChanged, "statusTextChanged");
    require(hooks_.layOut, "layOut");
}

void InstantValues::notify() { hooks_.changed(); }

void InstantValues::setValuesFrame(const std::string& caption, Colour colour) {
    links_.frame.caption = caption;
    links_.frame.colour = colour;
    notify();
}

void InstantValues::setDateTime(const std::string& caption, Colour colour) {
    dateTimeCaption_ = caption;
    dateTimeColour_ = colour;
    notify();
}

void InstantValues::updateInstantValues(const std::string& text) {
    // What was set is shown also when a step fails half-way (the failure
    // goes on to the caller).
    struct NotifyOnExit {
        InstantValues& v;
        // A destructor must not let an exception out while another is unwinding the stack, so a
        // failing `changed` hook is swallowed here.
        ~NotifyOnExit() {
            try {
                v.notify();
            } catch (...) {
            }
        }
    } notifyOnExit{*this};
    const int16_t type = s_.CEILOMETER;
    const int16_t kind = msg_.MsgType;
    const bool newer = isNewerFamily(type);

    // 1. Offset of the window-condition and tilt fields
    long off = 0;
    // For example, a type 1726 message reads its window field at 70 + 42 = 112, and other types in
    // 1720..1729 read it at 107. Every other type uses offset 0.
    if (kind == 1726)
        off = 42;
    else if (kind >= 1720 && kind <= 1729)
        off = 37;

    // 2. Status character
    const StatusVerdict verdict = statusFromAlarmChar(mid(text, params_.PosAlarmChar, 1));
    if (links_.panels) links_.panels->setStatusPanel(verdict.text, verdict.colour);

    // 3. Status field, unit flag and battery
    int unitFlag = 0;
    auto& d = msg_.StatusDigits;
    auto battery = [&](bool on) {
        if (links_.panels) links_.panels->setBatteryPanel(on ? "Working from Battery" : "", on ? kColourRed : kColourBlack);
    };
    // unitFlag left at 0, as in the default case, later means Units 0. The battery panel is
    // written only for the KR90/KR30, NX17/NX29 and MV66 cases, so the other cases leave it as it
    // was.
    switch (type) {
    case kKR15:
        decodeStatusDigits(mid(text, params_.PosStatusField, 10), type, d);
        unitFlag = d[7] & 1;
        break;
    case kKR90:
    case kKR30:
        decodeStatusDigits(mid(text, params_.PosStatusField, 8), type, d);
        unitFlag = d[5] & 1;
        battery((d[6] & 4) != 0);
        break;
    case kNX17:
    case kNX29:
        decodeStatusDigits(mid(text, params_.PosStatusField, 12), type, d);
        unitFlag = d[10] & 8;
        battery((d[8] & 1) != 0);
        break;
    case kMV66:
        unitFlag = mid(text, 78, 1) == "m" ? 1 : 0;
        battery(false);
        break;
    default:
        break;
    }

    // 4. Window condition
    if (newer) msg_.WindowConditionText = windowConditionText(mid(text, 70 + off, 3));

    // 5. Tilt and slant
    if (kind == 15 || kind == 23 || kind == 46 || kind == 16 || newer) {
        const long pos = params_.PosTilt + off;
        // If the field at pos is not numeric, TiltAngle keeps the previous message's value and the
        // text stays the slice that starts one character earlier.
        msg_.TiltAngleText = mid(text, pos - 1, 3);
        const std::string field = mid(text, pos, 3);
        if (const auto v = parseNumber(field)) {
            msg_.TiltAngle = clampInt16(static_cast<long long>(std::floor(*v)));
            msg_.TiltAngleText = (std::abs(msg_.TiltAngle) >= 10 && !newer) ? mid(text, pos - 1, 3) : field;
        }
        // For example, a tilt of 15 with a reference of 0 gives slant 1. Axis captions are redrawn
        // only when the mode actually flips.
        const int16_t slant = std::abs(msg_.TiltAngle - params_.ReferenceAngle) >= 14 ? 1 : 0;
        if (slant != st_.SlantMode) {
            st_.SlantMode = slant;
            links_.axes.updateAxisCaptions();
        }
    }

    // 6. Status text
    msg_.StatusText = statusTextOf(s_, msg_, links_.link);
    hooks_.statusTextChanged();

    // 7. Units
    links_.frame.colour = kColourBlack;
    links_.frame.caption = "Instant Values " + st_.UnitText;
    // This branch runs only when the message's unit differs from the stored one. The user-defined
    // flags are cleared so that both ranges are taken from presets again. If computeCloudRanges
    // throws, the remaining conversions are skipped, but the panel is still notified.
    if ((unitFlag != 0 && s_.Units != 1) || (unitFlag == 0 && s_.Units != 0)) {
        s_.Units = unitFlag != 0 ? 1 : 0;
        s_.Clouds_Y_User_Defined = 0;
        computeCloudRanges(st_, s_, [this] { links_.graph.clearCloudGraph(); });
        links_.axes.updateAxisCaptions();
        s_.Backscatter_Y_User_Defined = 0;
        computeBackscatterRanges(st_, s_);
        convertStoredHeights(links_.history, s_.Units);
        hooks_.layOut();
    }

    // 8. Values
    auto numericOr = [&](long pos) {
        const std::string v = mid(text, pos, 5);
        // "-----" marks a height the message did not give as a number.
        return isNumeric(v) ? v : std::string("-----");
    };
    auto& cv = links_.captions.CloudValue;
    cv[1] = numericOr(params_.PosHeight2);
    cv[2] = numericOr(params_.PosHeight3);
    const std::string h1 = mid(text, params_.PosHeight1, 5);
    const std::string alt1 = mid(text, params_.PosAltHeight1, 5);
    // An MV66 message with no numeric first height but a numeric alternative one takes both
    // heights from the alternative positions. The second of these is copied without a numeric
    // check.
    const bool altCase = type == kMV66 && !isNumeric(h1) && isNumeric(alt1);
    if (isNumeric(h1)) {
        cv[0] = h1;
    } else if (altCase) {
        cv[0] = alt1;
        cv[1] = mid(text, params_.PosAltHeight2, 5);
    } else {
        cv[0] = "-----";
    }

    // 9. Labels
    auto& lbl = links_.captions.lblCloudtext;
    const std::string detection = mid(text, params_.PosDetectionStatus, 1);
    // KR15 never shows a third value. In its "3" detection case, the second caption holds the
    // PosHeight3 field.
    if (type != kKR15) {
        if (detection == "4" || altCase) {
            lbl = {"V-Visibility", "Highest Signal", "Not Used"};
            cv[2] = "";
        } else {
            lbl = {"Cloud Height 1", "Cloud Height 2", "Cloud Height 3"};
        }
    } else {
        if (detection == "3") {
            lbl = {"V-Visibility", "Highest Signal", "Not Used"};
            cv[1] = mid(text, params_.PosHeight3, 5);
        } else {
            lbl = {"Cloud Height 1", "Cloud Height 2", "Not Used"};
        }
        cv[2] = "";
    }

    // 10. Sky condition
    links_.sky.updateFromMessage(text, msg_.MsgType);
}

void InstantValues::clearInstantValues() {
    links_.captions.lblCloudtext = {"Cloud Height 1", "Cloud Height 2", "Cloud Height 3"};
    links_.captions.CloudValue = {"", "", ""};
    notify();
    if (links_.panels) links_.panels->setStatusPanel("Status:    OK", kColourBlack);
    links_.sky.clearPanelAndWindow();
    const int16_t type = s_.CEILOMETER;
    // The zero strings are as long as the status fields read for each family in
    // updateInstantValues: 10 for KR15, 12 for the newer family, and 8 otherwise.
    const char* zeros = type == kKR15 ? "0000000000" : isNewerFamily(type) ? "000000000000" : "00000000";
    decodeStatusDigits(zeros, type, msg_.StatusDigits);
}

}  // namespace nb
