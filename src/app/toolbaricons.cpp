#include "app/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <iterator>

namespace nb {

namespace {

// Every picture is drawn on a 24 x 24 grid and scaled to the size asked for.
constexpr double kGrid = 24.0;

const QColor kInk(40, 40, 40);
const QColor kBlue(30, 80, 190);
const QColor kGreen(20, 150, 50);
const QColor kRed(205, 30, 30);
const QColor kYellow(245, 200, 40);
const QColor kPaper(255, 255, 255);

QPen pen(const QColor& c, double width) {
    QPen p(c, width);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// The two axes of a graph picture, height up the left side, time along the bottom.
void axes(QPainter& p) {
    p.setPen(pen(kInk, 1.6));
    p.drawLine(QPointF(3, 2.5), QPointF(3, 21));
    p.drawLine(QPointF(3, 21), QPointF(21.5, 21));
}

// A small intensity picture: columns whose colour bands run from weak
// (blue) at the ground to a strong (red) cloud layer.
void intensityColumns(QPainter& p, double left, double right) {
    const QColor bands[] = {QColor(40, 90, 220), QColor(40, 170, 220), QColor(60, 190, 70), kYellow, kRed,
                            QColor(250, 150, 40)};
    const double w = 2.0;
    int col = 0;
    for (double x = left; x + w <= right + 0.01; x += w, ++col) {
        // Each column is a little different, so the layer looks measured.
        const double shift = (col % 3 == 1) ? 1.0 : (col % 3 == 2 ? -1.0 : 0.0);
        double y = 20.0;
        const double heights[] = {4.0, 3.0, 3.0 + shift, 2.0, 2.0, 1.5};
        for (int b = 0; b < 6; ++b) {
            p.fillRect(QRectF(x, y - heights[b], w, heights[b]), bands[b]);
            y -= heights[b];
        }
    }
}

// The backscatter profile: signal strength to the right, height upward.
void profileCurve(QPainter& p, double left, double right) {
    const double pts[][2] = {{0.55, 20}, {0.45, 18}, {0.3, 16},  {0.2, 14}, {0.25, 12},
                             {0.95, 10}, {0.35, 8.5}, {0.15, 7}, {0.1, 5},  {0.08, 3}};
    QPainterPath path;
    for (size_t i = 0; i < std::size(pts); ++i) {
        const QPointF pt(left + pts[i][0] * (right - left), pts[i][1]);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.setPen(pen(kBlue, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void cloudDetection(QPainter& p) {
    axes(p);
    // Cloud bases found in successive messages: a low layer and a higher,
    // broken one, each hit a dot as the graph draws it.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double low[] = {14, 14, 13, 13, 12, 13, 14, 14};
    for (int i = 0; i < 8; ++i) p.drawRect(QRectF(5.2 + 2 * i, low[i] - 1, 1.6, 2));
    p.setBrush(kRed);
    const double high[] = {7, 6, 6, 0, 0, 7, 6, 6};
    for (int i = 0; i < 8; ++i)
        if (high[i] > 0) p.drawRect(QRectF(5.2 + 2 * i, high[i] - 1, 1.6, 2));
}

void cloudIntensity(QPainter& p) {
    intensityColumns(p, 4.0, 22.0);
    axes(p);
}

void backscatter(QPainter& p) {
    axes(p);
    profileCurve(p, 4.0, 21.0);
}

void graphAndBackscatter(QPainter& p) {
    intensityColumns(p, 4.0, 12.0);
    axes(p);
    p.setPen(pen(kInk, 1.2));
    p.drawLine(QPointF(13, 2.5), QPointF(13, 21));
    profileCurve(p, 14.0, 22.0);
}

// The ceilometer: a housing on a base with its window toward the sky and a
// laser beam going up, and the round blue sign of information.
void instrumentStatus(QPainter& p) {
    p.setPen(pen(kRed, 1.8));
    for (double y = 1.5; y < 8.0; y += 3.2) p.drawLine(QPointF(8, y), QPointF(8, y + 1.6));
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(190, 195, 205));
    p.drawRoundedRect(QRectF(2.5, 9, 11, 10.5), 1.5, 1.5);
    p.setBrush(QColor(120, 190, 235));
    p.drawRect(QRectF(5, 9, 6, 2.5));
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(1.5, 19.5, 13, 2.5));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(10.5, 15.5), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(18, 8), 5.5, 5.5);
    p.setPen(pen(kPaper, 2.0));
    p.drawPoint(QPointF(18, 5));
    p.drawLine(QPointF(18, 7.8), QPointF(18, 11.2));
}

// A sheet with a folded corner; `lines` draws text rows on it.
void sheet(QPainter& p, bool lines) {
    QPolygonF page;
    page << QPointF(5, 2) << QPointF(15, 2) << QPointF(19, 6) << QPointF(19, 22) << QPointF(5, 22);
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF() << QPointF(15, 2) << QPointF(15, 6) << QPointF(19, 6));
    if (!lines) return;
    p.setPen(pen(kBlue, 1.3));
    const double rows[][2] = {{8, 13}, {11, 16}, {14, 16}, {17, 12}};
    for (const auto& r : rows) p.drawLine(QPointF(7.5, r[0]), QPointF(r[1], r[0]));
}

void message(QPainter& p) {
    sheet(p, true);
    // The frame markers of a message.
    p.setPen(pen(kGreen, 1.3));
    p.drawLine(QPointF(7.5, 5), QPointF(10, 5));
}

// A serial plug and its socket; joined (open port) or pulled apart (closed).
void port(QPainter& p, bool joined) {
    const double gap = joined ? 0.0 : 4.0;
    const double mid = 12.0;
    // Socket on the right, with its cable.
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(170, 175, 185));
    p.drawRect(QRectF(mid + gap / 2, 7, 5, 10));
    p.setPen(pen(kInk, 2.0));
    p.drawLine(QPointF(mid + gap / 2 + 5, 12), QPointF(23, 12));
    // Plug on the left: body, pins and cable.
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(210, 212, 218));
    p.drawRect(QRectF(mid - gap / 2 - 6, 8, 6, 8));
    p.setPen(pen(kInk, 1.4));
    p.drawLine(QPointF(mid - gap / 2, 10), QPointF(mid - gap / 2 + (joined ? 0 : 1.8), 10));
    p.drawLine(QPointF(mid - gap / 2, 14), QPointF(mid - gap / 2 + (joined ? 0 : 1.8), 14));
    p.setPen(pen(kInk, 2.0));
    p.drawLine(QPointF(1, 12), QPointF(mid - gap / 2 - 6, 12));
    // The state in colour: a green tick below, or a red cross.
    if (joined) {
        p.setPen(pen(kGreen, 2.4));
        p.drawPolyline(QPolygonF() << QPointF(8, 19.5) << QPointF(11, 22) << QPointF(16, 17.5));
    } else {
        p.setPen(pen(kRed, 2.4));
        p.drawLine(QPointF(9.5, 17.5), QPointF(14.5, 22.5));
        p.drawLine(QPointF(14.5, 17.5), QPointF(9.5, 22.5));
    }
}

void skyCondition(QPainter& p) {
    // Sun behind a cloud.
    p.setPen(pen(QColor(230, 150, 20), 1.5));
    const QPointF sun(9, 9);
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265 / 4.0;
        p.drawLine(sun + QPointF(5.2 * std::cos(a), 5.2 * std::sin(a)), sun + QPointF(7.2 * std::cos(a), 7.2 * std::sin(a)));
    }
    p.setBrush(kYellow);
    p.drawEllipse(sun, 4.0, 4.0);
    // The cloud's outline is the union of its puffs, so no inner arcs show.
    auto puff = [](QPointF c, double r) {
        QPainterPath e;
        e.addEllipse(c, r, r);
        return e;
    };
    QPainterPath base;
    base.addRoundedRect(QRectF(7, 15, 15.5, 6.5), 3, 3);
    const QPainterPath cloud =
        base.united(puff(QPointF(11, 16), 4.0)).united(puff(QPointF(16, 13), 5.0)).united(puff(QPointF(20.5, 17), 3.0));
    p.setPen(pen(QColor(90, 100, 120), 1.2));
    p.setBrush(QColor(235, 238, 245));
    p.drawPath(cloud);
}

void openFolder(QPainter& p) {
    p.setPen(pen(QColor(140, 100, 10), 1.2));
    p.setBrush(QColor(230, 185, 70));
    QPolygonF back;
    back << QPointF(2, 5) << QPointF(8, 5) << QPointF(10, 7) << QPointF(19, 7) << QPointF(19, 10) << QPointF(2, 20);
    p.drawPolygon(back);
    p.setBrush(kYellow);
    QPolygonF front;
    front << QPointF(5.5, 10) << QPointF(23, 10) << QPointF(19, 20) << QPointF(2, 20);
    p.drawPolygon(front);
}

// A disk: the log is written.
void logDisk(QPainter& p) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(50, 70, 140));
    QPolygonF body;
    body << QPointF(3, 3) << QPointF(18, 3) << QPointF(21, 6) << QPointF(21, 21) << QPointF(3, 21);
    p.drawPolygon(body);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(7, 3, 9, 6));
    p.setBrush(QColor(50, 70, 140));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(12.5, 4, 2, 4));
    p.setPen(pen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 12, 12, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(12, 16.5), 2.5, 2.5);
}

void grid(QPainter& p) {
    p.setPen(pen(kInk, 1.6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 3, 18, 18));
    p.setPen(QPen(kBlue, 1.0, Qt::SolidLine));
    for (double v = 7.5; v < 20; v += 4.5) {
        p.drawLine(QPointF(v, 3.5), QPointF(v, 20.5));
        p.drawLine(QPointF(3.5, v), QPointF(20.5, v));
    }
}

QPolygonF triangle(double tipX, double baseX) {
    return QPolygonF() << QPointF(tipX, 12) << QPointF(baseX, 5) << QPointF(baseX, 19);
}

void transport(QPainter& p, int image) {
    p.setPen(pen(kInk, 1.0));
    p.setBrush(QColor(40, 60, 120));
    switch (image) {
        case 13:  // go to start: |<<
            p.drawRect(QRectF(3, 5, 2.5, 14));
            p.drawPolygon(triangle(6, 13.5));
            p.drawPolygon(triangle(13, 20.5));
            break;
        case 14:  // one step back: <|
            p.drawPolygon(triangle(5, 14));
            p.drawRect(QRectF(16, 5, 3, 14));
            break;
        case 15:  // one step forward: |>
            p.drawRect(QRectF(5, 5, 3, 14));
            p.drawPolygon(triangle(19, 10));
            break;
        case 16:  // play
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF() << QPointF(20, 12) << QPointF(6, 3.5) << QPointF(6, 20.5));
            break;
        case 17:  // stop
            p.setBrush(kRed);
            p.drawRect(QRectF(5, 5, 14, 14));
            break;
        default: break;
    }
}

void closeFile(QPainter& p) {
    sheet(p, false);
    p.setPen(pen(kRed, 2.6));
    p.drawLine(QPointF(8, 10), QPointF(16, 18));
    p.drawLine(QPointF(16, 10), QPointF(8, 18));
}

}  // namespace

QImage toolbarImage(int image, int pixels) {
    if (image < 1 || image > kToolbarImageCount || pixels <= 0) return {};
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / kGrid, pixels / kGrid);
    switch (image) {
        case 1: cloudDetection(p); break;
        case 2: cloudIntensity(p); break;
        case 3: backscatter(p); break;
        case 4: graphAndBackscatter(p); break;
        case 5: instrumentStatus(p); break;
        case 6: message(p); break;
        case 7: port(p, true); break;
        case 8: skyCondition(p); break;
        case 9: port(p, false); break;
        case 10: openFolder(p); break;
        case 11: logDisk(p); break;
        case 12: grid(p); break;
        case 18: closeFile(p); break;
        default: transport(p, image); break;
    }
    return img;
}

QIcon toolbarIcon(int image) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(QPixmap::fromImage(toolbarImage(image, size)));
    return icon;
}

}  // namespace nb
