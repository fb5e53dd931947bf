/*
 * Runs one framed message through the live road, wrapping each part in step(), which hands it to
 * runStep with this handler as the StepFailures target. A throwing part is therefore written to
 * the received-message window and the next part still runs. The order is: busy display, clock
 * time, interval learning on every arrival, checkMessage (modem words, header, frame end, CRC),
 * and for an accepted message the window line, the shared MessageSteps, the column history, plots,
 * log and status hook. LinkState.HandlingMessage is true from the start until finish(), which runs
 * whatever happened before it.
 */
#include "link/messagehandler.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "link/crc16.h"
#include "link/status.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace nb {

namespace {

// Frame control characters used by frameEndOk: ETX ends KR-family frames, and EOT ends
// newer-family and MV66 frames.
constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr char kEot = '\x04';

}  // namespace

// The learner's hooks forward to road.graphs. steps_ gets this handler as its failure sink and
// road.log as its log, so shared steps report and continue just like the handler's own.
MessageHandler::MessageHandler(Settings& settings, InstrumentParams& params, CurrentMessage& current,
                               LinkState& link, ProfileRing& ring, History& history, Panels& panels,
                               const Clock& clock, MessageWindowText& messageWindow, MessageRoad road)
    : settings_(settings),
      params_(params),
      current_(current),
      link_(link),
      ring_(ring),
      history_(history),
      panels_(panels),
      clock_(clock),
      window_(messageWindow),
      road_(road),
      learner_(link, settings, panels,
               {[&graphs = road.graphs](bool x, bool y) { graphs.redrawAxisLabels(x, y); },
                [&graphs = road.graphs] { graphs.formResize(); }}),
      steps_(settings, params, current, ring, panels, road.menus, road.values, road.graphs,
             RoadDifferences{.failures = this, .log = &road.log}) {}

std::string MessageHandler::headerFor(int16_t type) {
    if (type == kKR15) return std::string(1, kStx);
    // The newer family is tested before kMV66, so a type in both groups would look for "NX".
    if (isNewerFamily(type)) return "NX";
    if (type == kMV66) return "X";
    return "KR";
}

std::string MessageHandler::missingHeaderText(int16_t type) {
    if (type == kKR15) return "No <STX>";
    if (isNewerFamily(type)) return "No NX Header";
    return "No KR Header";
}

// MV66 needs EOT as the last character. The other types need their end marker third from last, so
// two characters follow it; for example, "KR...\x03ab" passes, while anything shorter than 3
// characters fails.
bool MessageHandler::frameEndOk(const std::string& framed, int16_t type) {
    const size_t n = framed.size();
    if (type == kMV66) return n >= 1 && framed[n - 1] == kEot;
    if (n < 3) return false;
    return framed[n - 3] == (isNewerFamily(type) ? kEot : kEtx);
}

// A null pointer or an exception of unlisted type keeps number 5 with its default text. A plain
// std::exception keeps number 5 but takes its what() text.
std::string MessageHandler::ihmeErrorText(std::exception_ptr error, int systemErrorCode) {
    int number = 5;
    std::string description = "Invalid procedure call or argument";
    try {
        if (error) std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        number = e.number;
        description = e.what();
    } catch (const std::bad_alloc&) {
        number = 7;
        description = "Out of memory";
    } catch (const std::out_of_range&) {
        number = kErrSubscript;
        description = "Subscript out of range";
    } catch (const std::length_error&) {
        number = kErrSubscript;
        description = "Subscript out of range";
    } catch (const std::overflow_error&) {
        number = kErrOverflow;
        description = "Overflow";
    } catch (const std::exception& e) {
        description = e.what();
    } catch (...) {
    }
    return "Ihme error: " + withLeadingBlank(number) + description + std::to_string(systemErrorCode);
}

void MessageHandler::errorPath(const std::string& framed) {
    window_.add("Receiving Error, got the following message\r\n" + framed);
}

// Writing to the window can itself throw; swallowing that is what lets handleMessage keep its
// promise never to throw.
void MessageHandler::reportFailure(const std::string& framed, std::exception_ptr error, int systemErrorCode) {
    try {
        window_.add(ihmeErrorText(error, systemErrorCode));
        errorPath(framed);
    } catch (...) {
        // Nothing is left to report with; the handler must still finish.
    }
}

template <typename F>
bool MessageHandler::step(const std::string& framed, F&& f) {
    return runStep(this, framed, f);
}

void MessageHandler::handleMessage(const std::string& framed) {
    link_.HandlingMessage = true;
    step(framed, [&] { panels_.setHourglass(); });
    step(framed, [&] { panels_.setActionPanel("Handling message", kColourBlack); });

    // Read once, so the learner, the window line and MessageTime all carry the same instant.
    const OleDate now = clock_.now();
    // Every message counts as an arrival, modem words and bad frames too.
    step(framed, [&] { learner_.live(now); });

    std::string data;
    Outcome outcome = Outcome::Rejected;
    // If the check itself throws, outcome stays Rejected and nothing is decoded.
    if (step(framed, [&] { outcome = checkMessage(framed, data); }) && outcome == Outcome::Accepted) {
        handleAccepted(framed, data, now);
    }
    finish();
}

// inStr gives 0 when the word is absent, so a modem word anywhere in the frame ends the check
// before any header test.
MessageHandler::Outcome MessageHandler::checkMessage(const std::string& framed, std::string& data) {
    // Modem words are recognised anywhere, even inside a data message.
    if (inStr(framed, "CONNECT") > 0) {
        panels_.setErrorsPanel("Connected", kColourBlack);
        link_.RedialTicks = 0;
        return Outcome::ModemWord;
    }
    if (inStr(framed, "NO CARRIER") > 0) {
        panels_.setErrorsPanel("No Carrier", kColourRed);
        learner_.restart();
        // The init string goes out only with a modem in use and a non-empty string. It runs as its
        // own step, so a failing send is reported and "Re Dial" is still shown.
        if (settings_.Modem_used == 1 && !settings_.Modem_Initialization_String.empty()) {
            step(framed, [&] { road_.modem.sendModemInit(settings_.Modem_Initialization_String); });
        }
        panels_.setErrorsPanel("Re Dial", kColourBlack);
        return Outcome::ModemWord;
    }

    const int16_t type = settings_.CEILOMETER;
    const long h = inStr(framed, headerFor(type));
    if (h == 0) {
        panels_.setErrorsPanel(missingHeaderText(type), kColourRed);
        errorPath(framed);
        return Outcome::Rejected;
    }
    if (!frameEndOk(framed, type)) {
        panels_.setErrorsPanel("Frame Error", kColourRed);
        errorPath(framed);
        return Outcome::Rejected;
    }
    // The data starts at the header's own position, so it includes the header.
    data = mid(framed, h);
    // Only the newer family carries a CRC; other types go on unchecked.
    if (isNewerFamily(type) && !newerFamilyCrcOk(data)) {
        panels_.setErrorsPanel("Checksum Error", kColourRed);
        errorPath(framed);
        return Outcome::Rejected;
    }
    return Outcome::Accepted;
}

void MessageHandler::handleAccepted(const std::string& framed, const std::string& data, OleDate now) {
    const std::string text = " " + data;

    step(framed, [&] {
        window_.add("The following message received: " + formatShortDate(now) + " " + formatTime(now) + "\r\n" +
                    framed);
    });
    // Set before intoNextSlot, which replaces MessageTime but not this field.
    current_.MessageTimeOfDay = now.timeOfDay();
    bool ringDecoded = false;
    const Identification id = steps_.intoNextSlot(text, framed, now, &ringDecoded);
    keepInHistory(framed, text, id, ringDecoded);
    step(framed, [&] { steps_.showProfile(); });
    step(framed, [&] { steps_.plotColumn(); });
    logAndWatchStatus(framed);
}

void MessageHandler::keepInHistory(const std::string& framed, std::string_view text, const Identification& id,
                                   bool ringDecoded) {
    step(framed, [&] {
        // Throws when capacity is below 2 or the record store is smaller than the capacity. The
        // throw happens inside the step, so it is reported and no record is advanced.
        if (history_.HistoryCapacity < 2 || history_.records.size() < static_cast<size_t>(history_.HistoryCapacity))
            throw RuntimeError(kErrSubscript, "Subscript out of range");
        HistoryRecord& rec = history_.advance();
        const bool decoded = steps_.decode(text, id, rec.Profile);
        rec.Time = current_.MessageTime;
        // Valid follows the ring slot only when this second decode succeeded; otherwise the record
        // is stored as invalid.
        rec.Valid = decoded ? ring_.newest().Valid : int16_t{0};
        rec.MsgType = current_.MsgType;
        rec.SamplesPerRow = current_.SamplesPerRow;
        rec.Height1 = road_.values.cloudValueCaption(0);
        rec.Height2 = road_.values.cloudValueCaption(1);
        rec.Height3 = road_.values.cloudValueCaption(2);
        rec.CloudText = road_.values.cloudTextCaption(0);
        // The same profile failed the ring's decode a moment ago and was
        // reported then; a second report would tell nothing new.
        if (!decoded && ringDecoded) throw RuntimeError(kErrSubscript, "Subscript out of range");
    });
}

void MessageHandler::logAndWatchStatus(const std::string& framed) {
    bool logOn = false;
    // If reading the logging state throws, logOn stays false, which skips both the message write
    // and the status-log append.
    step(framed, [&] { logOn = road_.log.loggingOn(); });
    step(framed, [&] {
        if (logOn) road_.log.writeMessageToLog(framed);
    });

    if (settings_.Status_Log != 1) return;
    // The field is 5 characters from PosStatusField. Only a change goes on, and it is remembered
    // before the log and enquiry run, so a failing enquiry is not retried for the same field.
    const std::string field = mid(framed, params_.PosStatusField, 5);
    if (field == current_.LastStatusField) return;
    current_.LastStatusField = field;
    if (logOn) {
        step(framed, [&] {
            const OleDate t = clock_.now();
            const std::string lines[] = {formatShortDate(t) + " " + formatTime(t), panels_.statusPanelText(),
                                         getAlarmWarningText(settings_.CEILOMETER, current_.StatusDigits)};
            std::string text;
            for (const auto& l : lines) text += l + "\r\n";
            road_.log.appendStatusLog(text);
        });
    }
    // The enquiry goes out whether or not logging is on.
    step(framed, [&] { road_.enquiry.requestStatusMessage(); });
}

// Each reset has its own try, so a failing panel or pointer call still lets HandlingMessage return
// to false.
void MessageHandler::finish() {
    try {
        panels_.setActionPanel("", kColourBlack);
    } catch (...) {
    }
    try {
        panels_.restoreMousePointer();
    } catch (...) {
    }
    link_.HandlingMessage = false;
}

}  // namespace nb
