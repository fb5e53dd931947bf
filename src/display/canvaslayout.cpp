// How a surface keeps its pixels: changing between rows and columns, putting
// the row image together from the columns changed since it last was, and
// handing out the image or a part of it.
#include "display/canvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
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
        transposeColumns(0, w_);
    } else if (anyStale_) {
        // Runs of changed stored columns; between messages a few at the end.
        for (int p = 0; p < w_;) {
            if (!staleCols_[static_cast<size_t>(p)]) {
                ++p;
                continue;
            }
            int e = p + 1;
            while (e < w_ && staleCols_[static_cast<size_t>(e)]) ++e;
            transposeColumns(p, e);
            p = e;
        }
    }
    if (allStale_ || anyStale_) std::fill(staleCols_.begin(), staleCols_.end(), uint8_t{0});
    allStale_ = false;
    anyStale_ = false;
    return rowCache_;
}

void Canvas::transposeColumns(int p0, int p1) const {
    QRgb* const bits = reinterpret_cast<QRgb*>(rowCache_.bits());
    const qsizetype stride = rowCache_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    // Tiles small enough that the columns read and the rows written both
    // stay in the first-level cache; within a tile, blocks of 4 x 4 pixels.
    constexpr int kTile = 64;
    for (int y0 = 0; y0 < h_; y0 += kTile) {
        const int y1 = std::min(y0 + kTile, h_);
        for (int x0 = p0; x0 < p1; x0 += kTile) {
            const int x1 = std::min(x0 + kTile, p1);
            int x = x0;
#if defined(__SSE2__)
            for (; x + 4 <= x1; x += 4) {
                const QRgb* c0 = columns_.data() + static_cast<size_t>(x) * h_;
                const QRgb* c1 = c0 + h_;
                const QRgb* c2 = c1 + h_;
                const QRgb* c3 = c2 + h_;
                int y = y0;
                for (; y + 4 <= y1; y += 4) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c0 + y));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c1 + y));
                    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c2 + y));
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c3 + y));
                    const __m128i ab01 = _mm_unpacklo_epi32(a, b), cd01 = _mm_unpacklo_epi32(c, d);
                    const __m128i ab23 = _mm_unpackhi_epi32(a, b), cd23 = _mm_unpackhi_epi32(c, d);
                    QRgb* dst = bits + y * stride + x;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi64(ab01, cd01));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + stride), _mm_unpackhi_epi64(ab01, cd01));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * stride), _mm_unpacklo_epi64(ab23, cd23));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * stride), _mm_unpackhi_epi64(ab23, cd23));
                }
                for (; y < y1; ++y) {
                    QRgb* dst = bits + y * stride + x;
                    dst[0] = c0[y];
                    dst[1] = c1[y];
                    dst[2] = c2[y];
                    dst[3] = c3[y];
                }
            }
#endif
            for (; x < x1; ++x) {
                const QRgb* col = columns_.data() + static_cast<size_t>(x) * h_;
                QRgb* dst = bits + x;
                for (int y = y0; y < y1; ++y) dst[y * stride] = col[y];
            }
        }
    }
}

}  // namespace nb
