#include "display/graphwidget.h"

#include <QPainter>

#include "display/cloudgrid.h"

namespace nb {

GraphWidget::GraphWidget(Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    paintGraph(p, QPoint(0, 0), canvas_, grid_);
}

}  // namespace nb
