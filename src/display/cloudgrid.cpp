/*
 * Keeps the cloud grid as a list of pixel numbers and lays it over a copy of the graph by
 * inverting them. toggleCloudGrid either forgets the grid or calls draw, which only records the
 * rows, column, time, units and size the grid is for and marks the list as due. The list is worked
 * out on first use by gridPixels: the axis tick routines draw onto a white mask, and every pixel
 * left non-white is kept. shownImage and renderGraph copy the graph and invert those pixels, and
 * shownImage caches the result under the graph's and the grid's versions.
 */
#include "display/cloudgrid.h"

namespace nb {

CloudGrid::CloudGrid(const Canvas& picCombination, GraphState& state, const Settings& settings,
                     const CurrentMessage& message)
    : pic_(picCombination),
      st_(state),
      s_(settings),
      msg_(message),
      maskAxes_(&mask_, maskSettings_) {}

void CloudGrid::toggleCloudGrid() {
    // Any non-zero GridDrawn counts as drawn; bumping version_ makes a cached shownImage stale.
    if (st_.GridDrawn != 0) {
        // Nothing was painted into the graph, so taking the grid away is
        // only forgetting it.
        pixels_.clear();
        pixelsDue_ = false;
        st_.GridDrawn = 0;
        ++version_;
        return;
    }
    if (s_.Cloud_Show_Grid != 1) return;
    draw();
    st_.GridDrawn = -1;
}

void CloudGrid::draw() {
    ++version_;
    // Captured now, so a list worked out later reflects the state at drawing time, not later
    // changes.
    gridState_ = {st_.CloudRowLow, st_.CloudRowHigh, st_.GraphColumn, msg_.MessageTime, s_.Units};
    maskSettings_.Message_Interval = s_.Message_Interval;
    maskSettings_.Compress = s_.Compress;
    maskSettings_.Step_Linear = s_.Step_Linear;
    maskSettings_.Units = s_.Units;
    maskSettings_.CEILOMETER = s_.CEILOMETER;
    // Kept so drawn() can tell when the graph has since been resized.
    maskWidth_ = pic_.width();
    maskHeight_ = pic_.height();
    pixels_.clear();
    pixelsDue_ = true;
}

const std::vector<uint32_t>& CloudGrid::gridPixels() const {
    if (pixelsDue_) workOutPixels();
    return pixels_;
}

void CloudGrid::workOutPixels() const {
    pixelsDue_ = false;
    const int w = maskWidth_, h = maskHeight_;
    if (mask_.width() != w || mask_.height() != h)
        mask_.resize(w, h);
    else
        mask_.cls();

    maskAxes_.drawTimeAxis(gridState_.Column, mask_, gridState_.Time, 0, -1);
    // Only the height lines are drawn inverting; the mode is set back to CopyPen afterwards.
    mask_.drawMode = DrawMode::Invert;
    const double low = rowsToThousands(gridState_.RowLow, gridState_.Units, maskSettings_.CEILOMETER);
    const double high = rowsToThousands(gridState_.RowHigh, gridState_.Units, maskSettings_.CEILOMETER);
    maskAxes_.drawHeightAxis(low, high, mask_, 0, -1, 0);
    mask_.drawMode = DrawMode::CopyPen;

    pixels_.clear();
    const QImage& m = mask_.image();
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if ((line[x] & 0x00FFFFFFu) != 0x00FFFFFFu) pixels_.push_back(static_cast<uint32_t>(y) * w + x);
    }
}

bool CloudGrid::drawn() const {
    // A graph resized since the grid was drawn has no grid until it is
    // drawn again for the new size.
    return st_.GridDrawn != 0 && maskWidth_ == pic_.width() && maskHeight_ == pic_.height();
}

QImage CloudGrid::shownImage() const {
    if (!drawn() || gridPixels().empty()) return pic_.image();
    // The cached image is made again only when the graph or the grid version differs from the one
    // it was made for.
    if (shown_.isNull() || shownGraph_ != pic_.version() || shownGrid_ != version_) {
        renderGraph(pic_, this, shown_);
        shownGraph_ = pic_.version();
        shownGrid_ = version_;
    }
    return shown_;
}

void renderGraph(const Canvas& graph, const CloudGrid* grid, QImage& out) {
    graph.writeImage(out);
    if (!grid || !grid->drawn()) return;
    QRgb* bits = reinterpret_cast<QRgb*>(out.bits());
    const qsizetype stride = out.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    // A drawn grid has the graph's size (drawn() says so), so its pixel
    // numbers count in the graph's width.
    const uint32_t w = static_cast<uint32_t>(graph.width());
    // Row is i / w and column i % w, found through the image stride, which may be wider than w.
    // The XOR flips red, green and blue and keeps alpha.
    for (const uint32_t i : grid->gridPixels()) bits[(i / w) * stride + (i % w)] ^= 0x00FFFFFFu;
}

QImage shownGraphImage(const Canvas& graph, const CloudGrid* grid) {
    return grid ? grid->shownImage() : graph.image();
}

void paintGraph(QPainter& painter, const QPoint& at, const Canvas& graph, const CloudGrid* grid) {
    painter.drawImage(at, shownGraphImage(graph, grid));
}

}  // namespace nb
