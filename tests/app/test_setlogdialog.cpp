// The log settings dialog: loading, the checks with their messages in their
// order, what OK stores, the free-space labels, and the dialog itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/setlogdialog.h"
#include "test_util.h"

using namespace nb;

namespace {

// Stored file lengths are fractions of a day.
constexpr double kDay = 86400.0;
// For example, hhmmss(6, 0, 0) is 21600 / 86400 = 0.25.
double hhmmss(int h, int m, int s) { return (h * 3600 + m * 60 + s) / kDay; }

// Values that pass every check, in a fresh folder.
struct LogFixture {
    testutil::ByteNamedTempDir dir;
    Settings settings;
    LogValues values;
    LogFixture() {
        // The log folder is an existing temporary folder, so the folder checks pass before the
        // values are loaded.
        settings.Log_File_Path = dir.path();
        values = loadLog(settings);
    }
};

// Turns "no failure" into the text "passes", so the case tables compare plain strings.
std::string messageOf(const std::optional<LogCheckFailure>& f) { return f ? f->message : "passes"; }

}  // namespace

TEST(SetLogDialog, LengthLoadsAsWholeHours) {
    // The result is not plain truncation: 23:59:00 shows "24" while 6:30:00 shows "06".
    const std::pair<double, const char*> cases[] = {
        {hhmmss(6, 0, 0), "06"},  {hhmmss(23, 59, 59), "24"}, {hhmmss(23, 59, 0), "24"}, {hhmmss(1, 0, 0), "01"},
        {hhmmss(12, 0, 0), "12"}, {hhmmss(6, 30, 0), "06"},   {hhmmss(23, 0, 0), "23"},  {0.0, "00"},
        {5.0, "99"},  // 120 hours do not fit two places: OK then refuses them
    };
    for (const auto& [length, text] : cases) EXPECT_EQ(fileLengthHoursText(length), text) << length;
}

TEST(SetLogDialog, ChecksInOrderWithTheirMessages) {
    struct Case {
        const char* hours;
        const char* fileChar;
        const char* message;
    } cases[] = {
        {"06", "A", "passes"},
        {"24", "7", "passes"},
        {"01", "", "passes"},
        {"00", "A", "Then Log File length should be at least 1 hour"},
        {"25", "A", "The Log file length should be max 24 hours"},
        {"99", "A", "The Log file length should be max 24 hours"},
        {"__", "A", "The Log file length box was not completely filled"},
        {"", "A", "The Log file length box was not completely filled"},
        {"6_", "A", "The Log file length box was not completely filled"},
        {"_6", "A", "The Log file length box was not completely filled"},
        {"06", "*", "File Char should be Alphanumeric"},
        {"06", "\"", "File Char should be Alphanumeric"},
        {"06", ".", "File Char should be Alphanumeric"},
        {"25", "*", "The Log file length should be max 24 hours"},  // the first failing check
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + " / " + c.fileChar);
        LogFixture f;
        f.values.hoursText = c.hours;
        f.values.fileChar = c.fileChar;
        EXPECT_EQ(messageOf(checkLog(f.values)), c.message);
    }
}

TEST(SetLogDialog, FolderChecks) {
    LogFixture f;
    const auto cwd = std::filesystem::current_path();
    int tested = 0;
    // Stands in for the write test, counts its calls, and reports every folder as writable.
    auto writable = [&](const std::string&) -> std::optional<RuntimeError> {
        ++tested;
        return std::nullopt;
    };
    // A missing folder is reported before anything else.
    f.values.logPath = f.dir.path() + "/missing";
    // The hours are also invalid, yet the missing folder is the failure reported.
    f.values.hoursText = "25";
    auto failure = checkLog(f.values, writable);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, LogField::LogPath);
    EXPECT_EQ(failure->message, "The Log Path is not valid");
    // A file is no folder; a line break could not be stored.
    testutil::writeFile(f.dir.path() + "/plain", "x");
    // A plain file, a trailing line break and a trailing NUL are all refused. std::string(1, '\0')
    // is needed because a NUL in a literal would end it.
    for (const std::string& bad : {f.dir.path() + "/plain", f.dir.path() + "\n", f.dir.path() + std::string(1, '\0')}) {
        f.values.logPath = bad;
        EXPECT_EQ(messageOf(checkLog(f.values, writable)), "The Log Path is not valid");
    }
    // The write test runs only after a path has passed the other folder checks.
    EXPECT_EQ(tested, 0);
    // An empty folder (the current one) skips both folder checks.
    f.values.logPath = "";
    f.values.hoursText = "06";
    EXPECT_FALSE(checkLog(f.values, writable));
    EXPECT_EQ(tested, 0);
    // A folder that cannot be written to goes to the shared error box.
    f.values.logPath = f.dir.path();
    // A write failure is not a plain message: it carries the RuntimeError for the shared error
    // box, with its number.
    failure = checkLog(f.values, [](const std::string& folder) -> std::optional<RuntimeError> {
        return RuntimeError(kErrPermissionDenied, "Permission denied: " + folder + "/TEST.TMP");
    });
    ASSERT_TRUE(failure);
    ASSERT_TRUE(failure->errorBox);
    EXPECT_EQ(failure->errorBox->number, kErrPermissionDenied);
    // The real test leaves no file behind, and nobody's current folder moved.
    EXPECT_FALSE(checkLog(f.values));
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() + "/TEST.TMP"));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST(SetLogDialog, OkStoresTheLengthAsTheBoxSays) {
    struct Case {
        double stored;
        const char* hours;
        double expected;
    } cases[] = {
        {hhmmss(6, 0, 0), "24", hhmmss(23, 59, 59)},
        {hhmmss(6, 0, 0), "01", hhmmss(1, 0, 0)},
        {hhmmss(23, 59, 59), "06", hhmmss(6, 0, 0)},
        {hhmmss(6, 30, 0), "06", hhmmss(6, 30, 0)},  // untouched: the stored minutes stay
        {hhmmss(6, 30, 0), "07", hhmmss(7, 0, 0)},
    };
    for (const auto& c : cases) {
        Settings s;
        s.File_Length = c.stored;
        LogValues v = loadLog(s);
        v.hoursText = c.hours;
        // ASSERT, so applyLog is only tried on values that pass every check.
        ASSERT_FALSE(checkLog(v));
        applyLog(v, s);
        EXPECT_NEAR(s.File_Length, c.expected, 1e-9) << c.hours;
    }
}

TEST(SetLogDialog, ZipWithoutProgramStoresTheLogValuesOnly) {
    Settings s;
    s.Zip_File_Path = "/old/archive";
    s.Zip_Exe = "";
    LogValues v = loadLog(s);
    v.fileChar = "B";
    v.logPath = "/var/log/rozer";
    v.hoursText = "12";
    v.statusLog = true;
    v.enableZip = true;
    v.delAfterZip = true;
    v.zipPath = "/new/archive";
    // Without a zip program, every zip value is left as stored: zip stays off, delete stays off,
    // and the archive folder stays old. The log values are stored, and the result reports the
    // missing program and the status log switched on.
    LogApplyResult r = applyLog(v, s);
    EXPECT_TRUE(r.zipProgramMissing);
    EXPECT_TRUE(r.statusLogSwitchedOn);
    EXPECT_EQ(s.File_Char, "B");
    EXPECT_EQ(s.Log_File_Path, "/var/log/rozer");
    // "12" hours is 12 / 24 = 0.5 of a day.
    EXPECT_NEAR(s.File_Length, 0.5, 1e-12);
    EXPECT_EQ(s.Status_Log, 1);
    EXPECT_EQ(s.Enable_Zip, 0);
    EXPECT_EQ(s.Del_After_Zip, 0);
    EXPECT_EQ(s.Zip_File_Path, "/old/archive");

    // Giving a program enables zipping. The trailing CR and LF are removed before it is stored.
    // The status log was already on, so it is no longer reported as switched on.
    v.zipExe = "/usr/bin/zip\r\n";
    r = applyLog(v, s);
    EXPECT_FALSE(r.zipProgramMissing);
    EXPECT_FALSE(r.statusLogSwitchedOn);
    EXPECT_EQ(s.Enable_Zip, 1);
    EXPECT_EQ(s.Del_After_Zip, 1);
    EXPECT_EQ(s.Zip_File_Path, "/new/archive");
    EXPECT_EQ(s.Zip_Exe, "/usr/bin/zip");
}

TEST(SetLogDialog, FreeSpaceLabels) {
    const std::pair<int32_t, const char*> cases[] = {
        {123'456'789, "123.4 MB"}, {2'000'000'000, "> 2000 MB"}, {1'999'999'999, "1999.9 MB"},
        {5'000'000, "5 MB"},       {100'000, "0.1 MB"},          {99'999, "0 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(freeSpaceLabel(bytes), text) << bytes;

    FakeDiskSpace disk;
    // With no fallback, a folder that is not in the map and has no mapped parent has no free-space
    // figure.
    disk.fallback = std::nullopt;
    disk.byFolder["/data"] = 123'456'789;
    // Five billion does not fit the int32_t taken by freeSpaceLabel, yet it still shows as "> 2000
    // MB".
    disk.byFolder["."] = 5'000'000'000ULL;
    EXPECT_EQ(freeSpaceLabelFor(disk, "/data"), "123.4 MB");
    EXPECT_EQ(freeSpaceLabelFor(disk, "/data/logs/not-yet"), "123.4 MB");  // where it would be made
    EXPECT_EQ(freeSpaceLabelFor(disk, ""), "> 2000 MB");                   // the current folder
    // No known folder and no fallback give an empty label.
    EXPECT_EQ(freeSpaceLabelFor(disk, "/elsewhere"), "");
}

TEST(SetLogDialog, DialogStopsAtTheZipMessageWithTheLogValuesStored) {
    testutil::ByteNamedTempDir dir;
    Settings settings;
    settings.CEILOMETER = 15;
    settings.File_Length = hhmmss(23, 59, 59);
    settings.File_Char = "B";
    settings.Log_File_Path = dir.path();
    settings.Status_Log = 1;
    settings.Enable_Zip = 1;
    settings.Zip_Exe = "";
    FakeDiskSpace disk;
    disk.fallback = 123'456'789;
    std::vector<std::string> boxes;
    // The error callback ignores errors, and there is no parent widget.
    SetLogDialog dialog(settings, disk, {[](const RuntimeError&) {}}, nullptr);
    // Collects message box texts instead of showing them.
    dialog.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
    auto* hours = dialog.findChild<QLineEdit*>("medLogFileLength");
    auto* zip = dialog.findChild<QCheckBox*>("chkEnableZip");
    auto* tabs = dialog.findChild<QTabWidget*>("tabLogSet");

    // Runs inside the modal loop that run() starts, so the checks and clicks act on the open
    // dialog.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(hours->displayText(), "24");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("tboFileChar")->text(), "B");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblFreeSpace")->text(), "123.4 MB");
        auto* status = dialog.findChild<QCheckBox*>("chkStatusLog");
        EXPECT_TRUE(status->isChecked());
        EXPECT_FALSE(status->isEnabled());  // KR15
        hours->setText("08");
        // Command1 stores the log values, shows the zip message, unticks zip and switches to the
        // second tab while the dialog stays open. Command2 then closes it, and run still returns
        // what was stored.
        dialog.findChild<QPushButton*>("Command1")->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(zip->isChecked());
        EXPECT_EQ(tabs->currentIndex(), 1);
        dialog.findChild<QPushButton*>("Command2")->click();
    });
    const auto stored = dialog.run();
    ASSERT_EQ(boxes, std::vector<std::string>{"Zip Application is not specified"});
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->zipProgramMissing);
    EXPECT_NEAR(settings.File_Length, hhmmss(8, 0, 0), 1e-12);
    EXPECT_EQ(settings.Enable_Zip, 0);
    EXPECT_EQ(dialog.windowTitle(), "Log Settings");
}

TEST(SetLogDialog, FailingCheckKeepsTheDialogOpenAndCancelStoresNothing) {
    Settings settings;
    const Settings before = settings;
    FakeDiskSpace disk;
    std::vector<std::string> boxes;
    SetLogDialog dialog(settings, disk, {[](const RuntimeError&) {}}, nullptr);
    dialog.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
    auto* hours = dialog.findChild<QLineEdit*>("medLogFileLength");
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(hours->displayText(), "06");
        dialog.findChild<QTabWidget*>("tabLogSet")->setCurrentIndex(1);
        // Too many hours together with a valid character: only the length message may appear.
        hours->setText("25");
        dialog.findChild<QLineEdit*>("tboFileChar")->setText("Z");
        dialog.findChild<QPushButton*>("Command1")->click();
        EXPECT_TRUE(dialog.isVisible());
        // The failing check brings back the first tab, where the length box is.
        EXPECT_EQ(dialog.findChild<QTabWidget*>("tabLogSet")->currentIndex(), 0);
        dialog.reject();  // the close box
    });
    EXPECT_FALSE(dialog.run());
    EXPECT_EQ(boxes, std::vector<std::string>{"The Log file length should be max 24 hours"});
    EXPECT_EQ(settings.File_Length, before.File_Length);
    EXPECT_EQ(settings.File_Char, before.File_Char);
}

// Paths the operator leaves as they are keep their bytes: a NUL from a
// hand-edited settings file, and a folder name that is no UTF-8 (which the
// box can only show with a stand-in character). The log folder still passes
// its checks, the zip values are stored as they were, whether nothing or
// only another field was changed; a path typed anew is still put on one
// line. The load and apply pair and the real dialog's OK alike.
TEST(SetLogDialog, UneditedPathsKeepTheirBytes) {
    using namespace std::string_literals;
    testutil::ByteNamedTempDir dir;
    // The folder name contains bytes that are not UTF-8; the folder is really created so it passes
    // its checks.
    const std::string logPath = dir.path() + "/Messungen \xE9t\xE9";
    ASSERT_TRUE(std::filesystem::create_directory(logPath));
    // The s suffix keeps the embedded NUL inside the string.
    const std::string zipPath = dir.path() + "/Archiv\xE9\0alt"s;
    const std::string zipExe = "/usr/bin/zi\0p"s;
    const struct {
        const char* what;
        bool viaDialog;
        std::function<void(SetLogDialog&)> edit;
        double fileLength;
        std::string zipPath;
    } cases[] = {
        {"load and apply", false, nullptr, 0.25, zipPath},
        {"the dialog, OK at once", true, [](SetLogDialog&) {}, 0.25, zipPath},
        {"the dialog, the hours changed", true,
         [](SetLogDialog& d) { d.findChild<QLineEdit*>("medLogFileLength")->setText("12"); }, 0.5, zipPath},
        {"the dialog, the archive path typed anew", true,
         [](SetLogDialog& d) { d.findChild<QLineEdit*>("txtZipPath")->setText(QString::fromLatin1("/ar\0ch", 6)); },
         0.25, "/arch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.Log_File_Path = logPath;
        settings.Enable_Zip = 1;
        settings.Zip_File_Path = zipPath;
        settings.Zip_Exe = zipExe;
        std::vector<std::string> boxes;
        if (c.viaDialog) {
            FakeDiskSpace disk;
            SetLogDialog dialog(settings, disk, {[&](const RuntimeError& e) { boxes.push_back(e.what()); }}, nullptr);
            dialog.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
            QTimer::singleShot(0, &dialog, [&] {
                c.edit(dialog);
                dialog.findChild<QPushButton*>("Command1")->click();
                // If OK left the dialog open, rejecting it ends run(), which then fails the check
                // that follows.
                if (dialog.isVisible()) dialog.reject();
            });
            EXPECT_TRUE(dialog.run());
        } else {
            const LogValues v = loadLog(settings);
            EXPECT_EQ(messageOf(checkLog(v)), "passes");
            applyLog(v, settings);
        }
        // Neither a message box nor an error box may have appeared in any case.
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(settings.Log_File_Path, logPath);
        EXPECT_NEAR(settings.File_Length, c.fileLength, 1e-12);
        EXPECT_EQ(settings.Enable_Zip, 1);
        EXPECT_EQ(settings.Zip_File_Path, c.zipPath);
        EXPECT_EQ(settings.Zip_Exe, zipExe);
    }
}
