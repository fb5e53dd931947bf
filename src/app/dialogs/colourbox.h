#pragma once
// A box that shows one colour in the cloud graph settings dialog. Every box
// can be dragged; a box that takes drops takes the colour of a box of the
// same dialog dropped on it and ignores anything else (another window's
// drag, a text, a file). A pickable box also opens the colour chooser when
// clicked or when Space or Enter is pressed on it.
#include <QFrame>
#include <QMimeData>
#include <memory>

#include "platform/palette.h"

namespace nb {

class ColourBox : public QFrame {
    Q_OBJECT
public:
    enum class Role {
        Swatch,  // a colour to drag from
        Target,  // a setting's colour: takes drops, opens the chooser
    };
    ColourBox(Colour colour, Role role, QWidget* parent);

    Colour colour() const { return colour_; }
    void setColour(Colour colour);

    // What a drag from this box carries: the colour and the window it
    // comes from.
    std::unique_ptr<QMimeData> dragData() const;
    // The colour a drop of `data` gives this box; nothing when this box takes
    // no drops or `data` is not a colour of its own window.
    std::optional<Colour> colourOfDrop(const QMimeData* data) const;

signals:
    // A pickable box was clicked without being dragged, or Space / Enter.
    void pickRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Colour colour_;
    Role role_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace nb
