#pragma once
// The widgets of the main window's client area and their placing: the two
// graphs on one rectangle, their label strips, the caption image and labels,
// the split bar, the values frame and the sky panel. The rectangles come
// from computeLayout; this file only moves widgets and sizes their canvases.
#include <QLabel>
#include <QWidget>
#include <functional>

#include "app/valuesview.h"
#include "display/axes.h"
#include "display/graphwidget.h"
#include "display/layout.h"
#include "display/skypanel.h"
#include "display/views.h"

namespace nb {

class ProgramCore;

// The vertical caption beside the height axis: black capitals running from
// bottom to top ("ALTITUDE [ft]" and its three siblings).
class VerticalCaption : public QWidget {
public:
    explicit VerticalCaption(QWidget* parent);
    void setImage(YAxisImage image);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

// picSplitSizer: the thin bar between the two graphs of the split view. It
// follows the pointer while dragged and reports where its left edge was
// dropped (in the parent's pixels).
class SplitSizer : public QWidget {
public:
    SplitSizer(QWidget* parent, std::function<void(int left)> dropped);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(int)> dropped_;
    int grabX_ = -1;
};

struct MainWidgets {
    // Builds the client area's widgets into `central`, over the core's
    // canvases; `sky` is the panel the core already feeds.
    MainWidgets(QWidget* central, ProgramCore& core, SkyPanel* sky, std::function<void(int left)> splitDropped);

    // Moves every widget to its rectangle of `l`, whose top band lies
    // `bandAbove` pixels above the client area's top. Canvases that changed
    // size are resized (cleared); true when the time-height graph's did.
    bool place(const GraphLayout& l, float bandAbove);
    // Which surfaces are shown.
    void showSurfaces(const ViewSurfaces& v);
    void showCaptions(const AxisCaptions& c);
    // Every graph and strip asks for a repaint of what changed on it.
    void showChanges();

    QWidget* central;
    ProgramCore& core;
    GraphWidget* picCombination;
    GraphWidget* picLines;
    GraphWidget* picXLabels;
    GraphWidget* picYLabels;
    GraphWidget* picXLabelsBack;
    GraphWidget* picYLabelsBack;
    VerticalCaption* imgYaxis;
    QLabel* lblXaxis;
    QLabel* lblXaxisBack;
    SplitSizer* picSplitSizer;
    ValuesView* fraValues;
    SkyPanel* fraSkyCond;
};

}  // namespace nb
