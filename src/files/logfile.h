#pragma once
// Log files: one text file per time slice of File_Length, named
// "<File_Char><last digit of year><mmddhh>.DAT", with two header lines, one
// time-stamped record per accepted message and a trailer line; beside it the
// status log "<same>.sta"; a closed file can be handed to the zip program.
// LogFiles holds LogState and the two commands mnuLogOn / mnuLogOff, and
// keeps the log marks in MenuState; the main window shows them and supplies
// its caption and message boxes through LogHooks.
#include "model/menustate.h"
#include "model/settings.h"
#include "link/panels.h"
#include "platform/clock.h"
#include "platform/diskspace.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/userfile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nb {

inline constexpr const char* kZipNotFoundText = "File Error. Zip application possibly not found.";

// --- pure pieces -------------------------------------------------------------
std::string logFileName(const std::string& fileChar, OleDate now);
// The folder and the name joined by one "/"; an empty folder gives the bare
// name (the current folder).
std::string joinPath(const std::string& folder, const std::string& name);
// The slice start for a file created at `now`; nullopt when File_Length has
// no whole hours (only a hand-edited settings file can hold that).
std::optional<OleDate> sliceStart(double fileLength, OleDate now);
// Whole seconds of a slice: File_Length, or one day above 0.99 of a day.
long long sliceSeconds(double fileLength);
bool sliceEnded(OleDate start, double fileLength, OleDate now);
// "-yyyy-mm-dd hh:nn:ss", exactly 20 characters.
std::string timeStampLine(OleDate t);
// The time stamp line, CR LF, the message unchanged, CR LF.
std::string logRecord(OleDate t, const std::string& message);
std::string headerLines(OleDate t);   // both header lines with their CR LF
std::string trailerLine(OleDate t);   // "-File Closed: <date> <time>" CR LF
// GetDiskFreeBytes: free bytes of the folder's file system, capped at
// 2,000,000,000; throws RuntimeError when the folder cannot be queried.
int32_t getDiskFreeBytes(const DiskSpace& disk, const std::string& folder);
// The status file beside a log file: its last three characters become "sta".
std::string statusFileName(const std::string& logFileName);
// The archive: Zip_File_Path (or, when empty, the log file's folder), "/",
// the first eight of the last twelve characters of the log file's name.
std::string zipArchivePath(const std::string& zipFilePath, const std::string& logFileName);
// The zip program's arguments: "-m" (Del_After_Zip) or "-a", the archive, the
// log file; a relative path beginning with "-" gets "./" in front.
std::vector<std::string> zipArguments(const Settings& s, const std::string& logFileName);
// The three status-change lines (date-time, Status panel text, alarm text).
std::string statusChangeRecord(OleDate t, const std::string& statusPanelText, const std::string& alarmText);

// --- file access -------------------------------------------------------------
// Appends bytes to a file by name (open, write, close). Only a regular file
// is written, and a failed write takes back what it wrote, so a record is in
// the file whole or not at all. Throws RuntimeError: kErrBadFileMode when
// something else stands at the path (a named pipe, a device, a folder),
// otherwise as fileError (also kErrPathNotFound for a path holding a NUL
// byte).
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual void append(const std::string& path, const std::string& bytes) = 0;
};

class PosixFileWriter final : public FileWriter {
public:
    void append(const std::string& path, const std::string& bytes) override;
};

// TestPathWritable: a file can be created in `folder`. Creates and deletes
// "TEST.TMP"; an existing TEST.TMP is someone else's and is left alone (the
// test then uses a private name). Throws RuntimeError on failure.
void testPathWritableOrThrow(const std::string& folder);

// --- LogState and the commands -----------------------------------------------
struct LogState {
    int16_t LogFileNum = 0;
    std::string LogFileName;
    std::string StatusFileName;
    OleDate LogFileStart;
    std::string LogDrive;  // the folder whose free space the clock shows
    int16_t LogOk = 1;
    int16_t LogErrorsShown = 1;
};

// What the log files make happen on the main window; the constructor refuses
// a record with any member unset.
struct LogHooks {
    // The log marks in MenuState changed: the window shows them again.
    std::function<void()> menuStateChanged;
    // Logging started or stopped: the main window makes its caption again
    // (mainWindowCaption in files/windowtitle.h decides whether it names the
    // log file).
    std::function<void()> captionChanged;
    // ShowErrorMessage with the failure.
    std::function<void(const RuntimeError& e)> showError;
    // A message box with OK only and the default title.
    std::function<void(const std::string& text)> showMessage;
};

class LogFiles {
public:
    // `menus` holds mnuLogOn, mnuLogOff and the pressed Log button, which
    // follow the log's real state. Throws std::invalid_argument naming the
    // first hook that is not set.
    LogFiles(const Settings& settings, MenuState& menus, Panels& panels, const Clock& clock, FileWriter& writer,
             ProcessStarter& starter, const DiskSpace& disk, LogHooks hooks);

    LogState state;

    // mnuLogOn is checked.
    bool loggingOn() const { return on_; }

    int16_t createLogFile();
    // The two commands; afterwards the log marks show whether logging is on.
    void mnuLogOnClick();
    void mnuLogOffClick();
    void writeMessageToLog(int16_t fileNum, const std::string& message);
    // Appends to the status file while logging is on and Status_Log is 1;
    // false when nothing was written. A failed write drops the record, and
    // the writer goes on with its work.
    bool writeStatusText(const std::string& text);
    // A status-log write failed and that has not been shown yet: true once,
    // so that the next message shows "SAVE ERROR" as after a failed message
    // write. The status log is written on a few occasions only and the
    // operator learns from one report that it is not being kept: further
    // failures are not shown again until a status-log write succeeds or a
    // new log file is started.
    bool takeStatusLogFailure();
    // What the one-second clock does with the log each second while logging
    // (it also sets the Log panel from the free bytes): the slice change
    // when the current slice has ended (errors silenced),
    void rollLogSliceIfDue();
    // and the free bytes of LogDrive. Throws when logging is no longer on
    // (a slice change that could not open the next file) so that the Log
    // panel is not set to "LOG ON" for a log that is not written, and when
    // the folder cannot be queried.
    long long logDriveFreeBytes() const;
    // Shutdown: the trailer to the open log file, no zip. Throws on failure so
    // that the shutdown runner reports it.
    void closeAtShutdown();
    // The dialog's folder check: reports a failure in the error box.
    bool testPathWritable(const std::string& folder);

private:
    void reportError(const RuntimeError& e);
    void logOn();
    void logOff();
    // mnuLogOn, mnuLogOff and the Log button follow `on`; setLogMenus leaves
    // the button as it is.
    void setLogMarks(bool on);
    void setLogMenus(bool on);
    void setLogButton(bool pressed);
    // After a good status-log write or a new log file the next failure is
    // reported again.
    void rearmStatusLogReport();

    const Settings& settings_;
    MenuState& menus_;
    Panels& panels_;
    const Clock& clock_;
    FileWriter& writer_;
    ProcessStarter& starter_;
    const DiskSpace& disk_;
    LogHooks hooks_;
    bool on_ = false;
    enum class StatusLogFailure { None, Waiting, Shown } statusLogFailure_ = StatusLogFailure::None;
};

}  // namespace nb
