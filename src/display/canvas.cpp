#include "display/canvas.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>


#include "platform/text.h"

namespace nb {

namespace {
int clampToInt(double v) {
    if (!std::isfinite(v)) return v > 0 ? 1 << 28 : -(1 << 28);
    // Far-off coordinates are clipped anyway; keep the arithmetic in range.
    v = std::clamp(v, -1.0e8, 1.0e8);
    return static_cast<int>(std::floor(v + 0.5));
}

// The pixels a square pen `w` wide covers around (px, py), clipped to a
// surface `width` by `height`: columns x0 .. x1 - 1, rows y0 .. y1 - 1, none
// when it lies off the surface. Only that part is walked, so a pen of
// thousands of pixels costs no more than the surface; the sums run in 64 bits
// because the centre may lie far off.
struct PenSquare {
    long long x0, y0, x1, y1;
};
PenSquare penSquare(int px, int py, int w, int width, int height) {
    const int off = (w - 1) / 2;
    return {std::max<long long>(0, static_cast<long long>(px) - off),
            std::max<long long>(0, static_cast<long long>(py) - off),
            std::min<long long>(width, static_cast<long long>(px) - off + w),
            std::min<long long>(height, static_cast<long long>(py) - off + w)};
}
}  // namespace

Canvas::Canvas(int width, int height) { resize(width, height); }

void Canvas::resize(int width, int height) {
    settle();
    w_ = std::max(1, width);
    h_ = std::max(1, height);
    if (layout_ == Layout::Rows) {
        image_ = QImage(w_, h_, QImage::Format_RGB32);
    } else {
        columns_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
        image_ = QImage();
        rowCache_ = QImage();
        staleCols_.assign(static_cast<size_t>(w_), 0);
    }
    origin_ = 0;
    setPixelScale();
    cls();
}

void Canvas::runPending() const {
    // Taken out first: the drawing uses this surface, which must not run it
    // again. The surface is never a const object, only seen through const
    // members here.
    const std::function<void(Canvas&)> redraw = std::move(pending_);
    pending_ = nullptr;
    Canvas& self = const_cast<Canvas&>(*this);
    const QRgb back = self.backColor;
    const DrawMode mode = self.drawMode;
    self.backColor = pendingBack_;
    self.drawMode = pendingMode_;
    try {
        redraw(self);
    } catch (...) {
        self.backColor = back;
        self.drawMode = mode;
        throw;
    }
    // What was set since redrawLater stays set.
    self.backColor = back;
    self.drawMode = mode;
}

void Canvas::redrawLater(std::function<void(Canvas&)> redraw) {
    pending_ = std::move(redraw);
    pendingBack_ = backColor;
    pendingMode_ = drawMode;
}

void Canvas::touchColumns(int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_);
    if (x0 >= x1) return;
    ++version_;
    imageStale_ = true;
    if (!damageWhole_) {
        if (damageX0_ >= damageX1_) {
            damageX0_ = x0;
            damageX1_ = x1;
        } else {
            damageX0_ = std::min(damageX0_, x0);
            damageX1_ = std::max(damageX1_, x1);
        }
    }
    if (layout_ != Layout::Columns || allStale_) return;
    if (x1 - x0 >= w_) {
        allStale_ = true;
        return;
    }
    for (int x = x0; x < x1; ++x) staleCols_[static_cast<size_t>(physX(x))] = 1;
    anyStale_ = true;
}

Canvas::Damage Canvas::takeDamage() {
    settle();
    Damage d;
    d.whole = damageWhole_;
    if (!d.whole) {
        d.x0 = damageX0_;
        d.x1 = damageX1_;
    }
    damageWhole_ = false;
    damageX0_ = damageX1_ = 0;
    return d;
}

uint64_t Canvas::version() const {
    settle();
    return version_;
}

const std::vector<TextCall>& Canvas::texts() const {
    settle();
    return texts_;
}

void Canvas::clearTextRecord() {
    settle();
    texts_.clear();
}

const std::vector<LineCall>& Canvas::lines() const {
    settle();
    return lines_;
}

void Canvas::clearLineRecord() {
    settle();
    lines_.clear();
}

QRgb* Canvas::at(int x, int y) {
    if (layout_ == Layout::Columns) return columns_.data() + static_cast<size_t>(physX(x)) * h_ + y;
    return reinterpret_cast<QRgb*>(image_.scanLine(y)) + physX(x);
}

const QRgb* Canvas::at(int x, int y) const {
    if (layout_ == Layout::Columns) return columns_.data() + static_cast<size_t>(physX(x)) * h_ + y;
    return reinterpret_cast<const QRgb*>(image_.constScanLine(y)) + physX(x);
}

void Canvas::setPixelScale() {
    settle();
    left_ = 0;
    top_ = 0;
    sw_ = width();
    sh_ = height();
}

void Canvas::setUserScale(double left, double top, double w, double h) {
    settle();
    left_ = left;
    top_ = top;
    sw_ = w;
    sh_ = h;
}

void Canvas::setScaleWidth(double w) {
    settle();
    sw_ = w;
}
void Canvas::setScaleHeight(double h) {
    settle();
    sh_ = h;
}
void Canvas::setScaleTop(double t) {
    settle();
    top_ = t;
}
void Canvas::setScaleLeft(double l) {
    settle();
    left_ = l;
}
double Canvas::scaleLeft() const {
    settle();
    return left_;
}
double Canvas::scaleTop() const {
    settle();
    return top_;
}
double Canvas::scaleWidth() const {
    settle();
    return sw_;
}
double Canvas::scaleHeight() const {
    settle();
    return sh_;
}

// A zero scale extent would divide by zero; such a scale maps everything to
// the surface's origin instead.
int Canvas::toPixelX(double x) const {
    settle();
    if (sw_ == 0) return 0;
    return clampToInt((x - left_) * width() / sw_);
}

int Canvas::toPixelY(double y) const {
    settle();
    if (sh_ == 0) return 0;
    return clampToInt((y - top_) * height() / sh_);
}

double Canvas::pixelXToUser(double px) const {
    settle();
    return left_ + px * sw_ / width();
}
double Canvas::pixelYToUser(double py) const {
    settle();
    return top_ + py * sh_ / height();
}

QRgb Canvas::pixel(int x, int y) const {
    settle();
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    return *at(x, y) | 0xFF000000u;
}

void Canvas::setPixelRaw(int x, int y, QRgb c) {
    settle();
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    touchColumn(x);
    *at(x, y) = c | 0xFF000000u;
}

void Canvas::fillColumnSpan(int x, int yTop, int yBottom, QRgb c) {
    settle();
    yTop = std::max(yTop, 0);
    yBottom = std::min(yBottom, height() - 1);
    if (yTop > yBottom) return;
    const ColumnAccess col = columnAccess(x);
    if (!col.base) return;
    const QRgb v = c | 0xFF000000u;
    QRgb* p = col.base + yTop * col.stride;
    for (int y = yTop; y <= yBottom; ++y, p += col.stride) *p = v;
}

Canvas::ColumnAccess Canvas::columnAccess(int x) {
    settle();
    ColumnAccess a;
    if (x < 0 || x >= width()) return a;
    touchColumn(x);  // the caller writes through it
    a.height = h_;
    if (layout_ == Layout::Columns) {
        a.base = columns_.data() + static_cast<size_t>(physX(x)) * h_;
        a.stride = 1;
        return a;
    }
    a.base = reinterpret_cast<QRgb*>(image_.bits()) + physX(x);
    a.stride = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    return a;
}

void Canvas::applyPixel(int px, int py, QRgb colour) {
    if (px < 0 || py < 0 || px >= width() || py >= height()) return;
    touchColumn(px);
    QRgb& d = *at(px, py);
    switch (drawMode) {
    case DrawMode::Invert:
        d = (~d & 0x00FFFFFFu) | 0xFF000000u;
        break;
    case DrawMode::NotXor:
        d = (~(d ^ colour) & 0x00FFFFFFu) | 0xFF000000u;
        break;
    default:
        d = colour | 0xFF000000u;
        break;
    }
}

void Canvas::plot(int px, int py, QRgb colour, bool& dotOn, int& dotCount) {
    if (drawStyle == DrawStyle::Dot) {
        // Two on, two off: a dotted grid line that still reads as a line.
        dotOn = (dotCount % 4) < 2;
        ++dotCount;
        if (!dotOn) return;
    }
    applyPixel(px, py, colour);
}

void Canvas::rasterLine(int x0, int y0, int x1, int y1, QRgb colour) {
    // Bresenham, end point excluded. A far-off line is first trimmed so the
    // walk never runs for millions of steps.
    const int w = std::max(1, drawWidth);
    const int margin = w + 2;
    const int minX = -margin, maxX = width() + margin, minY = -margin, maxY = height() + margin;
    if ((x0 < minX && x1 < minX) || (x0 > maxX && x1 > maxX) || (y0 < minY && y1 < minY) ||
        (y0 > maxY && y1 > maxY))
        return;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    bool dotOn = true;
    int dotCount = 0;
    std::set<std::pair<int, int>> wide;  // a pixel is touched once even with a wide pen
    const long long steps = std::max<long long>(dx, -static_cast<long long>(dy));
    if (steps > 4LL * (width() + height()) + 64) {
        // Only axis-parallel lines can get this long in practice; clip them.
        if (x0 == x1) {
            const int a = std::clamp(y0, minY, maxY), b = std::clamp(y1, minY, maxY);
            if (a != y0 || b != y1) return rasterLine(x0, a, x1, b, colour);
        } else if (y0 == y1) {
            const int a = std::clamp(x0, minX, maxX), b = std::clamp(x1, minX, maxX);
            if (a != x0 || b != x1) return rasterLine(a, y0, b, y1, colour);
        }
    }
    while (!(x == x1 && y == y1)) {
        if (w == 1) {
            plot(x, y, colour, dotOn, dotCount);
        } else {
            // Pixels off the surface are never painted, so they are not kept.
            const PenSquare sq = penSquare(x, y, w, width(), height());
            for (long long j = sq.y0; j < sq.y1; ++j)
                for (long long i = sq.x0; i < sq.x1; ++i) wide.insert({static_cast<int>(i), static_cast<int>(j)});
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    for (const auto& [px, py] : wide) applyPixel(px, py, colour);
}

void Canvas::line(double x1, double y1, double x2, double y2, QRgb colour) {
    settle();
    if (recordLines) lines_.push_back({x1, y1, x2, y2, colour});
    rasterLine(toPixelX(x1), toPixelY(y1), toPixelX(x2), toPixelY(y2), colour);
    lastX_ = currentX = x2;
    lastY_ = currentY = y2;
}

void Canvas::lineTo(double x2, double y2, QRgb colour) {
    settle();
    line(lastX_, lastY_, x2, y2, colour);
}

void Canvas::pset(double x, double y, QRgb colour) {
    settle();
    // A hand-edited point size of thousands would otherwise cost millions of
    // steps per dot.
    const PenSquare sq = penSquare(toPixelX(x), toPixelY(y), std::max(1, drawWidth), width(), height());
    for (long long yy = sq.y0; yy < sq.y1; ++yy)
        for (long long xx = sq.x0; xx < sq.x1; ++xx) applyPixel(static_cast<int>(xx), static_cast<int>(yy), colour);
    lastX_ = currentX = x;
    lastY_ = currentY = y;
}

void Canvas::print(const std::string& text) {
    settle();
    TextCall call;
    call.text = text;
    call.x = currentX;
    call.y = currentY;
    call.px = toPixelX(currentX);
    call.py = toPixelY(currentY);
    call.colour = foreColor;
    texts_.push_back(call);
    touchAll();
    // Text is drawn by the toolkit, which needs the pixels as rows; a surface
    // kept in columns takes them back afterwards (graphs carry no text, so
    // this is never the path of a column painter).
    const Layout layout = layout_;
    if (layout == Layout::Columns) setLayout(Layout::Rows);
    normalize();
    {
        QPainter p(&image_);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(kFontPixels);
        p.setFont(f);
        p.setPen(QColor(foreColor));
        p.drawText(call.px, call.py + p.fontMetrics().ascent(), QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    setLayout(layout);
    // Next line, as the toolkit's Print leaves it.
    currentX = pixelXToUser(0);
    currentY = pixelYToUser(call.py + kFontPixels + 2);
}

void Canvas::cls() {
    settle();
    touchAll();
    if (layout_ == Layout::Columns)
        std::fill(columns_.begin(), columns_.end(), backColor | 0xFF000000u);
    else
        image_.fill(backColor | 0xFF000000u);
    origin_ = 0;
    texts_.clear();
    lines_.clear();
    currentX = pixelXToUser(0);
    currentY = pixelYToUser(0);
}

void Canvas::copyFrom(const Canvas& src, int dstX, int dstY, int w, int h, int srcX, int srcY) {
    settle();
    src.settle();
    if (w <= 0 || h <= 0) return;
    // Clip against both surfaces, shifting source and destination together.
    auto clipAxis = [](int& d, int& s, int& len, int dLimit, int sLimit) {
        if (d < 0) { s -= d; len += d; d = 0; }
        if (s < 0) { d -= s; len += s; s = 0; }
        len = std::min({len, dLimit - d, sLimit - s});
    };
    clipAxis(dstX, srcX, w, width(), src.width());
    clipAxis(dstY, srcY, h, height(), src.height());
    if (w <= 0 || h <= 0) return;
    // Through a temporary copy, so overlapping rectangles give the plain result.
    std::vector<QRgb> tmp(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) tmp[static_cast<size_t>(y) * w + x] = *src.at(srcX + x, srcY + y);
    touchColumns(dstX, dstX + w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *at(dstX + x, dstY + y) = tmp[static_cast<size_t>(y) * w + x];
}

void Canvas::copyRect(int dstX, int dstY, int w, int h, int srcX, int srcY) {
    settle();
    copyFrom(*this, dstX, dstY, w, h, srcX, srcY);
}

void Canvas::whiteness(int x, int y, int w, int h) {
    settle();
    if (w <= 0 || h <= 0) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width()), y1 = std::min(y + h, height());
    if (x0 >= x1 || y0 >= y1) return;
    touchColumns(x0, x1);
    constexpr QRgb kWhite = 0xFFFFFFFFu;
    if (layout_ == Layout::Columns) {
        for (int x = x0; x < x1; ++x) {
            QRgb* col = columns_.data() + static_cast<size_t>(physX(x)) * h_;
            std::fill(col + y0, col + y1, kWhite);
        }
        return;
    }
    // The logical span may wrap around the stored origin: two stored spans.
    const int p0 = physX(x0), len = x1 - x0;
    const int firstLen = std::min(len, width() - p0);
    const int secondLen = len - firstLen;
    // One detach for the whole strip, not one per row.
    QRgb* const bits = reinterpret_cast<QRgb*>(image_.bits());
    const qsizetype stride = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    if (len <= kNarrowStrip) {
        // The strip scrolled free after each message is a column or two:
        // walk each stored column straight down. A row-wise fill would make
        // a library call per row for a handful of pixels.
        auto whitenColumn = [&](int px) {
            QRgb* p = bits + y0 * stride + px;
            for (int yy = y0; yy < y1; ++yy, p += stride) *p = kWhite;
        };
        for (int i = 0; i < firstLen; ++i) whitenColumn(p0 + i);
        for (int i = 0; i < secondLen; ++i) whitenColumn(i);
        return;
    }
    for (int yy = y0; yy < y1; ++yy) {
        QRgb* row = bits + yy * stride;
        std::fill(row + p0, row + p0 + firstLen, kWhite);
        std::fill(row, row + secondLen, kWhite);
    }
}

void Canvas::scrollHorizontal(int shift) {
    settle();
    const int w = width();
    if (shift >= w || shift <= -w) {
        whiteness(0, 0, w, height());
        return;
    }
    if (shift != 0) {
        // Every column shows another one now; the stored ones stay put.
        ++version_;
        imageStale_ = true;
        damageWhole_ = true;
    }
    if (shift > 0) {
        origin_ = (origin_ + shift) % w;
        whiteness(w - shift, 0, shift, height());
    } else if (shift < 0) {
        origin_ = (origin_ + shift + w) % w;
        whiteness(0, 0, -shift, height());
    }
}

void Canvas::normalize() const {
    // The column layout is never handed out as is; its image is put together
    // through the rotation.
    if (origin_ == 0 || layout_ == Layout::Columns) return;
    const int w = image_.width();
    std::vector<QRgb> tmp(static_cast<size_t>(w));
    for (int y = 0; y < image_.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::memcpy(tmp.data(), row + origin_, static_cast<size_t>(w - origin_) * sizeof(QRgb));
        std::memcpy(tmp.data() + (w - origin_), row, static_cast<size_t>(origin_) * sizeof(QRgb));
        std::memcpy(row, tmp.data(), static_cast<size_t>(w) * sizeof(QRgb));
    }
    origin_ = 0;
}

ScaleGuard::ScaleGuard(Canvas& c)
    : c_(c),
      left_(roundHalfEven(c.scaleLeft())),
      top_(roundHalfEven(c.scaleTop())),
      w_(roundHalfEven(c.scaleWidth())),
      h_(roundHalfEven(c.scaleHeight())) {}

ScaleGuard::~ScaleGuard() { c_.setUserScale(left_, top_, w_, h_); }

}  // namespace nb
