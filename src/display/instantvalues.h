#pragma once
// The instant-values panel as a plain model: the captions of the value and
// label controls (CloudValue 0..2, lblCloudtext 0..2), the fraValues frame
// caption and colour, the date-time label's caption and colour, and the
// Status and Battery panels through nb::Panels. Other parts read the value
// captions (the hit plot, the history, the sky-condition window), so the
// exact texts are part of the interface; the captions and the frame are
// records the program owns, written here. Every change is announced through
// `changed`, so the window shows it when it happens, whether or not the
// one-second clock runs (it stands still during playback).
#include <cstdint>
#include <functional>
#include <string>

#include "display/axes.h"
#include "display/columnpaint.h"
#include "display/skycondition.h"
#include "display/timeheightgraph.h"
#include "display/valuesframe.h"
#include "link/instrument.h"
#include "link/messageroad.h"
#include "link/panels.h"
#include "model/graphstate.h"
#include "model/history.h"
#include "model/records.h"
#include "model/settings.h"
#include "platform/palette.h"

namespace nb {

// What the values work with and write.
struct ValuesLinks {
    HitCaptions& captions;       // CloudValue, lblCloudtext
    ValuesFrame& frame;          // fraValues
    const LinkState& link;       // IntervalState, for the status text
    Axes& axes;                  // UpdateAxisCaptions
    TimeHeightGraph& graph;      // cleared when a unit change moves its range
    History& history;            // ConvertStoredHeights on a unit change
    SkyConditionDisplay& sky;    // the message's sky block; the panel emptied
    Panels* panels = nullptr;    // Status and Battery; none in some rigs
};

// The window's part: every member must be set (std::invalid_argument names
// the one missing).
struct InstantValuesHooks {
    std::function<void()> changed;            // what the panel shows changed
    std::function<void()> statusTextChanged;  // UpdateStatusText stored a new text
    std::function<void()> layOut;             // Form_Resize after a unit change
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
                  ValuesLinks links, InstantValuesHooks hooks);

    // Read by the others; written only here.
    const HitCaptions& captions;

    const std::string& valuesCaption() const override { return links_.frame.caption; }  // fraValues
    Colour valuesColour() const { return links_.frame.colour; }
    const std::string& dateTimeCaption() const { return dateTimeCaption_; }  // lblDateTime
    Colour dateTimeColour() const { return dateTimeColour_; }

    void updateInstantValues(const std::string& text) override;
    std::string cloudValueCaption(size_t index) const override { return captions.CloudValue.at(index); }
    std::string cloudTextCaption(size_t index) const override { return captions.lblCloudtext.at(index); }
    void clearInstantValues();
    // The frame's caption with its colour (the receive clock's "Last Values"
    // in red); the unit in it is the axes' (updateAxisCaptions).
    void setValuesFrame(const std::string& caption, Colour colour) override;
    // The date-time label, written by the receive clock and by playback.
    void setDateTime(const std::string& caption, Colour colour) override;

private:
    void notify();

    std::string dateTimeCaption_ = "Date, Time";
    Colour dateTimeColour_ = kColourBlack;
    Settings& s_;
    GraphState& st_;
    CurrentMessage& msg_;
    const InstrumentParams& params_;
    ValuesLinks links_;
    InstantValuesHooks hooks_;
};

}  // namespace nb
