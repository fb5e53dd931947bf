#pragma once
// The one-second clock of the main window (frmMain.tmrClock_Timer), the main
// loop of the link: moves waiting characters into the receive buffer, cuts
// framed messages and modem words out of it for HandleMessage, supervises the
// arrival of messages, redials a lost modem line and keeps the log panel.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/graphstate.h"
#include "model/settings.h"
#include "link/instrument.h"
#include "link/messageroad.h"
#include "link/panels.h"
#include "model/records.h"
#include "link/serialline.h"
#include "platform/clock.h"

namespace nb {

// The receive buffer and its cutting rules, apart from the port.
class MessageCutter {
public:
    static constexpr size_t kBufferLimit = 16384;
    static constexpr size_t kKeepWithoutMarker = 10;  // longest modem word fits

    struct Cut {
        std::string text;
        // Cutting must stop after this one: the buffer was not consumed by
        // it (a modem word stays for the next tick, an empty end marker cuts
        // nothing), so cutting again would hand over the same text.
        bool last = false;
    };

    // Appends a chunk. A buffer that then passes the limit restarts with the
    // chunk alone, but only once every message the chunk completes has been
    // cut (see next()).
    void append(const std::string& chunk);
    // The next text to hand to HandleMessage, or nothing when no complete
    // message or modem word remains (the buffer is then trimmed as needed).
    std::optional<Cut> next(std::string_view startMarker, std::string_view endMarker);

    void clear() {
        buffer_.clear();
        overflowChunk_ = 0;
    }
    const std::string& buffer() const { return buffer_; }

private:
    bool restartIfOverflowed();

    std::string buffer_;
    // Length of the last chunk when appending it passed the limit, else 0.
    size_t overflowChunk_ = 0;
};

// The receive clock's collaborators above the link.
struct ReceiveRoad {
    MessageSink& handler;      // HandleMessage
    ValuesPanel& values;       // lblDateTime and the fraValues frame
    MessageLog& log;           // the log panel's side and the log slices
    ModemDialogue& modem;      // the redial
    const PlaybackGate& playback;
    const GraphState& graph;   // UnitText
};

class ReceiveClock {
public:
    ReceiveClock(SerialLine& line, const Clock& clock, Settings& settings, const InstrumentParams& params,
                 const CurrentMessage& current, LinkState& link, Panels& panels, ReceiveRoad road);

    void tick();
    // How many message texts the clock has handed to the handler so far.
    unsigned long messagesHandedOver() const { return handedOver_; }

    MessageCutter& cutter() { return cutter_; }

    // The Log panel text for a number of free bytes on the log drive.
    static std::string diskFreeText(long long freeBytes);

private:
    bool skipTick() const;
    void receive();
    void supervise();
    void redial();
    void logSide();
    bool portOpen() const;
    long long secondsSinceMessage() const;

    SerialLine& line_;
    const Clock& clock_;
    Settings& settings_;
    const InstrumentParams& params_;
    const CurrentMessage& current_;
    LinkState& link_;
    Panels& panels_;
    ReceiveRoad road_;
    MessageCutter cutter_;
    bool redialing_ = false;  // a redial's modem dialogue is running
    unsigned long handedOver_ = 0;
};

}  // namespace nb
