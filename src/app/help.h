#pragma once
// The Help menu's Contents: the program's own manual, an HTML document that
// is installed beside the program and shown by the desktop's viewer.
#include <QString>
#include <functional>
#include <string>

namespace nb {

inline constexpr const char* kHelpDocumentName = "nubiron-help.html";

// The document in `programFolder` (a path as bytes).
std::string helpDocumentPath(const std::string& programFolder);
// The document beside the running program.
std::string installedHelpDocumentPath();

// The message when the document is not there, naming where it was looked for.
QString missingHelpText(const std::string& path);
// The message when the desktop found no viewer for it.
QString helpViewerFailedText(const std::string& path);

// mnuContents_Click: shows the document at `path` with `openInViewer` (the
// desktop's viewer by default). Returns the message to show the operator, or
// an empty text when the viewer took the document.
using HelpViewer = std::function<bool(const std::string& path)>;
QString openHelpContents(const std::string& path, const HelpViewer& openInViewer);
QString openHelpContents(const std::string& path);

// QDesktopServices with the local file: true when a viewer was started.
bool openWithDesktopViewer(const std::string& path);

}  // namespace nb
