#pragma once
// A widget that only shows a Canvas; all drawing happens on the canvas.
// What it shows is brought up to date when the window says so (showChanges),
// and then only where the canvas changed.
#include <QWidget>
#include <cstdint>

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

    // Asks for a repaint of what changed on the canvas (or in its grid)
    // since the last call: the columns painted, all of it after a scroll.
    void showChanges();
    // Paint events so far, for tests that wait for the window to show.
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Canvas& canvas_;
    const CloudGrid* grid_ = nullptr;
    uint64_t gridShown_ = 0;
    int paints_ = 0;
};

}  // namespace nb
