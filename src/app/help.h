#pragma once
// Help: the program's own manual, an HTML document that is installed beside
// the program and shown by the desktop's viewer. The Help menu's Contents
// opens it at its top; F1 on a menu item that has a section of its own opens
// it at that section.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/menutable.h"

class QAction;

namespace nb {

inline constexpr const char* kHelpDocumentName = "nubiron-help.html";

// The document in `programFolder` (a path as bytes).
std::string helpDocumentPath(const std::string& programFolder);
// The document beside the running program.
std::string installedHelpDocumentPath();

// The section (the anchor in the document) that F1 on the menu item of
// `command` opens, as its row in the command table names it; nullopt for an
// item without a section of its own.
std::optional<std::string> helpSection(Command command);

// The document at `path` as a URL, at `section` when one is given.
QUrl helpUrl(const std::string& path, const std::string& section);

// The message when the document is not there, naming where it was looked for.
QString missingHelpText(const std::string& path);
// The message when the desktop found no viewer for it.
QString helpViewerFailedText(const std::string& path);

// Shows the document at `path`, at `section` ("" for its top), with
// `openInViewer`. Returns the message to show the operator, or an empty text
// when the viewer took the document.
using HelpViewer = std::function<bool(const std::string& path, const std::string& section)>;
QString openHelp(const std::string& path, const std::string& section, const HelpViewer& openInViewer);

// QDesktopServices with the local file: true when a viewer was started.
bool openWithDesktopViewer(const std::string& path, const std::string& section);

// Where the main window finds its help and what shows it (tests put a fake
// viewer here).
struct HelpSource {
    std::string document = installedHelpDocumentPath();
    HelpViewer viewer = openWithDesktopViewer;
};

// F1 on a highlighted menu item: installed on the menus, it hands the item's
// section to `open` and closes the menu. F1 on an item without a section
// goes on as any other key.
class MenuHelpKey : public QObject {
public:
    MenuHelpKey(QObject* parent, std::vector<std::pair<QAction*, std::string>> sections,
                std::function<void(const std::string& section)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QAction*, std::string>> sections_;
    std::function<void(const std::string&)> open_;
};

}  // namespace nb
