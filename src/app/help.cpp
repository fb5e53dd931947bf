#include "app/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace nb {

std::string helpDocumentPath(const std::string& programFolder) {
    if (programFolder.empty()) return kHelpDocumentName;
    if (programFolder.back() == '/') return programFolder + kHelpDocumentName;
    return programFolder + "/" + kHelpDocumentName;
}

std::string installedHelpDocumentPath() {
    return helpDocumentPath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

QString missingHelpText(const std::string& path) {
    return QStringLiteral("The help document was not found:\n\n%1\n\nIt is installed beside the program; "
                          "installing Nubiron again puts it back.")
        .arg(QFile::decodeName(QByteArray::fromStdString(path)));
}

QString helpViewerFailedText(const std::string& path) {
    return QStringLiteral("No program could be started to show the help document:\n\n%1\n\n"
                          "Open it with a web browser.")
        .arg(QFile::decodeName(QByteArray::fromStdString(path)));
}

QString openHelpContents(const std::string& path, const HelpViewer& openInViewer) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return missingHelpText(path);
    if (!openInViewer || !openInViewer(path)) return helpViewerFailedText(path);
    return {};
}

QString openHelpContents(const std::string& path) { return openHelpContents(path, openWithDesktopViewer); }

bool openWithDesktopViewer(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

}  // namespace nb
