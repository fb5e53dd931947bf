/*
 * Qt windows that show the model texts read-only. TextRecordWindow builds the text box and the
 * caption. Each subclass supplies modelText and points its model's onChanged at modelChanged in
 * its constructor, then clears that hook in its destructor so the model never calls a destroyed
 * window. A shown window reloads the whole text on every change; a hidden one catches up in
 * showEvent.
 */
#include "link/messagewindows.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace nb {

QString textForDisplay(const std::string& bytes) {
    // fromLatin1 maps each byte to exactly one character, so no byte sequence is rejected or
    // merged.
    QString s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // CR LF must be replaced before the lone CR; in the other order it would become two line
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

TextRecordWindow::TextRecordWindow(QString captionPrefix, std::function<std::string()> windowTitle, QWidget* parent)
    : QWidget(parent, Qt::Window), captionPrefix_(std::move(captionPrefix)), windowTitle_(std::move(windowTitle)) {
    // setCaption calls windowTitle_ without checking it, so an empty function is refused here.
    if (!windowTitle_) throw std::invalid_argument("TextRecordWindow: the window title must be given");
    text_ = new QPlainTextEdit(this);
    // Typing cannot change the record; selecting and copying still work.
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(9.75);
    font.setBold(true);
    text_->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(640, 400);
}

void TextRecordWindow::setCaption() {
    const std::string title = windowTitle_();
    // With the prefix "Message" and the title "X", the caption reads "Message [X]".
    setWindowTitle(captionPrefix_ + QStringLiteral(" [") +
                   QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())) + QStringLiteral("]"));
}

void TextRecordWindow::showWindow() {
    show();
    // show() leaves a minimized window minimized; showNormal restores it.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    text_->setFocus();
}

void TextRecordWindow::setBusyPointer(bool busy) {
    // The text box keeps a pointer of its own, which would hide the window's.
    if (busy) {
        setCursor(Qt::WaitCursor);
        text_->viewport()->setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
        text_->viewport()->setCursor(Qt::IBeamCursor);
    }
}

void TextRecordWindow::showEvent(QShowEvent* event) {
    // The caption and the text are read again at each showing, because modelChanged skips the
    // window while it is hidden.
    setCaption();
    showText(modelText());
    QWidget::showEvent(event);
}

void TextRecordWindow::changeEvent(QEvent* event) {
    // The main title is read again whenever this window becomes active, so a changed title shows
    // up without reopening the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) setCaption();
    QWidget::changeEvent(event);
}

void TextRecordWindow::showText(const std::string& bytes) {
    // The whole text is replaced. The caret and both scroll bars then go back to zero, keeping the
    // newest entry at the top in view.
    text_->setPlainText(textForDisplay(bytes));
    text_->moveCursor(QTextCursor::Start);
    text_->horizontalScrollBar()->setValue(0);
    text_->verticalScrollBar()->setValue(0);
}

void TextRecordWindow::modelChanged() {
    if (isVisible()) showText(modelText());
}

MessageWindow::MessageWindow(MessageWindowText& text, std::function<std::string()> windowTitle,
                             std::function<void()> hidden, QWidget* parent)
    : TextRecordWindow(QStringLiteral("Message"), std::move(windowTitle), parent),
      text_(text),
      hidden_(std::move(hidden)) {
    if (!hidden_) throw std::invalid_argument("MessageWindow: the hidden hook must be set");
    // setCaption replaces this plain caption once the window is shown.
    setWindowTitle(QStringLiteral("Message"));
    // This replaces any earlier onChanged on the text. Only one window can follow a given text at
    // a time.
    text_.onChanged = [this] { modelChanged(); };
}

MessageWindow::~MessageWindow() { text_.onChanged = nullptr; }

void MessageWindow::closeEvent(QCloseEvent* event) {
    // Hidden, not destroyed: the text keeps filling for the next showing.
    event->accept();
    hidden_();
}

StatusMessageWindow::StatusMessageWindow(StatusMessageText& text, const LinkState& link,
                                         std::function<std::string()> windowTitle,
                                         std::function<void(const std::string&)> showMessage, QWidget* parent)
    : TextRecordWindow(QStringLiteral("Status Message"), std::move(windowTitle), parent),
      text_(text),
      link_(link),
      showMessage_(std::move(showMessage)) {
    if (!showMessage_) throw std::invalid_argument("StatusMessageWindow: the message hook must be set");
    setWindowTitle(QStringLiteral("STATUS Message"));
    text_.onChanged = [this] { modelChanged(); };
}

StatusMessageWindow::~StatusMessageWindow() { text_.onChanged = nullptr; }

void StatusMessageWindow::closeEvent(QCloseEvent* event) {
    // While StatusEnquiryBusy is nonzero, ignoring the event keeps the window open, and the
    // message box says why.
    if (link_.StatusEnquiryBusy != 0) {
        event->ignore();
        showMessage_(kBusyText);
        return;
    }
    event->accept();
}

}  // namespace nb
