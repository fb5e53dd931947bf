/*
 * Builds the main window's client-area widgets over the core's canvases and places them from
 * precomputed layout rectangles. Each rectangle is shifted up by the band above the client area
 * and rounded to whole pixels. After placing, every canvas is resized to its widget, and only the
 * time-height canvas reports a resize. Visibility follows the view's surfaces, and each strip is
 * shown with its graph. The vertical caption and the split bar are small painted widgets whose
 * texts and drop position come from the caller.
 */
#include "app/mainwidgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/programcore.h"
#include "platform/text.h"

namespace nb {

namespace {

// AltitudeFt, and any value the switch does not name, falls through to the feet altitude text.
const char* captionImageText(YAxisImage image) {
    switch (image) {
        case YAxisImage::AltitudeM: return "ALTITUDE [m]";
        case YAxisImage::DistanceFt: return "DISTANCE [ft]";
        case YAxisImage::DistanceM: return "DISTANCE [m]";
        case YAxisImage::AltitudeFt: break;
    }
    return "ALTITUDE [ft]";
}

// Rounds half to even after moving the top up by dy. For example, a top of 30.5 with dy 26 gives
// 4.5, which becomes 4.
QRect pixels(const LayoutRect& r, float dy) {
    const auto px = [](float v) { return static_cast<int>(roundHalfEven(v)); };
    return QRect(px(r.left), px(r.top - dy), px(r.width), px(r.height));
}

// Each byte becomes one character; the explicit size keeps embedded NUL bytes.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// A canvas follows its widget's size; true when it had to change.
bool fit(Canvas& canvas, const QRect& r) {
    // A widget of zero width or height still gets a 1-pixel canvas. An unchanged size returns
    // false, so that canvas is not resized and cleared.
    const int w = std::max(r.width(), 1), h = std::max(r.height(), 1);
    if (canvas.width() == w && canvas.height() == h) return false;
    canvas.resize(w, h);
    return true;
}

}  // namespace

VerticalCaption::VerticalCaption(QWidget* parent) : QWidget(parent) { setImage(YAxisImage::AltitudeFt); }

void VerticalCaption::setImage(YAxisImage image) {
    const QString text = captionImageText(image);
    // text_ starts empty, so the first call always sets it; later calls with the same caption skip
    // the repaint.
    if (text == text_) return;
    text_ = text;
    // A painted caption has no text of its own for a screen reader to read.
    setAccessibleName(text_);
    update();
}

void VerticalCaption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    // The origin goes to the right edge less 2 pixels, at mid-height. After the -90° turn the text
    // runs bottom to top, and its glyphs lie to the left of the baseline.
    p.translate(width() - 2, height() / 2);
    p.rotate(-90);
    const int w = p.fontMetrics().horizontalAdvance(text_);
    // Starting at -w/2 centres the text along the widget's height.
    p.drawText(-w / 2, 0, text_);
}

SplitSizer::SplitSizer(QWidget* parent, std::function<void(int left)> dropped)
    : QWidget(parent), dropped_(std::move(dropped)) {
    setCursor(Qt::SplitHCursor);
    setToolTip("Drag to share the width between the graphs");
}

void SplitSizer::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Stores the press offset inside the bar, so the bar keeps its grip point while it moves;
    // raise keeps it above the graphs.
    grabX_ = static_cast<int>(e->position().x());
    raise();
}

void SplitSizer::mouseMoveEvent(QMouseEvent* e) {
    // A negative grabX_ means no left-button drag is under way.
    if (grabX_ < 0) return;
    const int left = mapToParent(e->position().toPoint()).x() - grabX_;
    // The bar is clamped inside its parent; the max with 0 covers a parent narrower than the bar.
    // With a parent 800 wide and a bar 4 wide, the left edge ranges 0 to 796.
    move(std::clamp(left, 0, std::max(parentWidget()->width() - width(), 0)), y());
}

void SplitSizer::mouseReleaseEvent(QMouseEvent* e) {
    if (grabX_ < 0 || e->button() != Qt::LeftButton) return;
    // The drag ends before the callback runs, so any re-layout it triggers sees no drag in
    // progress.
    grabX_ = -1;
    dropped_(x());
}

void SplitSizer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
}

MainWidgets::MainWidgets(QWidget* c, ProgramCore& k, SkyPanel* sky, std::function<void(int)> splitDropped)
    : central(c), core(k), fraSkyCond(sky) {
    // Each graph widget draws the core canvas of the same name and is a child of the client area.
    const auto graphWidget = [&](Canvas& canvas, const char* name) {
        auto* w = new GraphWidget(canvas, central);
        w->setObjectName(name);
        return w;
    };
    picCombination = graphWidget(core.picCombination, "picCombination");
    // Only the time-height graph gets the grid.
    picCombination->setGrid(core.grid.get());
    picLines = graphWidget(core.picLines, "picLines");
    picXLabels = graphWidget(core.picXLabels, "picXLabels");
    picYLabels = graphWidget(core.picYLabels, "picYLabels");
    picXLabelsBack = graphWidget(core.picXLabelsBack, "picXLabelsBack");
    picYLabelsBack = graphWidget(core.picYLabelsBack, "picYLabelsBack");
    imgYaxis = new VerticalCaption(central);
    imgYaxis->setObjectName("imgYaxis");
    lblXaxis = new QLabel("TIME (h)", central);
    lblXaxis->setObjectName("lblXaxis");
    lblXaxis->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A click on the time axis restarts the interval measurement.
    picXLabels->setToolTip("TIME (h)");
    lblXaxisBack = new QLabel("BackScatter", central);
    lblXaxisBack->setObjectName("lblXaxisBack");
    lblXaxisBack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picSplitSizer = new SplitSizer(central, std::move(splitDropped));
    picSplitSizer->setObjectName("picSplitSizer");
    fraValues = new ValuesView(central);
    // The sky panel is moved into the client area, where place() positions it.
    fraSkyCond->setParent(central);
    fraSkyCond->setObjectName("fraSkyCond");
    fraValues->attach(*core.instant);
    // Starts with a default-constructed surface set until the view reports its own.
    showSurfaces(ViewSurfaces{});
}

bool MainWidgets::place(const GraphLayout& l, float dy) {
    picCombination->setGeometry(pixels(l.picCombination, dy));
    picLines->setGeometry(pixels(l.picLines, dy));
    picXLabels->setGeometry(pixels(l.picXLabels, dy));
    picYLabels->setGeometry(pixels(l.picYLabels, dy));
    picXLabelsBack->setGeometry(pixels(l.picXLabelsBack, dy));
    picYLabelsBack->setGeometry(pixels(l.picYLabelsBack, dy));
    imgYaxis->setGeometry(pixels(l.captionImage, dy));
    lblXaxis->setGeometry(pixels(l.lblXaxis, dy));
    lblXaxisBack->setGeometry(pixels(l.lblXaxisBack, dy));
    picSplitSizer->setGeometry(pixels(l.picSplitSizer, dy));
    const int panelsLeft = static_cast<int>(roundHalfEven(l.panelsLeft));
    const QSize values = fraValues->sizeHint();
    // The values frame fills the width right of the graphs, less 2 pixels, but is at least 60
    // wide. For example, a client 1000 wide with panelsLeft 820 gives 178.
    const int panelWidth = std::max(central->width() - panelsLeft - 2, 60);
    fraValues->setGeometry(panelsLeft, 0, panelWidth, values.height());
    // The sky panel sits 6 pixels below the values frame, at its own preferred height.
    fraSkyCond->setGeometry(panelsLeft, values.height() + 6, panelWidth, fraSkyCond->sizeHint().height());

    // Canvases are fitted only after every geometry is set, since fit reads the widgets' new
    // rectangles. The other canvases' resizes are not reported.
    const bool graphResized = fit(core.picCombination, picCombination->geometry());
    fit(core.picLines, picLines->geometry());
    fit(core.picXLabels, picXLabels->geometry());
    fit(core.picYLabels, picYLabels->geometry());
    fit(core.picXLabelsBack, picXLabelsBack->geometry());
    fit(core.picYLabelsBack, picYLabelsBack->geometry());
    return graphResized;
}

void MainWidgets::showSurfaces(const ViewSurfaces& v) {
    picCombination->setVisible(v.picCombination);
    // The time and height strips show and hide with the time-height graph.
    picXLabels->setVisible(v.picCombination);
    picYLabels->setVisible(v.picCombination);
    picLines->setVisible(v.picLines);
    picXLabelsBack->setVisible(v.picLines);
    // The split view's profile plot shares the height strip of the graph.
    picYLabelsBack->setVisible(v.picLines && !v.picCombination);
    picSplitSizer->setVisible(v.picSplitSizer);
    // A hidden bar is also disabled so it takes no drags; a shown one is raised above the graphs.
    picSplitSizer->setEnabled(v.picSplitSizer);
    if (v.picSplitSizer) picSplitSizer->raise();
}

void MainWidgets::showCaptions(const AxisCaptions& c) {
    lblXaxis->setText(latin1(c.lblXaxis));
    lblXaxisBack->setText(latin1(c.lblXaxisBack));
    lblXaxisBack->setVisible(c.lblXaxisBackVisible);
    imgYaxis->setImage(c.image);
}

void MainWidgets::showChanges() {
    // Covers the six canvas widgets only; the labels and the caption repaint themselves.
    for (GraphWidget* w : {picCombination, picLines, picXLabels, picYLabels, picXLabelsBack, picYLabelsBack})
        w->showChanges();
}

}  // namespace nb
