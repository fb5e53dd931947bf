#pragma once
// HandleMessage: one framed message from the receive clock through interval
// learning, modem words, header / frame-end / CRC checks, identification,
// decoding into the profile ring and the column history, plotting, the log
// and the status enquiry. What it changes above the link it reaches through
// the collaborators of MessageRoad, all given when it is built.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "model/settings.h"
#include "model/history.h"
#include "link/instrument.h"
#include "link/intervallearner.h"
#include "link/messageroad.h"
#include "link/messagesteps.h"
#include "link/messagewindow.h"
#include "link/panels.h"
#include "model/records.h"
#include "model/menustate.h"
#include "platform/clock.h"
#include "platform/palette.h"

namespace nb {

// The handler's collaborators above the link.
struct MessageRoad {
    ValuesPanel& values;
    MessageGraphs& graphs;
    MessageLog& log;
    ModemDialogue& modem;
    // Asked for the instrument's status message when the status field
    // changes while Status_Log is 1.
    StatusRequest& enquiry;
    const MenuState& menus;  // mnuLinePlot, mnuCloudhit
};

// The live road of a message: the steps it shares with playback are
// MessageSteps; what only this road does is named in RoadDifferences.
class MessageHandler final : public MessageSink, private StepFailures {
public:
    MessageHandler(Settings& settings, InstrumentParams& params, CurrentMessage& current, LinkState& link,
                   ProfileRing& ring, History& history, Panels& panels, const Clock& clock,
                   MessageWindowText& messageWindow, MessageRoad road);

    IntervalLearner& intervalLearner() { return learner_; }

    // HandleMessage. Never throws: each failing step is reported in the
    // received-message window (a profile that does not decode, once).
    void handleMessage(const std::string& framed) override;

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
    // The column-history record of the message, for the replot after a resize.
    // A profile that does not decode is reported once, by the ring's decode:
    // its failure here (`ringDecoded` false) is that same failure again.
    void keepInHistory(const std::string& framed, std::string_view text, const Identification& id,
                       bool ringDecoded);
    // The log write and, with Status_Log, the status hook.
    void logAndWatchStatus(const std::string& framed);
    // Each failing step is reported; the steps after it still run.
    void reportFailure(const std::string& framed, std::exception_ptr error, int systemErrorCode);
    void stepFailed(const std::string& framed, std::exception_ptr error, int systemErrorCode) override {
        reportFailure(framed, error, systemErrorCode);
    }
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
    MessageRoad road_;
    IntervalLearner learner_;
    MessageSteps steps_;
};

}  // namespace nb
