#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/export.h"
#include "display/typereset.h"
#include "files/logfile.h"
#include "playbackrig.h"
#include "link/decode.h"
#include "link/identify.h"
#include "platform/text.h"
#include "sim/generator.h"
#include "test_util.h"

using namespace nb;

namespace {

const std::string CRLF = "\r\n";

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t j = text.find(CRLF, i);
        if (j == std::string::npos) {
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, j - i));
        i = j + 2;
    }
    return lines;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> f;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = line.find(',', i);
        f.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return f;
}

// The export's collaborators, with the menus and boxes recorded.
class ExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Settings settings;
    InstrumentParams params;
    CurrentMessage current;
    GraphState graph;
    MenuState menus;
    PlaybackState playback;
    FakeClock clock{OleDate::fromParts(2026, 12, 14, 9, 30, 0)};
    std::vector<std::string> boxes;
    std::vector<int> errors;
    int menuChanges = 0;
    ExcelExport exp{settings, params, current, graph, menus, playback, clock, hooks()};

    ExportHooks hooks() {
        ExportHooks h;
        h.showMessage = [this](const std::string& t) { boxes.push_back(t); };
        h.showError = [this](const RuntimeError& e) { errors.push_back(e.number); };
        h.menuStateChanged = [this] { ++menuChanges; };
        return h;
    }

    void SetUp() override { useType(kNX29); }

    void useType(int16_t code) {
        settings.CEILOMETER = code;
        applyInstrumentType(code, false, params, settings.Message_Interval, settings.Compress,
                            [](const std::string& d) { return d; });
    }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // Identifies and decodes `message` as playback does, the slot knowing
    // which of its entries the message wrote, and leaves the kind and samples
    // per row in `current`.
    ProfileRecord decoded(const std::string& message) {
        const Identification id =
            identifyMessage(message, settings.CEILOMETER, settings.Start_Of_Information, current.SamplesPerRow);
        current.MsgType = id.kind;
        current.SamplesPerRow = id.samplesPerRow;
        ProfileRecord r;
        r.Valid = -1;
        if (const auto last =
                decodeProfile(id.dataPart, r.Profile, id.kind, settings.CEILOMETER, params.ProfileSamples))
            r.LastDecodedEntry = static_cast<int16_t>(*last);
        return r;
    }

    // Turns the export on for an open off-line file.
    void startExport(const std::string& offlineName) {
        playback.OfflineFileName = offlineName;
        playback.OfflineFiles = {offlineName};
        playback.OfflineFileCount = 1;
        menus.mnuFileOpen = true;
        exp.mnuExcelClick();
        ASSERT_NE(exp.ExcelFileNum, 0);
    }
};

TEST_F(ExportTest, Kind1711WithThreeSamplesPerRowHeadsAndFillsEveryRow) {
    useType(kNX17);
    graph.BackRowLow = 0;
    graph.BackRowHigh = 100;  // not used by kind 1711
    startExport(path("A6121314.DAT"));
    sim::MessageOptions o;
    o.resolutionMetres = 10;  // 30 / 10 = 3 samples per row
    const std::string msg = sim::buildMessage(kNX17, 1711, o);
    const ProfileRecord slot = decoded(msg);
    ASSERT_EQ(current.MsgType, 1711);
    ASSERT_DOUBLE_EQ(current.SamplesPerRow, 3.0);
    exp.writeExcelRow(slot, OleDate::fromParts(2026, 12, 14, 9, 5, 7), msg);
    exp.closeExcelFile();

    const auto lines = splitLines(testutil::readFile(path("A6121314.txt")));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Ceilometer Measurement data profile in the Excel suitable format (comma as column separator)");
    EXPECT_EQ(lines[1], "The unit of the data is [100000*srad*km]^-1");
    EXPECT_EQ(lines[2], "File created: 14.12.2026 09:30:00");
    const auto a = splitFields(lines[3]);
    const auto b = splitFields(lines[4]);
    const auto row = splitFields(lines[5]);
    ASSERT_EQ(a.size(), 8u + 771u);
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 12),
              (std::vector<std::string>{"", "", "Status", "Height1", "Height2", "Height3", "Sig. Sum", "Feets", "0",
                                        "33", "66", "98"}));
    EXPECT_EQ(a.back(), "25262");
    ASSERT_EQ(b.size(), a.size());
    EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 11),
              (std::vector<std::string>{"", "", "", "Feets", "Feets", "Feets", "", "Meters", "0", "10", "20"}));
    EXPECT_EQ(b.back(), "7700");
    ASSERT_EQ(row.size(), 8u + 771u);
    EXPECT_EQ(row[0], "14-Dec");
    EXPECT_EQ(row[1], "09:05:07");
    EXPECT_EQ(row[2], mid(msg, params.PosDetectionStatus, 1));
    EXPECT_EQ(row[3], mid(msg, params.PosHeight1, 5));
    EXPECT_EQ(row[4], mid(msg, params.PosHeight2, 5));
    EXPECT_EQ(row[5], mid(msg, params.PosHeight3, 5));
    EXPECT_EQ(row[7], "");
    for (int i = 0; i <= 770; ++i) ASSERT_EQ(row[8 + static_cast<size_t>(i)], std::to_string(slot.Profile[i])) << i;
    EXPECT_EQ(lines[6], "-File Closed: 14.12.2026 09:30:00");
    EXPECT_FALSE(menus.mnuExcel);
}

TEST(ExportPieces, LastIndexAndSampleRangeByKind) {
    GraphState g;
    g.BackRowLow = 4;
    g.BackRowHigh = 200;
    InstrumentParams p;
    p.ProfileSamples = 1540;
    struct Case {
        int16_t kind;
        int last;
    };
    for (const Case& c : std::vector<Case>{{1711, 770}, {1714, 770}, {1721, 770}, {1724, 770}, {1712, 385},
                                           {1722, 385}, {1713, 1500}, {1723, 1500}, {1716, 1540}, {1726, 1540},
                                           {1715, 0}, {1718, 0}, {1725, 0}, {1728, 0}, {16, 200}, {99, 200},
                                           {-1, 200}}) {
        EXPECT_EQ(exportLastIndex(c.kind, g.BackRowHigh), c.last) << c.kind;
        const ExportRange r = exportSampleRange(c.kind, g, p);
        EXPECT_EQ(r.first, 4) << c.kind;
        EXPECT_EQ(r.last, c.last) << c.kind;
    }
    // A hand-edited range reaches neither below the first sample nor past
    // the samples the type decodes, nor past the profile.
    g.BackRowLow = -30;
    g.BackRowHigh = 30000;
    p.ProfileSamples = 751;
    EXPECT_EQ(exportSampleRange(16, g, p).first, 0);
    EXPECT_EQ(exportSampleRange(16, g, p).last, 751);
    EXPECT_EQ(exportSampleRange(1726, g, p).last, 751);
    p.ProfileSamples = 30000;
    EXPECT_EQ(exportSampleRange(16, g, p).last, 2048);
    // Kinds with last index 0 export sample 0 only from row 0.
    g.BackRowLow = 0;
    EXPECT_EQ(exportSampleRange(1725, g, p).last - exportSampleRange(1725, g, p).first, 0);
}

// A field copied from the message is a value only while it stays within its
// line and holds nothing a spreadsheet takes for a separator or a quote; a
// field that does not is written empty, never cut into another value.
TEST(ExportPieces, FieldsFromTheMessageNeverBreakTheRow) {
    InstrumentParams p;
    p.PosDetectionStatus = 2;
    p.PosHeight1 = 4;
    p.PosHeight2 = 10;
    p.PosHeight3 = 16;
    p.PosSignalSum = 22;
    ProfileRecord slot;
    const ExportRange none{0, -1};
    const struct {
        std::string height1, signalSum;  // as they stand in the message
        std::string fieldOut, sumOut;    // as the row carries them
    } cases[] = {
        {"06720", "101", "06720", "101"},
        {"/////", "  B", "/////", "  B"},
        {"  120", " 03", "  120", " 03"},
        {"5\r\n8 ", "\n", "", ""},   // across a line end; the message's last LF
        {"123\r\n", "1\r\n", "", ""},
        {"12,34", ",01", "", ""},
        {"\"\"\"\"\"", "!\"!", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height1);
        const std::string message = "\x01" "3 " + c.height1 + " 00100 00200 " + c.signalSum;
        ASSERT_EQ(mid(message, 22, 3), c.signalSum);
        std::string row;
        appendExportRow(row, message, OleDate::fromParts(2026, 12, 14, 9, 5, 7), 61, p, slot, none);
        ASSERT_GE(row.size(), 2u);
        EXPECT_EQ(row.substr(row.size() - 2), "\r\n");
        const auto fields = splitFields(row.substr(0, row.size() - 2));
        EXPECT_EQ(fields, (std::vector<std::string>{"14-Dec", "09:05:07", "3", c.fieldOut, "00100", "00200",
                                                    c.sumOut, ""}));
    }
}

TEST(ExportPieces, FileNameFromTheFilesOwnName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/A6121314.DAT", "/data/A6121314.txt"},
        {"/home/u/.local/x.DAT", "/home/u/.local/x.txt"},  // the folder's dot does not count
        {"/home/u/.local/x", "/home/u/.local/x.txt"},      // no dot in the name
        {"/d.d/archive.tar.DAT", "/d.d/archive.txt"},      // the first dot of the name
        {"x.DAT", "x.txt"},
        {"log1", "log1.txt"},
        {"/q/Q.txt", "/q/Q.txt"},  // the plain rule; the export picks another name (below)
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(exportFileName(in), out) << in;
}

TEST_F(ExportTest, NeverAppendsToTheFileBeingPlayed) {
    const std::string quorvel = path("Q.txt");
    testutil::writeFile(quorvel, "=114:20:05\r\nABC\r\n\r\n");
    startExport(quorvel);
    EXPECT_EQ(exp.fileName(), path("Q-export.txt"));
    EXPECT_EQ(testutil::readFile(quorvel), "=114:20:05\r\nABC\r\n\r\n");
    exp.closeExcelFile();

    // A selection whose later file has the export's name keeps it untouched too.
    playback.OfflineFiles = {dir.path().toStdString(), "A.DAT", "A.txt"};
    playback.OfflineFileCount = 3;
    playback.OfflineFileName = path("A.DAT");
    testutil::writeFile(path("A.txt"), "keep");
    menus.mnuExcel = false;
    exp.mnuExcelClick();
    EXPECT_EQ(exp.fileName(), path("A-export.txt"));
    exp.closeExcelFile();
    EXPECT_EQ(testutil::readFile(path("A.txt")), "keep");
}

TEST_F(ExportTest, QuorvelStampSignalSumOffsetsAndMissingPositions) {
    // A made-up message with a letter per position, so that every field
    // shows where it was taken from.
    const std::string letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string msg;
    for (std::size_t i = 0; i < 200; ++i) msg += letters[i % letters.size()];
    auto row = [&](int16_t kind, OleDate stamp) {
        std::string out;
        ProfileRecord slot;
        appendExportRow(out, msg, stamp, kind, params, slot, ExportRange{});
        return splitFields(out.substr(0, out.size() - 2));
    };
    const OleDate quorvelStamp{(14 * 3600 + 20 * 60 + 5) / kSecondsPerDay};
    const auto q = row(1726, quorvelStamp);
    EXPECT_EQ(q[0], "      ");
    EXPECT_EQ(q[1], "14:20:05");
    EXPECT_EQ(q.size(), 8u);

    const OleDate dated = OleDate::fromParts(2026, 3, 1, 0, 0, 0);
    // The signal sum field sits at 92 in NX29 messages, 82 in KR30 ones.
    EXPECT_EQ(row(1726, dated)[6], mid(msg, 92 + 42, 3));
    EXPECT_EQ(row(1725, dated)[6], mid(msg, 92 + 37, 3));
    EXPECT_EQ(row(1716, dated)[6], mid(msg, 92, 3));
    useType(kKR30);
    EXPECT_EQ(row(16, dated)[6], mid(msg, 82, 3));
    EXPECT_EQ(row(16, dated)[0], "1-Mar");

    // A model without a field (position 0) gets an empty field, not the
    // message's first characters.
    params.PosHeight3 = 0;
    params.PosSignalSum = 0;
    const auto empty = row(1726, dated);
    EXPECT_EQ(empty[5], "");
    EXPECT_EQ(empty[6], "");
}

TEST_F(ExportTest, MenuRefusedWithThePortOpenAndBlocksAppendedPerSwitching) {
    menus.mnuOpenPort = true;
    exp.mnuExcelClick();
    EXPECT_FALSE(menus.mnuExcel);
    EXPECT_EQ(boxes, std::vector<std::string>{kExcelOfflineOnlyText});
    EXPECT_EQ(exp.ExcelFileNum, 0);

    // Checked without an off-line file: nothing is created until one opens.
    menus.mnuOpenPort = false;
    exp.mnuExcelClick();
    EXPECT_TRUE(menus.mnuExcel);
    EXPECT_EQ(exp.ExcelFileNum, 0);
    exp.mnuExcelClick();
    EXPECT_FALSE(menus.mnuExcel);

    // Off and on again for the same file: a new block after the trailer.
    startExport(path("B.DAT"));
    exp.mnuExcelClick();
    clock.advanceSeconds(60);
    exp.mnuExcelClick();
    exp.closeExcelFile();
    const auto lines = splitLines(testutil::readFile(path("B.txt")));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "-File Closed: 14.12.2026 09:30:00");
    EXPECT_EQ(lines[6], "File created: 14.12.2026 09:31:00");
    EXPECT_EQ(lines[7], "-File Closed: 14.12.2026 09:31:00");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExportTest, CreationFailureIsReportedAndLeavesTheMenu) {
    playback.OfflineFileName = path("no/such/folder/A.DAT");
    menus.mnuFileOpen = true;
    exp.mnuExcelClick();
    EXPECT_EQ(exp.ExcelFileNum, 0);
    EXPECT_TRUE(menus.mnuExcel);
    EXPECT_EQ(errors, std::vector<int>{kErrPathNotFound});
    // No file, no rows, no failure.
    sim::MessageOptions o;
    const std::string msg = sim::buildMessage(kNX29, 1726, o);
    exp.writeExcelRow(decoded(msg), clock.now(), msg);
    EXPECT_EQ(errors.size(), 1u);
}

// A named pipe where the export file goes (with or without a reader) is
// refused at once, like a file that cannot be created: no export, not a byte
// into the pipe.
TEST_F(ExportTest, APipeAtTheExportPathIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(path("P.txt").c_str(), 0600), 0);
    for (bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader" : "no reader");
        errors.clear();
        menus.mnuExcel = false;
        const int fd = reader ? ::open(path("P.txt").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        playback.OfflineFileName = path("P.DAT");
        menus.mnuFileOpen = true;
        exp.mnuExcelClick();
        EXPECT_EQ(exp.ExcelFileNum, 0);
        EXPECT_FALSE(exp.fileOpen());
        EXPECT_EQ(errors, std::vector<int>{kErrBadFileMode});
        if (fd >= 0) {
            char b;
            EXPECT_LE(::read(fd, &b, 1), 0) << "the export went into the pipe";
            ::close(fd);
        }
    }
}

// No file number left: the design's own box, not the error box.
TEST_F(ExportTest, NoFileNumberLeftShowsItsOwnBox) {
    playback.OfflineFileName = path("N.DAT");
    menus.mnuFileOpen = true;
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    exp.mnuExcelClick();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(exp.ExcelFileNum, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{kExcelCreateFailedText});
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExportTest, FailedRowIsReportedOnceClosesTheFileAndUnchecksTheMenu) {
    sim::MessageOptions o;
    const std::string msg = sim::buildMessage(kNX29, 1726, o);
    const ProfileRecord slot = decoded(msg);
    std::string header;
    {
        testutil::FileSizeLimit limit(4000);  // the header fits, a row of 1541 samples does not
        startExport(path("F.DAT"));
        header = testutil::readFile(path("F.txt"));
        exp.writeExcelRow(slot, clock.now(), msg);
        exp.writeExcelRow(slot, clock.now(), msg);
    }
    EXPECT_EQ(errors, std::vector<int>{kErrDiskFull});
    EXPECT_FALSE(menus.mnuExcel);
    EXPECT_EQ(menuChanges, 1);
    EXPECT_EQ(exp.ExcelFileNum, 0);
    EXPECT_FALSE(exp.fileOpen());
    // Whole rows or none, and no trailer after the failure.
    EXPECT_EQ(testutil::readFile(path("F.txt")), header);
    exp.closeExcelFile();
    EXPECT_EQ(testutil::readFile(path("F.txt")), header);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ExportTest, AMissingWindowHookIsAConstructionError) {
    const std::vector<std::pair<std::function<void(ExportHooks&)>, std::string>> cases = {
        {[](ExportHooks& h) { h.showMessage = nullptr; }, "showMessage"},
        {[](ExportHooks& h) { h.showError = nullptr; }, "showError"},
        {[](ExportHooks& h) { h.menuStateChanged = nullptr; }, "menuStateChanged"},
    };
    for (const auto& [unset, name] : cases) {
        ExportHooks h = hooks();
        unset(h);
        try {
            ExcelExport other(settings, params, current, graph, menus, playback, clock, h);
            ADD_FAILURE() << name << " unset was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// Off-line playback with the export on, headless: every played message is a
// row whose samples are the message's decoded profile; stepping back writes
// nothing; leaving off-line mode closes the file.
TEST(ExportPlayback, PlaybackWritesOneRowPerMessageWithItsDecodedProfile) {
    testutil::PlaybackRig rig;
    const Settings& settings = rig.settings;
    const InstrumentParams& params = rig.params;
    GraphState& graph = rig.graph;
    graph.BackRowLow = 2;
    graph.BackRowHigh = 514;
    const OleDate t0 = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
    std::vector<std::string> messages;
    std::string log = headerLines(t0);
    for (int i = 0; i < 12; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        // Two kinds, so the rows differ in width as the headings allow.
        messages.push_back(sim::buildMessage(kNX29, i < 8 ? 1726 : 1723, o));
        log += logRecord(addSeconds(t0, 15LL * i), messages.back());
    }
    rig.write("P.DAT", log + trailerLine(t0));

    rig.menus.mnuExcel = true;  // checked before the file is opened
    rig.pb.openSelection(rig.path("P.DAT"));
    rig.pb.stepBackOffline();
    rig.pb.stepBackOffline();
    rig.pb.closeOfflineFile();
    EXPECT_FALSE(rig.menus.mnuExcel);
    EXPECT_TRUE(rig.errors.empty());

    const auto lines = splitLines(testutil::readFile(rig.path("P.txt")));
    ASSERT_EQ(lines.size(), 3u + 2u + messages.size() + 1u);
    EXPECT_EQ(splitFields(lines[3]).size(), 8u + 1539u);  // samples 2 .. 1540
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto fields = splitFields(lines[5 + i]);
        const Identification id = identifyMessage(messages[i], kNX29, settings.Start_Of_Information, 1.0);
        std::array<int32_t, kProfileEntries> profile{};
        ASSERT_TRUE(decodeProfile(id.dataPart, profile, id.kind, kNX29, params.ProfileSamples));
        const int last = exportLastIndex(id.kind, graph.BackRowHigh);
        ASSERT_EQ(fields.size(), 8u + static_cast<size_t>(last - 1)) << i;
        EXPECT_EQ(fields[1], formatTime(addSeconds(t0, 15LL * static_cast<long long>(i))));
        for (int k = 2; k <= last; ++k)
            ASSERT_EQ(fields[8 + static_cast<size_t>(k - 2)], std::to_string(profile[static_cast<size_t>(k)]))
                << "message " << i << " sample " << k;
    }
    EXPECT_EQ(lines.back().rfind("-File Closed: ", 0), 0u);
}

// A sky-condition message of the older family (id 61, no profile) puts the
// signal sum's position on the message's own line end. Played with the export
// on, every row still stays on one line under the heading's columns, and the
// fields that are values come through as they are.
TEST(ExportPlayback, EveryRowIsOneLineWithTheHeadingsColumns) {
    const std::string body = "61\x02\r\n10 06720 ///// ///// 00000000\r\n  8 067  0 ///  0 ///  0 ///  0 ///\r\n\x03\r\n";
    const struct {
        int16_t type;
        std::string skyMessage;
    } cases[] = {{kKR90, "\x01KR190" + body}, {kKR30, "\x01KR130" + body}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        testutil::PlaybackRig rig(c.type);
        const OleDate t0 = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
        std::vector<std::string> messages;
        for (int kind : {15, 61, 15}) {
            sim::MessageOptions o;
            o.seed = static_cast<uint32_t>(messages.size() + 1);
            messages.push_back(sim::buildMessage(c.type, kind, o));
            ASSERT_FALSE(messages.back().empty());
        }
        messages.insert(messages.begin() + 1, c.skyMessage);
        std::string log = headerLines(t0);
        for (std::size_t i = 0; i < messages.size(); ++i)
            log += logRecord(addSeconds(t0, 15LL * static_cast<long long>(i)), messages[i]);
        rig.write("K.DAT", log + trailerLine(t0));

        rig.menus.mnuExcel = true;
        rig.pb.openSelection(rig.path("K.DAT"));
        rig.pb.closeOfflineFile();
        EXPECT_TRUE(rig.errors.empty());

        const std::string text = testutil::readFile(rig.path("K.txt"));
        const auto lines = splitLines(text);
        ASSERT_EQ(lines.size(), 3u + 2u + messages.size() + 1u);
        for (const auto& line : lines) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        }
        const std::size_t columns = splitFields(lines[3]).size();
        ASSERT_GT(columns, 8u);
        EXPECT_EQ(splitFields(lines[4]).size(), columns);
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(splitFields(lines[5 + i]).size(), columns) << "row " << i;
        const auto sky = splitFields(lines[6]);
        EXPECT_EQ(std::vector<std::string>(sky.begin() + 2, sky.begin() + 8),
                  (std::vector<std::string>{"1", "06720", "/////", "/////", "", ""}));
    }
}

// The samples a row must carry for a played message: its profile decoded
// afresh into an empty destination, as the row's heading range reads it.
std::array<int32_t, kProfileEntries> ownProfile(int16_t type, const std::string& message, int16_t profileSamples,
                                                int16_t startOfInformation) {
    std::string buffer;
    const std::string_view text = identificationText(type, message, buffer);
    const Identification id = identifyMessage(text, type, startOfInformation, 1.0);
    std::array<int32_t, kProfileEntries> profile{};
    decodeProfile(id.dataPart, profile, id.kind, type, profileSamples);
    return profile;
}

// A message whose profile cannot be decoded is drawn as missing data and
// playback goes on; its ring slot still holds the samples of the message that
// used it thirty messages earlier (from the failing sample on). Its row keeps
// its own date, time, status, heights and signal sum and the heading's
// columns, with every sample field empty; the rows around it are untouched.
TEST(ExportPlayback, AnUndecodableProfileExportsItsRowWithEmptySamples) {
    testutil::PlaybackRig rig;
    rig.graph.BackRowLow = 0;
    const InstrumentParams& p = rig.params;
    const OleDate t0 = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
    constexpr std::size_t kBad = 35;  // message 36: the ring has wrapped
    std::vector<std::string> messages;
    std::string log = headerLines(t0);
    for (std::size_t i = 0; i < 40; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        messages.push_back(sim::buildMessage(kNX29, 1726, o));
        if (i == kBad) {
            // A sample a hundred or so into the profile line that is no number.
            std::string& bad = messages.back();
            std::size_t line = 0, longest = 0;
            for (std::size_t at = 0; at < bad.size();) {
                const std::size_t end = std::min(bad.find("\r\n", at), bad.size());
                if (end - at > longest) longest = end - at, line = at;
                at = end + 2;
            }
            ASSERT_GT(longest, 1000u);
            bad.replace(line + 500, 5, "zzzzz");
        }
        log += logRecord(addSeconds(t0, 15LL * static_cast<long long>(i)), messages.back());
    }
    rig.write("U.DAT", log + trailerLine(t0));

    rig.menus.mnuExcel = true;
    rig.pb.openSelection(rig.path("U.DAT"));
    ASSERT_EQ(rig.pb.state().OfflineMsgNumber, 40);
    rig.pb.closeOfflineFile();
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(rig.boxes, std::vector<std::string>{kEndOfFileText});

    const auto lines = splitLines(testutil::readFile(rig.path("U.txt")));
    ASSERT_EQ(lines.size(), 3u + 2u + messages.size() + 1u);
    const std::size_t columns = splitFields(lines[3]).size();
    ASSERT_EQ(columns, 8u + 1541u);  // samples 0 .. 1540
    ASSERT_EQ(splitFields(lines[4]).size(), columns);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const std::string& msg = messages[i];
        const auto fields = splitFields(lines[5 + i]);
        ASSERT_EQ(fields.size(), columns);
        const OleDate stamp = addSeconds(t0, 15LL * static_cast<long long>(i));
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 8),
                  (std::vector<std::string>{formatDayMonth(stamp), formatTime(stamp),
                                            mid(msg, p.PosDetectionStatus, 1), mid(msg, p.PosHeight1, 5),
                                            mid(msg, p.PosHeight2, 5), mid(msg, p.PosHeight3, 5),
                                            mid(msg, p.PosSignalSum + 42, 3), ""}));
        if (i == kBad) {
            for (std::size_t k = 8; k < columns; ++k) ASSERT_EQ(fields[k], "") << "sample " << k - 8;
            continue;
        }
        const auto profile = ownProfile(kNX29, msg, p.ProfileSamples, rig.settings.Start_Of_Information);
        for (std::size_t k = 0; k <= 1540; ++k)
            ASSERT_EQ(fields[8 + k], std::to_string(profile[k])) << "sample " << k;
    }
}

// A row carries only the samples the message's own decode wrote (an entry
// its kind never writes reads 0, as in a fresh ring); a field of a message
// that has no samples is empty, never the number an earlier message left in
// the ring slot. Each case plays thirty earlier messages first
// (export off), so every slot holds an earlier message's profile, then the
// message under test with the export on.
TEST(ExportPlayback, RowsCarryOnlyTheMessagesOwnSamples) {
    // A newer-family message that no kind fits: its id made unknown.
    auto unknownKind = [](std::string m) { return m.replace(7, 2, "77"); };
    const struct Case {
        const char* what;
        int16_t earlierType;
        int earlierKind;
        int16_t type;
        int kind;
        std::function<std::string(std::string)> change;  // made of the built message
        int16_t backRowLow, backRowHigh;
        int16_t expectKind;
        int ownLast;  // the last sample with a number; -1 none
    } cases[] = {
        {"a raw message writes no profile", kKR90, 46, kKR90, 99, nullptr, 0, 751, 99, -1},
        {"a raw message writes no profile", kKR30, 23, kKR30, 99, nullptr, 0, 255, 99, -1},
        {"a raw message writes no profile", kKR15, 4, kKR15, 99, nullptr, 0, 128, 99, -1},
        // Its own 128 cloud cells; entry 128 reads as in a fresh ring (0).
        {"the cloud bitmap, then a fresh ring's 0", kKR90, 46, kKR15, 4, nullptr, 0, 128, 4, 128},
        {"the cloud bitmap, then a fresh ring's 0", kKR15, 4, kKR15, 3, nullptr, 100, 128, 3, 128},
        // As before: these write every sample of the range themselves.
        {"no profile, sample 0 from its first line", kNX29, 1726, kNX29, 1725, nullptr, 0, 514, 1725, 0},
        {"not identified: zeros by its layout", kNX29, 1726, kNX29, 1726, unknownKind, 0, 514, -1, 514},
        {"sixteen lines, zeros above them", kKR90, 46, kKR90, 15, nullptr, 0, 751, 15, 751},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(c.type) + " kind " + std::to_string(c.kind));
        testutil::PlaybackRig rig(c.earlierType);
        const OleDate t0 = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
        std::string earlier = headerLines(t0);
        for (int i = 0; i < kRingSlots; ++i) {
            sim::MessageOptions o;
            o.seed = static_cast<uint32_t>(i + 1);
            const std::string m = sim::buildMessage(c.earlierType, c.earlierKind, o);
            ASSERT_FALSE(m.empty());
            earlier += logRecord(addSeconds(t0, 15LL * i), m);
        }
        rig.write("E.DAT", earlier + trailerLine(t0));
        rig.pb.openSelection(rig.path("E.DAT"));
        ASSERT_EQ(rig.pb.state().OfflineMsgNumber, kRingSlots);
        rig.pb.closeOfflineFile();
        if (c.type != c.earlierType) rig.useType(c.type);  // as the type dialog leaves the ring

        sim::MessageOptions o;
        o.seed = 99;
        std::string msg = sim::buildMessage(c.type, c.kind, o);
        ASSERT_FALSE(msg.empty());
        if (c.change) msg = c.change(msg);
        const OleDate stamp = addSeconds(t0, 3600);
        rig.write("M.DAT", headerLines(stamp) + logRecord(stamp, msg) + trailerLine(stamp));
        rig.graph.BackRowLow = c.backRowLow;
        rig.graph.BackRowHigh = c.backRowHigh;
        rig.menus.mnuExcel = true;
        rig.pb.openSelection(rig.path("M.DAT"));
        ASSERT_EQ(rig.current.MsgType, c.expectKind);
        rig.pb.closeOfflineFile();
        EXPECT_TRUE(rig.errors.empty());

        const auto lines = splitLines(testutil::readFile(rig.path("M.txt")));
        ASSERT_EQ(lines.size(), 3u + 2u + 1u + 1u);
        const ExportRange range = exportSampleRange(c.expectKind, rig.graph, rig.params);
        const std::size_t columns = 8u + static_cast<std::size_t>(range.last - range.first + 1);
        EXPECT_EQ(splitFields(lines[3]).size(), columns);
        const auto fields = splitFields(lines[5]);
        ASSERT_EQ(fields.size(), columns);
        EXPECT_EQ(fields[0], formatDayMonth(stamp));
        EXPECT_EQ(fields[1], formatTime(stamp));
        const auto profile = ownProfile(c.type, msg, rig.params.ProfileSamples, rig.settings.Start_Of_Information);
        int wrong = -1;  // the first sample field that is not as it should be
        for (int k = range.first; k <= range.last && wrong < 0; ++k) {
            const std::string want = k <= c.ownLast ? std::to_string(profile[static_cast<std::size_t>(k)]) : "";
            if (fields[8 + static_cast<std::size_t>(k - range.first)] != want) wrong = k;
        }
        EXPECT_EQ(wrong, -1) << "sample " << wrong << " reads \""
                             << (wrong < 0 ? "" : fields[8 + static_cast<std::size_t>(wrong - range.first)]) << "\"";
    }
}

// With the default range a KR15 row reaches entry 128, the one above the 128
// cloud cells, which no KR15 message writes: it reads "0", as a fresh ring
// holds it, also after another model's file filled every ring slot before the
// type was changed (its profiles reach far past 128). A raw message's row
// keeps its sample fields empty; the cloud cells are the message's own.
TEST(ExportPlayback, AKR15RowReadsZeroAboveTheCloudCellsAfterAnyEarlierFile) {
    const struct {
        const char* what;
        int16_t earlierType;
        int earlierKind;  // 0: no earlier file
    } cases[] = {
        {"a fresh program", kKR15, 0},
        {"after a KR15 file", kKR15, 4},
        {"after an NX29 file", kNX29, 1726},
        {"after a KR90 file", kKR90, 46},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::PlaybackRig rig(c.earlierType);
        const OleDate t0 = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
        if (c.earlierKind != 0) {
            std::string earlier = headerLines(t0);
            for (int i = 0; i < kRingSlots; ++i) {
                sim::MessageOptions o;
                o.seed = static_cast<uint32_t>(i + 1);
                earlier += logRecord(addSeconds(t0, 15LL * i), sim::buildMessage(c.earlierType, c.earlierKind, o));
            }
            rig.write("E.DAT", earlier + trailerLine(t0));
            rig.pb.openSelection(rig.path("E.DAT"));
            ASSERT_EQ(rig.pb.state().OfflineMsgNumber, kRingSlots);
            rig.pb.closeOfflineFile();
        }
        if (c.earlierType != kKR15) {
            bool stale = false;
            for (int i = 0; i < kRingSlots; ++i) stale = stale || rig.ring.slot(i).Profile[128] != 0;
            ASSERT_TRUE(stale) << "the earlier file left nothing at entry 128 to be taken for KR15's";
        }
        // As start-up or the instrument type dialog leaves the graphs.
        rig.useType(kKR15);
        resetGraphsToType(rig.params, rig.settings, rig.graph, rig.history, rig.ring, [] {});
        ASSERT_EQ(exportSampleRange(4, rig.graph, rig.params).last, 128) << "the default range ends at 128";

        std::vector<std::string> messages;
        std::string file = headerLines(t0);
        const int kinds[] = {4, 3, 99};
        for (int i = 0; i < 2 * kRingSlots; ++i) {
            sim::MessageOptions o;
            o.seed = static_cast<uint32_t>(100 + i);
            o.layers = std::vector<sim::CloudLayer>{{1500.0 + 40.0 * i, 6}, {5200.0 - 30.0 * i, 3}};
            messages.push_back(sim::buildMessage(kKR15, kinds[i % 3], o));
            file += logRecord(addSeconds(t0, 3600 + 12LL * i), messages.back());
        }
        rig.write("K.DAT", file + trailerLine(t0));
        rig.menus.mnuExcel = true;
        rig.pb.openSelection(rig.path("K.DAT"));
        ASSERT_EQ(rig.pb.state().OfflineMsgNumber, 2 * kRingSlots);
        rig.pb.closeOfflineFile();
        EXPECT_TRUE(rig.errors.empty());

        const auto lines = splitLines(testutil::readFile(rig.path("K.txt")));
        ASSERT_EQ(lines.size(), 3u + 2u + messages.size() + 1u);
        const ExportRange range = exportSampleRange(4, rig.graph, rig.params);
        const std::size_t columns = 8u + static_cast<std::size_t>(range.last - range.first + 1);
        ASSERT_EQ(splitFields(lines[3]).size(), columns);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE("message " + std::to_string(i + 1) + ", kind " + std::to_string(kinds[i % 3]));
            const auto fields = splitFields(lines[5 + i]);
            ASSERT_EQ(fields.size(), columns);
            const auto profile = ownProfile(kKR15, messages[i], rig.params.ProfileSamples,
                                            rig.settings.Start_Of_Information);
            std::string wrong;
            for (int k = range.first; k <= range.last && wrong.empty(); ++k) {
                const std::string& got = fields[8 + static_cast<std::size_t>(k - range.first)];
                const std::string want = kinds[i % 3] == 99 ? ""
                                         : k == 128           ? "0"
                                                              : std::to_string(profile[static_cast<std::size_t>(k)]);
                if (got != want) wrong = "entry " + std::to_string(k) + " reads \"" + got + "\", not \"" + want + "\"";
            }
            EXPECT_EQ(wrong, "");
        }
    }
}

// Plays a small log file with the export on and leaves the export in
// $TMPDIR (default /tmp) for a look by eye. Not part of the test run:
//   test_files --gtest_also_run_disabled_tests --gtest_filter='*LookAtAnExport*'
TEST(ExportPlayback, DISABLED_LookAtAnExport) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp ? tmp : "/tmp");
    testutil::PlaybackRig rig;
    rig.graph.BackRowLow = 0;
    const OleDate t0 = OleDate::fromParts(2026, 12, 14, 12, 0, 0);
    std::string log = headerLines(t0);
    for (int i = 0; i < 5; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        log += logRecord(addSeconds(t0, 15LL * i), sim::buildMessage(kNX29, 1726, o));
    }
    testutil::writeFile(folder + "/nubiron-export.DAT", log + trailerLine(t0));
    std::remove((folder + "/nubiron-export.txt").c_str());
    rig.menus.mnuExcel = true;
    rig.pb.openSelection(folder + "/nubiron-export.DAT");
    rig.pb.closeOfflineFile();
    EXPECT_TRUE(rig.errors.empty());
}

}  // namespace
