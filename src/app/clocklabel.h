#pragma once
// A label whose text changes every second (the date and time of the values
// frame), made cheap for a program that otherwise only waits. A plain label
// there made the whole frame paint again each second (the label is see-through,
// so the frame under it had to be drawn first) and the frame's layout be
// worked out anew (a new text may need a new size).
//
// This label paints what lies behind it from a picture taken once, so it is
// opaque to the window and a new text repaints the label alone; the picture
// is taken again whenever a widget behind it paints. It sits in a holder that
// goes into the layout in its place and passes a change on only when the
// label's size hints really changed. It looks and measures exactly as a plain
// label in the same place.
#include <QLabel>
#include <QPixmap>

namespace nb {

class ClockLabel : public QLabel {
public:
    // The label is made inside its holder, a new child of `parent`.
    explicit ClockLabel(QWidget* parent);
    // What goes into the layout in the label's place.
    QWidget* holder() const { return parentWidget(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeBackdrop();

    QPixmap backdrop_;
    bool taking_ = false;
};

}  // namespace nb
