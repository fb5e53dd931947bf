#include "link/receiveclock.h"

#include "link/messagehandler.h"
#include "platform/text.h"

namespace nb {

namespace {

// Each statement of the tick stands on its own: one that fails is skipped
// and the tick goes on, so a vanished port never stops the clock.
template <typename F>
void guarded(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

constexpr long long kLongSilenceSeconds = 130;
constexpr int16_t kRedialTicks = 30;
constexpr long long kLogOnFreeBytes = 6000000;

}  // namespace

void MessageCutter::append(const std::string& chunk) {
    // The restart waits until cutting stops: a message whose head the buffer
    // already holds and whose end the chunk brings is complete and must not
    // be thrown away with the head. A chunk that large comes whenever the
    // clock was held up (a busy machine, a fast line), so dropping it at once
    // lost whole messages that had arrived intact.
    overflowChunk_ = buffer_.size() + chunk.size() > kBufferLimit ? chunk.size() : 0;
    buffer_ += chunk;
}

// Where cutting would stop, an overflowed buffer restarts with what the last
// chunk brought (cuts already made took the older text first) and cutting
// looks again.
bool MessageCutter::restartIfOverflowed() {
    if (overflowChunk_ == 0) return false;
    if (buffer_.size() > overflowChunk_) buffer_.erase(0, buffer_.size() - overflowChunk_);
    overflowChunk_ = 0;
    return true;
}

std::optional<MessageCutter::Cut> MessageCutter::next(std::string_view startMarker, std::string_view endMarker) {
    // The 1-based position of the last start marker that begins before
    // 1-based position `limit` (0: anywhere), or `first` when there is none
    // later. A start marker behind another one, with no end marker between
    // them, means the earlier message broke off: the frame is the later one.
    // Searched forward from `first`: a backward search compares at every
    // position of the frame, a forward one skips to each candidate byte, and
    // a whole message lies between the two markers.
    auto lastStart = [&](long first, long limit) -> long {
        if (startMarker.empty()) return first;
        const size_t before = limit > 0 ? static_cast<size_t>(limit - 1) : std::string::npos;
        size_t s = static_cast<size_t>(first - 1);
        for (size_t n; (n = buffer_.find(startMarker, s + 1)) < before;) s = n;
        return static_cast<long>(s) + 1;
    };
    for (;;) {
        long a = inStr(buffer_, startMarker);
        const long b = inStr(buffer_, endMarker);
        if (a > 0 && b == 0) {
            if (restartIfOverflowed()) continue;
            // A message has begun but not ended: keep it from its start. Of
            // several starts only the last can still become a whole message,
            // and keeping the broken ones before it could push the buffer
            // over its limit and cost the good one.
            buffer_ = mid(buffer_, lastStart(a, 0));
            return std::nullopt;
        }
        if (a > 0 && b < a) {
            // The tail of a broken message stands before the next start
            // marker; drop it and look again, so that a complete message
            // behind it is cut now and not lost to a quiet tick.
            buffer_ = mid(buffer_, a);
            continue;
        }
        if (a > 0) {
            // The head of a message that broke off may stand between this
            // start and the end marker; cutting from the first start would
            // splice it onto the next message, which a model without a
            // checksum would accept, log and plot.
            a = lastStart(a, b);
            const long endLen = static_cast<long>(endMarker.size());
            const long last = b + endLen - 1;  // 1-based position of the last character of the frame
            Cut cut;
            cut.last = last < 1;  // an empty end marker at position 1 consumed nothing
            if (cut.last && restartIfOverflowed()) continue;
            cut.text = mid(buffer_, a, last - a + 1);
            buffer_ = mid(buffer_, last + 1);
            return cut;
        }
        if (restartIfOverflowed()) continue;
        long p = inStr(buffer_, "CONNECT");
        if (p == 0) p = inStr(buffer_, "NO CARRIER");
        if (p > 0) return Cut{mid(buffer_, p), true};
        if (buffer_.size() > kKeepWithoutMarker) buffer_ = buffer_.substr(buffer_.size() - kKeepWithoutMarker);
        return std::nullopt;
    }
}

ReceiveClock::ReceiveClock(SerialLine& line, const Clock& clock, Settings& settings, const InstrumentParams& params,
                           const CurrentMessage& current, LinkState& link, Panels& panels, ReceiveRoad road)
    : line_(line),
      clock_(clock),
      settings_(settings),
      params_(params),
      current_(current),
      link_(link),
      panels_(panels),
      road_(road) {}

bool ReceiveClock::skipTick() const {
    // Any running enquiry holds the clock: a message cut meanwhile could
    // start a second dialogue on the line the first one is using.
    if (link_.HandlingMessage || link_.StatusEnquiryBusy != 0) return true;
    bool playing = false;
    guarded([&] { playing = road_.playback.playing(); });
    return playing;
}

bool ReceiveClock::portOpen() const {
    bool open = false;
    guarded([&] { open = line_.portOpen(); });
    return open;
}

long long ReceiveClock::secondsSinceMessage() const { return secondsBetween(current_.MessageTime, clock_.now()); }

void ReceiveClock::tick() {
    if (skipTick()) return;
    guarded([&] { receive(); });
    guarded([&] { supervise(); });
    guarded([&] { redial(); });
    guarded([&] { logSide(); });
}

void ReceiveClock::receive() {
    bool haveInput = false;
    std::string chunk;
    bool readFailed = false;
    try {
        if (line_.portOpen() && line_.inBufferCount() >= 1) {
            chunk = line_.input();
            haveInput = true;
        }
    } catch (...) {
        // A port that cannot be read this second keeps what the buffer holds.
        readFailed = true;
    }
    if (readFailed) return;
    if (!haveInput) {
        cutter_.clear();
        return;
    }
    cutter_.append(chunk);

    // Every complete message of the chunk is handed over now: one left in the
    // buffer would be emptied by the next tick without input.
    while (auto cut = cutter_.next(params_.MsgStartMarker, params_.MsgEndMarker)) {
        ++handedOver_;
        guarded([&] { road_.handler.handleMessage(cut->text); });
        if (cut->last || skipTick()) break;
    }
}

void ReceiveClock::supervise() {
    // One reading of the clock serves the whole check: each costs a look at
    // the system's time zone.
    const OleDate now = clock_.now();
    const long long s = secondsBetween(current_.MessageTime, now);
    const bool overdue = portOpen() && s > static_cast<long long>(settings_.Message_Interval) + 10;
    auto frameCaption = [&] { return road_.values.valuesCaption(); };
    auto unit = [&] { return road_.graph.UnitText; };

    if (overdue && (link_.IntervalState >= 4 || s > kLongSilenceSeconds)) {
        guarded([&] {
            road_.values.setDateTime(
                formatDayMonth(current_.MessageTime) + " " + formatTime(OleDate{current_.MessageTimeOfDay}),
                kColourRed);
        });
        guarded([&] { panels_.setErrorsPanel("NO MESSAGE", kColourRed); });
        guarded([&] {
            if (inStr(frameCaption(), "Instant Values") > 0)
                road_.values.setValuesFrame("Last Values " + unit(), kColourRed);
        });
        return;
    }
    guarded([&] { road_.values.setDateTime(formatDayMonth(now) + " " + formatTime(now), kColourBlack); });
    if (!overdue) {
        guarded([&] {
            if (inStr(frameCaption(), "Last Values") > 0)
                road_.values.setValuesFrame("Instant Values " + unit(), kColourBlack);
        });
    }
}

void ReceiveClock::redial() {
    // A line without a modem has no carrier to watch; reading the modem
    // lines every second would only ask the driver in vain.
    if (settings_.Modem_used != 1 || !portOpen()) return;
    bool carrier = true;
    guarded([&] { carrier = line_.cdHolding(); });
    if (carrier) return;
    if (secondsSinceMessage() <= 2LL * settings_.Message_Interval) return;
    // The modem dialogue waits with the event loop running, so this clock
    // ticks inside it. Such a tick must not dial again: each would nest one
    // dialogue deeper every second for as long as the line stays down,
    // until the stack runs out.
    if (redialing_) return;
    if (link_.RedialTicks <= kRedialTicks) {
        ++link_.RedialTicks;
        return;
    }
    link_.IntervalState = 0;
    // Counted from zero already while the dialogue runs, for the same reason.
    link_.RedialTicks = 0;
    redialing_ = true;
    guarded([&] {
        if (!settings_.Modem_Initialization_String.empty())
            road_.modem.sendModemInit(settings_.Modem_Initialization_String);
    });
    redialing_ = false;
    guarded([&] { panels_.setErrorsPanel("ReDial", kColourBlack); });
}

std::string ReceiveClock::diskFreeText(long long freeBytes) {
    if (freeBytes >= kLogOnFreeBytes) return "LOG ON";
    return std::to_string(freeBytes / 1000000) + "MB free";
}

void ReceiveClock::logSide() {
    bool logging = false;
    guarded([&] { logging = road_.log.loggingOn(); });
    if (logging) {
        guarded([&] { road_.log.rollLogSliceIfDue(); });
        guarded([&] { panels_.setLogPanel(diskFreeText(road_.log.logDriveFreeBytes()), kColourBlack); });
        return;
    }
    guarded([&] {
        if (panels_.logPanelText() != "DISK FULL") panels_.setLogPanel("LOG OFF", kColourBlack);
    });
}

}  // namespace nb
