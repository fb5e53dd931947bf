#pragma once
// A widget that only shows a Canvas; all drawing happens on the canvas.
#include <QWidget>

#include "display/canvas.h"

namespace nb {

class CloudGrid;

class GraphWidget : public QWidget {
    Q_OBJECT
public:
    explicit GraphWidget(Canvas& canvas, QWidget* parent = nullptr);
    Canvas& canvas() { return canvas_; }
    // The time-height graph is shown with its grid laid over it; `grid`
    // must lie over this widget's canvas.
    void setGrid(const CloudGrid* grid) { grid_ = grid; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Canvas& canvas_;
    const CloudGrid* grid_ = nullptr;
};

}  // namespace nb
