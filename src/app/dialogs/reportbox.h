#pragma once
// A report longer than a message box can hold on the screen (the start-up
// report of settings that could not be used): its heading, its lines in a
// read-only text that scrolls, and OK. However long the report, the box is
// no larger than the screen it opens on, so OK stays within reach.
#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace nb {

// The size of a box that would like to be `wanted` on the free area `screen`
// of the desktop: never more than that area less room for the window frame.
QSize reportBoxSize(const QSize& wanted, const QRect& screen);

class ReportBox : public QDialog {
public:
    ReportBox(const QString& heading, const QString& lines, QWidget* parent);

    QPlainTextEdit* text() const { return text_; }
    QPushButton* okButton() const { return ok_; }

private:
    void fitToScreen();

    QPlainTextEdit* text_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace nb
