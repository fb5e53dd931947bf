/*
 * Builds the non-modal instrument status window and routes its clicks to StatusCommands, whose
 * three callbacks close this dialog, open the status-message window or show a message box. The
 * caller fills in the text through setStatus, which also enables the two command buttons and the
 * explanation only while the port is open. showDialog asks the rebuild hook for fresh text, then
 * sizes, centres and raises the window. However the dialog is closed, the finished signal reaches
 * the closed hook.
 */
#include "link/statusdialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <stdexcept>

namespace nb {

StatusDialog::StatusDialog(const Settings& settings, Waiter& waiter, StatusEnquiry& enquiry, Hooks hooks,
                           QWidget* parent)
    : QDialog(parent),
      hooks_(std::move(hooks)),
      commands_(settings, waiter, enquiry,
                StatusCommandHooks{[this] { reject(); }, [this] { hooks_.showStatusWindow(); },
                                   [this](const std::string& t) { hooks_.showMessage(t); }}) {
    // These are checked on the moved-into member, and the lambdas given to commands_ call hooks_
    // later, so a missing hook fails here instead of at a click.
    if (!hooks_.rebuildStatusText || !hooks_.showStatusWindow || !hooks_.showMessage || !hooks_.closed)
        throw std::invalid_argument("StatusDialog: every hook must be set");
    setModal(false);
    setWindowTitle(QStringLiteral("Status"));
    QFont f = font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setMinimumSize(380, 150);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);

    label1_ = new QLabel(QStringLiteral("Full Status Message can be asked from Ceilometer"), this);
    label1_->setAlignment(Qt::AlignHCenter);

    fstatusbutton_ = new QPushButton(QStringLiteral("Get Status Message"), this);
    cmdViewStatuswnd_ = new QPushButton(QStringLiteral("Status Message Window"), this);
    command1_ = new QPushButton(QStringLiteral("Close"), this);
    fstatusbutton_->setAutoDefault(false);
    cmdViewStatuswnd_->setAutoDefault(false);
    // Only Close takes Enter; with autoDefault off, focus on a command button does not make Enter
    // send it to the instrument.
    command1_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fstatusbutton_);
    buttons->addWidget(cmdViewStatuswnd_);
    buttons->addStretch(1);
    buttons->addWidget(command1_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(line1);
    layout->addWidget(label1_);
    layout->addLayout(buttons);

    connect(fstatusbutton_, &QPushButton::clicked, this, [this] { commands_.getStatusMessage(); });
    connect(cmdViewStatuswnd_, &QPushButton::clicked, this, [this] { commands_.viewStatusWindow(); });
    connect(command1_, &QPushButton::clicked, this, &QDialog::reject);
    // Every way of closing (close box, Escape, "Close", the commands) ends
    // in done(), hence here.
    connect(this, &QDialog::finished, this, [this] { hooks_.closed(); });
}

void StatusDialog::setStatus(const std::string& statusText, bool portOpen) {
    statusText_ = statusText;
    // Latin-1 maps each byte to one character, so no byte of the instrument's reply is lost or
    // merged.
    QString shown = QString::fromLatin1(statusText.data(), static_cast<qsizetype>(statusText.size()));
    // The label breaks lines only at LF, and the text arrives with CR separators.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text_->setText(shown);
    fstatusbutton_->setEnabled(portOpen);
    cmdViewStatuswnd_->setEnabled(portOpen);
    label1_->setEnabled(portOpen);
}

void StatusDialog::place() {
    // This runs first so the size used below fits the text just set.
    adjustSize();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect screenRect = s->geometry();
    // The frame size includes the title bar. If it is not valid yet, the inner size is used
    // instead.
    const QSize size = frameGeometry().size().isValid() ? frameGeometry().size() : this->size();
    // Centred across; its centre one sixth of its height above the screen's.
    move(screenRect.x() + screenRect.width() / 2 - size.width() / 2,
         screenRect.y() + screenRect.height() / 2 - 2 * size.height() / 3);
}

void StatusDialog::showDialog() {
    // This runs before place() so that adjustSize measures the rebuilt text.
    hooks_.rebuildStatusText();
    place();
    show();
    // When the dialog is already visible, these bring it in front again.
    raise();
    activateWindow();
}

}  // namespace nb
