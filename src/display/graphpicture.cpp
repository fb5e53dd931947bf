#include "display/graphpicture.h"

#include <QClipboard>
#include <QFont>
#include <QPainter>
#include <QTransform>
#include <stdexcept>

namespace nb {

namespace {

using namespace picturesize;

constexpr QRgb kWhite = 0xFFFFFFFFu;

// A straight pixel copy of (sx, sy, w, h) of `src` to (dx, dy), clipped to
// both pictures, as BitBlt with SRCCOPY does.
void blit(QPainter& p, const QImage& src, int dx, int dy, int w, int h, int sx = 0, int sy = 0) {
    if (src.isNull() || w <= 0 || h <= 0) return;
    const QRect from = QRect(sx, sy, w, h).intersected(src.rect());
    if (from.isEmpty()) return;
    p.drawImage(QPoint(dx + (from.x() - sx), dy + (from.y() - sy)), src, from);
}

// The picture of the given size, white; false when it cannot be made (a
// size no memory holds).
bool startPicture(QImage& pic, long long w, long long h) {
    pic = QImage();
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    pic = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (pic.isNull()) return false;
    pic.fill(kWhite);
    return true;
}

// What the single and the split picture share at their left: the height
// labels, the time labels under the first graph, that graph, and the corner
// strips below the height labels and along the top.
void blitLeftPart(QPainter& p, const QImage& graph, const QImage& yLabels, const QImage& xLabels,
                  const QImage& corner) {
    const int a = PrintAltitudeWidth;
    const int b = yLabels.width(), c = yLabels.height(), d = xLabels.height();
    blit(p, yLabels, a, 1, b, c);
    blit(p, xLabels, a + b + 1, c + 2, xLabels.width(), d);
    blit(p, graph, a + b + 1, 1, graph.width(), graph.height());
    blit(p, corner, 0, c + 1, b + 1, d + 1);
    blit(p, corner, 0, 0, a + b + 1, 1);
}

QFont labelFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(Canvas::kFontPixels);
    return f;
}

}  // namespace

YAxisImage blackWhiteCaption(int16_t units, int16_t slantMode) {
    if (slantMode == 1) return units == 0 ? YAxisImage::DistanceFt : YAxisImage::DistanceM;
    return units == 0 ? YAxisImage::AltitudeFt : YAxisImage::AltitudeM;
}

std::string blackWhiteCaptionText(YAxisImage image) {
    switch (image) {
        case YAxisImage::AltitudeFt: return "ALTITUDE [ft]";
        case YAxisImage::AltitudeM: return "ALTITUDE [m]";
        case YAxisImage::DistanceFt: return "DISTANCE [ft]";
        case YAxisImage::DistanceM: return "DISTANCE [m]";
    }
    return {};
}

QFont printCaptionFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setBold(true);
    return f;
}

QImage printAltitudeHolder(YAxisImage image) {
    // The caption is drawn level and then turned a quarter turn pixel for
    // pixel. Drawn through a rotated painter, each letter of the line would
    // be put on whole pixels by itself (a turned glyph has no finer
    // positions), so the fractions of the letters' widths no longer add up
    // and a small bold face shows gaps inside a word: "AL TIT UDE".
    QImage level(CaptionImageHeight, CaptionImageWidth, QImage::Format_RGB32);
    level.fill(kWhite);
    {
        QPainter p(&level);
        p.setFont(printCaptionFont());
        p.setPen(Qt::black);
        p.drawText(level.rect(), Qt::AlignCenter, QString::fromLatin1(blackWhiteCaptionText(image).c_str()));
    }
    QImage holder(PrintAltitudeWidth, PrintAltitudeHeight, QImage::Format_RGB32);
    holder.fill(kWhite);
    QPainter p(&holder);
    // Reading from bottom to top, at the holder's left edge, centred in height.
    p.drawImage(0, (PrintAltitudeHeight - CaptionImageHeight) / 2, level.transformed(QTransform().rotate(-90)));
    return holder;
}

QImage printXLabelHolder(const std::string& caption) {
    QImage holder(PrintXlabelWidth, PrintXlabelHeight, QImage::Format_RGB32);
    holder.fill(kWhite);
    QPainter p(&holder);
    p.setFont(labelFont());
    p.setPen(Qt::black);
    p.drawText(QRect(PrintXlabelTextLeft, 0, PrintXlabelWidth - PrintXlabelTextLeft, PrintXlabelHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    return holder;
}

void drawFrame(QImage& picture, int x1, int y1, int x2, int y2) {
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(x1, y1, x2, y1);
    p.drawLine(x2, y1, x2, y2);
    p.drawLine(x2, y2, x1, y2);
    p.drawLine(x1, y2, x1, y1);
}

bool composeGraphImage(QImage& pic, const QImage& graph, const QImage& yLabels, const QImage& xLabels,
                       const QImage& corner, bool timeHeightGraph, YAxisImage caption) {
    if (graph.isNull() || graph.width() <= 0 || graph.height() <= 0) {
        pic = QImage();
        return false;
    }
    const int a = PrintAltitudeWidth, ah = PrintAltitudeHeight;
    const int b = yLabels.width(), c = yLabels.height();
    const int g = graph.width(), h = graph.height();
    const int d = xLabels.height();
    const int cw = PrintXlabelWidth, ch = PrintXlabelHeight, e = PrintXlabelHeight;
    const long long wp = static_cast<long long>(g) + b + 2 + a;
    const long long hp = static_cast<long long>(h) + d + 2 + e;
    if (!startPicture(pic, wp, hp)) return false;
    const int Wp = static_cast<int>(wp);

    {
        QPainter p(&pic);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        blitLeftPart(p, graph, yLabels, xLabels, corner);
        blit(p, printXLabelHolder(timeHeightGraph ? kPrintTimeCaption : kPrintBackscatterCaption),
             Wp / 2 - cw / 3, c + d, cw, ch);
        blit(p, printAltitudeHolder(caption), 0, (c + d) / 2 - ah / 2, a, ah);
    }
    drawFrame(pic, a + b, 0, Wp - 1, h + 2);
    return true;
}

bool composeSplitGraphImage(QImage& pic, const QImage& timeHeight, const QImage& profile, const QImage& yLabels,
                            const QImage& xLabels, const QImage& xLabelsBack, const QImage& corner,
                            const SplitPlacement& place, YAxisImage caption) {
    if (timeHeight.isNull() || profile.isNull() || timeHeight.width() <= 0 || profile.width() <= 0) {
        pic = QImage();
        return false;
    }
    const int a = PrintAltitudeWidth, ah = PrintAltitudeHeight;
    const int b = yLabels.width(), c = yLabels.height();
    const int g1 = timeHeight.width(), g2 = profile.width(), h = timeHeight.height();
    const int G1 = place.timeHeightOuterWidth > 0 ? place.timeHeightOuterWidth : g1;
    const int d = xLabels.height();
    const int xw2 = xLabelsBack.width();
    const int cw = PrintXlabelWidth, ch = PrintXlabelHeight, e = PrintXlabelHeight;
    const long long wp = static_cast<long long>(g1) + b + g2 + 2 + a;
    const long long hp = static_cast<long long>(h) + d + 2 + e;
    if (!startPicture(pic, wp, hp)) return false;
    const int Wp = static_cast<int>(wp);

    {
        QPainter p(&pic);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        blitLeftPart(p, timeHeight, yLabels, xLabels, corner);
        blit(p, printAltitudeHolder(caption), 0, (d + c) / 2 - ah / 2, a, ah);
        blit(p, printXLabelHolder(kPrintTimeCaption), place.lblXaxisLeft, c + d, cw, ch);
        blit(p, profile, a + b + 1 + G1, 1, g2, profile.height());
        blit(p, xLabelsBack, a + b + 1 + G1, c + 2, xw2, d);
        blit(p, printXLabelHolder(kPrintSplitBackscatterCaption), place.lblXaxisBackLeft, c + d, cw, ch);
    }
    drawFrame(pic, a + b, 0, a + b + G1, h + 2);
    drawFrame(pic, a + b + G1 + 1, 0, Wp - 1, h + 2);
    return true;
}

PictureView pictureView(const MenuState& menus) {
    if (menus.mnuSplitScreen) return PictureView::Split;
    if (menus.mnuLinePlot) return PictureView::Profile;
    return PictureView::TimeHeight;
}

// --- white label strips ----------------------------------------------------------

WhiteLabelStrips::WhiteLabelStrips(const GraphSurfaces& surfaces)
    : s_(surfaces),
      strips_{surfaces.picYLabels, surfaces.picXLabels, surfaces.picYLabelsBack, surfaces.picXLabelsBack,
              surfaces.picCorner},
      saved_{} {
    for (int i = 0; i < 5; ++i) {
        if (!strips_[i]) continue;
        saved_[i] = strips_[i]->backColor;
        strips_[i]->backColor = qRgb(255, 255, 255);
        strips_[i]->cls();
    }
    try {
        if (s_.redrawLabels) s_.redrawLabels();
    } catch (...) {
        // No destructor runs for a half-made guard: give the colours back here.
        restore();
        throw;
    }
}

WhiteLabelStrips::~WhiteLabelStrips() { restore(); }

void WhiteLabelStrips::restore() noexcept {
    if (restored_) return;
    restored_ = true;
    // Each strip gets its own colour back, so strips of different colours
    // stay as the window showed them.
    for (int i = 0; i < 5; ++i) {
        if (!strips_[i]) continue;
        strips_[i]->backColor = saved_[i];
        strips_[i]->cls();
    }
    try {
        if (s_.redrawLabels) s_.redrawLabels();
    } catch (...) {
        // The strips keep their colours; their labels come back at the next redraw.
    }
}

// --- the main window's pictures --------------------------------------------------

GraphPictures::GraphPictures(GraphSurfaces surfaces, const Settings& settings, const GraphState& state)
    : s_(std::move(surfaces)), settings_(settings), state_(state) {
    if (!s_.timeHeightImage || !s_.picLines || !s_.picYLabels || !s_.picXLabels || !s_.picYLabelsBack ||
        !s_.picXLabelsBack || !s_.redrawLabels || !s_.splitPlacement)
        throw std::invalid_argument("GraphPictures: every surface and function but picCorner must be set");
}

bool GraphPictures::compose(PictureView view) {
    const YAxisImage caption = blackWhiteCaption(settings_.Units, state_.SlantMode);
    const QImage corner = s_.picCorner ? s_.picCorner->image() : QImage();
    switch (view) {
        case PictureView::Split:
            return composeSplitGraphImage(picPrinting_, s_.timeHeightImage(), s_.picLines->image(),
                                          s_.picYLabels->image(), s_.picXLabels->image(),
                                          s_.picXLabelsBack->image(), corner, s_.splitPlacement(), caption);
        case PictureView::Profile:
            return composeGraphImage(picPrinting_, s_.picLines->image(), s_.picYLabelsBack->image(),
                                     s_.picXLabelsBack->image(), corner, false, caption);
        case PictureView::TimeHeight:
            break;
    }
    return composeGraphImage(picPrinting_, s_.timeHeightImage(), s_.picYLabels->image(), s_.picXLabels->image(),
                             corner, true, caption);
}

bool GraphPictures::copyToClipboard(const MenuState& menus, QClipboard& clipboard) {
    bool composed = false;
    try {
        WhiteLabelStrips white(s_);
        composed = compose(pictureView(menus));
    } catch (...) {
        composed = false;
    }
    // The picture replaces what the clipboard held; a failed one leaves it.
    if (composed) clipboard.setImage(picPrinting_);
    return composed;
}

}  // namespace nb
