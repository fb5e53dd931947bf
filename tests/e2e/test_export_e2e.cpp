// The comma-separated export from the real main window: "Excel Data
// Conversion" checked, a logged file played to its end, and every row's
// sample columns are the profile decoded from that message; the graph it
// drew goes to the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QCoreApplication>

#include "app/mainwindow.h"
#include "files/export.h"
#include "files/logfile.h"
#include "link/decode.h"
#include "link/identify.h"
#include "sim/generator.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = text.find(separator, i);
        parts.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + separator.size();
    }
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    return parts;
}

TEST(ExportE2E, PlayedFileExportsTheDecodedProfiles) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\n");

    const std::string log = rig.folders.logs + "/A6121409.DAT";
    testutil::writeFile(log, testutil::recordedFile(10, OleDate::fromParts(2026, 12, 14, 9, 0, 0)));
    std::vector<std::string> messages;
    for (int n = 1; n <= 10; ++n) messages.push_back(testutil::recordedMessage(n));

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto w = rig.open({.clock = &clock, .shownAt = {900, 600}});
    ASSERT_TRUE(w->startedOk());

    ASSERT_TRUE(w->menus().menuItem(Command::Excel)->isEnabled());
    w->runCommand(Command::Excel);
    ASSERT_TRUE(w->menuState().mnuExcel);
    EXPECT_TRUE(w->menus().menuItem(Command::Excel)->isChecked());
    w->playback().openSelection(log);  // plays the file to its end
    ASSERT_TRUE(w->playback().offlineFileOpen());
    // "Copy Graph" puts the composed picture of what is shown on the clipboard.
    QGuiApplication::clipboard()->clear();
    w->runCommand(Command::CopyPicture);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_GT(copied.width(), w->graphCanvas().image().width());
    EXPECT_GT(copied.height(), w->graphCanvas().image().height());
    w->runCommand(Command::CloseOfflineFile);
    EXPECT_FALSE(w->menuState().mnuExcel) << "leaving off-line mode closes the export";
    EXPECT_FALSE(w->menus().menuItem(Command::Excel)->isChecked());
    for (const auto& b : rig.boxes) EXPECT_EQ(b, "End of file");

    const auto lines = splitOn(testutil::readFile(rig.folders.logs + "/A6121409.txt"), "\r\n");
    ASSERT_EQ(lines.size(), 3u + 2u + messages.size() + 1u);
    const InstrumentParams& params = w->instrumentParams();
    const ExportRange range = exportSampleRange(1726, w->core().graph, params);
    ASSERT_GT(range.last - range.first, 100) << "a real stretch of the profile is exported";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        const auto fields = splitOn(lines[5 + i], ",");
        const Identification id = identifyMessage(messages[i], kNX29, w->settings().Start_Of_Information, 1.0);
        std::array<int32_t, kProfileEntries> profile{};
        ASSERT_TRUE(decodeProfile(id.dataPart, profile, id.kind, kNX29, params.ProfileSamples));
        ASSERT_EQ(fields.size(), 8u + static_cast<size_t>(range.last - range.first + 1));
        for (int k = range.first; k <= range.last; ++k)
            ASSERT_EQ(fields[8 + static_cast<size_t>(k - range.first)], std::to_string(profile[static_cast<size_t>(k)]))
                << "sample " << k;
    }
    EXPECT_EQ(lines.back().rfind("-File Closed: ", 0), 0u);
}

}  // namespace
