#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "display/graphpicture.h"
#include "printcaption.h"

using namespace nb;

namespace {

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);
const QRgb kYellow = qRgb(255, 255, 0), kMagenta = qRgb(255, 0, 255), kCyan = qRgb(0, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0), kGrey = qRgb(192, 192, 192);

QImage filled(int w, int h, QRgb c) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

QRgb at(const QImage& i, int x, int y) { return i.pixel(x, y) | 0xFF000000u; }

// Some pixel of the rectangle is black: a caption was drawn there.
bool hasBlack(const QImage& i, QRect r) {
    r = r.intersected(i.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(i.pixel(x, y)) < 100) return true;
    return false;
}

// The part of `holder` placed at (dx, dy) that lies inside `pic` is there,
// pixel for pixel, unless a frame line crosses it.
bool holderAt(const QImage& pic, const QImage& holder, int dx, int dy, QRect within = QRect(0, 0, 1 << 20, 1 << 20)) {
    for (int y = 0; y < holder.height(); ++y)
        for (int x = 0; x < holder.width(); ++x) {
            const int px = dx + x, py = dy + y;
            if (!pic.rect().contains(px, py) || !within.contains(px, py)) continue;
            if (at(pic, px, py) != at(holder, x, y)) return false;
        }
    return true;
}

// a = 16, b = 6, c = 200, g = 40, h = 202, xw = 38, d = 5, e = 17.
TEST(GraphPicture, SingleGraphGeometry) {
    QImage pic;
    ASSERT_TRUE(composeGraphImage(pic, filled(40, 202, kRed), filled(6, 200, kGreen), filled(38, 5, kBlue),
                                  filled(65, 41, kYellow), true, YAxisImage::AltitudeFt));
    ASSERT_EQ(pic.width(), 40 + 6 + 2 + 16);
    ASSERT_EQ(pic.height(), 202 + 5 + 2 + 17);
    // The graph at (a + b + 1, 1), the height labels at (a, 1).
    EXPECT_EQ(at(pic, 23, 1), kRed);
    EXPECT_EQ(at(pic, 62, 202), kRed);
    EXPECT_EQ(at(pic, 16, 1), kGreen);
    EXPECT_EQ(at(pic, 21, 200), kGreen);
    EXPECT_EQ(at(pic, 22, 100), kBlack);  // the frame's left edge, a + b
    // The lower strip at (a + b + 1, c + 2), under the graph's last row.
    EXPECT_EQ(at(pic, 23, 203), kBlue);
    EXPECT_EQ(at(pic, 60, 203), kBlue);
    EXPECT_EQ(at(pic, 61, 203), qRgb(255, 255, 255));
    // The corner's top row along the top left of the graph, and its top-left
    // (b + 1) x (d + 1) under the height labels.
    for (int x = 0; x <= 21; ++x) EXPECT_EQ(at(pic, x, 0), kYellow) << x;
    EXPECT_EQ(at(pic, 0, 201), kYellow);
    EXPECT_EQ(at(pic, 6, 204), kYellow);
    EXPECT_NE(at(pic, 7, 203), kYellow);
    // The frame: top 0 from a + b to the last column, which it is, down to h + 2.
    for (int y = 0; y <= 204; ++y) EXPECT_EQ(at(pic, pic.width() - 1, y), kBlack) << y;
    for (int x = 22; x < pic.width(); ++x) {
        EXPECT_EQ(at(pic, x, 0), kBlack) << x;
        EXPECT_EQ(at(pic, x, 204), kBlack) << x;
    }
    // The vertical caption left of the height labels, centred on them; the
    // time caption under the lower strip.
    EXPECT_TRUE(hasBlack(pic, QRect(0, 30, 16, 145)));
    EXPECT_FALSE(hasBlack(pic, QRect(0, 1, 16, 28)));
    EXPECT_TRUE(holderAt(pic, printXLabelHolder(kPrintTimeCaption), pic.width() / 2 - 193 / 3, 205));
    EXPECT_TRUE(holderAt(pic, printAltitudeHolder(YAxisImage::AltitudeFt), 0, 205 / 2 - 145 / 2));
}

TEST(GraphPicture, SplitPictureHoldsTheWholeProfilePlotAtItsWidth) {
    QImage pic;
    SplitPlacement place;
    place.timeHeightOuterWidth = 40;
    place.lblXaxisLeft = 10;
    place.lblXaxisBackLeft = 60;
    ASSERT_TRUE(composeSplitGraphImage(pic, filled(40, 202, kRed), filled(30, 202, kMagenta), filled(6, 200, kGreen),
                                       filled(38, 5, kBlue), filled(28, 5, kCyan), QImage(), place,
                                       YAxisImage::DistanceM));
    ASSERT_EQ(pic.width(), 40 + 6 + 30 + 2 + 16);
    ASSERT_EQ(pic.height(), 202 + 5 + 2 + 17);
    EXPECT_EQ(at(pic, 23, 100), kRed);
    EXPECT_EQ(at(pic, 61, 100), kRed);
    // The profile plot directly right of the time-height graph, whole.
    EXPECT_EQ(at(pic, 64, 1), kMagenta);
    EXPECT_EQ(at(pic, 92, 202), kMagenta);
    EXPECT_EQ(at(pic, 93, 100), kBlack);  // the last column is the second frame's right edge
    EXPECT_EQ(at(pic, 62, 100), kBlack);  // first frame's right edge, a + b + G1
    EXPECT_EQ(at(pic, 63, 100), kBlack);  // second frame's left edge
    EXPECT_EQ(at(pic, 30, 203), kBlue);
    EXPECT_EQ(at(pic, 70, 203), kCyan);
    EXPECT_EQ(at(pic, 90, 203), kCyan);  // the value strip, 28 wide from 63
    EXPECT_NE(at(pic, 91, 203), kCyan);
    EXPECT_TRUE(holderAt(pic, printAltitudeHolder(YAxisImage::DistanceM), 0, 205 / 2 - 145 / 2));
    // The backscatter caption, copied last, covers the time caption from 60 on.
    EXPECT_TRUE(holderAt(pic, printXLabelHolder(kPrintTimeCaption), 10, 205, QRect(0, 0, 60, 400)));
    EXPECT_TRUE(holderAt(pic, printXLabelHolder(kPrintSplitBackscatterCaption), 60, 205));
}

TEST(GraphPicture, CaptionChoiceAndHolders) {
    EXPECT_EQ(blackWhiteCaption(0, 0), YAxisImage::AltitudeFt);
    EXPECT_EQ(blackWhiteCaption(1, 0), YAxisImage::AltitudeM);
    EXPECT_EQ(blackWhiteCaption(0, 1), YAxisImage::DistanceFt);
    EXPECT_EQ(blackWhiteCaption(2, 1), YAxisImage::DistanceM);
    EXPECT_EQ(blackWhiteCaptionText(YAxisImage::DistanceM), "DISTANCE [m]");
    const QImage alt = printAltitudeHolder(YAxisImage::AltitudeFt);
    EXPECT_EQ(alt.size(), QSize(16, 145));
    // The caption image is 12 wide at the holder's left edge.
    EXPECT_TRUE(hasBlack(alt, QRect(0, 0, 12, 145)));
    EXPECT_FALSE(hasBlack(alt, QRect(12, 0, 4, 145)));
    const QImage x = printXLabelHolder(kPrintTimeCaption);
    EXPECT_EQ(x.size(), QSize(193, 17));
    // Left-aligned 16 from the left edge, after 19 blanks.
    EXPECT_FALSE(hasBlack(x, QRect(0, 0, 40, 17)));
    EXPECT_TRUE(hasBlack(x, QRect(40, 0, 153, 17)));
}

// The vertical caption keeps its letters' spacing in the composed picture:
// read back level, its letters and the gaps between them are those of the
// caption set level in its face (turned letter by letter, a small bold face
// read "AL TIT UDE [ft]").
TEST(GraphPicture, TheVerticalCaptionIsSpacedAsItsTextSetLevel) {
    for (const YAxisImage image :
         {YAxisImage::AltitudeFt, YAxisImage::AltitudeM, YAxisImage::DistanceFt, YAxisImage::DistanceM}) {
        SCOPED_TRACE(blackWhiteCaptionText(image));
        const std::vector<int> level = testutil::letterSpacing(testutil::levelCaption(image));
        ASSERT_GE(level.size(), 3u) << "the text has at least two words";
        QImage pic;
        ASSERT_TRUE(composeGraphImage(pic, filled(40, 202, kRed), filled(6, 200, kGreen), filled(38, 5, kBlue),
                                      filled(65, 41, kYellow), true, image));
        EXPECT_EQ(testutil::letterSpacing(testutil::turnedBack(pic, testutil::captionArea(200, 5))), level);
        ASSERT_TRUE(composeSplitGraphImage(pic, filled(40, 202, kRed), filled(30, 202, kMagenta),
                                           filled(6, 200, kGreen), filled(38, 5, kBlue), filled(28, 5, kCyan),
                                           QImage(), SplitPlacement{40, 10, 60}, image));
        EXPECT_EQ(testutil::letterSpacing(testutil::turnedBack(pic, testutil::captionArea(200, 5))), level);
    }
}

TEST(GraphPicture, NothingToComposeGivesNoPicture) {
    QImage pic = filled(5, 5, kRed);
    EXPECT_FALSE(composeGraphImage(pic, QImage(), filled(6, 20, kGreen), filled(8, 5, kBlue), QImage(), true,
                                   YAxisImage::AltitudeFt));
    EXPECT_TRUE(pic.isNull());
}

// The main window's surfaces, with strips of the window's grey.
class PicturesTest : public ::testing::Test {
protected:
    Settings settings;
    GraphState state;
    MenuState menus;
    Canvas graph{40, 202}, lines{30, 202}, yl{6, 200}, xl{38, 5}, ylb{6, 200}, xlb{28, 5}, corner{65, 41};
    std::vector<QRgb> redrawnOn;  // picYLabels' colour at each redraw
    bool failGraph = false;
    bool throwInGraph = false;

    GraphSurfaces surfaces() {
        GraphSurfaces s;
        s.timeHeightImage = [this]() -> QImage {
            if (throwInGraph) throw std::runtime_error("no memory for the grid");
            return failGraph ? QImage() : graph.image();
        };
        s.picLines = &lines;
        s.picYLabels = &yl;
        s.picXLabels = &xl;
        s.picYLabelsBack = &ylb;
        s.picXLabelsBack = &xlb;
        s.picCorner = &corner;
        s.redrawLabels = [this] {
            redrawnOn.push_back(yl.backColor);
            yl.line(0, 5, 6, 5, kBlack);  // a tick, drawn on the strip's colour
        };
        s.splitPlacement = [] { return SplitPlacement{40, 10, 60}; };
        return s;
    }

    void SetUp() override {
        for (Canvas* c : {&yl, &xl, &ylb, &xlb, &corner}) {
            c->backColor = kGrey;
            c->cls();
        }
        graph.backColor = kRed;
        graph.cls();
        lines.backColor = kMagenta;
        lines.cls();
    }

    void expectStripsRestored() {
        for (Canvas* c : {&yl, &xl, &ylb, &xlb, &corner}) {
            EXPECT_EQ(c->backColor, kGrey);
            EXPECT_EQ(at(c->image(), c->width() - 1, c->height() - 1), kGrey);
        }
        ASSERT_EQ(redrawnOn.size(), 2u);
        EXPECT_EQ(redrawnOn[0], qRgb(255, 255, 255));
        EXPECT_EQ(redrawnOn[1], kGrey);
    }
};

TEST_F(PicturesTest, CopyPutsTheViewOnTheClipboardOnWhiteStrips) {
    GraphPictures pictures(surfaces(), settings, state);
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.clear();
    ASSERT_TRUE(pictures.copyToClipboard(menus, clipboard));
    const QImage copied = clipboard.image();
    ASSERT_EQ(copied.size(), pictures.picture().size());
    EXPECT_EQ(copied.width(), 40 + 6 + 2 + 16);
    EXPECT_EQ(at(copied, 23, 1), kRed);
    EXPECT_EQ(at(copied, 20, 100), qRgb(255, 255, 255));  // the height labels drawn on white
    EXPECT_EQ(at(copied, 16, 6), kBlack);                 // with their tick
    expectStripsRestored();

    // The view decides: the profile plot alone, then the split view.
    menus.mnuLinePlot = true;
    ASSERT_TRUE(pictures.copyToClipboard(menus, clipboard));
    const QImage profile = clipboard.image();
    EXPECT_EQ(at(profile, 23, 1), kMagenta);
    EXPECT_EQ(profile.width(), 30 + 6 + 2 + 16);
    EXPECT_TRUE(holderAt(profile, printXLabelHolder(kPrintBackscatterCaption), profile.width() / 2 - 193 / 3, 205));
    EXPECT_FALSE(holderAt(profile, printXLabelHolder(kPrintTimeCaption), profile.width() / 2 - 193 / 3, 205));
    menus.mnuSplitScreen = true;
    ASSERT_TRUE(pictures.copyToClipboard(menus, clipboard));
    EXPECT_EQ(clipboard.image().width(), 40 + 6 + 30 + 2 + 16);
}

TEST_F(PicturesTest, FailedCopyLeavesTheClipboardAndRestoresTheStrips) {
    GraphPictures pictures(surfaces(), settings, state);
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.setText("kept");
    failGraph = true;
    EXPECT_FALSE(pictures.copyToClipboard(menus, clipboard));
    EXPECT_EQ(clipboard.text(), "kept");
    EXPECT_TRUE(clipboard.image().isNull());
    expectStripsRestored();

    redrawnOn.clear();
    failGraph = false;
    throwInGraph = true;
    EXPECT_FALSE(pictures.copyToClipboard(menus, clipboard));
    EXPECT_EQ(clipboard.text(), "kept");
    expectStripsRestored();
}

TEST_F(PicturesTest, RedrawFailingWhileWhiteningStillGivesTheColoursBack) {
    GraphSurfaces s = surfaces();
    int calls = 0;
    s.redrawLabels = [&] {
        if (++calls == 1) throw std::runtime_error("labels");
    };
    GraphPictures pictures(s, settings, state);
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.setText("kept");
    EXPECT_FALSE(pictures.copyToClipboard(menus, clipboard));
    EXPECT_EQ(clipboard.text(), "kept");
    EXPECT_EQ(calls, 2);
    for (Canvas* c : {&yl, &xl, &ylb, &xlb, &corner}) EXPECT_EQ(c->backColor, kGrey);
}

}  // namespace
