#pragma once
// Records the instrument link fills and the display, playback and windows
// read: the decoded profile ring, the newest message and the link's state.
#include <array>
#include <cstdint>
#include <string>

#include "platform/oledate.h"

namespace nb {

constexpr int kProfileEntries = 2049;  // entries 0..2048
constexpr int kRingSlots = 30;

struct ProfileRecord {
    std::array<int32_t, kProfileEntries> Profile{};
    int16_t Valid = 0;  // -1 valid, 0 not
    // The last entry that the slot's message wrote itself, its samples and
    // the zeros after them up to the type's profile length (also where its
    // kind has no sample, as above the KR15 cloud cells); -1 when none of
    // them stand (a raw message writes none, a profile that could not be
    // decoded is kept as none). The entries above it still hold what an
    // earlier message left in the slot. Valid cannot tell this: a raw message
    // is valid, and the zeros of a message that was not identified are its
    // own.
    int16_t LastDecodedEntry = -1;
};

// Qt defines `slots` as a keyword macro; the member keeps its name, and code
// that has Qt headers in view reaches it through slot(i) / newest().
#pragma push_macro("slots")
#undef slots
struct ProfileRing {
    std::array<ProfileRecord, kRingSlots> slots{};
    int16_t RingIndex = 0;  // slot of the newest profile
    ProfileRecord& newest() { return slots[RingIndex]; }
    const ProfileRecord& newest() const { return slots[RingIndex]; }
    ProfileRecord& slot(int i) { return slots[static_cast<size_t>(i)]; }
    const ProfileRecord& slot(int i) const { return slots[static_cast<size_t>(i)]; }
};
#pragma pop_macro("slots")

// The newest handled message.
struct CurrentMessage {
    int16_t MsgType = -1;
    OleDate MessageTime{};
    double MessageTimeOfDay = 0.0;
    double SamplesPerRow = 1.0;
    std::array<int16_t, 12> StatusDigits{};
    std::string LastStatusField = "00000";
    int16_t TiltAngle = 0;
    std::string TiltAngleText;
    std::string WindowConditionText;
    std::string StatusText;
};

struct LinkState {
    bool HandlingMessage = false;
    int16_t StatusEnquiryBusy = 0;
    int16_t RedialTicks = 0;
    // Message interval learning
    int16_t IntervalState = 0;
    std::array<OleDate, 3> MsgTimes{};
    int16_t IntervalCandidate = 0;
    bool TerminalActive = false;
};

}  // namespace nb
