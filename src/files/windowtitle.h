#pragma once
// The main window's title, made in one place for every road that changes it:
// start-up, the settings dialogs, Restore Defaults, the log commands and
// off-line playback.
#include <QString>
#include <cstdint>
#include <string>

namespace nb {

// WindowTitle: "NUBIRON - <Main_Caption>", or "NUBIRON - Port <n>" without a
// user caption. The message, status and sky windows repeat it.
std::string windowTitle(const std::string& mainCaption, int16_t commPort);

// The caption the main window shows, and the only maker of it: WindowTitle
// (text of the settings file, one byte one character), then two blanks and a
// file in brackets when one is named, shown as the desktop shows file names.
// `logFileName` is the log file while logging is on (empty otherwise);
// `offlineFileName` the file being played while an off-line file is open
// (empty otherwise).
// - An off-line file is named after WindowTitle, user caption or not.
// - The log file is named only when no user caption is set: an operator who
//   chose a caption gets exactly that caption.
QString mainWindowCaption(const std::string& mainCaption, int16_t commPort, const std::string& logFileName,
                          const std::string& offlineFileName = {});

}  // namespace nb
