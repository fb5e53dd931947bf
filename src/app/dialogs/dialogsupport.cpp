#include "app/dialogs/dialogsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nb {

QPoint dialogPosition(const QRect& screen, const QSize& dialog, DialogPlace place) {
    const int left = screen.x() + (screen.width() - dialog.width()) / 2;
    const int top = place == DialogPlace::Centred ? screen.y() + (screen.height() - dialog.height()) / 2
                                                  : screen.y() + screen.height() / 2 - 2 * dialog.height() / 3;
    return {left, top};
}

void placeDialog(QWidget& dialog, const QWidget* mainWindow, DialogPlace place) {
    dialog.adjustSize();
    const QScreen* screen = mainWindow ? mainWindow->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    dialog.move(dialogPosition(screen->availableGeometry(), dialog.size(), place));
}

QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toLatin1(const QString& text) { return text.toLatin1().toStdString(); }

QString fromPathBytes(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string toPathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string withoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0') out += c;
    return out;
}

}  // namespace nb
