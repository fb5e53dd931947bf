#pragma once
// What off-line playback drives above the files: the measurement display and
// the program's one-second clock. Both live above this folder, so playback
// reaches them through these two interfaces; the program implements them
// with one adapter over its display objects, tests with recording fakes.
#include <string>

#include "link/messageroad.h"
#include "model/records.h"
#include "platform/palette.h"

namespace nb {

// The graphs and the instant values as the message road drives them, and the
// rest of the display.
class PlaybackDisplay : public MessageGraphs, public MessageValues {
public:
    // lblDateTime: the played message's time.
    virtual void setTimeLabel(const std::string& text, Colour colour) = 0;
    virtual void clearInstantValues() = 0;
    // Stepping back: the ring slot as the column the graph scrolls back to.
    virtual void plotGraphColumnBackward(const ProfileRecord& slot) = 0;
    virtual void clearCloudGraph() = 0;
    // The value captions a column is kept with for the replot: CloudValue
    // (index 0..2) and lblCloudtext (index 0..2), as the values show them.
    virtual std::string cloudValueCaption(size_t index) const = 0;
    virtual std::string cloudTextCaption(size_t index) const = 0;
};

// The one-second clock (tmrClock), which stands still while a file is open.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void startClock() = 0;
    virtual void stopClock() = 0;
};

}  // namespace nb
