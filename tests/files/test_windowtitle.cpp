// The main window's caption: one rule for the user caption, the port, the
// log file and the off-line file.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "files/windowtitle.h"

using namespace nb;

TEST(MainWindowCaption, UserCaptionPortLogAndOfflineFile) {
    const struct {
        const char* name;
        std::string caption;
        int16_t port;
        std::string log, offline;
        QString shown;
    } cases[] = {
        {"no caption, not logging", "", 1, "", "", "NUBIRON - Port 1"},
        {"no caption, logging", "", 12, "/logs/A6121314.DAT", "", "NUBIRON - Port 12  [/logs/A6121314.DAT]"},
        {"user caption, not logging", "Roof", 1, "", "", "NUBIRON - Roof"},
        {"user caption, logging", "Roof", 1, "/logs/A6121314.DAT", "", "NUBIRON - Roof"},
        {"no caption, playing", "", 2, "", "/d/A6121314.DAT", "NUBIRON - Port 2  [/d/A6121314.DAT]"},
        {"user caption, playing", "Roof", 2, "", "/d/A6121314.DAT", "NUBIRON - Roof  [/d/A6121314.DAT]"},
        {"a blank caption is a caption", " ", 3, "/logs/A.DAT", "", "NUBIRON -  "},
        // The caption is settings-file text, one byte one character; the
        // file name is shown as the desktop shows file names.
        {"Latin-1 caption", "Kr\xe4he", 1, "", "", QString::fromUtf8("NUBIRON - Kr\xc3\xa4he")},
        {"UTF-8 folder", "", 1, "/logs/\xc3\xa9t\xc3\xa9/A.DAT", "",
         QString::fromUtf8("NUBIRON - Port 1  [/logs/\xc3\xa9t\xc3\xa9/A.DAT]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mainWindowCaption(c.caption, c.port, c.log, c.offline).toStdString(), c.shown.toStdString());
    }
    // WindowTitle, which the other windows repeat, never carries a file.
    EXPECT_EQ(windowTitle("", 4), "NUBIRON - Port 4");
    EXPECT_EQ(windowTitle("Roof", 4), "NUBIRON - Roof");
}
