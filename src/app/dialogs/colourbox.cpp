/*
 * Paints a box's colour inside a sunken frame and runs its mouse, key and drop handling. A press
 * records its point in pressed_ and pressedAt_. A move past the platform's drag distance starts a
 * copy drag carrying the window id and colour, and clears pressed_ so the following release is not
 * a click. Drops are accepted only when the payload names this box's own top-level window and
 * holds a value from 0 to 0xFFFFFF. A Target box signals pickRequested on a plain click or on
 * Space or Enter.
 */
#include "app/dialogs/colourbox.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace nb {

namespace {

// The payload: "<window id> <colour value>". The window id keeps a colour
// from another window, or another copy of the program, out of this dialog.
const QString kColourFormat = QStringLiteral("application/x-nubiron-colour");

// The top-level window's address as decimal text, so every box of one dialog yields the same id.
QByteArray windowId(const QWidget* w) { return QByteArray::number(reinterpret_cast<quintptr>(w->window())); }

}  // namespace

ColourBox::ColourBox(Colour colour, Role role, QWidget* parent) : QFrame(parent), colour_(colour), role_(role) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // A Target box is wider than a swatch and is the only kind that takes focus and drops.
    setFixedSize(role == Role::Target ? QSize(40, 22) : QSize(22, 22));
    setFocusPolicy(role == Role::Target ? Qt::StrongFocus : Qt::NoFocus);
    setAcceptDrops(role == Role::Target);
    if (role == Role::Target) setToolTip(QStringLiteral("Click to choose a colour, or drop one here"));
}

void ColourBox::setColour(Colour colour) {
    colour_ = colour;
    update();
}

std::unique_ptr<QMimeData> ColourBox::dragData() const {
    auto data = std::make_unique<QMimeData>();
    // The payload is the window id, a space, then the colour as decimal digits.
    data->setData(kColourFormat, windowId(this) + ' ' + QByteArray::number(colour_));
    return data;
}

std::optional<Colour> ColourBox::colourOfDrop(const QMimeData* data) const {
    if (role_ != Role::Target || !data || !data->hasFormat(kColourFormat)) return std::nullopt;
    const QList<QByteArray> parts = data->data(kColourFormat).split(' ');
    // The payload needs exactly two parts, and the first must match this box's own window id.
    if (parts.size() != 2 || parts[0] != windowId(this)) return std::nullopt;
    bool ok = false;
    const long long value = parts[1].toLongLong(&ok);
    // Anything that is not a whole number from 0 to 0xFFFFFF is refused.
    if (!ok || value < 0 || value > 0xFFFFFF) return std::nullopt;
    return static_cast<Colour>(value);
}

void ColourBox::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(contentsRect(), QColor::fromRgb(bgrToRgb(colour_)));
        if (hasFocus()) {
            // A dotted ring inside the frame, in a colour that shows on any fill.
            QPen pen(qGray(bgrToRgb(colour_)) < 128 ? Qt::white : Qt::black, 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(contentsRect().adjusted(2, 2, -3, -3));
        }
    }
    QFrame::paintEvent(event);
}

void ColourBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressedAt_ = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void ColourBox::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // Until the pointer moves the drag distance, the press may still end as a click.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared so the release that ends the drag is not taken as a click.
    pressed_ = false;
    auto* drag = new QDrag(this);
    // release hands the payload to the QDrag.
    drag->setMimeData(dragData().release());
    QPixmap chip(16, 16);
    chip.fill(QColor::fromRgb(bgrToRgb(colour_)));
    drag->setPixmap(chip);
    drag->exec(Qt::CopyAction);
}

void ColourBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a left press not turned into a drag, released inside the box.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && role_ == Role::Target) emit pickRequested();
    QFrame::mouseReleaseEvent(event);
}

void ColourBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (role_ == Role::Target && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit pickRequested();
        // Returning without the base handler keeps these keys from reaching the dialog, so Enter
        // does not press OK.
        return;
    }
    QFrame::keyPressEvent(event);
}

void ColourBox::dragEnterEvent(QDragEnterEvent* event) {
    // The same test as the drop decides whether the drag is accepted at all.
    if (colourOfDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ColourBox::dropEvent(QDropEvent* event) {
    if (auto c = colourOfDrop(event->mimeData())) {
        setColour(*c);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace nb
