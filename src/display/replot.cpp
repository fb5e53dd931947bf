#include "display/replot.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/text.h"

namespace nb {

ReplotRange replotRange(const History& h, long long count) {
    const int held = h.held();
    const int n = static_cast<int>(std::clamp<long long>(count, 0, held));
    if (n == 0 || h.HistoryIndex < 1) return {};
    int start;
    if (h.HistoryWrapped == 0 && h.HistoryIndex <= n) {
        start = 1;
    } else {
        const int s = h.HistoryIndex - n + 1;
        start = s <= 0 ? h.HistoryCapacity + s - 1 : s;
    }
    return {start, n};
}

std::string convertHeightText(const std::string& text, int16_t units) {
    const auto v = parseNumber(text);
    if (!v || *v == 0) return text;
    const double converted = units == 0 ? *v * 10 / 3 : *v * 3 / 10;
    // A five-character caption in metres is at most 333,330 ft; the 32-bit
    // store leaves anything stranger as it was rather than wrapping it.
    const auto n = toInt32(converted);
    if (!n) return text;
    const long long value = *n;
    std::string digits = std::to_string(value < 0 ? -value : value);
    const size_t width = value < 0 ? 4 : 5;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

void convertStoredHeights(History& history, int16_t units) {
    for (HistoryRecord& r : history.records) {
        r.Height1 = convertHeightText(r.Height1, units);
        r.Height2 = convertHeightText(r.Height2, units);
        r.Height3 = convertHeightText(r.Height3, units);
    }
}

HistoryReplot::HistoryReplot(History& history, TimeHeightGraph& graph, Axes& axes, GraphState& state,
                             const Settings& settings, CurrentMessage& message, HitCaptions& captions, Waiter& waiter,
                             Panels& panels, ReplotHooks hooks)
    : history_(history),
      graph_(graph),
      axes_(axes),
      st_(state),
      s_(settings),
      msg_(message),
      captions_(captions),
      waiter_(waiter),
      panels_(panels),
      hooks_(std::move(hooks)) {
    if (!hooks_.stopResizeTimer || !hooks_.replotFinished)
        throw std::invalid_argument("HistoryReplot: every hook must be set");
}

namespace {
// Sets a flag for as long as it lives; also on the way out of an exception.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};
}  // namespace

void HistoryReplot::resizeTimerTick() {
    if (busy_) return;
    const Canvas& pic = graph_.picture();
    const int w = pic.width(), h = pic.height();
    if (w != lastWidth_ || h != lastHeight_) {
        lastWidth_ = w;
        lastHeight_ = h;
        return;
    }
    try {
        BusyFlag busy(busy_);
        do {
            // The width is read anew on every pass: a layout pass during a
            // yield may have resized the graph.
            const long long width = graph_.picture().width();
            const long long want = (width - 5) * (static_cast<long long>(s_.Compress) + 1);
            history_.ReplotCount = static_cast<int16_t>(replotRange(history_, want).count);
            graph_.clearCloudGraph();
            replotRecords(history_);
        } while (st_.LayoutChanged == 1);
        axes_.requestTimeLabels();
        axes_.requestHeightLabels();
        axes_.redrawAxisLabels();
    } catch (...) {
        // A failing replot is reported once by the caller, not again every
        // 100 ms by a timer left running.
        hooks_.stopResizeTimer();
        throw;
    }
    hooks_.stopResizeTimer();
    hooks_.replotFinished();
}

void HistoryReplot::replotHistory() {
    if (busy_) return;
    BusyFlag busy(busy_);
    replotRecords(history_);
}

void HistoryReplot::replotRecords(History& history) {
    st_.LayoutChanged = 0;
    const ReplotRange range = replotRange(history, history.ReplotCount);
    if (range.count == 0) return;
    st_.PrevMessageTime = OleDate{};

    // What the replot writes for each record is the live message's; it is
    // put back however the loop ends, so the panels and the next message
    // carry on from the live values, not from the newest record.
    struct Live {
        HistoryReplot& r;
        OleDate time;
        int16_t kind;
        double samplesPerRow;
        HitCaptions captions;
        ~Live() {
            r.msg_.MessageTime = time;
            r.msg_.MsgType = kind;
            r.msg_.SamplesPerRow = samplesPerRow;
            r.captions_ = captions;
            r.graph_.setReplotting(false);
            r.panels_.restoreMousePointer();
        }
    } live{*this, msg_.MessageTime, msg_.MsgType, msg_.SamplesPerRow, captions_};
    panels_.setHourglass();
    graph_.setReplotting(true);

    // The count is fixed here; the loop stops when the history is emptied or
    // resized during a yield, and never reads past what it holds.
    const int16_t capacity = history.HistoryCapacity;
    const size_t size = history.records.size();
    int i = range.start;
    for (int k = 0; k < range.count; ++k) {
        if (history.HistoryIndex == 0 || history.HistoryCapacity != capacity || history.records.size() != size)
            break;
        if (i >= capacity) i = 1;
        const HistoryRecord& rec = history.records[static_cast<size_t>(i)];
        msg_.MessageTime = rec.Time;
        captions_.CloudValue = {rec.Height1, rec.Height2, rec.Height3};
        captions_.lblCloudtext[0] = rec.CloudText;
        msg_.MsgType = rec.MsgType;
        msg_.SamplesPerRow = rec.SamplesPerRow;
        graph_.plotGraphColumn(rec.Profile, rec.Valid);
        if (k % 10 == 0) waiter_.yield();
        if (st_.LayoutChanged == 1) break;
        ++i;
    }
}

}  // namespace nb
