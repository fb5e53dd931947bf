#pragma once
// The black-and-white vertical caption of the composed picture, read back
// level, and the same caption set level in its face: what the picture and
// the printed page must show, letter for letter.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <vector>

#include "display/graphpicture.h"

namespace nb::testutil {

// The caption as it reads when set level in the caption face, in a box the
// size of the caption image turned level.
inline QImage levelCaption(YAxisImage image) {
    QImage level(picturesize::CaptionImageHeight, picturesize::CaptionImageWidth, QImage::Format_RGB32);
    level.fill(Qt::white);
    QPainter p(&level);
    p.setFont(printCaptionFont());
    p.setPen(Qt::black);
    p.drawText(level.rect(), Qt::AlignCenter, QString::fromStdString(blackWhiteCaptionText(image)));
    return level;
}

// Where the caption image lies in a composed picture whose height-label
// strip is `c` high above a lower strip `d` high: at the left edge, centred
// in the caption holder.
inline QRect captionArea(int c, int d) {
    using namespace picturesize;
    return QRect(0, (c + d) / 2 - PrintAltitudeHeight / 2 + (PrintAltitudeHeight - CaptionImageHeight) / 2,
                 CaptionImageWidth, CaptionImageHeight);
}

// The caption of `picture` at `area` turned back to run left to right.
inline QImage turnedBack(const QImage& picture, QRect area) {
    return picture.copy(area).convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(90));
}

// The letters and the gaps between them along a level caption: the widths of
// the runs of columns that hold ink and of those that hold none, in turn,
// from the first ink to the last.
inline std::vector<int> letterSpacing(const QImage& level) {
    std::vector<int> runs;
    int run = 0;
    bool inInk = true, started = false;
    for (int x = 0; x < level.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < level.height() && !ink; ++y) ink = qGray(level.pixel(x, y)) < 128;
        if (!started) {
            if (!ink) continue;
            started = true;
        }
        if (ink != inInk) {
            runs.push_back(run);
            run = 0;
            inInk = ink;
        }
        ++run;
    }
    if (started && inInk) runs.push_back(run);
    return runs;  // a trailing gap is not counted: it ends at the last ink
}

}  // namespace nb::testutil
