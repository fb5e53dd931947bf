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
    p.drawImage(0, 0, grid_ ? grid_->shownImage() : canvas_.image());
}

}  // namespace nb
