#pragma once
// The instant-values panel as a plain model: the captions of the value and
// label controls (CloudValue 0..2, lblCloudtext 0..2), the fraValues frame
// caption and colour, and the Status and Battery panels through nb::Panels.
// Other parts read the value captions from here (the hit plot, the history,
// the sky-condition window), so the exact texts are part of the interface.
#include <cstdint>
#include <functional>
#include <string>

#include "app/settings.h"
#include "display/columnpaint.h"
#include "display/graphstate.h"
#include "link/instrument.h"
#include "link/panels.h"
#include "link/records.h"

namespace nb {

struct InstantValuesHooks {
    std::function<void()> updateStatusText;          // UpdateStatusText
    std::function<void()> updateAxisCaptions;        // UpdateAxisCaptions
    std::function<void()> computeCloudRanges;        // ComputeCloudRanges (clears the graph on change)
    std::function<void()> computeBackscatterRanges;  // ComputeBackscatterRanges
    std::function<void()> convertStoredHeights;      // ConvertStoredHeights of the column history
    std::function<void()> formResize;                // main window layout pass
    std::function<void(const std::string&)> updateSkyCondition;  // sky block of the message
    std::function<void()> clearSkyCondition;         // sky panel (and window) emptied
};

// Window-contamination text of the newer family from the 3-character field:
// a leading "0" dropped, then the verdict when numeric.
std::string windowConditionText(const std::string& field);

// Status-panel text and palette colour for the alarm character.
struct StatusVerdict {
    std::string text;
    int16_t colour = 0;
};
StatusVerdict statusFromAlarmChar(const std::string& c);

class InstantValues {
public:
    InstantValues(Settings& settings, GraphState& state, CurrentMessage& message, const InstrumentParams& params,
                  Panels* panels = nullptr);

    InstantValuesHooks hooks;
    HitCaptions captions;
    std::string fraValuesCaption = "Instant Values [ft]";
    int16_t fraValuesColour = 0;  // palette index

    void updateInstantValues(const std::string& text);
    void clearInstantValues();
    void setValuesCaption(const std::string& caption) { fraValuesCaption = caption; }

private:
    Settings& s_;
    GraphState& st_;
    CurrentMessage& msg_;
    const InstrumentParams& params_;
    Panels* panels_;
};

}  // namespace nb
