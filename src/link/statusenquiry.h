#pragma once
// The status enquiry dialogue (RequestStatusMessage): "OPEN", the status
// command of the instrument type and "CLOSE" on the data line, each reply
// awaited up to the prompt "ROZER". The answer goes to the top of the
// status-message window with the time and the current status texts, and to
// the status log while logging.
//
// One enquiry at a time: while one runs (its waits keep the event loop
// going) a second request returns at once, and the one-second clock skips
// its ticks, so two dialogues never interleave on one line. Every wait is
// bounded (link/linewait.h), so an enquiry always ends by itself.
#include <functional>
#include <string>

#include "link/messagewindow.h"
#include "link/panels.h"
#include "model/records.h"
#include "link/serialline.h"
#include "platform/clock.h"
#include "platform/waiter.h"

namespace nb {

struct Settings;

// The status log as the enquiry needs it; the log files implement it.
class StatusLog {
public:
    virtual ~StatusLog() = default;
    // mnuLogOn carries its check mark.
    virtual bool loggingOn() const = 0;
    // Appends the bytes as given to the status log file (open, write,
    // close). May throw; the enquiry goes on without the record.
    virtual void appendStatusLog(const std::string& bytes) = 0;
};

// What the enquiry does to windows. Every hook must be set.
struct StatusEnquiryHooks {
    // Show frmSmsg (modeless), give it the focus and the busy pointer.
    std::function<void()> showStatusWindowBusy;
    // The normal pointer on frmSmsg again.
    std::function<void()> restoreStatusWindowPointer;
    // Disable / enable the main window.
    std::function<void(bool enabled)> setMainWindowEnabled;
    // A message box with OK only and the default title.
    std::function<void(const std::string& text)> showMessage;
};

// RequestStatusMessage as the message handler asks it.
class StatusRequest {
public:
    virtual ~StatusRequest() = default;
    virtual void requestStatusMessage() = 0;
};

class StatusEnquiry final : public StatusRequest {
public:
    static constexpr const char* kPrompt = "ROZER";
    static constexpr const char* kFailureText = "Status message enquiring failed!";

    // Throws std::invalid_argument when a hook is missing.
    StatusEnquiry(SerialLine& line, Waiter& waiter, const Clock& clock, Panels& panels, const Settings& settings,
                  const CurrentMessage& current, LinkState& link, StatusMessageText& window, StatusLog& statusLog,
                  StatusEnquiryHooks hooks);

    // RequestStatusMessage. Returns at once while an enquiry runs. Reports
    // nothing to its caller: a failing step is skipped, and the closing
    // steps always run.
    void requestStatusMessage() override;

    // An enquiry runs (StatusEnquiryBusy is not 0): the shutdown waits for
    // its bounded end, the status-message window refuses to close.
    bool busy() const { return link_.StatusEnquiryBusy != 0; }

    // The three lines a status change or the status dialog writes to the
    // status log before it asks (date and time, the Status panel text, the
    // alarm and warning texts as they are, each followed by CR LF), when
    // logging is on and Status_Log is 1. A failing write is skipped.
    void logStatusHeader();

    // "status" for NX17 and NX29, else "GET STATUS".
    static std::string statusCommand(int16_t type);
    // The status text of a reply: up to the first "ROZER" in that letter
    // case; the whole reply when the prompt is there only in another case;
    // the failure text (with CR LF) when the reply is empty.
    static std::string statusTextOf(const std::string& reply);

private:
    bool statusLogOn() const;
    std::string dateTimeNow() const;

    SerialLine& line_;
    Waiter& waiter_;
    const Clock& clock_;
    Panels& panels_;
    const Settings& settings_;
    const CurrentMessage& current_;
    LinkState& link_;
    StatusMessageText& window_;
    StatusLog& statusLog_;
    StatusEnquiryHooks hooks_;
};

}  // namespace nb
