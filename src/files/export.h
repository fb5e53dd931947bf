#pragma once
// The comma-separated export of off-line playback: one row per replayed
// message (date, time, detection status, the three heights, the signal sum
// and the backscatter samples of the shown height range) under two heading
// rows with each sample's height in feet and in metres, in a text file a
// spreadsheet opens directly. The file stays open from its creation until the
// export stops; every row goes to the disk as it is written, so a failure is
// seen at the row that failed and the file always ends with whole rows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/instrument.h"
#include "model/graphstate.h"
#include "model/menustate.h"
#include "model/records.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace nb {

struct PlaybackState;

inline constexpr const char* kExcelOfflineOnlyText = "Excel conversion available only in Off-line mode";
inline constexpr const char* kExcelCreateFailedText = "Could not create File for Excel formatted data";

// --- pure pieces -------------------------------------------------------------

// The export file beside the off-line file: its name cut at the first "."
// of the name itself (a dot in a folder name does not count) and "txt"
// added; a name without a dot gets ".txt". "/d/A6121314.DAT" gives
// "/d/A6121314.txt".
std::string exportFileName(const std::string& offlineFileName);

// The last sample index a row exports for a message kind: 770, 385, 1500,
// 1540 or 0 for the newer family's kinds, `backRowHigh` for any other kind.
int exportLastIndex(int16_t kind, int16_t backRowHigh);
// Characters from PosSignalSum to the signal sum: 42 for kind 1726, 37 for
// the other kinds 1720 to 1729, 0 otherwise.
int signalSumOffset(int16_t kind);

// The sample indexes a row exports: from BackRowLow to the kind's last
// index, kept within the profile (0 .. 2048 and the samples the instrument
// type decodes), so a hand-edited height range cannot reach past it. Empty
// when last < first.
struct ExportRange {
    int first = 0;
    int last = -1;
};
ExportRange exportSampleRange(int16_t kind, const GraphState& graph, const InstrumentParams& params);

// Lines 1 to 3 of a new export block, each ended by CR LF.
std::string exportHeaderLines(int16_t type, OleDate now);
// Heading rows A (feet) and B (metres), each ended by CR LF.
std::string exportHeadingRows(int16_t type, int16_t units, double samplesPerRow, ExportRange range);
// One data row, ended by CR LF, appended to `out`. `message` is the text as
// playback prepared it; positions are those of `params`.
void appendExportRow(std::string& out, const std::string& message, OleDate stamp, int16_t kind,
                     const InstrumentParams& params, const ProfileRecord& slot, ExportRange range);

// --- the export --------------------------------------------------------------

struct ExportHooks {
    // A message box with OK only; the shared error box.
    std::function<void(const std::string& text)> showMessage;
    std::function<void(const RuntimeError& error)> showError;
    // mnuExcel's check mark was changed outside its own menu command (the
    // export was closed by playback, by shutdown or by a failed row): the
    // window shows the menu state again.
    std::function<void()> menuStateChanged;
};

class ExcelExport {
public:
    // `menus` holds mnuExcel (written), mnuOpenPort and mnuFileOpen (read);
    // `playback` the off-line file and the selection being played. All hooks
    // must be set.
    ExcelExport(const Settings& settings, const InstrumentParams& params, const CurrentMessage& current,
                const GraphState& graph, MenuState& menus, const PlaybackState& playback, const Clock& clock,
                ExportHooks hooks);
    ~ExcelExport();
    ExcelExport(const ExcelExport&) = delete;
    ExcelExport& operator=(const ExcelExport&) = delete;

    // mnuExcel_Click.
    void mnuExcelClick();
    // CreateExcelFile: opens the export file of `offlineFileName` for
    // appending and writes lines 1 to 3. Returns the file number, 0 on
    // failure (reported).
    int16_t createExcelFile(const std::string& offlineFileName);
    // CreateExcelFile for playback's entry into off-line mode: the number
    // goes to ExcelFileNum.
    void openForOfflineFile(const std::string& offlineFileName) {
        ExcelFileNum = createExcelFile(offlineFileName);
    }
    // WriteExcelRow: the pending heading rows and one data row for an
    // accepted message; nothing for file number 0. A failed write is
    // reported once, closes the file and unchecks mnuExcel.
    void writeExcelRow(const ProfileRecord& slot, OleDate stamp, int16_t fileNum, const std::string& message);
    void writeExcelRow(const ProfileRecord& slot, OleDate stamp, const std::string& message) {
        writeExcelRow(slot, stamp, ExcelFileNum, message);
    }
    // Closing on entry into and exit from off-line mode: with a file open,
    // mnuExcel unchecked, the trailer line appended and the file closed;
    // nothing when none is open. A failing trailer is reported.
    void closeExcelFile();
    // The same at shutdown; throws instead of reporting, so that the
    // shutdown runner names the step.
    void closeAtShutdown();

    bool fileOpen() const { return fd_ >= 0; }
    // The path of the open (or last) export file.
    const std::string& fileName() const { return fileName_; }

    // PlaybackState's export fields.
    int16_t ExcelFileNum = 0;
    int16_t ExcelHeaderPending = 0;

private:
    // The name for `offlineFileName`, never one of the files being played.
    std::string chooseFileName(const std::string& offlineFileName) const;
    std::vector<std::string> filesInPlay(const std::string& offlineFileName) const;
    // Writes all of `bytes`; on failure takes back what it wrote and throws.
    void writeAll(const std::string& bytes);
    // Trailer and close; the file is closed even when the trailer fails,
    // which is then thrown.
    void finish();
    void closeQuietly();
    void uncheckMenu();

    const Settings& settings_;
    const InstrumentParams& params_;
    const CurrentMessage& current_;
    const GraphState& graph_;
    MenuState& menus_;
    const PlaybackState& playback_;
    const Clock& clock_;
    ExportHooks hooks_;
    int fd_ = -1;
    std::string fileName_;
    std::string row_;  // reused for every row
    int16_t lastNumber_ = 0;
};

}  // namespace nb
