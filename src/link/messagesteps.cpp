#include "link/messagesteps.h"

#include <algorithm>

#include "link/decode.h"
#include "platform/errors.h"
#include "platform/palette.h"

namespace nb {

MessageSteps::MessageSteps(const Settings& settings, const InstrumentParams& params, CurrentMessage& current,
                           ProfileRing& ring, Panels& panels, const MenuState& menus, MessageValues& values,
                           MessageGraphs& graphs, RoadDifferences road)
    : settings_(settings),
      params_(params),
      current_(current),
      ring_(ring),
      panels_(panels),
      menus_(menus),
      values_(values),
      graphs_(graphs),
      road_(road) {}

Identification MessageSteps::intoNextSlot(std::string_view text, const std::string& message, OleDate time,
                                          bool* decoded) {
    current_.MessageTime = time;

    Identification id;
    run(message, [&] { id = identification(text); });
    current_.MsgType = id.kind;
    current_.SamplesPerRow = id.samplesPerRow;
    run(message, [&] { showKind(id); });
    run(message, [&] { showInstantValues(id, message); });

    // A profile that could not be decoded completely is kept but flagged
    // invalid, so that the column shows it as missing data rather than
    // painting a half-decoded profile.
    const int next = ring_.RingIndex + 1;
    ring_.RingIndex = static_cast<int16_t>(next >= kRingSlots || next < 0 ? 0 : next);
    ProfileRecord& slot = ring_.newest();
    slot.Valid = id.kind != -1 ? -1 : 0;
    bool complete = false;
    run(message, [&] {
        complete = decodeInto(text, id, slot);
        if (complete) return;
        slot.Valid = 0;
        if (road_.failures) throw RuntimeError(kErrSubscript, "Subscript out of range");
    });
    if (!complete) slot.Valid = 0;
    if (decoded) *decoded = complete;
    return id;
}

Identification MessageSteps::identification(std::string_view text) const {
    return identifyMessageInPlace(text, settings_.CEILOMETER, settings_.Start_Of_Information, current_.SamplesPerRow);
}

Identification MessageSteps::identify(std::string_view text) {
    const Identification id = identification(text);
    current_.MsgType = id.kind;
    current_.SamplesPerRow = id.samplesPerRow;
    return id;
}

void MessageSteps::showKind(const Identification& id) {
    panels_.setErrorsPanel(id.panelText, id.panelRed ? kColourRed : kColourBlack);
    if (id.switchToCloudHit && !menus_.mnuCloudhit) graphs_.showCloudHitView();
    if (!id.checkSaveError || !road_.log || !road_.log->loggingOn()) return;
    const bool statusLogFailed = road_.log->takeStatusLogFailure();
    if (!road_.log->logOk() || statusLogFailed) panels_.setErrorsPanel("SAVE ERROR", kColourRed);
}

void MessageSteps::showInstantValues(const Identification& id, const std::string& message) {
    if (id.kind != 66) values_.updateInstantValues(message);
}

std::optional<int> MessageSteps::decodeProfileOf(std::string_view text, const Identification& id,
                                                 std::span<int32_t> dest) const {
    return decodeProfile(text.substr(id.dataStart, id.dataSize), dest, id.kind, settings_.CEILOMETER,
                         params_.ProfileSamples);
}

bool MessageSteps::decode(std::string_view text, const Identification& id, std::span<int32_t> dest) const {
    return decodeProfileOf(text, id, dest).has_value();
}

bool MessageSteps::decodeInto(std::string_view text, const Identification& id, ProfileRecord& slot) const {
    // A profile that could not be decoded counts as none of the message's own.
    const std::optional<int> last = decodeProfileOf(text, id, slot.Profile);
    if (!last) {
        slot.LastDecodedEntry = -1;
        return false;
    }
    // The entries of the type's profile that the kind never writes (the one
    // above the KR15 cloud cells) read as a fresh ring holds them, 0: what an
    // earlier message, perhaps of another model, left there is no value of
    // this one, and the graph, the played columns and the export read them.
    // A raw message writes no profile and keeps none as its own.
    int own = *last;
    if (id.kind != 99) {
        const int top = std::min<int>(params_.ProfileSamples, static_cast<int>(slot.Profile.size()) - 1);
        for (int i = own + 1; i <= top; ++i) slot.Profile[static_cast<std::size_t>(i)] = 0;
        own = std::max(own, top);
    }
    slot.LastDecodedEntry = static_cast<int16_t>(own);
    return true;
}

bool MessageSteps::showProfile() {
    if (!menus_.mnuLinePlot) return false;
    graphs_.redrawBackscatterProfile();
    return true;
}

void MessageSteps::plotColumn() { graphs_.plotGraphColumn(ring_.newest()); }

}  // namespace nb
