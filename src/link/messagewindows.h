#pragma once
// The received-message window (frmDebug) and the status-message window
// (frmSmsg): plain text windows over the newest-first texts of
// link/messagewindow.h. Each lives for the whole run; the close box only
// hides it. The texts fill whether or not a window is shown; a shown window
// follows every change with its newest entry in view.
//
// Make them without a parent: a window parented to the main window would be
// disabled with it while the status enquiry runs.
#include <QWidget>
#include <functional>
#include <string>

#include "link/messagewindow.h"
#include "model/records.h"

class QPlainTextEdit;

namespace nb {

// The bytes as Latin-1 characters, with CR LF, a lone CR and a lone LF each
// breaking a line.
QString textForDisplay(const std::string& bytes);

// What both windows share: the caption with the main window's title in
// brackets, a read-only text box filling the window in bold Courier.
class TextRecordWindow : public QWidget {
    Q_OBJECT
public:
    // `windowTitle`: WindowTitle of the main window, read each time the
    // window is shown or activated. Throws std::invalid_argument when unset.
    TextRecordWindow(QString captionPrefix, std::function<std::string()> windowTitle, QWidget* parent);

    // Shown modeless, brought to the front, given the focus.
    void showWindow();
    // The busy pointer over the window (SetHourglass / RestoreMousePointer).
    void setBusyPointer(bool busy);
    QPlainTextEdit* textBox() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The text box shows `bytes` with its top, the newest entry, in view.
    void showText(const std::string& bytes);
    // The window's text as its model holds it.
    virtual const std::string& modelText() const = 0;
    // Refreshes from the model while shown (a hidden window is refreshed
    // when it is shown again).
    void modelChanged();

private:
    void setCaption();

    QString captionPrefix_;
    std::function<std::string()> windowTitle_;
    QPlainTextEdit* text_ = nullptr;
};

// frmDebug. Its close box hides it and clears the mnuShowMessage check
// through `hidden`.
class MessageWindow final : public TextRecordWindow {
    Q_OBJECT
public:
    // Throws std::invalid_argument when a hook is unset.
    MessageWindow(MessageWindowText& text, std::function<std::string()> windowTitle, std::function<void()> hidden,
                  QWidget* parent = nullptr);
    ~MessageWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    const std::string& modelText() const override { return text_.text(); }

private:
    MessageWindowText& text_;
    std::function<void()> hidden_;
};

// frmSmsg. Its close box hides it, except while a status enquiry runs: then
// it says so and stays.
class StatusMessageWindow final : public TextRecordWindow {
    Q_OBJECT
public:
    static constexpr const char* kBusyText = "Status Message Handling in Progress, Please Wait!";

    // `showMessage`: a message box with OK only and the default title.
    // Throws std::invalid_argument when a hook is unset.
    StatusMessageWindow(StatusMessageText& text, const LinkState& link, std::function<std::string()> windowTitle,
                        std::function<void(const std::string&)> showMessage, QWidget* parent = nullptr);
    ~StatusMessageWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    const std::string& modelText() const override { return text_.text(); }

private:
    StatusMessageText& text_;
    const LinkState& link_;
    std::function<void(const std::string&)> showMessage_;
};

}  // namespace nb
