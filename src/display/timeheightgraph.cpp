#include "display/timeheightgraph.h"

#include <algorithm>
#include <stdexcept>

#include "platform/palette.h"
#include "platform/text.h"

namespace nb {

namespace {
long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

long long missedColumns(long long s, long long interval, bool* negative) {
    if (negative) *negative = false;
    if (interval <= 0) return 0;  // no column period: no gap can be counted
    // s / I - 0.6 = (10 s - 6 I) / (10 I), floored exactly.
    const long long gap = floorDiv(10 * s - 6 * interval, 10 * interval);
    if (gap < 0) {
        if (negative) *negative = true;
        return 0;
    }
    return gap;
}

long long missedColumnsBackward(long long s, long long interval) {
    if (interval <= 0) return 0;
    // s / I + 0.5 = (2 s + I) / (2 I), truncated towards zero.
    return (2 * s + interval) / (2 * interval);
}

void scrollPicture(int shift, Canvas& pic) {
    ScaleGuard guard(pic);
    pic.setPixelScale();
    // Same pixels as SRCCOPY of the remaining part plus WHITENESS of the
    // freed strip; a shift of the width or more leaves nothing to copy and
    // whitens the whole picture.
    pic.scrollHorizontal(shift);
}

void drawMissingColumn(Canvas& pic, int column) {
    ScaleGuard guard(pic);
    pic.setPixelScale();
    pic.drawWidth = 1;
    const int h = pic.height();
    pic.line(column, h, column, h - 4, paletteRgb(PaletteIndex::kLightRed));
}

void toggleCursorMark(Canvas& pic, int column) {
    ScaleGuard guard(pic);
    const DrawMode mode = pic.drawMode;
    pic.drawMode = DrawMode::NotXor;
    pic.setPixelScale();
    pic.drawWidth = 1;
    const int h = pic.height();
    pic.line(column, h, column, h - 5, paletteRgb(PaletteIndex::kGreen));
    pic.drawMode = mode;
}

TimeHeightGraph::TimeHeightGraph(Canvas& picCombination, GraphState& state, const Settings& settings,
                                 const CurrentMessage& message, const InstrumentParams& params,
                                 const HitCaptions& captions, Panels* panels, GraphLinks links,
                                 GraphWindowHooks hooks)
    : pic_(picCombination),
      st_(state),
      s_(settings),
      msg_(message),
      params_(params),
      captions_(captions),
      panels_(panels),
      links_(links),
      hooks_(std::move(hooks)) {
    if (!hooks_.printGraph || !hooks_.labelsRedrawn)
        throw std::invalid_argument("TimeHeightGraph: every window hook must be set");
    // Columns are painted one at a time and scrolled sideways: keeping each
    // column in one run of memory makes both cheap.
    pic_.setLayout(Canvas::Layout::Columns);
}

int TimeHeightGraph::margin() const {
    return static_cast<int>(roundHalfEven((s_.Chit_Point_Size + 1) / 2.0)) + 2;
}

void TimeHeightGraph::clearCloudGraph() {
    pic_.cls();
    st_.GraphColumn = 0;
    links_.axes.requestTimeLabels();
    links_.axes.requestHeightLabels();
    st_.CursorColumn = -1;
    st_.GridDrawn = 0;
}

void TimeHeightGraph::eraseCursor() {
    if (st_.CursorColumn != -1) {
        toggleCursorMark(pic_, st_.CursorColumn);
        st_.CursorColumn = -1;
    }
}

void TimeHeightGraph::eraseGridIfDrawn() {
    if (st_.GridDrawn != 0) links_.grid.toggleCloudGrid();
}

void TimeHeightGraph::redrawAxisLabels() {
    links_.axes.redrawAxisLabels();
    hooks_.labelsRedrawn();
}

void TimeHeightGraph::paintColumn(std::span<const int32_t> profile) {
    const ColumnInputs in{msg_.SamplesPerRow, params_.ProfileSamples, s_.CEILOMETER};
    if (s_.Cloudmode == 1) {
        plotCloudHits(pic_, st_.GraphColumn, st_.CloudRowLow, st_.CloudRowHigh, captions_, s_);
        return;
    }
    // A raw message (kind 99) has no profile of its own to paint.
    if (msg_.MsgType != 99)
        painter_.paint(pic_, st_.GraphColumn, profile, st_.CloudRowLow, st_.CloudRowHigh, s_, in);
    if (s_.Cloudmode == 2) plotCloudHits(pic_, st_.GraphColumn, st_.CloudRowLow, st_.CloudRowHigh, captions_, s_);
}

void TimeHeightGraph::plotGraphColumn(std::span<const int32_t> profile, int16_t valid) {
    const long long w = pic_.width();
    const long long m = margin();

    eraseCursor();

    long long gap = 0;
    if (st_.PrevMessageTime.value != 0) {
        bool negative = false;
        gap = missedColumns(secondsBetween(st_.PrevMessageTime, msg_.MessageTime), s_.Message_Interval, &negative);
        if (negative) links_.axes.requestTimeLabels();
    }
    st_.PrevMessageTime = msg_.MessageTime;

    long long col = st_.GraphColumn;
    if (col > w - m - gap) {
        if (gap > w - m) {
            gap = std::max(w - m, 0LL);
            clearCloudGraph();
            col = 0;
            redrawAxisLabels();
        } else {
            eraseGridIfDrawn();
            const long long shift = m + gap + col - w;
            bool printed = false;
            if (!replotting_ && links_.menus.mnuAutoPrint && printHold_ <= 0) {
                if (panels_) panels_->setActionPanel("Printing Graph", kColourBlack);
                printed = hooks_.printGraph();
                if (panels_) panels_->setActionPanel("", kColourBlack);
                // A printer that failed is not asked again on every message
                // (each try brings the window to the front): the next try
                // is the graph once it holds only columns placed since.
                printHold_ = printed ? 0 : w - m + 1;
            }
            if (printed) {
                links_.history.clear();
                clearCloudGraph();
                col = 0;
            } else {
                // Without a printed page the graph is all there is of these
                // columns: it scrolls as without automatic printing.
                scrollPicture(static_cast<int>(std::min<long long>(shift, 1 << 20)), pic_);
                col -= shift;
            }
            links_.axes.requestTimeLabels();
            st_.GraphColumn = clampInt16(col);
            redrawAxisLabels();
        }
    }

    const long long firstPlaced = col;
    for (long long i = 0; i < gap; ++i) {
        drawMissingColumn(pic_, static_cast<int>(col));
        ++col;
    }
    st_.GraphColumn = clampInt16(col);

    if (valid != 0)
        paintColumn(profile);
    else
        drawMissingColumn(pic_, st_.GraphColumn);

    const int c = s_.Compress;
    if (c == 1 || c == 2) {
        if (st_.CompressCounter >= c) {
            st_.CompressCounter = 0;
            st_.GraphColumn = clampInt16(st_.GraphColumn + 1LL);
        } else {
            ++st_.CompressCounter;
        }
    } else {
        st_.GraphColumn = clampInt16(st_.GraphColumn + 1LL);
    }

    if (!replotting_ && printHold_ > 0) printHold_ -= st_.GraphColumn - firstPlaced;

    st_.CursorColumn = st_.GraphColumn;
    toggleCursorMark(pic_, st_.CursorColumn);
}

void TimeHeightGraph::plotGraphColumnBackward(std::span<const int32_t> profile, int16_t valid) {
    if (panels_) panels_->setHourglass();
    const long long w = pic_.width();
    eraseCursor();

    long long col = st_.GraphColumn;
    const int c = s_.Compress;
    if (c == 1 || c == 2) {
        if (st_.CompressCounter >= c) {
            st_.CompressCounter = 0;
            col -= 2;
        } else {
            ++st_.CompressCounter;
            col -= 1;
        }
    } else {
        col -= 2;
    }

    long long gap = 0;
    if (st_.PrevMessageTime.value != 0) {
        gap = missedColumnsBackward(secondsBetween(st_.PrevMessageTime, msg_.MessageTime), s_.Message_Interval);
        if (gap > 0) {
            gap = 0;
            links_.axes.requestTimeLabels();
        }
    }
    st_.PrevMessageTime = msg_.MessageTime;

    if (col < -gap) {
        if (w - 1 < -gap) {
            // More missed columns than the graph is wide: start afresh with
            // this message at the left edge; the marks would all fall left of it.
            clearCloudGraph();
            col = 0;
            gap = 0;
        } else {
            eraseGridIfDrawn();
            const long long shift = col + gap;
            scrollPicture(static_cast<int>(shift), pic_);
            col -= shift;
            links_.axes.requestTimeLabels();
            if (col < 0) {
                clearCloudGraph();
                col = 0;
            }
        }
        st_.GraphColumn = clampInt16(col);
        redrawAxisLabels();
    }

    for (long long i = 0; i < -gap && col >= 0; ++i) {
        drawMissingColumn(pic_, static_cast<int>(col));
        --col;
    }
    // Never paint left of the edge: a column there is lost to the eye anyway.
    if (col < 0) col = 0;
    st_.GraphColumn = clampInt16(col);

    if (valid != 0)
        paintColumn(profile);
    else
        drawMissingColumn(pic_, st_.GraphColumn);

    st_.GraphColumn = clampInt16(st_.GraphColumn + 1LL);
    toggleCursorMark(pic_, st_.GraphColumn);
    st_.CursorColumn = st_.GraphColumn;
    if (panels_) panels_->restoreMousePointer();
}

}  // namespace nb
