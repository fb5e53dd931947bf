#include "display/graphwidget.h"

#include <QPaintEvent>
#include <QPainter>

#include "display/cloudgrid.h"

namespace nb {

GraphWidget::GraphWidget(Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphWidget::showChanges() {
    const Canvas::Damage d = canvas_.takeDamage();
    const uint64_t grid = grid_ ? grid_->version() : 0;
    // The grid lies over every column: a new one is shown whole.
    const bool gridChanged = grid != gridShown_;
    gridShown_ = grid;
    if (d.whole || gridChanged) {
        update();
    } else if (!d.empty()) {
        update(QRect(d.x0, 0, d.x1 - d.x0, height()));
    }
}

void GraphWidget::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter p(this);
    const QRect part = event->rect();
    const QRect graph(0, 0, canvas_.width(), canvas_.height());
    // Only a widget not yet fitted to its canvas shows white beside it.
    for (const QRect& white : QRegion(part).subtracted(graph)) p.fillRect(white, Qt::white);
    if (grid_ && grid_->drawn())
        p.drawImage(part.intersected(graph).topLeft(), grid_->shownImage(), part.intersected(graph));
    else
        canvas_.paintPart(p, QPoint(0, 0), part);
}

}  // namespace nb
