#include "app/clocklabel.h"

#include <QEvent>
#include <QPainter>
#include <vector>

namespace nb {

namespace {

// Stands in the layout for the label and measures as the label does. A label
// asks for a new layout on every new text; its holder has no layout of its
// own, so the ask comes here, and goes on to the frame only when the label's
// size hints differ from what the frame's layout last saw.
class ClockHolder : public QWidget {
public:
    explicit ClockHolder(QWidget* parent) : QWidget(parent) {}

    void hold(QLabel* label) {
        label_ = label;
        setSizePolicy(label->sizePolicy());
        hint_ = label->sizeHint();
        minimumHint_ = label->minimumSizeHint();
    }

    QSize sizeHint() const override { return label_ ? label_->sizeHint() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return label_ ? label_->minimumSizeHint() : QWidget::minimumSizeHint(); }

protected:
    bool event(QEvent* e) override {
        // A label hidden with its holder asks nothing; it is measured again
        // when it shows.
        if ((e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) && label_) passOnNewHints();
        return QWidget::event(e);
    }

    void resizeEvent(QResizeEvent*) override {
        if (label_) label_->setGeometry(rect());
    }

private:
    void passOnNewHints() {
        const QSize hint = label_->sizeHint(), minimumHint = label_->minimumSizeHint();
        const bool policyChanged = sizePolicy() != label_->sizePolicy();
        if (hint == hint_ && minimumHint == minimumHint_ && !policyChanged) return;
        hint_ = hint;
        minimumHint_ = minimumHint;
        if (policyChanged) setSizePolicy(label_->sizePolicy());
        updateGeometry();
    }

    QLabel* label_ = nullptr;
    QSize hint_, minimumHint_;
};

}  // namespace

ClockLabel::ClockLabel(QWidget* parent) : QLabel(new ClockHolder(parent)) {
    static_cast<ClockHolder*>(holder())->hold(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClockLabel::paintEvent(QPaintEvent* event) {
    const QSize pixels = size() * devicePixelRatio();
    if (backdrop_.isNull() || backdrop_.size() != pixels) takeBackdrop();
    {
        QPainter p(this);
        p.drawPixmap(0, 0, backdrop_);
    }
    QLabel::paintEvent(event);
}

// What the window shows behind the label: the nearest widget behind it that
// paints its whole area (the window at the latest) with its background, and
// each widget between that one and the label drawn over it, as the window
// draws them; the label's own children and siblings are not part of it.
void ClockLabel::takeBackdrop() {
    std::vector<QWidget*> behind;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        behind.push_back(w);
        if (w->isWindow() || w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent)) break;
    }
    const qreal ratio = devicePixelRatio();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    taking_ = true;
    {
        QPainter p(&picture);
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
            QWidget* w = *it;
            const QPoint at = mapTo(w, QPoint(0, 0));
            const QRegion source = QRegion(QRect(at, size())) & w->rect();
            if (source.isEmpty()) continue;
            const bool base = it == behind.rbegin() && (w->isWindow() || w->autoFillBackground());
            w->render(&p, source.boundingRect().topLeft() - at, source,
                      base ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
            // Whatever paints there later may change the picture.
            w->installEventFilter(this);
        }
    }
    taking_ = false;
    backdrop_ = picture;
}

bool ClockLabel::eventFilter(QObject* watched, QEvent* event) {
    // A widget behind the label painted: it may look different now. The
    // window paints an opaque widget before the ones behind it, so the label
    // may already have shown the old picture in this pass; it shows the new
    // one in the next. A new text alone never gets here: it repaints the
    // label and nothing behind it.
    if (event->type() == QEvent::Paint && !taking_ && !backdrop_.isNull()) {
        backdrop_ = QPixmap();
        update();
    }
    return QLabel::eventFilter(watched, event);
}

void ClockLabel::resizeEvent(QResizeEvent* event) {
    backdrop_ = QPixmap();
    QLabel::resizeEvent(event);
}

void ClockLabel::moveEvent(QMoveEvent* event) {
    backdrop_ = QPixmap();
    QLabel::moveEvent(event);
}

}  // namespace nb
