/*
 * Draws one cloud-amount symbol into a square, transparent image. The first pass lays down any
 * black fill: a quarter, a half, a disc with a strip cut out, or the whole disc. The second pass
 * strokes the outline circle and any line marks with a flat-capped pen whose width grows with the
 * size. Index 0 gets only the outline, and index 2 or any index outside 0..9 returns the image
 * still empty.
 */
#include "display/skysymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace nb {

QImage skySymbolImage(int index, int size) {
    size = std::max(size, 8);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (index < 0 || index > 9 || index == 2) return img;

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Thick enough to read at panel size, thin enough to leave the circle's
    // inside clear at 37 pixels.
    const double pen = std::max(1.5, size / 14.0);
    const double c = size / 2.0;
    // The radius keeps the whole pen stroke inside the image: at size 37 the pen is 37 / 14 ≈ 2.64
    // and c is 18.5, so r ≈ 18.5 − 1.32 − 0.5 ≈ 16.68.
    const double r = c - pen / 2.0 - 0.5;
    const QRectF circle(c - r, c - r, 2 * r, 2 * r);
    const QPointF centre(c, c);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    switch (index) {
    case 3:
    case 4:  // upper right quarter
        // Qt pie angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 0
        // to 90 degrees is the upper right quarter.
        p.drawPie(circle, 0 * 16, 90 * 16);
        break;
    case 5:
    case 6:  // right half
        // Starting at six o'clock (−90) and sweeping 180 degrees counter-clockwise covers the
        // right half.
        p.drawPie(circle, -90 * 16, 180 * 16);
        break;
    case 7: {  // the whole disc less a vertical strip through the centre
        const double gap = std::max(2.0, size / 6.0);
        QPainterPath disc;
        disc.addEllipse(circle);
        QPainterPath strip;
        strip.addRect(QRectF(c - gap / 2.0, 0, gap, size));
        p.drawPath(disc.subtracted(strip));
        break;
    }
    case 8: p.drawEllipse(circle); break;
    default: break;
    }

    p.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    switch (index) {
    case 1:
        p.drawLine(QPointF(c, c - r), QPointF(c, c + r));
        break;
    case 5:
    case 6:
        p.drawLine(QPointF(c - r, c), centre);
        break;
    case 9: {
        const double d = r / std::sqrt(2.0);
        p.drawLine(QPointF(c - d, c - d), QPointF(c + d, c + d));
        p.drawLine(QPointF(c - d, c + d), QPointF(c + d, c - d));
        break;
    }
    default: break;
    }
    return img;
}

}  // namespace nb
