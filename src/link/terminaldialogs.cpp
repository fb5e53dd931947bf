/*
 * Provides the log-file chooser, a replace question and error boxes using Qt's file dialog and
 * message boxes, all titled NUBIRON and parented to the given widget. Every method first reads the
 * shutdown flag it holds by reference, and then returns its cancel result or does nothing.
 */
#include "link/terminaldialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace nb {

namespace {

const QString kBoxTitle = QStringLiteral("NUBIRON");

// decodeName and the encodeName used on the way back convert between path bytes and the local
// 8-bit file-name encoding, so a path passes through unchanged.
QString pathText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

std::optional<std::string> WidgetTerminalDialogs::chooseLogFile() {
    if (shuttingDown_) return std::nullopt;
    QFileDialog dialog(parent_, QStringLiteral("Open Communications Log File"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A new name is what the operator usually gives; an existing file is
    // asked about by the log itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Log Files (*.LOG *.log)"), QStringLiteral("All Files (*)")});
    // A name typed without a suffix gets ".LOG" appended.
    dialog.setDefaultSuffix(QStringLiteral("LOG"));
    dialog.selectFile(QString());
    // exec() runs an event loop, so shutdown may have begun while the dialog was open. The answer
    // is dropped in that case.
    if (dialog.exec() != QDialog::Accepted || shuttingDown_) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    const QByteArray path = QFile::encodeName(files.first());
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

ReplaceAnswer WidgetTerminalDialogs::askReplace(const std::string& question) {
    if (shuttingDown_) return ReplaceAnswer::Cancel;
    // Yes is the default button, so Enter answers Yes.
    const auto answer = QMessageBox::question(parent_, kBoxTitle, pathText(question),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    if (answer == QMessageBox::Yes) return ReplaceAnswer::Yes;
    if (answer == QMessageBox::No) return ReplaceAnswer::No;
    // Any other result, including closing the box with Escape, counts as Cancel.
    return ReplaceAnswer::Cancel;
}

void WidgetTerminalDialogs::showError(const std::string& text, bool exclamation) {
    if (shuttingDown_) return;
    QMessageBox box(exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, kBoxTitle, pathText(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace nb
