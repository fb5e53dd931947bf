// The plain logic of the log settings dialog (declared in setlogdialog.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/dialogs/dialogsupport.h"
#include "app/dialogs/setlogdialog.h"
#include "app/settingsfile.h"
#include "files/logfile.h"
#include "link/instrument.h"
#include "platform/text.h"

namespace nb {

namespace {

constexpr double kFullDayLength = (23 * 3600 + 59 * 60 + 59) / kSecondsPerDay;  // 23:59:59

}  // namespace

std::string fileLengthHoursText(double fileLength) {
    const double seconds = roundHalfEven(fileLength * kSecondsPerDay);
    // A hand-edited length beyond the box's two places shows as 99, which
    // OK then refuses with its message instead of storing a cut number.
    const long long whole = seconds > 0 ? static_cast<long long>(std::min(seconds, 100.0 * 3600)) : 0;
    long long hours = whole / 3600;
    if (hours == 23 && whole / 60 % 60 == 59) hours = 24;
    hours = std::min(hours, 99LL);
    return (hours < 10 ? "0" : "") + std::to_string(hours);
}

LogValues loadLog(const Settings& s) {
    LogValues v;
    v.hoursText = fileLengthHoursText(s.File_Length);
    v.loadedHoursText = v.hoursText;
    v.loadedFileLength = s.File_Length;
    v.fileChar = s.File_Char;
    v.logPath = s.Log_File_Path;
    v.statusLog = s.Status_Log != 0;
    v.statusLogEnabled = s.CEILOMETER != kKR15;
    v.enableZip = s.Enable_Zip != 0;
    v.zipPath = s.Zip_File_Path;
    v.delAfterZip = s.Del_After_Zip != 0;
    v.zipExe = s.Zip_Exe;
    return v;
}

std::string freeSpaceLabel(int32_t freeBytes) {
    const int32_t tenths = freeBytes / 100000;
    std::string mb = std::to_string(tenths / 10);
    if (tenths % 10 != 0) mb += "." + std::to_string(std::abs(tenths % 10));
    return (freeBytes / 1000000 >= 2000 ? "> " : "") + mb + " MB";
}

std::string freeSpaceLabelFor(const DiskSpace& disk, const std::string& folder) {
    // No folder holds a NUL in its name; the one before it is another folder.
    if (folder.find('\0') != std::string::npos) return {};
    std::string where = folder;
    for (;;) {
        try {
            return freeSpaceLabel(getDiskFreeBytes(disk, where));
        } catch (const RuntimeError&) {
        }
        if (where.empty()) return {};
        const std::string parent = std::filesystem::path(where).parent_path().string();
        if (parent == where) return {};
        where = parent;  // "" is the current folder
    }
}

std::optional<RuntimeError> testFolderWritable(const std::string& folder) {
    try {
        testPathWritableOrThrow(folder);
        return std::nullopt;
    } catch (const RuntimeError& e) {
        return e;
    }
}

std::optional<LogCheckFailure> checkLog(const LogValues& v, const WritableTest& writable) {
    if (!v.logPath.empty()) {
        // Asked of the file system directly: the process's current folder,
        // which a relative or empty Log_File_Path depends on, stays as it is.
        // A line break could not be kept in the settings file.
        std::error_code ec;
        if (v.logPath.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
            !std::filesystem::is_directory(std::filesystem::path(v.logPath), ec))
            return LogCheckFailure{LogField::LogPath, kLogPathInvalidText, std::nullopt};
        if (auto failure = writable(v.logPath)) return LogCheckFailure{LogField::LogPath, {}, failure};
    }
    const std::string twoPlaces = mid(v.hoursText, 1, 2);
    if (!isNumeric(twoPlaces)) return LogCheckFailure{LogField::FileLength, kLengthNotFilledText, std::nullopt};
    const double hours = parseNumber(twoPlaces).value_or(0);
    if (!(hours < 25)) return LogCheckFailure{LogField::FileLength, kLengthTooLongText, std::nullopt};
    if (!(hours >= 1)) return LogCheckFailure{LogField::FileLength, kLengthTooShortText, std::nullopt};
    if (fileCharForbidden(v.fileChar)) return LogCheckFailure{LogField::FileChar, kFileCharText, std::nullopt};
    return std::nullopt;
}

double fileLengthOf(const LogValues& v) {
    if (v.hoursText == v.loadedHoursText) return v.loadedFileLength;
    const double hours = std::floor(parseNumber(mid(v.hoursText, 1, 2)).value_or(1));
    return hours >= 24 ? kFullDayLength : hours / 24.0;
}

LogApplyResult applyLog(const LogValues& v, Settings& s) {
    LogApplyResult result;
    s.File_Char = v.fileChar;
    s.Log_File_Path = v.logPath;
    s.File_Length = fileLengthOf(v);
    result.statusLogSwitchedOn = s.Status_Log == 0 && v.statusLog;
    s.Status_Log = v.statusLog ? 1 : 0;
    s.Enable_Zip = v.enableZip ? 1 : 0;
    if (v.zipExe.empty() && s.Enable_Zip != 0) {
        s.Enable_Zip = 0;
        result.zipProgramMissing = true;
        return result;
    }
    s.Del_After_Zip = v.delAfterZip ? 1 : 0;
    s.Zip_File_Path = textToStore(v.zipPath, s.Zip_File_Path);
    s.Zip_Exe = textToStore(v.zipExe, s.Zip_Exe);
    return result;
}

}  // namespace nb
