#include "app/dialogs/dialogsupport.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace nb {

QString latin1Text(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string latin1Bytes(const QString& text) {
    const QByteArray b = text.toLatin1();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void placeDialog(QDialog& dialog, const QWidget* owner, DialogPlace place) {
    dialog.adjustSize();
    const QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.size());
    const int left = area.left() + area.width() / 2 - size.width() / 2;
    int top = area.top() + area.height() / 2 - size.height() / 2;
    if (place == DialogPlace::AboveScreenCentre) top = area.top() + area.height() / 2 - size.height() * 2 / 3;
    // A screen smaller than the dialog keeps its title bar reachable.
    dialog.move(std::max(left, area.left()), std::max(top, area.top()));
}

OkCancel addOkCancel(QDialog& dialog, QBoxLayout* layout, const char* okName, const char* cancelName) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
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
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("NUBIRON"), latin1Text(text), QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace nb
