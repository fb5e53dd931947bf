#pragma once
// HandleMessage: one framed message from the receive clock through interval
// learning, modem words, header / frame-end / CRC checks, identification,
// decoding into the profile ring and the column history, plotting, the log
// and the status-change hook. What other subsystems do is reached through
// Hooks; an unset hook does nothing (and a reading hook reads as empty/false).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "model/settings.h"
#include "model/history.h"
#include "link/instrument.h"
#include "link/intervallearner.h"
#include "link/messagewindow.h"
#include "link/panels.h"
#include "model/records.h"
#include "link/statusenquiry.h"
#include "platform/clock.h"
#include "platform/palette.h"

namespace nb {

class MessageHandler {
public:
    struct Hooks {
        std::function<void(const std::string& framed)> updateInstantValues;
        std::function<std::string(int index)> cloudValueCaption;  // CloudValue(0..2)
        std::function<std::string()> cloudTextCaption0;            // lblCloudtext(0)
        std::function<bool()> linePlotChecked;                     // mnuLinePlot
        std::function<void()> redrawBackscatterProfile;
        std::function<void(const ProfileRecord&)> plotGraphColumn;
        std::function<bool()> logOn;  // mnuLogOn
        std::function<bool()> logOk;  // LogOk: the last log write succeeded
        std::function<void(const std::string& framed)> writeMessageToLog;
        std::function<void(const std::vector<std::string>& lines)> appendStatusLog;
        std::function<std::string()> alarmWarningText;  // GetAlarmWarningText
        std::function<void(const std::string& text)> sendModemInit;
        std::function<bool()> cloudHitChecked;  // mnuCloudhit
        std::function<void()> showCloudHitView;
        std::function<void(bool redrawX, bool redrawY)> redrawAxisLabels;
        std::function<void()> formResize;
        std::function<void()> clearMainWindowDrawing;  // Cls of frmMain
    };

    // `enquiry` is asked for the instrument's status message when the status
    // field changes while Status_Log is 1.
    MessageHandler(Settings& settings, InstrumentParams& params, CurrentMessage& current, LinkState& link,
                   ProfileRing& ring, History& history, Panels& panels, const Clock& clock,
                   MessageWindowText& messageWindow, StatusEnquiry& enquiry, Hooks hooks = {});
    // Without a status enquiry: a status change is logged but nothing is
    // asked. Only until the main window builds the enquiry.
    MessageHandler(Settings& settings, InstrumentParams& params, CurrentMessage& current, LinkState& link,
                   ProfileRing& ring, History& history, Panels& panels, const Clock& clock,
                   MessageWindowText& messageWindow, Hooks hooks = {});

    void setHooks(Hooks hooks);
    IntervalLearner& intervalLearner() { return learner_; }

    // HandleMessage. Never throws: every failure is reported in the
    // received-message window.
    void handleMessage(const std::string& framed);

    // The family header the type code looks for (STX for KR15, "NX", "X",
    // else "KR") and the Errors panel text when it is missing.
    static std::string headerFor(int16_t type);
    static std::string missingHeaderText(int16_t type);
    // The end test of the type's frame on the framed message.
    static bool frameEndOk(const std::string& framed, int16_t type);

    // "Ihme error: " + number with leading blank + description + system
    // error code, for the exception being handled.
    static std::string ihmeErrorText(std::exception_ptr error, int systemErrorCode);

private:
    enum class Outcome { Accepted, ModemWord, Rejected };

    Outcome checkMessage(const std::string& framed, std::string& data);
    void handleAccepted(const std::string& framed, const std::string& data, OleDate now);
    void reportFailure(const std::string& framed, std::exception_ptr error, int systemErrorCode);
    void errorPath(const std::string& framed);
    void finish();
    // Runs one step; a throwing step is reported and the road goes on.
    template <typename F>
    bool step(const std::string& framed, F&& f);

    Settings& settings_;
    InstrumentParams& params_;
    CurrentMessage& current_;
    LinkState& link_;
    ProfileRing& ring_;
    History& history_;
    Panels& panels_;
    const Clock& clock_;
    MessageWindowText& window_;
    StatusEnquiry* enquiry_ = nullptr;
    Hooks hooks_;
    IntervalLearner learner_;
};

}  // namespace nb
