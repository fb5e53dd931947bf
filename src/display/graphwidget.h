#pragma once
// A widget that only shows a Canvas; all drawing happens on the canvas.
#include <QWidget>

#include "display/canvas.h"

namespace nb {

class GraphWidget : public QWidget {
    Q_OBJECT
public:
    explicit GraphWidget(Canvas& canvas, QWidget* parent = nullptr);
    Canvas& canvas() { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Canvas& canvas_;
};

}  // namespace nb
