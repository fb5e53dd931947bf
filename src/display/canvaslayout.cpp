// How a surface keeps its pixels: changing between rows and columns, and
// putting the image together from columns when it is asked for.
#include "display/canvas.h"

#include <QImage>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nb {

void Canvas::setLayout(Layout layout) {
    if (layout == layout_) return;
    if (layout == Layout::Columns) {
        normalize();
        columns_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_));
        for (int y = 0; y < h_; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            for (int x = 0; x < w_; ++x) columns_[static_cast<size_t>(x) * h_ + y] = row[x];
        }
        imageStale_ = false;  // the image still shows exactly these pixels
    } else {
        writeImage(image_);
        columns_.clear();
        columns_.shrink_to_fit();
    }
    origin_ = 0;
    layout_ = layout;
}

const QImage& Canvas::image() const {
    if (layout_ == Layout::Rows) {
        normalize();
        return image_;
    }
    if (imageStale_ || image_.isNull()) {
        writeImage(image_);
        imageStale_ = false;
    }
    return image_;
}

void Canvas::writeImage(QImage& out) const {
    if (out.width() != w_ || out.height() != h_ || out.format() != QImage::Format_RGB32 || !out.isDetached())
        out = QImage(w_, h_, QImage::Format_RGB32);
    QRgb* const bits = reinterpret_cast<QRgb*>(out.bits());
    const qsizetype stride = out.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    if (layout_ == Layout::Rows) {
        const size_t first = static_cast<size_t>(w_ - origin_), second = static_cast<size_t>(origin_);
        for (int y = 0; y < h_; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            QRgb* dst = bits + y * stride;
            std::memcpy(dst, row + origin_, first * sizeof(QRgb));
            std::memcpy(dst + first, row, second * sizeof(QRgb));
        }
        return;
    }
    // Tiles small enough that the columns read and the rows written both
    // stay in the first-level cache; within a tile, blocks of 4 x 4 pixels.
    constexpr int kTile = 64;
    for (int y0 = 0; y0 < h_; y0 += kTile) {
        const int y1 = std::min(y0 + kTile, h_);
        for (int x0 = 0; x0 < w_; x0 += kTile) {
            const int x1 = std::min(x0 + kTile, w_);
            int x = x0;
#if defined(__SSE2__)
            for (; x + 4 <= x1; x += 4) {
                const QRgb* c0 = columns_.data() + static_cast<size_t>(physX(x)) * h_;
                const QRgb* c1 = columns_.data() + static_cast<size_t>(physX(x + 1)) * h_;
                const QRgb* c2 = columns_.data() + static_cast<size_t>(physX(x + 2)) * h_;
                const QRgb* c3 = columns_.data() + static_cast<size_t>(physX(x + 3)) * h_;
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
                const QRgb* col = columns_.data() + static_cast<size_t>(physX(x)) * h_;
                QRgb* dst = bits + x;
                for (int y = y0; y < y1; ++y) dst[y * stride] = col[y];
            }
        }
    }
}

}  // namespace nb
