#pragma once
// The steps a data message takes on both of its roads, live from the line
// (MessageHandler) and played from a file (Playback): its time,
// identification, the instant values, decoding into the next profile-ring
// slot, the profile plot and the graph column. Each road runs them from here
// in its own order around its own steps; RoadDifferences names where the two
// roads part.
#include <cerrno>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/identify.h"
#include "link/instrument.h"
#include "link/messageroad.h"
#include "link/panels.h"
#include "model/menustate.h"
#include "model/records.h"
#include "model/settings.h"
#include "platform/oledate.h"

namespace nb {

// Where the road that reports every failing step hands the failure.
class StepFailures {
public:
    virtual ~StepFailures() = default;
    // `message` is the message being handled, as the road received it.
    virtual void stepFailed(const std::string& message, std::exception_ptr error, int systemErrorCode) = 0;
};

// Where the two roads of a data message part.
//
// Only the live road takes the message's time from the clock as it arrives,
// learns the message interval from every arrival, and after the shared steps
// keeps the message in the column history (for the replot after a resize),
// logs it and runs the status hook. Only playback takes the time stamped in
// the file (learning the interval from the stamps until it knows one),
// numbers the message, writes an export row when playing or stepping forward,
// and steps back with the backward column routine; it keeps the columns it
// draws in the column history (emptied when its file opens and closes) by
// copying the ring slot it drew, not by decoding again.
// Both leave the instant values alone for the visibility model's profile
// message (kind 66). Inside the shared steps the roads differ only in what
// this record holds.
struct RoadDifferences {
    // Live: every failing step is reported here and the next one still
    // runs, and a profile that does not decode completely is reported as
    // such a failure. Playback
    // (none): a failure ends the pass for the play loop to report, and such
    // a profile is only drawn as missing data.
    StepFailures* failures = nullptr;
    // Live: the log, whose failed last write (and a failed status-log write,
    // once) shows "SAVE ERROR" in place of the kind. Playback (none): a file
    // plays with logging off.
    MessageLog* log = nullptr;
};

// Runs one step of a message's road. With `failures` a throwing step is
// reported there and false returned, so that the road goes on; without, the
// failure goes on to the caller.
template <typename F>
bool runStep(StepFailures* failures, const std::string& message, F&& f) {
    if (!failures) {
        f();
        return true;
    }
    try {
        f();
        return true;
    } catch (...) {
        const int err = errno;
        failures->stepFailed(message, std::current_exception(), err);
        return false;
    }
}

class MessageSteps {
public:
    MessageSteps(const Settings& settings, const InstrumentParams& params, CurrentMessage& current, ProfileRing& ring,
                 Panels& panels, const MenuState& menus, MessageValues& values, MessageGraphs& graphs,
                 RoadDifferences road);

    // The message forward into the next profile slot, each a step of its
    // own: `time` becomes MessageTime; IdentifyMessage sets MsgType and
    // SamplesPerRow; the kind is shown; the instant values take `message`
    // unless the kind is 66; the data part is decoded into the next ring
    // slot (ring.newest() afterwards), whose Valid is -1 unless the kind is
    // -1 or the profile did not decode completely. `text` is what is
    // identified, in place: a blank and the data from the family header on
    // (live), or the prepared message (playback); `message` is the message as
    // the road received it. `decoded`, when given, tells whether the profile
    // went into the slot completely.
    Identification intoNextSlot(std::string_view text, const std::string& message, OleDate time,
                                bool* decoded = nullptr);

    // IdentifyMessage with this road's settings, without applying anything;
    // the data part is read from `text` through dataStart and dataSize.
    Identification identification(std::string_view text) const;
    // The same, applied to MsgType and SamplesPerRow.
    Identification identify(std::string_view text);
    // The kind's Errors panel text (or "SAVE ERROR"), and the cloud-hit view
    // for a kind without profile unless it is shown.
    void showKind(const Identification& id);
    // UpdateInstantValues, except for the visibility model's profile message.
    void showInstantValues(const Identification& id, const std::string& message);
    // DecodeProfile of the data part of `text` into `dest`; false when a
    // field could not be read.
    bool decode(std::string_view text, const Identification& id, std::span<int32_t> dest) const;
    // The same into a profile-ring slot, which then records how far its
    // entries are this message's own (LastDecodedEntry; none on failure or
    // for a raw message). Entries up to the type's ProfileSamples that the
    // kind does not write become 0, as in a fresh ring.
    bool decodeInto(std::string_view text, const Identification& id, ProfileRecord& slot) const;

    // RedrawBackscatterProfile when the profile plot is shown (mnuLinePlot);
    // true when it was redrawn.
    bool showProfile();
    // PlotGraphColumn with the newest ring slot.
    void plotColumn();

private:
    // The decode of the data part: the last entry written, none on failure.
    std::optional<int> decodeProfileOf(std::string_view text, const Identification& id,
                                       std::span<int32_t> dest) const;
    bool run(const std::string& message, auto&& f) { return runStep(road_.failures, message, f); }

    const Settings& settings_;
    const InstrumentParams& params_;
    CurrentMessage& current_;
    ProfileRing& ring_;
    Panels& panels_;
    const MenuState& menus_;
    MessageValues& values_;
    MessageGraphs& graphs_;
    RoadDifferences road_;
};

}  // namespace nb
