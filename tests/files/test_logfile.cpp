/*
 * Exercises the log-file layer against a temporary folder: first the pure helpers that derive
 * slice starts and lengths, file names and record bytes, then a LogFiles object wired to fakes for
 * the clock, disk space, process starter and window hooks. The fixture also builds a ReceiveClock
 * whose road carries the log files through a LogFilesRoad, so slice changes and the Log panel are
 * driven by ticking that clock rather than by calling LogFiles directly. Writes pass through an
 * InjectingWriter to the real POSIX writer until a test sets an error number, which forces
 * disk-full and other failures on a chosen append. Results are checked by reading the files back
 * byte for byte.
 */
#include "app/roadadapters.h"
#include "files/logfile.h"
#include "files/windowtitle.h"
#include "link/receiveclock.h"
#include "link/serialline.h"
#include "road_fakes.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb {
namespace {

using testutil::readFile;
using testutil::writeFile;

// Keeps the last text given to the log, errors and status panels so tests can compare it; colours,
// the action and battery panels and the mouse-pointer calls are ignored.
class RecordingPanels final : public Panels {
public:
    void setLogPanel(const std::string& t, Colour) override { log = t; }
    void setErrorsPanel(const std::string& t, Colour) override { errors = t; }
    void setStatusPanel(const std::string& t, Colour) override { status = t; }
    void setActionPanel(const std::string&, Colour) override {}
    void setBatteryPanel(const std::string&, Colour) override {}
    std::string logPanelText() const override { return log; }
    std::string errorsPanelText() const override { return errors; }
    std::string statusPanelText() const override { return status; }
    void setHourglass() override {}
    void restoreMousePointer() override {}
    // The log panel starts as "LOG OFF", the same text the tests expect after logging stops, so a
    // test that never turns logging on compares against the off form.
    std::string log = "LOG OFF", errors, status;
};

// Writes through to the disk until told to fail the next append with a
// given error number.
class InjectingWriter final : public FileWriter {
public:
    // While failWith holds a number, every append throws a RuntimeError with it before the real
    // writer is reached, so the failed record adds no bytes; after reset, appends reach the disk
    // again.
    void append(const std::string& path, const std::string& bytes) override {
        if (failWith) throw RuntimeError(*failWith, "injected");
        real.append(path, bytes);
    }
    std::optional<int> failWith;
    PosixFileWriter real;
};

// All times fall on one fixed day unless a day is given; tests use this both to set the fake clock
// and to build the expected header and trailer text, so both sides format the same instant.
OleDate at(int h, int m, int s = 0, int day = 13) { return OleDate::fromParts(2026, 12, day, h, m, s); }

// --- names, slices, records --------------------------------------------------

TEST(LogSlices, NameStartAndLengthFollowFileLength) {
    // File lengths are fractions of a day: 0.25 is six hours, 5/24 is five hours, and fullDay is
    // one second short of a day, 86399/86400.
    const double sixHours = 0.25, fiveHours = 5.0 / 24, fullDay = 86399 / 86400.0;
    // Each case gives a length and the current time, the expected slice start (none for half an
    // hour) and the slice length in seconds.
    const struct {
        double length;
        OleDate now;
        std::optional<OleDate> start;
        long long seconds;
    } cases[] = {
        {sixHours, at(14, 20), at(12, 0), 6 * 3600},
        {sixHours, at(5, 59, 59), at(0, 0), 6 * 3600},
        {fullDay, at(14, 20), at(0, 0), 86400},
        {fiveHours, at(14, 20), at(14, 0), 5 * 3600},
        {1.0 / 24, at(23, 30), at(23, 0), 3600},
        {0.5 / 24, at(14, 20), std::nullopt, 1800},
        {(23 * 60 + 50) / 1440.0, at(14, 20), at(14, 0), 86400},         // above 0.99: one day
        {(23 * 60 + 40) / 1440.0, at(14, 20), at(14, 0), (23 * 60 + 40) * 60},
    };
    // As the table shows, lengths that divide the day (six hours, one hour, a full day) put the
    // start on a multiple of that length from midnight, so 14:20 falls in the six-hour slice from
    // 12:00 and 05:59:59 still in the one from 00:00; five hours and 23h40 start at the top of the
    // current hour. 23h50 is about 0.993 of a day, above 0.99, so it counts as 86400 seconds,
    // while 23h40, about 0.986, keeps its own 1420 × 60 = 85200.
    for (const auto& c : cases) {
        const auto start = sliceStart(c.length, c.now);
        // The length is streamed so a failing case can be told apart; the start is compared only
        // when one is expected.
        ASSERT_EQ(start.has_value(), c.start.has_value()) << c.length;
        if (start) {
            // Compared as formatted time of day, so only hours, minutes and seconds are checked
            // here.
            EXPECT_EQ(formatTime(*start), formatTime(*c.start)) << c.length;
        }
        EXPECT_EQ(sliceSeconds(c.length), c.seconds) << c.length;
    }
    // The name is the file character, the last digit of the year, then two-digit month, day and
    // hour, plus .DAT: 14:20 on the fixed day gives 6, 12, 13, 14, and a year ending in 0 with
    // month 1, day 2, hour 3 gives 0, 01, 02, 03.
    EXPECT_EQ(logFileName("A", at(14, 20)), "A6121314.DAT");
    EXPECT_EQ(logFileName("A", OleDate::fromParts(2030, 1, 2, 3, 4, 5)), "A0010203.DAT");
    // A six-hour slice from 12:00 ends exactly at 18:00:00; one second earlier it is still open.
    EXPECT_FALSE(sliceEnded(at(12, 0), sixHours, at(17, 59, 59)));
    EXPECT_TRUE(sliceEnded(at(12, 0), sixHours, at(18, 0, 0)));
}

TEST(LogSlices, PathsStatusNamesAndFreeSpace) {
    // A separator is added only when the folder does not already end in one, and an empty folder
    // leaves the bare name.
    EXPECT_EQ(joinPath("/data/logs", "A6121314.DAT"), "/data/logs/A6121314.DAT");
    EXPECT_EQ(joinPath("/data/logs/", "A6121314.DAT"), "/data/logs/A6121314.DAT");
    EXPECT_EQ(joinPath("", "A6121314.DAT"), "A6121314.DAT");
    // The status file keeps the folder and base name and takes the .sta extension in place of
    // .DAT.
    EXPECT_EQ(statusFileName("/d/A6121314.DAT"), "/d/A6121314.sta");

    // Three billion free bytes come back as 2,000,000,000, so the result is capped there; a folder
    // whose free space cannot be read throws instead of returning a number.
    FakeDiskSpace disk;
    disk.byFolder["/big"] = 3'000'000'000ULL;
    disk.byFolder["/small"] = 123'456'789ULL;
    disk.byFolder["/gone"] = std::nullopt;
    EXPECT_EQ(getDiskFreeBytes(disk, "/big"), 2'000'000'000);
    EXPECT_EQ(getDiskFreeBytes(disk, "/small"), 123'456'789);
    EXPECT_THROW(getDiskFreeBytes(disk, "/gone"), RuntimeError);
}

TEST(LogRecords, StampLineHeaderAndTrailerBytes) {
    // The stamp is a dash and a year-month-day time with no line end of its own, and stays 20
    // characters for a single-digit day because fields are zero-padded.
    EXPECT_EQ(timeStampLine(at(14, 20, 5)), "-2026-12-13 14:20:05");
    EXPECT_EQ(timeStampLine(at(0, 0, 0, 1)).size(), 20u);
    // Header and trailer use a day.month.year date and CRLF line ends; the header's first line
    // keeps a space before its CRLF.
    EXPECT_EQ(headerLines(at(14, 20)), "-Ceilometer Logfile \r\n-File created: 13.12.2026 14:20:00\r\n");
    EXPECT_EQ(trailerLine(at(18, 0)), "-File Closed: 13.12.2026 18:00:00\r\n");
}

// --- LogFiles -----------------------------------------------------------------

class LogFilesTest : public ::testing::Test {
protected:
    // Points the log folder at the temporary directory and starts the clock at 14:20 before
    // LogFiles is built, so each test's first log file is A6121314.DAT there; the ReceiveClock
    // gets the fixture's LogFilesRoad as its log road and fakes for the other roads.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        settings.Log_File_Path = folder;
        clock.set(at(14, 20));
        logs = std::make_unique<LogFiles>(settings, menus, panels, clock, writer, starter, disk, hooks());
        logRoad = std::make_unique<LogFilesRoad>(*logs);
        receiveClock = std::make_unique<ReceiveClock>(
            line, clock, settings, params, current, link, panels,
            ReceiveRoad{sink, road.values, *logRoad, road.modem, road.playback, road.graph});
    }
    // One second of the receive clock, wired to the log files as the program
    // wires it: the slice change and the Log panel come only this way.
    void clockTick() { receiveClock->tick(); }
    // Counts menu-state notices, records error numbers and message texts, and rebuilds the caption
    // on each caption notice, so a test can check both what was reported and that nothing was.
    LogHooks hooks() {
        LogHooks h;
        h.menuStateChanged = [this] { ++menuChanges; };
        // What the main window does with the notice: its caption by the one rule.
        h.captionChanged = [this] {
            // The file name goes into the caption only while logging is on; an empty name gives
            // the bare caption.
            ++captionChanges;
            caption = mainWindowCaption(settings.Main_Caption, 1,
                                        logs->loggingOn() ? logs->state.LogFileName : std::string())
                          .toStdString();
        };
        h.showError = [this](const RuntimeError& e) { errorBoxes.push_back(e.number); };
        h.showMessage = [this](const std::string& t) { messages.push_back(t); };
        return h;
    }
    // Joins with one slash, matching what joinPath gives for a folder without a trailing slash.
    std::string file(const std::string& name) const { return folder + "/" + name; }

    QTemporaryDir dir;
    std::string folder;
    Settings settings;
    RecordingPanels panels;
    FakeClock clock;
    InjectingWriter writer;
    FakeProcessStarter starter;
    FakeDiskSpace disk;
    std::unique_ptr<LogFiles> logs;
    MenuState menus;
    FakeSerialLine line;  // the port stays closed
    InstrumentParams params;
    CurrentMessage current;
    LinkState link;
    testutil::RoadFakes road;
    testutil::FakeSink sink;
    std::unique_ptr<LogFilesRoad> logRoad;
    std::unique_ptr<ReceiveClock> receiveClock;
    int menuChanges = 0;
    // Starts as the bare caption, so a test with no caption notice still compares against the off
    // form.
    std::string caption = "NUBIRON - Port 1";
    int captionChanges = 0;
    std::vector<int> errorBoxes;
    std::vector<std::string> messages;
};

TEST_F(LogFilesTest, LoggingOnWritesHeaderAndShowsTheFileInTheCaption) {
    // Log On at 14:20 names the file by the hour logging began while the recorded slice start is
    // 12:00, writes only the header, sends exactly one caption notice and sets the on marks and
    // the Log button.
    logs->mnuLogOnClick();
    ASSERT_TRUE(logs->loggingOn());
    EXPECT_EQ(logs->state.LogFileName, file("A6121314.DAT"));
    EXPECT_EQ(readFile(file("A6121314.DAT")), headerLines(at(14, 20)));
    EXPECT_EQ(caption, "NUBIRON - Port 1  [" + file("A6121314.DAT") + "]");
    EXPECT_EQ(captionChanges, 1);
    EXPECT_EQ(panels.log, "LOG ON");
    EXPECT_TRUE(menus.mnuLogOn);
    EXPECT_FALSE(menus.mnuLogOff);
    EXPECT_TRUE(menus.buttons.Log);
    EXPECT_GT(menuChanges, 0);
    EXPECT_EQ(formatTime(logs->state.LogFileStart), "12:00:00");
}

TEST_F(LogFilesTest, RecordOfALongMessageIsStoredByteForByte) {
    std::string message = "\x01" "CT";
    // The body runs through every byte value in turn, including NUL, CR and LF, so any translation
    // or early stop in the writer would change the file; the loop stops at 7843 bytes.
    for (int i = 0; message.size() < 7848 - 5; ++i) message.push_back(static_cast<char>(i % 256));
    message += "\x03\r\n\x04";
    // The four-byte tail brings the message to 7847 bytes, and resize pads one more
    // end-of-transmission byte to reach exactly 7848.
    message.resize(7848, '\x04');
    ASSERT_EQ(message.size(), 7848u);

    logs->mnuLogOnClick();
    clock.set(at(14, 20, 5));
    // A record is the stamp line, CRLF, the message exactly as given and a closing CRLF, appended
    // after the header; LogOk set to 1 marks the write as done.
    logs->writeMessageToLog(logs->state.LogFileNum, message);
    EXPECT_EQ(logs->state.LogOk, 1);
    EXPECT_EQ(readFile(file("A6121314.DAT")),
              headerLines(at(14, 20)) + "-2026-12-13 14:20:05\r\n" + message + "\r\n");
}

TEST_F(LogFilesTest, SliceEndSwitchesToTheNextFileAtTheBoundary) {
    logs->mnuLogOnClick();
    clock.set(at(17, 59, 59));
    // The tick at 17:59:59 keeps the file; the tick at 18:00 closes it with a trailer stamped
    // 18:00, opens A6121318.DAT with a fresh header and moves the slice start.
    clockTick();
    EXPECT_EQ(logs->state.LogFileName, file("A6121314.DAT"));
    clock.set(at(18, 0, 0));
    clockTick();
    EXPECT_EQ(logs->state.LogFileName, file("A6121318.DAT"));
    EXPECT_EQ(readFile(file("A6121314.DAT")), headerLines(at(14, 20)) + trailerLine(at(18, 0)));
    EXPECT_EQ(readFile(file("A6121318.DAT")), headerLines(at(18, 0)));
    EXPECT_EQ(formatTime(logs->state.LogFileStart), "18:00:00");
    EXPECT_EQ(logs->state.LogErrorsShown, 1);
    EXPECT_EQ(panels.log, "LOG ON");

    // With a low free-space figure the next tick shows the space instead of LOG ON: 5,300,000
    // bytes reads as 5MB.
    disk.fallback = 5'300'000;
    clockTick();
    EXPECT_EQ(panels.log, "5MB free");
}

TEST_F(LogFilesTest, OffAndOnInTheSameHourExtendsTheSameFile) {
    // Off then on within the same hour gives the same name, so the file is appended: header,
    // trailer at 14:30, then a second header at 14:40; Log Off also restores the bare caption and
    // the LOG OFF panel.
    logs->mnuLogOnClick();
    clock.set(at(14, 30));
    logs->mnuLogOffClick();
    EXPECT_EQ(caption, "NUBIRON - Port 1");
    EXPECT_EQ(panels.log, "LOG OFF");
    clock.set(at(14, 40));
    logs->mnuLogOnClick();
    EXPECT_EQ(readFile(file("A6121314.DAT")),
              headerLines(at(14, 20)) + trailerLine(at(14, 30)) + headerLines(at(14, 40)));
}

TEST_F(LogFilesTest, DiskFullStopsLoggingWithoutTrailer) {
    // A disk-full error on a record stops logging at once with no trailer attempted and no error
    // box; the panel shows DISK FULL and the marks show off, while the Log button and the caption
    // with the file name stay, with no caption notice sent.
    logs->mnuLogOnClick();
    const std::string before = readFile(file("A6121314.DAT"));
    const int captionsBefore = captionChanges;
    writer.failWith = kErrDiskFull;
    logs->writeMessageToLog(logs->state.LogFileNum, "msg");
    EXPECT_FALSE(logs->loggingOn());
    EXPECT_EQ(panels.log, "DISK FULL");
    EXPECT_FALSE(menus.mnuLogOn);
    EXPECT_TRUE(menus.mnuLogOff);
    EXPECT_TRUE(menus.buttons.Log);  // button and caption stay
    EXPECT_NE(caption.find("["), std::string::npos);
    EXPECT_EQ(captionChanges, captionsBefore);
    EXPECT_TRUE(errorBoxes.empty());

    writer.failWith.reset();
    logs->mnuLogOffClick();  // already off: no trailer
    clockTick();    // the clock leaves "DISK FULL" standing
    EXPECT_EQ(panels.log, "DISK FULL");
    // The file holds only the header from before the failure: neither the failed record nor a
    // trailer from the later Log Off reached it.
    EXPECT_EQ(readFile(file("A6121314.DAT")), before);
}

TEST_F(LogFilesTest, OtherWriteFailureDropsTheRecordAndKeepsLogging) {
    // Any other write error loses just that record: LogOk drops to 0, logging stays on without a
    // box, and the next record is written normally.
    logs->mnuLogOnClick();
    writer.failWith = kErrDeviceIo;
    logs->writeMessageToLog(logs->state.LogFileNum, "lost");
    EXPECT_EQ(logs->state.LogOk, 0);
    EXPECT_TRUE(logs->loggingOn());
    EXPECT_TRUE(errorBoxes.empty());
    writer.failWith.reset();
    logs->writeMessageToLog(logs->state.LogFileNum, "kept");
    EXPECT_EQ(logs->state.LogOk, 1);
    EXPECT_EQ(readFile(file("A6121314.DAT")).find("lost"), std::string::npos);
}

// A record that no longer fits (the file-size limit here, a full disk alike)
// is a full disk to the log, and nothing of it stays in the file.
TEST(LogWriter, ARecordThatDoesNotFitIsDiskFullAndLeavesNoPart) {
    // FileSizeLimit caps files at 28 bytes while in scope: the 8-byte header fits, but 50 more
    // bytes would pass the cap, and the writer must report this as kErrDiskFull with the file left
    // at exactly the header.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/A6121314.DAT";
    PosixFileWriter w;
    w.append(path, "header\r\n");
    {
        testutil::FileSizeLimit limit(8 + 20);
        try {
            w.append(path, std::string(50, 'r'));
            FAIL() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, kErrDiskFull);
        }
    }
    EXPECT_EQ(readFile(path), "header\r\n");
}

// A named pipe standing where the log file or the status file goes (with or
// without a reader at its other end) never stops the window in its open: the
// log cannot start on it, a status record for it is not written, and not a
// byte goes into the pipe.
TEST_F(LogFilesTest, APipeAtTheLogOrStatusPathIsRefusedAtOnce) {
    // Without a reader, a plain open for writing on a FIFO would block; with a reader it would
    // succeed and data would flow, so both cases are run.
    const struct {
        const char* name;
        bool reader;
    } cases[] = {{"no reader", false}, {"a reader", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file("A6121314.DAT"));
        std::filesystem::remove(file("A6121314.sta"));
        errorBoxes.clear();

        ASSERT_EQ(::mkfifo(file("A6121314.DAT").c_str(), 0600), 0);
        const int reader = c.reader ? ::open(file("A6121314.DAT").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        logs->mnuLogOnClick();
        EXPECT_FALSE(logs->loggingOn());
        // Log On must refuse the FIFO with one kErrBadFileMode box and leave the panel at LOG OFF.
        EXPECT_EQ(errorBoxes, std::vector<int>{kErrBadFileMode});
        EXPECT_EQ(panels.log, "LOG OFF");
        if (reader >= 0) {
            char b;
            // A non-blocking read yields 0 or -1 when nothing was written, so any positive count
            // means log bytes reached the pipe.
            EXPECT_LE(::read(reader, &b, 1), 0) << "the log went into the pipe";
            ::close(reader);
        }
        std::filesystem::remove(file("A6121314.DAT"));

        // Second half: the log file is a regular file and the FIFO is placed at the status path
        // only after logging starts; writeStatusText returns false and logging stays on.
        settings.Status_Log = 1;
        logs->mnuLogOnClick();
        ASSERT_TRUE(logs->loggingOn());
        ASSERT_EQ(::mkfifo(file("A6121314.sta").c_str(), 0600), 0);
        const int statusReader = c.reader ? ::open(file("A6121314.sta").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        EXPECT_FALSE(logs->writeStatusText("Status: OK\r\n"));
        EXPECT_TRUE(logs->loggingOn());
        if (statusReader >= 0) {
            char b;
            EXPECT_LE(::read(statusReader, &b, 1), 0) << "the status record went into the pipe";
            ::close(statusReader);
        }
        logs->mnuLogOffClick();
        settings.Status_Log = 0;
        // The FIFO is still there after Log Off, so the status writer never replaced it with a
        // file.
        EXPECT_TRUE(std::filesystem::is_fifo(file("A6121314.sta")));
    }
}

TEST_F(LogFilesTest, ZipArgumentsAreSeparateAndNeverGoThroughAShell) {
    // Program path and zip folder hold spaces and shell characters; each must reach the starter
    // unchanged as one program and separate arguments: -a, the zip folder plus the log name
    // without extension, then the log file.
    settings.Enable_Zip = 1;
    settings.Zip_Exe = "/usr/bin/zip tool";
    settings.Zip_File_Path = "/archive; rm -rf x";
    logs->mnuLogOnClick();
    logs->mnuLogOffClick();
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_EQ(starter.calls[0].program, "/usr/bin/zip tool");
    EXPECT_EQ(starter.calls[0].args,
              (std::vector<std::string>{"-a", "/archive; rm -rf x/A6121314", file("A6121314.DAT")}));

    // With Del_After_Zip the first argument becomes -m, and an empty zip folder puts the archive
    // at the log path minus .DAT; a bare log name gives a bare archive name.
    settings.Del_After_Zip = 1;
    settings.Zip_File_Path = "";
    EXPECT_EQ(zipArguments(settings, file("A6121314.DAT")),
              (std::vector<std::string>{"-m", file("A6121314"), file("A6121314.DAT")}));
    EXPECT_EQ(zipArguments(settings, "A6121314.DAT")[1], "A6121314");
}

TEST_F(LogFilesTest, MissingZipProgramIsReportedUnlessTheSliceChangeRuns) {
    settings.Enable_Zip = 1;
    // A NotFound start after Log Off shows one message; the same result at a slice change is
    // silent and logging carries on into the next file.
    starter.result = StartResult::NotFound;
    logs->mnuLogOnClick();
    logs->mnuLogOffClick();
    EXPECT_EQ(messages, std::vector<std::string>{"File Error. Zip application possibly not found."});

    logs->mnuLogOnClick();
    clock.set(at(18, 0));
    clockTick();  // slice change: silent
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(logs->loggingOn());

    settings.Enable_Zip = 0;
    logs->mnuLogOffClick();
    // The starter was called at the slice change too, making two calls; with zip disabled the
    // final Log Off adds none.
    EXPECT_EQ(starter.calls.size(), 2u);

    // The real starter reports NotFound both for a program that does not exist and for an empty
    // program path.
    SystemProcessStarter real;
    EXPECT_EQ(real.startDetached(folder + "/no-such-zip", {"-a"}), StartResult::NotFound);
    EXPECT_EQ(real.startDetached("", {}), StartResult::NotFound);
}

// Folders and names go to the zip program as the bytes they are on disk, in
// UTF-8 as in Latin-1: the program is found, and both paths it gets exist.
TEST(LogZip, ZipProgramGetsThePathsByteForByte) {
    // Each case builds folders whose names hold non-ASCII bytes, either UTF-8 or a lone Latin-1
    // byte that is not valid UTF-8, and installs an argument recorder as the zip program inside
    // one; the Latin-1 case also uses that byte as the file character, so the log name itself is
    // not valid UTF-8.
    testutil::ByteNamedTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path();
    struct Case {
        const char* name;
        std::string fileChar, logs, archive, zipFolder, log, archivePath;
    } cases[] = {
        {"UTF-8", "A", "Z\xC3\xBCrich/logs", "Archiv f\xC3\xBCr Logs", "Programme \xC3\xA9", "A6121314.DAT", "A6121314"},
        {"Latin-1", "\xE9", "Z\xFCrich/logs", "Archiv f\xFCr Logs", "Programme \xE9", "\xE9" "6121314.DAT",
         "\xE9" "6121314"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.File_Char = c.fileChar;
        settings.Log_File_Path = root + "/" + c.logs;
        settings.Zip_File_Path = root + "/" + c.archive;
        settings.Zip_Exe = root + "/" + c.zipFolder + "/zip";
        settings.Enable_Zip = 1;
        for (const auto& folder : {settings.Log_File_Path, settings.Zip_File_Path, root + "/" + c.zipFolder})
            std::filesystem::create_directories(folder);
        testutil::writeArgumentRecorder(settings.Zip_Exe);

        RecordingPanels panels;
        FakeClock clock(at(14, 20));
        PosixFileWriter writer;
        SystemProcessStarter starter;
        FakeDiskSpace disk;
        std::vector<std::string> boxes;
        MenuState menus;
        LogHooks hooks;
        hooks.menuStateChanged = [] {};
        hooks.captionChanged = [] {};
        hooks.showError = [&](const RuntimeError& e) { boxes.push_back(e.what()); };
        hooks.showMessage = [&](const std::string& t) { boxes.push_back(t); };
        // Real writer and real starter: Log On and Log Off at the same instant write header and
        // trailer and start the recorder.
        LogFiles logs(settings, menus, panels, clock, writer, starter, disk, hooks);
        logs.mnuLogOnClick();
        ASSERT_TRUE(logs.loggingOn());
        logs.mnuLogOffClick();
        // The streamed part runs only when the check fails, that is when boxes holds at least one
        // text.
        EXPECT_TRUE(boxes.empty()) << boxes.front();

        const std::string log = settings.Log_File_Path + "/" + c.log;
        // The recorder runs detached, so its arguments are waited for rather than read at once.
        const auto args = testutil::waitForRecordedArguments(settings.Zip_Exe);
        ASSERT_TRUE(args.has_value()) << "the zip program did not run";
        EXPECT_EQ(*args, (std::vector<std::string>{"-a", settings.Zip_File_Path + "/" + c.archivePath, log}));
        EXPECT_EQ(readFile(log), headerLines(at(14, 20)) + trailerLine(at(14, 20)));
    }
}

TEST_F(LogFilesTest, FailedCreationReportsAndLeavesLoggingOff) {
    settings.Log_File_Path = folder + "/missing";
    // A missing folder fails with one kErrPathNotFound box, leaves LogFileNum at 0 and turns the
    // button and marks to the off state.
    logs->mnuLogOnClick();
    EXPECT_FALSE(logs->loggingOn());
    EXPECT_EQ(logs->state.LogFileNum, 0);
    EXPECT_EQ(errorBoxes, std::vector<int>{kErrPathNotFound});
    EXPECT_FALSE(menus.buttons.Log);
    EXPECT_FALSE(menus.mnuLogOn);
    EXPECT_TRUE(menus.mnuLogOff);

    // A length without whole hours fails before any file is written.
    settings.Log_File_Path = folder;
    // Half an hour has no slice start, as the slice table shows.
    settings.File_Length = 0.5 / 24;
    logs->mnuLogOnClick();
    EXPECT_FALSE(logs->loggingOn());
    EXPECT_FALSE(std::filesystem::exists(file("A6121314.DAT")));
}

TEST_F(LogFilesTest, SliceChangeThatCannotOpenTheNextFileLeavesLoggingOffQuietly) {
    logs->mnuLogOnClick();
    // With the folder gone, the 18:00 slice change cannot open the next file; logging ends with no
    // box and the panel back at LOG OFF.
    std::filesystem::remove_all(folder);
    clock.set(at(18, 0));
    clockTick();
    EXPECT_FALSE(logs->loggingOn());
    EXPECT_EQ(panels.log, "LOG OFF");
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_EQ(logs->state.LogFileNum, 0);
    // The free space of a log that is no longer written is not asked for.
    EXPECT_THROW(logs->logDriveFreeBytes(), RuntimeError);
}

TEST_F(LogFilesTest, StatusFileReceivesTextOnlyWhileLoggingWithStatusLog) {
    // Without Status_Log, and before logging, writing status text returns false.
    EXPECT_FALSE(logs->writeStatusText("x"));
    settings.Status_Log = 1;
    logs->mnuLogOnClick();
    EXPECT_EQ(logs->state.StatusFileName, file("A6121314.sta"));
    EXPECT_TRUE(logs->writeStatusText(statusChangeRecord(at(14, 21), "Status: OK", "")));
    // A status-change record is the date-time line, the status line and a line for the empty third
    // part, each ending in CRLF.
    EXPECT_EQ(readFile(file("A6121314.sta")), "13.12.2026 14:21:00\r\nStatus: OK\r\n\r\n");
}

// A status record that cannot be written (a folder stands at the status
// file's path) is dropped and reported once: the report waits until it is
// taken, and further failures are not reported again until a status record
// is written or a new log file starts.
TEST_F(LogFilesTest, AFailedStatusWriteIsReportedOnceUntilAWriteSucceedsOrANewFileStarts) {
    settings.Status_Log = 1;
    logs->mnuLogOnClick();
    ASSERT_TRUE(logs->loggingOn());
    const std::string sta = file("A6121314.sta");
    // A folder at the .sta path makes each status append fail.
    std::filesystem::create_directory(sta);
    EXPECT_FALSE(logs->takeStatusLogFailure());

    EXPECT_FALSE(logs->writeStatusText("first\r\n"));
    EXPECT_FALSE(logs->writeStatusText("second\r\n"));
    EXPECT_TRUE(logs->loggingOn());
    // Two failures leave one pending report, taken once.
    EXPECT_TRUE(logs->takeStatusLogFailure());
    EXPECT_FALSE(logs->takeStatusLogFailure());
    EXPECT_FALSE(logs->writeStatusText("third\r\n"));
    EXPECT_FALSE(logs->takeStatusLogFailure()) << "reported again before any write succeeded";

    // A good write: the next failure is reported again.
    std::filesystem::remove(sta);
    // A good write re-arms reporting, and with nothing pending there is nothing to take.
    EXPECT_TRUE(logs->writeStatusText("fourth\r\n"));
    EXPECT_FALSE(logs->takeStatusLogFailure());
    std::filesystem::remove(sta);
    std::filesystem::create_directory(sta);
    // This failure becomes pending; the good write after it and a new log file do not clear it.
    EXPECT_FALSE(logs->writeStatusText("fifth\r\n"));
    // A failure not yet shown outlasts a good write and a new log file.
    std::filesystem::remove(sta);
    EXPECT_TRUE(logs->writeStatusText("sixth\r\n"));
    logs->mnuLogOffClick();
    logs->mnuLogOnClick();
    EXPECT_TRUE(logs->takeStatusLogFailure());
    EXPECT_EQ(readFile(sta), "sixth\r\n");

    // A new log file: the next failure is reported again.
    std::filesystem::remove(sta);
    std::filesystem::create_directory(sta);
    // Reporting is still disarmed after the take above with no good write since, so this failure
    // is not pending; the failure after Log Off and Log On is.
    EXPECT_FALSE(logs->writeStatusText("seventh\r\n"));
    EXPECT_FALSE(logs->takeStatusLogFailure()) << "shown above, nothing written since";
    logs->mnuLogOffClick();
    logs->mnuLogOnClick();
    EXPECT_FALSE(logs->writeStatusText("eighth\r\n"));
    EXPECT_TRUE(logs->takeStatusLogFailure());
    // Status failures never go through the error-box hook.
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(LogFilesTest, ShutdownAppendsTheTrailerWithoutZipping) {
    // closeAtShutdown writes the trailer at the current time but starts no zip program even with
    // zip enabled.
    settings.Enable_Zip = 1;
    logs->mnuLogOnClick();
    clock.set(at(15, 0));
    logs->closeAtShutdown();
    EXPECT_TRUE(starter.calls.empty());
    EXPECT_EQ(readFile(file("A6121314.DAT")), headerLines(at(14, 20)) + trailerLine(at(15, 0)));
}

// A command from the menu may have changed its own check mark already; after
// it the marks say whether logging really is on.
TEST_F(LogFilesTest, MarksFollowTheRealStateAfterEachCommand) {
    menus.mnuLogOn = true;  // a click on Log On that could not start logging
    menus.mnuLogOff = false;
    settings.Log_File_Path = folder + "/missing";
    // A failed Log On puts the marks back to the off state whatever they showed before.
    logs->mnuLogOnClick();
    EXPECT_FALSE(menus.mnuLogOn);
    EXPECT_TRUE(menus.mnuLogOff);

    settings.Log_File_Path = folder;
    logs->mnuLogOnClick();
    menus.mnuLogOn = false;  // a second click on Log On while logging
    // A second Log On while logging restores the on mark and leaves the button on; Log Off then
    // clears both.
    logs->mnuLogOnClick();
    EXPECT_TRUE(menus.mnuLogOn);
    EXPECT_TRUE(menus.buttons.Log);
    logs->mnuLogOffClick();
    EXPECT_FALSE(menus.mnuLogOn);
    EXPECT_TRUE(menus.mnuLogOff);
    EXPECT_FALSE(menus.buttons.Log);
}

TEST_F(LogFilesTest, AMissingWindowHookIsAConstructionError) {
    // Each case clears one hook; the constructor must throw std::invalid_argument whose text names
    // that hook.
    const std::vector<std::pair<std::function<void(LogHooks&)>, std::string>> cases = {
        {[](LogHooks& h) { h.menuStateChanged = nullptr; }, "menuStateChanged"},
        {[](LogHooks& h) { h.captionChanged = nullptr; }, "captionChanged"},
        {[](LogHooks& h) { h.showError = nullptr; }, "showError"},
        {[](LogHooks& h) { h.showMessage = nullptr; }, "showMessage"},
    };
    for (const auto& [unset, name] : cases) {
        LogHooks h = hooks();
        unset(h);
        try {
            LogFiles other(settings, menus, panels, clock, writer, starter, disk, h);
            // Reached only when the constructor returned without throwing.
            ADD_FAILURE() << name << " unset was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST_F(LogFilesTest, WriteTestLeavesAForeignTestFileAlone) {
    // The writability check removes its own probe file, so none is left behind.
    EXPECT_TRUE(logs->testPathWritable(folder));
    EXPECT_FALSE(std::filesystem::exists(file("TEST.TMP")));

    // A TEST.TMP the check did not create keeps its content, and the folder still holds only that
    // one entry afterwards.
    writeFile(file("TEST.TMP"), "not ours");
    EXPECT_TRUE(logs->testPathWritable(folder + "/"));
    EXPECT_EQ(readFile(file("TEST.TMP")), "not ours");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // A missing folder returns false with one kErrPathNotFound box.
    EXPECT_FALSE(logs->testPathWritable(folder + "/missing"));
    EXPECT_EQ(errorBoxes, std::vector<int>{kErrPathNotFound});
}

}  // namespace
}  // namespace nb
