// What a surface tells the window to show again, the parts it paints, the
// drawing it puts off until it is looked at, and the widget that shows it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "display/graphwidget.h"

using namespace nb;

namespace {

// Some pixels in every column, different in each.
void fillStripes(Canvas& c) {
    for (int x = 0; x < c.width(); ++x) c.fillColumnSpan(x, x % 7, c.height() - 1 - x % 5, qRgb(x * 5 % 256, 40, 200 - x));
}

// After each operation the damage names every column that changed: the
// whole surface when the pixels may all have moved, else the range that was
// drawn, and nothing when the surface was only read. Both layouts alike.
TEST(CanvasDamage, NamesTheColumnsThatChanged) {
    struct Case {
        const char* what;
        std::function<void(Canvas&)> op;
        bool whole;
        int x0, x1;
    };
    const Case cases[] = {
        {"nothing", [](Canvas&) {}, false, 0, 0},
        {"reads", [](Canvas& c) { (void)c.pixel(3, 3); (void)c.image(); (void)c.texts(); }, false, 0, 0},
        {"one pixel", [](Canvas& c) { c.setPixelRaw(7, 3, qRgb(1, 2, 3)); }, false, 7, 8},
        {"a span", [](Canvas& c) { c.fillColumnSpan(12, 0, 5, qRgb(1, 2, 3)); }, false, 12, 13},
        {"a column written", [](Canvas& c) { c.columnAccess(5).base[0] = 0xFF000000u; }, false, 5, 6},
        {"a line", [](Canvas& c) { c.line(3, 2, 9, 2, qRgb(9, 9, 9)); }, false, 3, 9},
        {"a wide dot", [](Canvas& c) { c.drawWidth = 3; c.pset(20, 10, qRgb(9, 9, 9)); }, false, 19, 22},
        {"two places", [](Canvas& c) { c.setPixelRaw(30, 1, 0); c.setPixelRaw(4, 1, 0); }, false, 4, 31},
        {"whiteness", [](Canvas& c) { c.whiteness(30, 0, 50, 20); }, false, 30, 40},
        {"a block copy", [](Canvas& c) { c.copyRect(0, 0, 4, 4, 10, 0); }, false, 0, 4},
        {"a scroll", [](Canvas& c) { c.scrollHorizontal(1); }, true, 0, 0},
        {"a scroll back", [](Canvas& c) { c.scrollHorizontal(-3); }, true, 0, 0},
        {"cls", [](Canvas& c) { c.cls(); }, true, 0, 0},
        {"text", [](Canvas& c) { c.print("12"); }, true, 0, 0},
        {"a new size", [](Canvas& c) { c.resize(41, 20); }, true, 0, 0},
    };
    for (const Canvas::Layout layout : {Canvas::Layout::Rows, Canvas::Layout::Columns}) {
        for (const Case& k : cases) {
            Canvas c(40, 20);
            c.setLayout(layout);
            fillStripes(c);
            c.scrollHorizontal(13);  // stored columns rotated, as on a graph that scrolled
            fillStripes(c);
            (void)c.takeDamage();
            const QImage before = c.image().copy();
            k.op(c);
            const Canvas::Damage d = c.takeDamage();
            EXPECT_EQ(d.whole, k.whole) << k.what;
            if (!k.whole) {
                EXPECT_EQ(d.x0, k.x0) << k.what;
                EXPECT_EQ(d.x1, k.x1) << k.what;
                for (int x = 0; x < c.width(); ++x) {
                    if (x >= d.x0 && x < d.x1) continue;
                    for (int y = 0; y < c.height(); ++y)
                        ASSERT_EQ(c.pixel(x, y), before.pixel(x, y)) << k.what << ": " << x << "," << y;
                }
            }
            EXPECT_TRUE(c.takeDamage().empty()) << k.what << ": taken once";
        }
    }
}

// A part of the surface painted on its own shows exactly the pixels of the
// whole image there, also where the part reaches over the end of the
// rotated column store, and after columns changed since the last look;
// straight onto the image, or through the painter when it clips.
TEST(CanvasDamage, PaintedPartsShowThePixelsOfTheImage) {
    for (const Canvas::Layout layout : {Canvas::Layout::Rows, Canvas::Layout::Columns}) {
        Canvas c(50, 16);
        c.setLayout(layout);
        fillStripes(c);
        for (const int shift : {0, 17, -9, 30}) {
            c.scrollHorizontal(shift);
            c.fillColumnSpan(48, 0, 15, qRgb(250, 0, shift & 0xFF));
            c.setPixelRaw(2, 7, qRgb(0, 250, 0));
            for (const QRect part : {QRect(0, 0, 50, 16), QRect(3, 2, 40, 9), QRect(20, 0, 30, 16),
                                     QRect(45, 5, 20, 20), QRect(-4, -4, 8, 8)})
            for (const bool clipped : {false, true}) {
                QImage shown(60, 30, QImage::Format_RGB32);
                shown.fill(qRgb(1, 1, 1));
                {
                    QPainter p(&shown);
                    if (clipped) p.setClipRect(shown.rect());
                    c.paintPart(p, QPoint(5, 3), part);
                }
                const QRect on = part.intersected(QRect(0, 0, 50, 16));
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 50; ++x) {
                        const QRgb expected = on.contains(x, y) ? c.pixel(x, y) : qRgb(1, 1, 1);
                        ASSERT_EQ(shown.pixel(x + 5, y + 3), expected) << "shift " << shift << " part " << part.x() << ","
                                                                        << part.width() << (clipped ? " clipped" : "")
                                                                        << " at " << x << "," << y;
                    }
            }
        }
    }
}

// A drawing put off with redrawLater is made at the surface's next use, with
// the colour the surface had when it was put off, and only the newest of
// several: it gives the pixels and texts the drawing made at once gives.
TEST(CanvasRedrawLater, DrawsTheNewestOnlyWhenLookedAt) {
    int runs = 0;
    auto labels = [&runs](std::string text, int x) {
        return [&runs, text, x](Canvas& pic) {
            ++runs;
            pic.cls();
            pic.foreColor = qRgb(0, 0, 0);
            pic.line(x, 0, x, 7, qRgb(0, 0, 0));
            pic.currentX = x;
            pic.currentY = 8;
            pic.print(text);
        };
    };
    Canvas now(60, 24), later(60, 24);
    for (Canvas* c : {&now, &later}) c->backColor = qRgb(192, 192, 192);
    labels("3", 10)(now);
    runs = 0;

    later.redrawLater(labels("1", 40));
    later.redrawLater(labels("2", 25));
    later.redrawLater(labels("3", 10));
    EXPECT_EQ(later.width(), 60);
    EXPECT_EQ(runs, 0) << "nothing is drawn before the surface is used";
    // Meanwhile the strip is to turn white, as for a picture on paper.
    later.backColor = qRgb(255, 255, 255);
    EXPECT_EQ(later.image(), now.image()) << "drawn in the colour of when it was put off";
    EXPECT_EQ(runs, 1) << "only the newest drawing is made";
    ASSERT_EQ(later.texts().size(), 1u);
    EXPECT_EQ(later.texts()[0].text, "3");
    EXPECT_EQ(later.backColor, qRgb(255, 255, 255)) << "what was set meanwhile stays";
    later.cls();
    EXPECT_EQ(later.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(runs, 1);

    // Any use makes it: a scale read, a damage taken, a pixel written.
    for (const auto& use : std::vector<std::function<void(Canvas&)>>{
             [](Canvas& c) { (void)c.scaleWidth(); }, [](Canvas& c) { EXPECT_TRUE(c.takeDamage().whole); },
             [](Canvas& c) { c.setPixelRaw(59, 23, qRgb(1, 1, 1)); }}) {
        runs = 0;
        later.redrawLater(labels("3", 10));
        use(later);
        EXPECT_EQ(runs, 1);
    }
}

// A graph widget that keeps the parts it was asked to paint.
class RecordingGraph : public GraphWidget {
public:
    using GraphWidget::GraphWidget;
    std::vector<QRect> parts;

protected:
    void paintEvent(QPaintEvent* e) override {
        parts.push_back(e->rect());
        GraphWidget::paintEvent(e);
    }
};

bool waitForPaint(const RecordingGraph& w, int paintsBefore) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (w.paints() == paintsBefore && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.paints() > paintsBefore;
}

// What the widget has on the screen (the window's pixels as handed out).
QImage onScreen(QWidget& w) {
    return QGuiApplication::primaryScreen()->grabWindow(w.winId(), 0, 0, w.width(), w.height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The widget asks to repaint only the columns painted since it last showed
// the canvas, everything after a scroll, and what it shows is the canvas.
TEST(GraphWidgetShow, RepaintsOnlyWhatChanged) {
    Canvas pic(80, 30);
    pic.setLayout(Canvas::Layout::Columns);
    fillStripes(pic);
    RecordingGraph w(pic);
    w.resize(80, 30);
    w.show();
    ASSERT_TRUE(waitForPaint(w, 0));
    w.showChanges();  // what the canvas had before it was first shown
    ASSERT_TRUE(waitForPaint(w, 1));

    pic.fillColumnSpan(17, 0, 29, qRgb(255, 0, 0));
    pic.setPixelRaw(19, 4, qRgb(0, 0, 255));
    int before = w.paints();
    w.parts.clear();
    w.showChanges();
    ASSERT_TRUE(waitForPaint(w, before));
    ASSERT_FALSE(w.parts.empty());
    EXPECT_EQ(w.parts.back(), QRect(17, 0, 3, 30));
    EXPECT_EQ(onScreen(w), pic.image());

    pic.scrollHorizontal(9);
    pic.fillColumnSpan(70, 3, 20, qRgb(0, 255, 0));
    before = w.paints();
    w.parts.clear();
    w.showChanges();
    ASSERT_TRUE(waitForPaint(w, before));
    EXPECT_EQ(w.parts.back(), QRect(0, 0, 80, 30));
    EXPECT_EQ(onScreen(w), pic.image());
}

}  // namespace
