#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace nb {

StartResult SystemProcessStarter::startDetached(const std::string& program, const std::vector<std::string>& args) {
    const QString prog = QString::fromLatin1(program.data(), static_cast<qsizetype>(program.size()));
    if (prog.isEmpty()) return StartResult::NotFound;
    // A bare name is looked up on PATH; a path must name an existing file.
    const bool hasSlash = prog.contains(QLatin1Char('/'));
    if (hasSlash ? !QFileInfo(prog).isFile() : QStandardPaths::findExecutable(prog).isEmpty())
        return StartResult::NotFound;
    QStringList list;
    for (const auto& a : args) list << QString::fromLatin1(a.data(), static_cast<qsizetype>(a.size()));
    return QProcess::startDetached(prog, list) ? StartResult::Started : StartResult::Failed;
}

}  // namespace nb
