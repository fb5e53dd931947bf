/*
 * Implements the shared dialog helpers. Placement is split in two: dialogPosition is plain
 * arithmetic on rectangles, and placeDialog sizes the real widget and clamps the result. Text
 * crosses between byte strings and QString either as Latin-1 or through QFile's file-name codec.
 * LoadedText keeps both the bytes it was given and the text the box actually ended up holding, so
 * that value() can tell an untouched box from an edited one. addOkCancel and showCheckMessage
 * build the common button row and message box.
 */
#include "app/dialogs/dialogsupport.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace nb {

// Example on a 1920x1080 area at 0,0 with a 400x300 dialog: left = (1920-400)/2 = 760; Centred top
// = (1080-300)/2 = 390; AboveMiddle top = 540 - 2*300/3 = 340. A dialog larger than the area gives
// negative offsets, which placeDialog clamps.
QPoint dialogPosition(const QRect& screen, const QSize& dialog, DialogPlace place) {
    const int left = screen.x() + (screen.width() - dialog.width()) / 2;
    const int top = place == DialogPlace::Centred ? screen.y() + (screen.height() - dialog.height()) / 2
                                                  : screen.y() + screen.height() / 2 - 2 * dialog.height() / 3;
    return {left, top};
}

void placeDialog(QWidget& dialog, const QWidget* mainWindow, DialogPlace place) {
    // Sizing comes first so that size() below is the size the contents need, not the size the
    // widget was constructed with.
    dialog.adjustSize();
    const QScreen* screen = mainWindow ? mainWindow->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the dialog is not moved.
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QPoint at = dialogPosition(area, dialog.size(), place);
    // A screen smaller than the dialog keeps its title bar reachable.
    dialog.move(std::max(at.x(), area.left()), std::max(at.y(), area.top()));
}

QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toLatin1(const QString& text) { return text.toLatin1().toStdString(); }

QString fromPathBytes(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string toPathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// NUL is dropped along with CR and LF.
std::string withoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0') out += c;
    return out;
}

// Example: stored "a\nb" and an untouched box returning "a\nb" store "a\nb" unchanged; any other
// value has its CR, LF and NUL stripped.
std::string textToStore(const std::string& value, const std::string& stored) {
    return value == stored ? stored : withoutLineBreaks(value);
}

void LoadedText::load(const std::string& value) {
    box_->setText(bytes_ == Bytes::Path ? fromPathBytes(value) : fromLatin1(value));
    loaded_ = value;
    shown_ = box_->text();
}

std::string LoadedText::value() const {
    const QString text = box_->text();
    // The box still shows what load() put there: the original bytes come back, even bytes the box
    // could not show.
    if (text == shown_) return loaded_;
    return bytes_ == Bytes::Path ? toPathBytes(text) : toLatin1(text);
}

OkCancel addOkCancel(QDialog& dialog, QBoxLayout* layout, const char* okName, const char* cancelName) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // OK is only made and marked as default here; each dialog connects it to its own check.
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QString::fromLatin1(okName));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return {ok, cancel};
}

void showCheckMessage(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("NUBIRON"), fromLatin1(text), QMessageBox::Ok, parent);
    // exec blocks until the operator presses OK.
    box.exec();
}

}  // namespace nb
