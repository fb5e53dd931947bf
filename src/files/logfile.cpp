/*
 * Writes the time-sliced log files and keeps the logging commands and their marks in step. The
 * free functions build the texts and names: file and archive names, slice starts and lengths,
 * stamp, header, trailer and status lines. PosixFileWriter appends each record by opening, writing
 * and closing the file by its name. LogFiles ties them together: createLogFile writes a slice's
 * header and fills LogState, logOn and logOff switch logging and set the marks, the Log panel and
 * the caption from on_, and rollLogSliceIfDue closes the slice and opens the next one through the
 * two menu commands when the slice has run out. Status-log failures move through None, Waiting and
 * Shown, so a failure is reported once until a good write or a new file makes it reportable again.
 */
#include "files/logfile.h"

#include "platform/palette.h"
#include "platform/text.h"
#include "platform/userfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nb {

namespace {

constexpr const char* kCrLf = "\r\n";

// Pads to two digits: 5 gives "05". Month, day and hour always fit in two.
std::string two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string dateTimeText(OleDate t) { return formatShortDate(t) + " " + formatTime(t); }

// A relative path that begins with "-" would be taken for an option by the
// zip program; "./" in front names the same file.
std::string notAnOption(const std::string& path) {
    if (!path.empty() && path.front() == '-') return "./" + path;
    return path;
}

}  // namespace

// --- pure pieces -------------------------------------------------------------

std::string logFileName(const std::string& fileChar, OleDate now) {
    // With File_Char "A", in 2016 on 13 December at 14:xx, this gives "A" "6" "12" "13" "14"
    // ".DAT", which is "A6121314.DAT".
    const QDate d = now.date();
    const QTime t = now.time();
    return fileChar + std::to_string(d.year() % 10) + two(d.month()) + two(d.day()) + two(t.hour()) + ".DAT";
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // A folder that already ends in "/" gets no second one: "/d/" and "x" give "/d/x".
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::optional<OleDate> sliceStart(double fileLength, OleDate now) {
    // File_Length is a fraction of a day, so it becomes whole seconds first. 0.25 gives 21600 s,
    // which is h 6 and m 0.
    const long long secs = std::llround(fileLength * kSecondsPerDay);
    const long long h = secs / 3600;
    const long long m = (secs % 3600) / 60;
    const QDate d = now.date();
    const int hour = now.time().hour();
    // A length of 23:59 counts as a whole day, so the slice starts at midnight of today.
    if (h == 23 && m == 59) return OleDate::fromParts(d.year(), d.month(), d.day());
    // A length under one hour gives h 0, and the 24 % h below cannot divide by it, so no slice is
    // given.
    if (h <= 0) return std::nullopt;
    // When h divides 24, slices line up on multiples of h from midnight. With h 6 at 14:xx, k is 2
    // and the slice starts at 12:00.
    if (24 % h == 0) {
        const int k = static_cast<int>(hour / h);
        return OleDate::fromParts(d.year(), d.month(), d.day(), static_cast<int>(k * h));
    }
    // Any other whole number of hours starts the slice at the current whole hour.
    return OleDate::fromParts(d.year(), d.month(), d.day(), hour);
}

long long sliceSeconds(double fileLength) {
    // 23:59 is about 0.9993 of a day, so it gets a full 86400 s here. This matches sliceStart's
    // start at midnight.
    if (fileLength > 0.99) return 86400;
    return std::llround(fileLength * kSecondsPerDay);
}

bool sliceEnded(OleDate start, double fileLength, OleDate now) {
    // With a 6-hour slice that started at 12:00, the slice ends at 18:00:00 exactly.
    return secondsBetween(start, now) >= sliceSeconds(fileLength);
}

std::string timeStampLine(OleDate t) {
    const QDate d = t.date();
    char buf[32];
    // The year is cut to four digits so the date part always takes 12 characters ahead of the
    // time.
    std::snprintf(buf, sizeof buf, "-%04d-%02d-%02d ", d.year() % 10000, d.month(), d.day());
    return buf + formatTime(t);
}

std::string logRecord(OleDate t, const std::string& message) {
    return timeStampLine(t) + kCrLf + message + kCrLf;
}

std::string headerLines(OleDate t) {
    return std::string("-Ceilometer Logfile ") + kCrLf + "-File created: " + dateTimeText(t) + kCrLf;
}

std::string trailerLine(OleDate t) { return "-File Closed: " + dateTimeText(t) + kCrLf; }

int32_t getDiskFreeBytes(const DiskSpace& disk, const std::string& folder) {
    // An empty log folder means the current folder, as it does in joinPath and LogDrive.
    const std::string where = folder.empty() ? std::string(".") : folder;
    const auto free = disk.freeBytes(where);
    if (!free) throw RuntimeError(kErrDeviceUnavailable, "Device unavailable: " + where);
    // The cap keeps the count within int32_t, whose largest value is about 2.147e9.
    return *free > 2'000'000'000ULL ? 2'000'000'000 : static_cast<int32_t>(*free);
}

std::string statusFileName(const std::string& logFileName) {
    // "/d/A6121314.DAT" gives "/d/A6121314.sta". A name shorter than three characters is replaced
    // whole by "sta".
    return logFileName.substr(0, logFileName.size() >= 3 ? logFileName.size() - 3 : 0) + "sta";
}

std::string zipArchivePath(const std::string& zipFilePath, const std::string& logFileName) {
    const size_t slash = logFileName.rfind('/');
    const std::string name = slash == std::string::npos ? logFileName : logFileName.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : logFileName.substr(0, slash + 1);
    // "/d/A6121314.DAT" with no Zip_File_Path gives the name "A6121314.DAT" and the folder "/d/",
    // so the archive is "/d/A6121314". A longer prefix before the name is dropped by the
    // last-twelve cut.
    const std::string last12 = name.size() > 12 ? name.substr(name.size() - 12) : name;
    // No archive folder chosen: next to the log file, never the file system root.
    return joinPath(zipFilePath.empty() ? folder : zipFilePath, last12.substr(0, 8));
}

std::vector<std::string> zipArguments(const Settings& s, const std::string& logFileName) {
    return {s.Del_After_Zip != 0 ? "-m" : "-a", notAnOption(zipArchivePath(s.Zip_File_Path, logFileName)),
            notAnOption(logFileName)};
}

std::string statusChangeRecord(OleDate t, const std::string& statusPanelText, const std::string& alarmText) {
    return dateTimeText(t) + kCrLf + statusPanelText + kCrLf + alarmText + kCrLf;
}

// --- file access -------------------------------------------------------------

void PosixFileWriter::append(const std::string& path, const std::string& bytes) {
    const int fd = openUserFile(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    try {
        // The descriptor is closed before the failure is passed on, so a failed write leaves no
        // file open.
        appendWhole(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // close can report a write error that the system deferred, so its failure is thrown like a
    // failed write.
    if (::close(fd) != 0) throw fileError(errno, path);
}

void testPathWritableOrThrow(const std::string& folder) {
    refuseNulInPath(folder);
    std::string path = joinPath(folder, "TEST.TMP");
    // O_EXCL never opens an existing file, so a file that is already there is never later deleted
    // by this test.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Someone else's TEST.TMP: test with a name of our own instead.
        std::string templ = joinPath(folder, "TEST.TMP.XXXXXX");
        // mkstemp creates a file under a fresh unique name in the same folder, also without
        // opening an existing one.
        fd = ::mkstemp(templ.data());
        path = templ;
    }
    if (fd < 0) throw fileError(errno, path);
    ::close(fd);
    // A test file that cannot be deleted counts as a failure.
    if (::unlink(path.c_str()) != 0) throw fileError(errno, path);
}

// --- LogFiles ----------------------------------------------------------------

LogFiles::LogFiles(const Settings& settings, MenuState& menus, Panels& panels, const Clock& clock,
                   FileWriter& writer, ProcessStarter& starter, const DiskSpace& disk, LogHooks hooks)
    : settings_(settings),
      menus_(menus),
      panels_(panels),
      clock_(clock),
      writer_(writer),
      starter_(starter),
      disk_(disk),
      hooks_(std::move(hooks)) {
    // Each hook is later called without a check, so all four must be set here.
    requireHooks("LogFiles", {{bool(hooks_.menuStateChanged), "menuStateChanged"},
                              {bool(hooks_.captionChanged), "captionChanged"},
                              {bool(hooks_.showError), "showError"},
                              {bool(hooks_.showMessage), "showMessage"}});
}

void LogFiles::reportError(const RuntimeError& e) {
    // rollLogSliceIfDue sets LogErrorsShown to 0 while it changes slices, which silences every
    // report that passes through here.
    if (state.LogErrorsShown == 1) hooks_.showError(e);
}

void LogFiles::setLogMarks(bool on) {
    menus_.buttons.Log = on;
    setLogMenus(on);
}

void LogFiles::setLogMenus(bool on) {
    menus_.mnuLogOn = on;
    menus_.mnuLogOff = !on;
    hooks_.menuStateChanged();
}

void LogFiles::setLogButton(bool pressed) {
    menus_.buttons.Log = pressed;
    hooks_.menuStateChanged();
}

int16_t LogFiles::createLogFile() {
    const OleDate now = clock_.now();
    try {
        // The slice is checked before anything is written, so a length the
        // slices cannot use leaves no header-only file behind.
        const auto start = sliceStart(settings_.File_Length, now);
        // The slice is checked before the path is built or anything written.
        if (!start)
            throw RuntimeError(kErrDivisionByZero,
                               "The log file length " + std::string("has no whole hours; logging cannot start"));
        const std::string path = joinPath(settings_.Log_File_Path, logFileName(settings_.File_Char, now));
        writer_.append(path, headerLines(now));
        // LogDrive and the other state change only after the header was written, so a failed
        // create leaves the previous file's state in place.
        state.LogDrive = settings_.Log_File_Path.empty() ? std::string(".") : settings_.Log_File_Path;
        state.LogFileName = path;
        state.LogOk = 1;
        // With Status_Log not 1, StatusFileName keeps whatever it held before.
        if (settings_.Status_Log == 1) state.StatusFileName = statusFileName(path);
        state.LogFileStart = *start;
        rearmStatusLogReport();
        return 1;
    } catch (const RuntimeError& e) {
        reportError(e);
        return 0;
    }
}

// A command may come from a menu item that already changed its own check
// mark; the marks are set from the real state after each.
void LogFiles::mnuLogOnClick() {
    logOn();
    setLogMarks(on_);
}

void LogFiles::mnuLogOffClick() {
    logOff();
    setLogMarks(on_);
}

void LogFiles::logOn() {
    // A second LogOn while logging is on opens no second file.
    if (on_) return;
    state.LogFileNum = createLogFile();
    try {
        if (state.LogFileNum == 0) {
            // The failure was already reported by createLogFile. The button is released so it does
            // not stay pressed for a log that is not being written.
            setLogButton(false);
            return;
        }
        on_ = true;
        setLogMarks(true);
        hooks_.captionChanged();
        panels_.setLogPanel("LOG ON", kColourBlack);
    } catch (const RuntimeError& e) {
        reportError(e);
    } catch (const std::exception& e) {
        reportError(RuntimeError(kErrDeviceIo, e.what()));
    }
}

void LogFiles::logOff() {
    if (!on_) return;
    // on_ is cleared first, so logging counts as off even when the trailer or the zip start fails
    // below.
    on_ = false;
    try {
        setLogMarks(false);
        panels_.setLogPanel("LOG OFF", kColourBlack);
        hooks_.captionChanged();
        // A failing trailer throws past the zip step, so a file that did not get its trailer is
        // never handed to the zip program.
        writer_.append(state.LogFileName, trailerLine(clock_.now()));
        if (settings_.Enable_Zip != 0) {
            // The kernel reads a name only up to a NUL: such a program or
            // archive folder is refused with its reason, not started under a
            // shorter name nor reported as a program that was not found.
            refuseNulInPath(settings_.Zip_Exe);
            refuseNulInPath(settings_.Zip_File_Path);
            const auto result = starter_.startDetached(settings_.Zip_Exe, zipArguments(settings_, state.LogFileName));
            if (result == StartResult::NotFound) {
                // Only a program that was not found gets the plain message box. A failed start
                // goes to the error box.
                if (state.LogErrorsShown == 1) hooks_.showMessage(kZipNotFoundText);
            } else if (result == StartResult::Failed) {
                reportError(RuntimeError(kErrDeviceIo, "The zip program " + settings_.Zip_Exe + " could not be started"));
            }
        }
    } catch (const RuntimeError& e) {
        reportError(e);
    } catch (const std::exception& e) {
        reportError(RuntimeError(kErrDeviceIo, e.what()));
    }
}

void LogFiles::writeMessageToLog(int16_t fileNum, const std::string& message) {
    // File number 0 writes nothing and still sets LogOk to 1.
    if (fileNum != 0) {
        try {
            writer_.append(state.LogFileName, logRecord(clock_.now(), message));
        } catch (const RuntimeError& e) {
            state.LogOk = 0;
            if (e.number == kErrDiskFull) {
                // Logging stops without a trailer: there is no room for one.
                on_ = false;
                try {
                    setLogMenus(false);  // the button and the caption stay
                    panels_.setLogPanel("DISK FULL", kColourBlack);
                } catch (...) {
                }
            }
            return;
        }
    }
    state.LogOk = 1;
}

bool LogFiles::writeStatusText(const std::string& text) {
    // While logging is off or Status_Log is not 1, the failure state is left untouched.
    if (!on_ || settings_.Status_Log != 1) return false;
    try {
        if (state.StatusFileName.empty()) throw RuntimeError(kErrFileNotFound, "No status file named");
        writer_.append(state.StatusFileName, text);
    } catch (const RuntimeError&) {
        // A failure already Shown stays Shown, so repeated failures are not reported again until
        // it is rearmed.
        if (statusLogFailure_ == StatusLogFailure::None) statusLogFailure_ = StatusLogFailure::Waiting;
        return false;
    }
    rearmStatusLogReport();
    return true;
}

// A failure still waiting to be shown is shown all the same.
void LogFiles::rearmStatusLogReport() {
    if (statusLogFailure_ == StatusLogFailure::Shown) statusLogFailure_ = StatusLogFailure::None;
}

bool LogFiles::takeStatusLogFailure() {
    // This gives true once for each Waiting failure.
    if (statusLogFailure_ != StatusLogFailure::Waiting) return false;
    statusLogFailure_ = StatusLogFailure::Shown;
    return true;
}

void LogFiles::rollLogSliceIfDue() {
    // This is only checked while logging is on, so a slice change that failed leaves nothing to
    // roll until logging is turned on again.
    if (!on_ || !sliceEnded(state.LogFileStart, settings_.File_Length, clock_.now())) return;
    state.LogErrorsShown = 0;
    try {
        // Going through the menu commands closes and zips the old file, opens the new one and sets
        // the marks. If the new file cannot be opened, on_ stays false.
        mnuLogOffClick();
        mnuLogOnClick();
    } catch (...) {
    }
    // Reports are turned back on even after a failed change.
    state.LogErrorsShown = 1;
}

long long LogFiles::logDriveFreeBytes() const {
    if (!on_) throw RuntimeError(kErrBadFileMode, "Logging is off");
    return getDiskFreeBytes(disk_, state.LogDrive);
}

void LogFiles::closeAtShutdown() {
    // on_ is left as it is, and any failure of the writer reaches the shutdown runner.
    if (!on_) return;
    writer_.append(state.LogFileName, trailerLine(clock_.now()));
}

bool LogFiles::testPathWritable(const std::string& folder) {
    try {
        testPathWritableOrThrow(folder);
        return true;
    } catch (const RuntimeError& e) {
        // The dialog's check is always shown, whatever LogErrorsShown holds.
        hooks_.showError(e);
        return false;
    }
}

}  // namespace nb
