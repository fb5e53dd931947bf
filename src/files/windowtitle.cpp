/*
 * Builds the main window's caption. windowTitle makes the base text, and mainWindowCaption chooses
 * which file, if any, goes after it in brackets: a played file first, otherwise the log file,
 * which is left out when a user caption is set.
 */
#include "files/windowtitle.h"

#include <QFile>

namespace nb {

std::string windowTitle(const std::string& mainCaption, int16_t commPort) {
    if (mainCaption.empty()) return "NUBIRON - Port " + std::to_string(commPort);
    return "NUBIRON - " + mainCaption;
}

namespace {

QString titleWithFile(const std::string& title, const std::string& path) {
    const QString text = QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
    if (path.empty()) return text;
    // decodeName reads the path's bytes as the desktop encodes file names.
    return text + "  [" + QFile::decodeName(QByteArray::fromStdString(path)) + "]";
}

}  // namespace

QString mainWindowCaption(const std::string& mainCaption, int16_t commPort, const std::string& logFileName,
                          const std::string& offlineFileName) {
    const std::string title = windowTitle(mainCaption, commPort);
    if (!offlineFileName.empty()) return titleWithFile(title, offlineFileName);
    if (!mainCaption.empty()) return titleWithFile(title, {});
    // Example: no caption, port 3, log "a.log" gives "NUBIRON - Port 3  [a.log]".
    return titleWithFile(title, logFileName);
}

}  // namespace nb
