#pragma once
// What the message road (the message handler and the one-second receive
// clock) reaches above the link: the log files, the instant-values panel, the
// graphs and the playback (the modem dialogue and the status enquiry are
// ModemDialogue and StatusRequest of the link's own objects). Each is a
// narrow interface implemented by the real object where it can be, passed by
// reference when the road is built, so a missing collaborator does not
// compile.
#include <string>

#include "link/portcontroller.h"
#include "link/statusenquiry.h"
#include "model/records.h"
#include "platform/palette.h"

namespace nb {

// The log files as the road writes them. The status-log side (check mark
// and appending) is the one the status enquiry writes through too.
class MessageLog : public StatusLog {
public:
    // LogOk: the last write of a message succeeded.
    virtual bool logOk() const = 0;
    // A failed status-log write not yet shown: true once for it.
    virtual bool takeStatusLogFailure() = 0;
    // Appends the framed message to the open message log file.
    virtual void writeMessageToLog(const std::string& framed) = 0;
    // Starts the next log file when the current time slice has ended.
    virtual void rollLogSliceIfDue() = 0;
    // Free bytes on the log drive; throws when they cannot be read.
    virtual long long logDriveFreeBytes() const = 0;
};

// Where a handled message's values are shown (UpdateInstantValues): the
// values panel on the live road, the display in playback.
class MessageValues {
public:
    virtual ~MessageValues() = default;
    virtual void updateInstantValues(const std::string& message) = 0;
};

// The instant-values panel: the decoded values, the value captions a history
// record keeps, the fraValues frame and the date-time label.
class ValuesPanel : public MessageValues {
public:
    virtual std::string cloudValueCaption(size_t index) const = 0;  // CloudValue(index), 0..2
    virtual std::string cloudTextCaption(size_t index) const = 0;   // lblCloudtext(index), 0..2
    virtual const std::string& valuesCaption() const = 0;           // fraValues
    virtual void setValuesFrame(const std::string& caption, Colour colour) = 0;
    virtual void setDateTime(const std::string& caption, Colour colour) = 0;  // lblDateTime
};

// The two graphs and the window's layout, as a handled message changes them.
class MessageGraphs {
public:
    virtual ~MessageGraphs() = default;
    // PlotGraphColumn of a ring slot.
    virtual void plotGraphColumn(const ProfileRecord& slot) = 0;
    virtual void redrawBackscatterProfile() = 0;
    // The cloud-hit view, with the menus showing it.
    virtual void showCloudHitView() = 0;
    // RedrawAxisLabels after asking for the time (x) and/or height (y) labels.
    virtual void redrawAxisLabels(bool redrawX, bool redrawY) = 0;
    // Form_Resize: the main window's layout pass.
    virtual void formResize() = 0;
};

// Where the receive clock hands each cut message (HandleMessage).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void handleMessage(const std::string& framed) = 0;
};

// Whether an off-line file is being played (PlaybackState.Playing): the
// receive clock stands still meanwhile.
class PlaybackGate {
public:
    virtual ~PlaybackGate() = default;
    virtual bool playing() const = 0;
};

}  // namespace nb
