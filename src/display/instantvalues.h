#pragma once
// The instant-values panel as a plain model: the captions of the value and
// label controls (CloudValue 0..2, lblCloudtext 0..2), the fraValues frame
// caption and colour, the date-time label's caption and colour, and the
// Status and Battery panels through nb::Panels. Other parts read the value
// captions from here (the hit plot, the history, the sky-condition window),
// so the exact texts are part of the interface. Every change is announced
// through `changed`, so the window shows it when it happens, whether or not
// the one-second clock runs (it stands still during playback).
#include <cstdint>
#include <functional>
#include <string>

#include "model/settings.h"
#include "display/columnpaint.h"
#include "model/graphstate.h"
#include "link/instrument.h"
#include "link/messageroad.h"
#include "link/panels.h"
#include "model/records.h"
#include "platform/palette.h"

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

// Status-panel text and colour for the alarm character.
struct StatusVerdict {
    std::string text;
    Colour colour = kColourBlack;
};
StatusVerdict statusFromAlarmChar(const std::string& c);

class InstantValues final : public ValuesPanel {
public:
    InstantValues(Settings& settings, GraphState& state, CurrentMessage& message, const InstrumentParams& params,
                  Panels* panels = nullptr);

    InstantValuesHooks hooks;
    // The change notice: called after each change of what the panel shows.
    std::function<void()> changed;
    // Read by the others; written only here.
    HitCaptions captions;

    const std::string& valuesCaption() const override { return fraValuesCaption_; }  // fraValues
    Colour valuesColour() const { return fraValuesColour_; }
    const std::string& dateTimeCaption() const { return dateTimeCaption_; }  // lblDateTime
    Colour dateTimeColour() const { return dateTimeColour_; }

    void updateInstantValues(const std::string& text) override;
    std::string cloudValueCaption(size_t index) const override { return captions.CloudValue.at(index); }
    std::string cloudTextCaption(size_t index) const override { return captions.lblCloudtext.at(index); }
    void clearInstantValues();
    // The frame's caption alone (the unit switch), or with its colour (the
    // receive clock's "Last Values" in red).
    void setValuesCaption(const std::string& caption);
    void setValuesFrame(const std::string& caption, Colour colour) override;
    // The date-time label, written by the receive clock and by playback.
    void setDateTime(const std::string& caption, Colour colour) override;

private:
    void notify();

    std::string fraValuesCaption_ = "Instant Values [ft]";
    Colour fraValuesColour_ = kColourBlack;
    std::string dateTimeCaption_ = "Date, Time";
    Colour dateTimeColour_ = kColourBlack;
    Settings& s_;
    GraphState& st_;
    CurrentMessage& msg_;
    const InstrumentParams& params_;
    Panels* panels_;
};

}  // namespace nb
