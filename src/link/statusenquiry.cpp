#include "link/statusenquiry.h"

#include <stdexcept>

#include "model/settings.h"
#include "link/instrument.h"
#include "link/linewait.h"
#include "link/status.h"

namespace nb {

namespace {

const std::string kCrLf = "\r\n";

// Each step of the enquiry stands on its own: one that fails is skipped and
// the dialogue goes on, so the closing steps always run.
template <typename F>
void skipFailure(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

StatusEnquiry::StatusEnquiry(SerialLine& line, Waiter& waiter, const Clock& clock, Panels& panels,
                             const Settings& settings, const CurrentMessage& current, LinkState& link,
                             StatusMessageText& window, StatusLog& statusLog, StatusEnquiryHooks hooks)
    : line_(line),
      waiter_(waiter),
      clock_(clock),
      panels_(panels),
      settings_(settings),
      current_(current),
      link_(link),
      window_(window),
      statusLog_(statusLog),
      hooks_(std::move(hooks)) {
    if (!hooks_.showStatusWindowBusy || !hooks_.restoreStatusWindowPointer || !hooks_.setMainWindowEnabled ||
        !hooks_.showMessage)
        throw std::invalid_argument("StatusEnquiry: every hook must be set");
}

std::string StatusEnquiry::statusCommand(int16_t type) { return isNewerFamily(type) ? "status" : "GET STATUS"; }

std::string StatusEnquiry::statusTextOf(const std::string& reply) {
    if (reply.empty()) return kFailureText + kCrLf;
    const size_t prompt = reply.find(kPrompt);
    return prompt == std::string::npos ? reply : reply.substr(0, prompt);
}

bool StatusEnquiry::statusLogOn() const { return settings_.Status_Log == 1 && statusLog_.loggingOn(); }

std::string StatusEnquiry::dateTimeNow() const {
    const OleDate now = clock_.now();
    return formatShortDate(now) + " " + formatTime(now);
}

void StatusEnquiry::logStatusHeader() {
    skipFailure([&] {
        if (!statusLogOn()) return;
        statusLog_.appendStatusLog(dateTimeNow() + kCrLf + panels_.statusPanelText() + kCrLf +
                                   getAlarmWarningText(settings_.CEILOMETER, current_.StatusDigits) + kCrLf);
    });
}

void StatusEnquiry::requestStatusMessage() {
    // The waits below keep the event loop running; a request that arrives
    // meanwhile (a status change, a click in the status dialog) would start
    // a second dialogue inside this one on the same line.
    if (busy()) return;
    bool open = false;
    skipFailure([&] { open = line_.portOpen(); });
    if (!open) {
        skipFailure([&] {
            hooks_.showMessage("THE COMMUNICATION PORT IS CLOSED.\r\n"
                               "THE STATUS MESSAGE FROM CEILOMETER CAN NOT BE ASKED.");
        });
        return;
    }
    const std::string command = statusCommand(settings_.CEILOMETER);

    link_.StatusEnquiryBusy = 1;
    // Whatever escapes the steps below (nothing should), the main window is
    // enabled again and the clock runs again.
    struct Finish {
        StatusEnquiry& e;
        ~Finish() {
            skipFailure([&] { e.line_.discardInput(); });
            skipFailure([&] { e.hooks_.restoreStatusWindowPointer(); });
            skipFailure([&] { e.hooks_.setMainWindowEnabled(true); });
            e.link_.StatusEnquiryBusy = 0;
        }
    } finish{*this};

    skipFailure([&] { hooks_.setMainWindowEnabled(false); });
    skipFailure([&] { hooks_.showStatusWindowBusy(); });
    skipFailure([&] { panels_.setErrorsPanel("Status Msg", kColourBlack); });

    // Without a prompt after "OPEN" the status command goes all the same.
    skipFailure([&] { line_.output("OPEN\r"); });
    skipFailure([&] { (void)readReplyUntil(line_, waiter_, kPrompt); });
    skipFailure([&] { line_.output(command + "\r"); });
    std::string reply;
    skipFailure([&] { reply = readReplyUntil(line_, waiter_, kPrompt); });
    const std::string statusText = statusTextOf(reply);

    skipFailure([&] { line_.output("CLOSE\r"); });
    skipFailure([&] { (void)waitForQuietLine(line_, waiter_); });

    skipFailure([&] {
        window_.addEnquiry(dateTimeNow(), panels_.statusPanelText(),
                           getAlarmWarningText(settings_.CEILOMETER, current_.StatusDigits), statusText);
    });
    skipFailure([&] {
        if (statusLogOn()) statusLog_.appendStatusLog(statusText + kCrLf);
    });
}

}  // namespace nb
