#pragma once
// frmSetLog ("Log Settings"): the log folder, the length of a log file's time
// slice, the first character of the log file names, status logging and
// zipping. OK stops at the first failing check with its message and stays
// open; the settings file itself is written only by a save.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/dialogs/dialogsupport.h"
#include "model/settings.h"
#include "model/settingskeys.h"
#include "platform/diskspace.h"
#include "platform/errors.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace nb {

inline constexpr const char* kLogPathInvalidText = "The Log Path is not valid";
inline constexpr const char* kLengthNotFilledText = "The Log file length box was not completely filled";
inline constexpr const char* kLengthTooLongText = "The Log file length should be max 24 hours";
inline constexpr const char* kLengthTooShortText = "Then Log File length should be at least 1 hour";
inline constexpr const char* kFileCharText = "File Char should be Alphanumeric";
inline constexpr const char* kZipMissingText = "Zip Application is not specified";

struct LogValues {
    std::string logPath;  // bytes, as the kernel keeps names
    // The masked box as it shows: two digit places, "_" where none is typed.
    std::string hoursText;
    std::string fileChar;
    bool statusLog = false;
    bool statusLogEnabled = true;  // not for KR15
    bool enableZip = false;
    bool delAfterZip = false;
    std::string zipPath;
    std::string zipExe;
    // The stored length and the text it loaded as: OK with the hours
    // untouched keeps a length that is no whole number of hours.
    double loadedFileLength = settingsKey(&Settings::File_Length).absent.number;
    std::string loadedHoursText;
};

// The whole hours of a length as the box shows them: "06" for 6:00, "24" for
// 23:59, "00" below one hour.
std::string fileLengthHoursText(double fileLength);

// Form_Load: each field from its own setting.
LogValues loadLog(const Settings& s);

// The free-space label: megabytes with at most one decimal (123,456,789
// bytes -> "123.4 MB"), "> 2000 MB" from 2,000,000,000 bytes up.
std::string freeSpaceLabel(int32_t freeBytes);
// The label for a folder: the free space of its file system (a folder not
// yet made counts on the nearest one above it that exists); empty when
// nothing can be asked.
std::string freeSpaceLabelFor(const DiskSpace& disk, const std::string& folder);

enum class LogField { LogPath, FileLength, FileChar, ZipExe };

struct LogCheckFailure {
    LogField field;
    std::string message;  // for a message box
    // Set instead when the folder is not writable: shown in the shared error box.
    std::optional<RuntimeError> errorBox;
};

// TestPathWritable: nullopt when a file can be made in the folder.
using WritableTest = std::function<std::optional<RuntimeError>(const std::string& folder)>;
std::optional<RuntimeError> testFolderWritable(const std::string& folder);

// OK's checks 1 to 5 in their order; the first failure.
std::optional<LogCheckFailure> checkLog(const LogValues& v, const WritableTest& writable = testFolderWritable);

// The slice length OK stores for the checked hours: h / 24 of a day, 24 as
// 23:59:59; the stored one while the hours are as loaded.
double fileLengthOf(const LogValues& v);

struct LogApplyResult {
    // Zipping was on without a program: the message was due, zipping is
    // off, the log values are stored and the zip values are not. The
    // dialog stays open.
    bool zipProgramMissing = false;
    // Status logging was switched on: while a log file is open its status
    // file is to be named now.
    bool statusLogSwitchedOn = false;
};

// OK's steps 6 to 8 (after checkLog passed). The zip paths are kept as they
// are while they are the stored ones, otherwise put on one line.
LogApplyResult applyLog(const LogValues& v, Settings& s);

class SetLogDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // ShowErrorMessage: the shared error box (the folder test's failures).
        std::function<void(const RuntimeError&)> showError;
    };

    // The hook must be set (std::invalid_argument otherwise).
    SetLogDialog(Settings& settings, const DiskSpace& disk, Hooks hooks, QWidget* mainWindow);

    // Loads, places and shows the dialog modally. What OK stored, also when
    // it stored part and the dialog was then cancelled; nullopt when nothing
    // was stored.
    std::optional<LogApplyResult> run();
    // The first half of run without the modal loop (tests, pictures).
    void prepare();
    // The page with the fields of the log files (0) or of zipping (1).
    void showPage(int page);

    // When set, message boxes go here instead (tests).
    std::function<void(const std::string& text)> messageBoxHook;
    // The folder test OK uses; TestPathWritable unless a test sets another.
    WritableTest writableTest = testFolderWritable;

private:
    void ok();
    LogValues fieldValues() const;
    void focusField(LogField field);
    void showLogFreeSpace();
    void showZipFreeSpace();
    void browseFolder(QLineEdit* box, const QString& title);
    void findZipExe();
    void showBox(const std::string& text);

    Settings& settings_;
    const DiskSpace& disk_;
    Hooks hooks_;
    QWidget* mainWindow_;
    LogValues loaded_;
    std::optional<LogApplyResult> stored_;

    QTabWidget* tabLogSet_ = nullptr;
    QLineEdit* txtLogPath_ = nullptr;
    QLabel* lblFreeSpace_ = nullptr;
    QLineEdit* medLogFileLength_ = nullptr;
    QLineEdit* tboFileChar_ = nullptr;
    QCheckBox* chkStatusLog_ = nullptr;
    QCheckBox* chkEnableZip_ = nullptr;
    QCheckBox* chkDelAfterZip_ = nullptr;
    QLineEdit* txtZipPath_ = nullptr;
    QLabel* lblFreeZipSpace_ = nullptr;
    QLineEdit* txtZipExe_ = nullptr;
    LoadedText logPath_{nullptr, LoadedText::Bytes::Path};
    LoadedText zipPath_{nullptr, LoadedText::Bytes::Path};
    LoadedText zipExe_{nullptr, LoadedText::Bytes::Path};
};

}  // namespace nb
