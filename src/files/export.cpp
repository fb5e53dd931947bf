#include "files/export.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "files/logfile.h"
#include "files/playback.h"
#include "platform/text.h"
#include "platform/userfile.h"

namespace nb {

namespace {

constexpr const char* kCrLf = "\r\n";

void appendNumber(std::string& out, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A field of the message at a 1-based position; a position below 1 names no
// field (a model without it), so the field stays empty rather than taking
// the message's first characters. A field that runs over its line's end or
// holds a comma or a quote is no value of this message (a message without
// that field, such as a sky-condition message at the signal sum's place): it
// stays empty too. Dropping the characters instead would join the ends of
// two lines into a number the instrument never sent, and keeping them would
// break the row or shift every later column in a spreadsheet.
void appendField(std::string& out, const std::string& message, long pos, long len) {
    if (pos < 1) return;
    const std::string field = mid(message, pos, len);
    if (field.find_first_of("\r\n,\"") != std::string::npos) return;
    out += field;
}

// A heading value: a height that is no finite number (a profile whose rows
// could not be measured) is written as 0 instead of failing the export.
long long headingValue(double v) { return std::isfinite(v) && std::fabs(v) < 9e15 ? static_cast<long long>(v) : 0; }

bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// --- pure pieces -------------------------------------------------------------

std::string exportFileName(const std::string& offlineFileName) {
    const std::size_t slash = offlineFileName.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = offlineFileName.find('.', nameStart);
    if (dot == std::string::npos) return offlineFileName + ".txt";
    return offlineFileName.substr(0, dot + 1) + "txt";
}

int exportLastIndex(int16_t kind, int16_t backRowHigh) {
    switch (kind) {
        case 1711: case 1714: case 1721: case 1724: return 770;
        case 1712: case 1722: return 385;
        case 1713: case 1723: return 1500;
        case 1716: case 1726: return 1540;
        case 1715: case 1718: case 1725: case 1728: return 0;
        default: return backRowHigh;
    }
}

int signalSumOffset(int16_t kind) {
    if (kind == 1726) return 42;
    if (kind >= 1720 && kind <= 1729) return 37;
    return 0;
}

ExportRange exportSampleRange(int16_t kind, const GraphState& graph, const InstrumentParams& params) {
    const int top = std::min<int>(kProfileEntries - 1, std::max<int>(params.ProfileSamples, 0));
    ExportRange r;
    r.first = std::max<int>(graph.BackRowLow, 0);
    r.last = std::min(exportLastIndex(kind, graph.BackRowHigh), top);
    return r;
}

std::string exportHeaderLines(int16_t type, OleDate now) {
    std::string s = "Ceilometer Measurement data profile in the Excel suitable format (comma as column separator)";
    s += kCrLf;
    s += isNewerFamily(type) ? "The unit of the data is [100000*srad*km]^-1" : "The unit of the data is [10000*srad*km]^-1";
    s += kCrLf;
    s += "File created: " + formatShortDate(now) + " " + formatTime(now) + kCrLf;
    return s;
}

std::string exportHeadingRows(int16_t type, int16_t units, double samplesPerRow, ExportRange range) {
    const double s = samplesPerRow;
    std::string a = ",,Status,Height1,Height2,Height3,Sig. Sum,Feets";
    std::string b = units == 1 ? ",,,Meters,Meters,Meters,,Meters" : ",,,Feets,Feets,Feets,,Meters";
    const bool newer = isNewerFamily(type);
    for (int i = range.first; i <= range.last; ++i) {
        a += ',';
        appendNumber(a, headingValue(newer ? roundHalfEven(98.4252 / s * i) : std::trunc(100 / s * i)));
        b += ',';
        appendNumber(b, headingValue(std::trunc(30 / s * i)));
    }
    return a + kCrLf + b + kCrLf;
}

void appendExportRow(std::string& out, const std::string& message, OleDate stamp, int16_t kind,
                     const InstrumentParams& p, const ProfileRecord& slot, ExportRange range) {
    // A stamp of a time of day alone (the Quorvel format) has no date.
    out += stamp.value <= 1.0 ? std::string(6, ' ') : formatDayMonth(stamp);
    out += ',';
    out += formatTime(stamp);
    out += ',';
    appendField(out, message, p.PosDetectionStatus, 1);
    out += ',';
    appendField(out, message, p.PosHeight1, 5);
    out += ',';
    appendField(out, message, p.PosHeight2, 5);
    out += ',';
    appendField(out, message, p.PosHeight3, 5);
    out += ',';
    if (p.PosSignalSum >= 1) appendField(out, message, static_cast<long>(p.PosSignalSum) + signalSumOffset(kind), 3);
    out += ',';  // the empty field under "Feets" / "Meters"
    // Only the entries the message's own decode wrote are its samples. Above
    // them the slot still holds what an earlier message left there (a raw
    // message writes none; a profile that could not be decoded, drawn as
    // missing data, counts as none): those fields stay empty, so the columns
    // keep their places and the missing data reads as missing, not as
    // another message's numbers.
    const int own = std::min<int>(range.last, slot.LastDecodedEntry);
    for (int i = range.first; i <= own; ++i) {
        out += ',';
        appendNumber(out, slot.Profile[static_cast<std::size_t>(i)]);
    }
    const int emptyFrom = std::max(range.first, own + 1);
    if (emptyFrom <= range.last) out.append(static_cast<std::size_t>(range.last - emptyFrom + 1), ',');
    out += kCrLf;
}

// --- the export --------------------------------------------------------------

ExcelExport::ExcelExport(const Settings& settings, const InstrumentParams& params, const CurrentMessage& current,
                         const GraphState& graph, MenuState& menus, const PlaybackState& playback,
                         const Clock& clock, ExportHooks hooks)
    : settings_(settings),
      params_(params),
      current_(current),
      graph_(graph),
      menus_(menus),
      playback_(playback),
      clock_(clock),
      hooks_(std::move(hooks)) {
    requireHooks("ExcelExport", {{bool(hooks_.showMessage), "showMessage"},
                                 {bool(hooks_.showError), "showError"},
                                 {bool(hooks_.menuStateChanged), "menuStateChanged"}});
}

ExcelExport::~ExcelExport() { closeQuietly(); }

void ExcelExport::mnuExcelClick() {
    if (menus_.mnuExcel) {
        menus_.mnuExcel = false;
        if (ExcelFileNum != 0) {
            try {
                finish();
            } catch (const RuntimeError& e) {
                hooks_.showError(e);
            }
        }
        return;
    }
    if (menus_.mnuOpenPort) {
        hooks_.showMessage(kExcelOfflineOnlyText);
        return;
    }
    menus_.mnuExcel = true;
    if (menus_.mnuFileOpen) ExcelFileNum = createExcelFile(playback_.OfflineFileName);
}

std::vector<std::string> ExcelExport::filesInPlay(const std::string& offlineFileName) const {
    std::vector<std::string> files{offlineFileName};
    const auto& sel = playback_.OfflineFiles;
    if (playback_.OfflineFileCount > 1) {
        for (std::size_t k = 1; k < sel.size(); ++k) files.push_back(joinPath(sel[0], sel[k]));
    } else if (!sel.empty()) {
        files.push_back(sel[0]);
    }
    return files;
}

std::string ExcelExport::chooseFileName(const std::string& offlineFileName) const {
    const std::vector<std::string> playing = filesInPlay(offlineFileName);
    auto inPlay = [&](const std::string& name) {
        return std::any_of(playing.begin(), playing.end(), [&](const std::string& f) { return sameFile(f, name); });
    };
    const std::string name = exportFileName(offlineFileName);
    if (!inPlay(name)) return name;
    // A file that already is a ".txt" (a Quorvel file "Q.txt") would get its
    // own name: appending rows to the file being read would corrupt it and
    // feed the export back into the playback. It gets a name of its own.
    const std::string stem = name.substr(0, name.size() - 3);  // up to and with the dot
    const std::string base = stem.size() > 1 && stem.back() == '.' ? stem.substr(0, stem.size() - 1) : stem;
    for (int n = 1;; ++n) {
        const std::string alt = base + "-export" + (n == 1 ? std::string() : std::to_string(n)) + ".txt";
        if (!inPlay(alt)) return alt;
    }
}

int16_t ExcelExport::createExcelFile(const std::string& offlineFileName) {
    // A second creation while a file is open (only a caller out of order can
    // ask) must not leak the first.
    if (fd_ >= 0) closeQuietly();
    const std::string name = chooseFileName(offlineFileName);
    int fd = -1;
    try {
        fd = openUserFile(name, O_WRONLY | O_CREAT | O_APPEND);
    } catch (const RuntimeError& e) {
        // No file number left: the design's own box for that case.
        if (e.number == kErrTooManyFiles)
            hooks_.showMessage(kExcelCreateFailedText);
        else
            hooks_.showError(e);
        return 0;
    }
    fd_ = fd;
    fileName_ = name;
    try {
        writeAll(exportHeaderLines(settings_.CEILOMETER, clock_.now()));
    } catch (const RuntimeError& e) {
        closeQuietly();
        hooks_.showError(e);
        return 0;
    }
    ExcelHeaderPending = -1;
    lastNumber_ = static_cast<int16_t>(lastNumber_ >= 32767 ? 1 : lastNumber_ + 1);
    return lastNumber_;
}

void ExcelExport::writeExcelRow(const ProfileRecord& slot, OleDate stamp, int16_t fileNum,
                                const std::string& message) {
    if (fileNum == 0 || fileNum != ExcelFileNum || fd_ < 0) return;
    const int16_t kind = current_.MsgType;
    const ExportRange range = exportSampleRange(kind, graph_, params_);
    row_.clear();
    if (ExcelHeaderPending == -1)
        row_ = exportHeadingRows(settings_.CEILOMETER, settings_.Units, current_.SamplesPerRow, range);
    appendExportRow(row_, message, stamp, kind, params_, slot, range);
    try {
        writeAll(row_);
    } catch (const RuntimeError& e) {
        // One report, then the export is over: no later row, no trailer.
        closeQuietly();
        ExcelFileNum = 0;
        uncheckMenu();
        hooks_.showError(e);
        return;
    }
    ExcelHeaderPending = 0;
}

void ExcelExport::closeExcelFile() {
    if (ExcelFileNum == 0 && fd_ < 0) return;
    uncheckMenu();
    try {
        finish();
    } catch (const RuntimeError& e) {
        hooks_.showError(e);
    }
}

void ExcelExport::closeAtShutdown() {
    if (ExcelFileNum == 0 && fd_ < 0) return;
    uncheckMenu();
    finish();
}

void ExcelExport::writeAll(const std::string& bytes) {
    // Whole rows or none: a spreadsheet must not meet half a row.
    appendWhole(fd_, bytes, fileName_);
}

void ExcelExport::finish() {
    ExcelFileNum = 0;
    if (fd_ < 0) return;
    std::optional<RuntimeError> failure;
    try {
        writeAll(trailerLine(clock_.now()));
    } catch (const RuntimeError& e) {
        failure = e;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && !failure) failure = fileError(errno, fileName_);
    if (failure) throw *failure;
}

void ExcelExport::closeQuietly() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ExcelExport::uncheckMenu() {
    if (!menus_.mnuExcel) return;
    menus_.mnuExcel = false;
    hooks_.menuStateChanged();
}

}  // namespace nb
