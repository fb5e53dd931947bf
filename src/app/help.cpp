/*
 * Finds, addresses and opens the installed HTML help, and catches F1 on menu items. Paths stay
 * byte strings and are decoded with the file-name codec only when a URL or message is built.
 * openHelp checks that the file exists, then hands it to the given viewer and returns the text to
 * show, which is empty on success. MenuHelpKey is installed as an event filter on menus. It
 * matches the highlighted action against its list and passes that item's section to its opener.
 */
#include "app/help.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace nb {

std::string helpDocumentPath(const std::string& programFolder) {
    // Example: "" gives "nubiron-help.html"; "/opt/nb/" and "/opt/nb" both give
    // "/opt/nb/nubiron-help.html".
    if (programFolder.empty()) return kHelpDocumentName;
    if (programFolder.back() == '/') return programFolder + kHelpDocumentName;
    return programFolder + "/" + kHelpDocumentName;
}

std::string installedHelpDocumentPath() {
    return helpDocumentPath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

std::optional<std::string> helpSection(Command command) {
    // A row without a section stores a null pointer, which becomes nullopt rather than an empty
    // string.
    const char* section = commandRow(command).item.helpSection;
    if (!section) return std::nullopt;
    return section;
}

QUrl helpUrl(const std::string& path, const std::string& section) {
    QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    // An empty section leaves the URL without a fragment, so the viewer opens the document at its
    // top.
    if (!section.empty()) url.setFragment(QString::fromStdString(section));
    return url;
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

QString openHelp(const std::string& path, const std::string& section, const HelpViewer& openInViewer) {
    std::error_code ec;
    // The error_code form keeps a missing or unreadable path from throwing; it is simply reported
    // as not found.
    if (!std::filesystem::is_regular_file(path, ec)) return missingHelpText(path);
    // An empty viewer function is reported the same way as a viewer that could not be started.
    if (!openInViewer || !openInViewer(path, section)) return helpViewerFailedText(path);
    return {};
}

bool openWithDesktopViewer(const std::string& path, const std::string& section) {
    return QDesktopServices::openUrl(helpUrl(path, section));
}

MenuHelpKey::MenuHelpKey(QObject* parent, std::vector<std::pair<QAction*, std::string>> sections,
                         std::function<void(const std::string& section)> open)
    : QObject(parent), sections_(std::move(sections)), open_(std::move(open)) {
    if (!open_) throw std::invalid_argument("MenuHelpKey: no help opener");
}

bool MenuHelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Only F1 with no modifier is taken; any other key or combination passes on.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !menu->activeAction()) return false;
    for (const auto& [action, section] : sections_) {
        if (action != menu->activeAction()) continue;
        // The menu goes first: the viewer's window comes up over the program,
        // not under a menu that still holds the keyboard.
        menu->close();
        open_(section);
        return true;
    }
    // The highlighted action has no section, so F1 goes on to the menu like any other key.
    return false;
}

}  // namespace nb
