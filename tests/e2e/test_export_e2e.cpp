// The comma-separated export from the real main window: "Excel Data
// Conversion" checked, a logged file played to its end, and every row's
// sample columns are the profile decoded from that message; the graph it
// drew goes to the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/dialogs/ctypedialog.h"
#include "app/mainwindow.h"
#include "files/export.h"
#include "files/logfile.h"
#include "files/playback.h"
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

// Chooses the instrument type of option `index` in the real type dialog and
// answers OK, as the operator does.
void chooseType(MainWindow& w, int index) {
    bool seen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<CTypeDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        seen = true;
        watch.stop();
        d->option(index)->setChecked(true);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isDefault()) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no OK button";
        d->reject();
    });
    watch.start();
    w.runCommand(Command::RozerType);
    watch.stop();
    EXPECT_TRUE(seen) << "the type dialog never showed";
}

// An NX29 file played first fills every ring slot with profiles that reach
// far past entry 128; the operator then chooses KR15 and exports a KR15 file.
// With the default range each row ends at entry 128, above the 128 cloud
// cells, which no KR15 message writes: it reads "0", as in a fresh ring, not
// the NX29 value left there. A raw message's sample fields stay empty.
TEST(ExportE2E, AKR15FileAfterAnotherModelsExportsZeroAboveTheCloudCells) {
    testutil::WindowRig rig;
    rig.writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\n");
    const OleDate t0 = OleDate::fromParts(2026, 12, 14, 9, 0, 0);
    const std::string nx = rig.folders.logs + "/A6121409.DAT";
    testutil::writeFile(nx, testutil::recordedFile(kRingSlots, t0));
    const std::string kr = rig.folders.logs + "/A6121410.DAT";
    std::vector<std::string> messages;
    std::string file = headerLines(t0);
    const int kinds[] = {4, 3, 99};
    for (int i = 0; i < 36; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        o.layers = std::vector<sim::CloudLayer>{{1500.0 + 40.0 * i, 6}, {5200.0 - 30.0 * i, 3}};
        messages.push_back(sim::buildMessage(kKR15, kinds[i % 3], o));
        file += logRecord(addSeconds(t0, 3600 + 12LL * i), messages.back());
    }
    testutil::writeFile(kr, file + trailerLine(t0));

    FakeClock clock(OleDate::fromParts(2026, 12, 14, 12, 0, 0));
    const auto w = rig.open({.clock = &clock, .shownAt = {900, 600}});
    ASSERT_TRUE(w->startedOk());
    w->playback().openSelection(nx);
    ASSERT_EQ(w->playback().state().OfflineMsgNumber, kRingSlots);
    w->runCommand(Command::CloseOfflineFile);
    ASSERT_FALSE(w->playback().offlineFileOpen());

    chooseType(*w, 2);  // KR15
    ASSERT_EQ(w->settings().CEILOMETER, kKR15);
    const ExportRange range = exportSampleRange(4, w->core().graph, w->instrumentParams());
    ASSERT_EQ(range.last, 128) << "the default range reaches entry 128";

    w->runCommand(Command::Excel);
    ASSERT_TRUE(w->menuState().mnuExcel);
    w->playback().openSelection(kr);
    ASSERT_EQ(w->playback().state().OfflineMsgNumber, static_cast<int>(messages.size()));
    w->runCommand(Command::CloseOfflineFile);
    for (const auto& b : rig.boxes) EXPECT_EQ(b, "End of file");

    const auto lines = splitOn(testutil::readFile(rig.folders.logs + "/A6121410.txt"), "\r\n");
    ASSERT_EQ(lines.size(), 3u + 2u + messages.size() + 1u);
    const std::size_t columns = 8u + static_cast<std::size_t>(range.last - range.first + 1);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i + 1) + ", kind " + std::to_string(kinds[i % 3]));
        const auto fields = splitOn(lines[5 + i] + ",", ",");
        ASSERT_EQ(fields.size(), columns);
        // The profile of the message alone, as the live road reads it.
        const Identification id =
            identifyMessage(" " + messages[i], kKR15, w->settings().Start_Of_Information, 1.0);
        ASSERT_EQ(id.kind, kinds[i % 3]);
        std::array<int32_t, kProfileEntries> profile{};
        ASSERT_TRUE(decodeProfile(id.dataPart, profile, id.kind, kKR15, w->instrumentParams().ProfileSamples));
        for (int k = range.first; k <= range.last; ++k) {
            const std::string want = id.kind == 99 ? ""
                                     : k == 128    ? "0"
                                                   : std::to_string(profile[static_cast<std::size_t>(k)]);
            ASSERT_EQ(fields[8 + static_cast<std::size_t>(k - range.first)], want) << "entry " << k;
        }
    }
}

}  // namespace
