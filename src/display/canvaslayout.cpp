// How a surface keeps its pixels: changing between rows and columns, putting
// the row image together from the columns changed since it last was, and
// handing out the image or a part of it.
#include "display/canvas.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nb {

void Canvas::setLayout(Layout layout) {
    settle();
    if (layout == layout_) return;
    if (layout == Layout::Columns) {
        normalize();
        columns_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_));
        for (int y = 0; y < h_; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            for (int x = 0; x < w_; ++x) columns_[static_cast<size_t>(x) * h_ + y] = row[x];
        }
        imageStale_ = false;  // the image still shows exactly these pixels
        staleCols_.assign(static_cast<size_t>(w_), 0);
        anyStale_ = false;
        allStale_ = true;
    } else {
        writeImage(image_);
        columns_.clear();
        columns_.shrink_to_fit();
        rowCache_ = QImage();
        staleCols_.clear();
        staleCols_.shrink_to_fit();
    }
    origin_ = 0;
    layout_ = layout;
}

const QImage& Canvas::image() const {
    settle();
    if (layout_ == Layout::Rows) {
        normalize();
        return image_;
    }
    const QImage& rows = assembled();
    if (origin_ == 0) return rows;
    if (imageStale_ || image_.isNull()) {
        writeImage(image_);
        imageStale_ = false;
    }
    return image_;
}

void Canvas::writeImage(QImage& out) const {
    settle();
    if (out.width() != w_ || out.height() != h_ || out.format() != QImage::Format_RGB32 || !out.isDetached())
        out = QImage(w_, h_, QImage::Format_RGB32);
    // Rows in the order they are stored, rotated back into place on the way.
    const QImage& src = layout_ == Layout::Rows ? image_ : assembled();
    QRgb* const bits = reinterpret_cast<QRgb*>(out.bits());
    const qsizetype stride = out.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const size_t first = static_cast<size_t>(w_ - origin_), second = static_cast<size_t>(origin_);
    for (int y = 0; y < h_; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* dst = bits + y * stride;
        std::memcpy(dst, row + origin_, first * sizeof(QRgb));
        std::memcpy(dst + first, row, second * sizeof(QRgb));
    }
}

void Canvas::paintPart(QPainter& painter, const QPoint& at, const QRect& part) const {
    settle();
    const QRect r = part.intersected(QRect(0, 0, w_, h_));
    if (r.isEmpty()) return;
    if (layout_ == Layout::Columns && paintColumnsStraight(painter, at, r)) return;
    const QImage& src = layout_ == Layout::Rows ? image_ : assembled();
    // The stored rows begin with column origin_: the part is one run of
    // stored columns, or two when it reaches over the end of the store.
    const int p0 = physX(r.left());
    const int firstLen = std::min(r.width(), w_ - p0);
    const QPoint to = at + r.topLeft();
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(to, src, QRect(p0, r.top(), firstLen, r.height()));
    if (firstLen < r.width())
        painter.drawImage(to + QPoint(firstLen, 0), src, QRect(0, r.top(), r.width() - firstLen, r.height()));
    painter.setCompositionMode(mode);
}

const QImage& Canvas::assembled() const {
    if (rowCache_.width() != w_ || rowCache_.height() != h_ || rowCache_.format() != QImage::Format_RGB32) {
        rowCache_ = QImage(w_, h_, QImage::Format_RGB32);
        allStale_ = true;
    }
    if (allStale_) {
        transposeColumns(rowCache_, 0, w_, 0, h_, 0, 0, false);
    } else if (anyStale_) {
        // Runs of changed stored columns; between messages a few at the end.
        for (int p = 0; p < w_;) {
            if (!staleCols_[static_cast<size_t>(p)]) {
                ++p;
                continue;
            }
            int e = p + 1;
            while (e < w_ && staleCols_[static_cast<size_t>(e)]) ++e;
            transposeColumns(rowCache_, p, e, 0, h_, p, 0, false);
            p = e;
        }
    }
    if (allStale_ || anyStale_) std::fill(staleCols_.begin(), staleCols_.end(), uint8_t{0});
    allStale_ = false;
    anyStale_ = false;
    return rowCache_;
}

bool Canvas::paintColumnsStraight(QPainter& painter, const QPoint& at, const QRect& r) const {
    // Only onto an image the painter writes plainly: 32-bit pixels of the
    // same layout (ours are opaque, so premultiplied is the same), no scaling,
    // a whole-pixel offset and no clipping of the painter's own.
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping()) return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    QImage& dst = *static_cast<QImage*>(device);
    // A shared image would be copied on the first write, away from the one
    // the painter paints.
    if (dst.devicePixelRatio() != 1.0 || !dst.isDetached()) return false;
    const QImage::Format f = dst.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
        return false;
    const QPoint shift = at + QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    // Within what the window lets this painter paint (its system clip), on
    // the image; an empty clip lets it paint everywhere.
    const QRect target = r.translated(shift).intersected(dst.rect());
    QRegion allowed = engine->systemClip();
    allowed = allowed.isEmpty() ? QRegion(target) : allowed.intersected(target);
    for (const QRect& d : allowed) {
        const QRect part = d.translated(-shift);
        // The part is one run of stored columns, or two where it reaches
        // over the end of the store.
        const int p0 = physX(part.left());
        const int firstLen = std::min(part.width(), w_ - p0);
        // The window's pixels go to the screen, not back to this program.
        transposeColumns(dst, p0, p0 + firstLen, part.top(), part.bottom() + 1, d.left(), d.top(), true);
        if (firstLen < part.width())
            transposeColumns(dst, 0, part.width() - firstLen, part.top(), part.bottom() + 1, d.left() + firstLen,
                             d.top(), true);
    }
    return true;
}

void Canvas::transposeColumns(QImage& dstImage, int p0, int p1, int ys, int ye, int dstX, int dstY,
                              bool pastCache) const {
    QRgb* const bits = reinterpret_cast<QRgb*>(dstImage.bits());
    const qsizetype stride = dstImage.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    // Row y of stored column x lands at bits[off + y * stride + x].
    const qsizetype off = (dstY - ys) * stride + (dstX - p0);
    auto scalarColumns = [&](int xa, int xb, int ya, int yb) {
        for (int x = xa; x < xb; ++x) {
            const QRgb* col = columns_.data() + static_cast<size_t>(x) * h_;
            for (int y = ya; y < yb; ++y) bits[off + y * stride + x] = col[y];
        }
    };
#if defined(__SSE2__)
    // Where every row starts on the same 16-byte boundary, rows nobody here
    // reads again are written past the cache.
    const bool stream = pastCache && stride % 4 == 0 && reinterpret_cast<uintptr_t>(bits) % 16 == 0;
    // Columns before the first that lands on a 16-byte boundary, and those
    // after the last block of four, one pixel at a time.
    int xa = p0;
    if (stream)
        while (xa < p1 && ((off + xa) % 4 + 4) % 4 != 0) ++xa;
    const int xb = xa + (p1 - xa) / 4 * 4;
    const int yq = ys + (ye - ys) / 4 * 4;
    scalarColumns(p0, xa, ys, ye);
    scalarColumns(xb, p1, ys, ye);
    scalarColumns(xa, xb, yq, ye);
    // Sixteen columns at a time, each read from top to bottom (sixteen
    // streams the processor fetches ahead, also from a graph far larger
    // than its caches), so that every four rows get one whole cache line
    // each, in blocks of 4 x 4 pixels.
    constexpr int kGroup = 16;
    for (int g = xa; g < xb; g += kGroup) {
        const int ge = std::min(g + kGroup, xb);
        for (int y = ys; y < yq; y += 4) {
            for (int x = g; x < ge; x += 4) {
                const QRgb* c0 = columns_.data() + static_cast<size_t>(x) * h_ + y;
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c0));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c0 + h_));
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c0 + 2 * h_));
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c0 + 3 * h_));
                const __m128i ab01 = _mm_unpacklo_epi32(a, b), cd01 = _mm_unpacklo_epi32(c, d);
                const __m128i ab23 = _mm_unpackhi_epi32(a, b), cd23 = _mm_unpackhi_epi32(c, d);
                __m128i* r0 = reinterpret_cast<__m128i*>(bits + (off + y * stride + x));
                __m128i* r1 = reinterpret_cast<__m128i*>(bits + (off + (y + 1) * stride + x));
                __m128i* r2 = reinterpret_cast<__m128i*>(bits + (off + (y + 2) * stride + x));
                __m128i* r3 = reinterpret_cast<__m128i*>(bits + (off + (y + 3) * stride + x));
                if (stream) {
                    _mm_stream_si128(r0, _mm_unpacklo_epi64(ab01, cd01));
                    _mm_stream_si128(r1, _mm_unpackhi_epi64(ab01, cd01));
                    _mm_stream_si128(r2, _mm_unpacklo_epi64(ab23, cd23));
                    _mm_stream_si128(r3, _mm_unpackhi_epi64(ab23, cd23));
                } else {
                    _mm_storeu_si128(r0, _mm_unpacklo_epi64(ab01, cd01));
                    _mm_storeu_si128(r1, _mm_unpackhi_epi64(ab01, cd01));
                    _mm_storeu_si128(r2, _mm_unpacklo_epi64(ab23, cd23));
                    _mm_storeu_si128(r3, _mm_unpackhi_epi64(ab23, cd23));
                }
            }
        }
    }
    if (stream) _mm_sfence();
#else
    scalarColumns(p0, p1, ys, ye);
#endif
}

}  // namespace nb
