#pragma once
// What off-line playback drives above the files: the measurement display and
// the program's one-second clock. Both live above this folder, so playback
// reaches them through these two interfaces; the program implements them
// with one adapter over its display objects, tests with recording fakes.
#include <string>

#include "model/records.h"
#include "platform/palette.h"

namespace nb {

class PlaybackDisplay {
public:
    virtual ~PlaybackDisplay() = default;

    // lblDateTime: the played message's time.
    virtual void setTimeLabel(const std::string& text, Colour colour) = 0;
    // A kind without a profile switches to the cloud-hit view.
    virtual void showCloudHitView() = 0;
    virtual void updateInstantValues(const std::string& message) = 0;
    virtual void clearInstantValues() = 0;
    // One ring slot as the graph's newest column, or (stepping back) as the
    // column that the graph scrolls back to.
    virtual void plotGraphColumn(const ProfileRecord& slot) = 0;
    virtual void plotGraphColumnBackward(const ProfileRecord& slot) = 0;
    virtual void clearCloudGraph() = 0;
    // RedrawAxisLabels after raising the flags that are true; (false, false)
    // runs it with the flags as they stand.
    virtual void redrawAxisLabels(bool redrawX, bool redrawY) = 0;
    virtual void redrawBackscatterProfile() = 0;
};

// The one-second clock (tmrClock), which stands still while a file is open.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void startClock() = 0;
    virtual void stopClock() = 0;
};

}  // namespace nb
