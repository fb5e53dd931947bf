#include "display/graphwidget.h"

#include <QPainter>

namespace nb {

GraphWidget::GraphWidget(Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, canvas_.image());
}

}  // namespace nb
