/*
 * Builds the scrolling report dialog and sizes it. The constructor lays out an icon and heading,
 * the read-only wrapping text and an OK button. fitToScreen then measures the text and lets the
 * layout add the heading and button sizes. It caps both the size and the maximum size at the
 * screen area less frame room, and centres the box.
 */
#include "app/dialogs/reportbox.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/dialogsupport.h"

namespace nb {

namespace {

// Room left around the box for the window manager's frame and title bar.
constexpr int kFrameRoom = 64;
// The text is wrapped at about this many characters rather than widening
// the box to the longest line.
constexpr int kWrapColumns = 140;

}  // namespace

QSize reportBoxSize(const QSize& wanted, const QRect& screen) {
    // max(1, …) keeps the size positive on an area narrower or shorter than the frame room.
    const int maxWidth = std::max(1, screen.width() - kFrameRoom);
    const int maxHeight = std::max(1, screen.height() - kFrameRoom);
    return {std::min(wanted.width(), maxWidth), std::min(wanted.height(), maxHeight)};
}

ReportBox::ReportBox(const QString& heading, const QString& lines, QWidget* parent) : QDialog(parent) {
    setObjectName("frmReport");
    setWindowTitle("NUBIRON");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* headingRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* headingLabel = new QLabel(heading, this);
    headingLabel->setObjectName("lblHeading");
    headingLabel->setWordWrap(true);
    headingLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headingRow->addWidget(icon);
    headingRow->addWidget(headingLabel, 1);
    top->addLayout(headingRow);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName("txtReport");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setPlainText(lines);
    top->addWidget(text_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName("cmdOk");
    ok_->setDefault(true);
    // OK is the only button and accepts; the close box rejects as in any QDialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    top->addWidget(buttons);
    fitToScreen();
}

// As large as the report needs, up to the screen; the text scrolls beyond.
void ReportBox::fitToScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen, an 800x600 area stands in for sizing and centring.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);

    const QFontMetrics fm(text_->font());
    const int wrapWidth = fm.averageCharWidth() * kWrapColumns;
    // The text is never narrower than 40 average characters, however short the lines.
    int textWidth = fm.averageCharWidth() * 40;
    int rows = 0;
    for (const QString& line : text_->toPlainText().split('\n')) {
        const int advance = fm.horizontalAdvance(line);
        textWidth = std::max(textWidth, std::min(advance, wrapWidth));
        // Each line counts its wrapped rows, rounded up, and an empty line counts one. Example:
        // 7-pixel characters give a 980-pixel wrap; a 2000-pixel line counts (2000+979)/980 = 3
        // rows.
        rows += std::max(1, (advance + wrapWidth - 1) / wrapWidth);
    }
    // Frame and document margins on both sides, plus 4 pixels.
    const int margins = 2 * (text_->frameWidth() + static_cast<int>(text_->document()->documentMargin())) + 4;
    const QSize textWanted(textWidth + margins + text_->verticalScrollBar()->sizeHint().width(),
                           std::max(rows, 3) * fm.lineSpacing() + margins);

    // The layout adds the heading and the buttons around the text.
    text_->setFixedSize(textWanted);
    // Fixing the text size first makes sizeHint the whole dialog around exactly that text.
    // Releasing the limits afterwards lets the operator shrink it down to 20 characters by 3
    // lines, or enlarge it.
    const QSize wanted = sizeHint();
    text_->setMinimumSize(fm.averageCharWidth() * 20, fm.lineSpacing() * 3);
    text_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize size = reportBoxSize(wanted, area);
    resize(size);
    // The maximum is capped too, so resizing by hand cannot push OK off the screen either.
    setMaximumSize(reportBoxSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), area));
    const QPoint at = dialogPosition(area, size, DialogPlace::Centred);
    // Clamped like placeDialog, so the title bar stays on the area.
    move(std::max(at.x(), area.left()), std::max(at.y(), area.top()));
}

}  // namespace nb
