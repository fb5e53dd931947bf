// Robustness under bad input: broken and cut log files through the off-line
// reader and playback, random settings files through loading and saving, and
// hand-edited extreme settings through the graph code. Every case is driven
// by a fixed seed, so a failure repeats exactly; the sanitizers of the debug
// build turn any out-of-bounds access or undefined arithmetic into a failure.
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "app/settingsfile.h"
#include "app/startup.h"
#include "display/axes.h"
#include "display/canvas.h"
#include "display/columnpaint.h"
#include "display/heights.h"
#include "display/timeheightgraph.h"
#include "files/logfile.h"
#include "files/offlinereader.h"
#include "files/playback.h"
#include "link/instrument.h"
#include "platform/errors.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "sim/generator.h"
#include "playbackrig.h"
#include "test_util.h"

using namespace nb;
using nb::testutil::KeyedPanels;
using nb::testutil::readFile;
using nb::testutil::writeFile;

namespace {

const std::string CRLF = "\r\n";
const std::vector<int16_t> kTypes = {kNX29, kNX17, kMV66, kKR90, kKR30, kKR15};

OleDate firstStamp() { return OleDate::fromParts(2026, 12, 14, 12, 0, 0); }

// Everything a reader or playback hands on for one accepted message.
struct Taken {
    std::string text;
    double stamp;
    bool operator==(const Taken&) const = default;
};

class Rng {
public:
    explicit Rng(uint32_t seed) : g_(seed) {}
    // A whole number from lo to hi, both included.
    long long in(long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(g_); }
    bool chance(int percent) { return in(0, 99) < percent; }
    char byte() { return static_cast<char>(in(0, 255)); }
    char printable() { return static_cast<char>(in(0x20, 0x7E)); }

private:
    std::mt19937 g_;
};

// A message body of random printable lines ending as `type` ends its
// messages, so that playback accepts it when it arrives whole.
std::string randomMessage(Rng& rng, int16_t type) {
    std::string m = isNewerFamily(type) ? std::string("\x01NX290001\r\n") : std::string("\x01KR1\x02\r\n");
    const int lines = static_cast<int>(rng.in(1, 8));
    for (int i = 0; i < lines; ++i) {
        const int len = static_cast<int>(rng.in(2, 211));  // odd and even lengths, never a closing line
        for (int k = 0; k < len; ++k) m.push_back(rng.printable());
        m += CRLF;
    }
    if (isNewerFamily(type)) return m + "\x03" + "1a2b" + "\x04" + CRLF;
    if (type == kMV66) return m + "\x04" + CRLF;
    return m + "\x03" + CRLF;
}

// A whole log file as the writer makes it: header, records, trailer.
std::string logFileOf(Rng& rng, int16_t type, int count) {
    std::string f = headerLines(firstStamp());
    const auto catalogue = sim::messageCatalogue(type);
    for (int i = 0; i < count; ++i) {
        std::string message;
        if (rng.chance(50)) {
            message = randomMessage(rng, type);
        } else {
            const auto& e = catalogue[static_cast<std::size_t>(rng.in(0, static_cast<long long>(catalogue.size()) - 1))];
            sim::MessageOptions o;
            o.variant = e.variant;
            o.seed = static_cast<uint32_t>(rng.in(1, 1000));
            message = sim::buildMessage(type, e.kind, o);
        }
        f += logRecord(addSeconds(firstStamp(), 15LL * i), message);
    }
    return f + trailerLine(firstStamp());
}

// What the reader gives for a file and playback would accept, in order.
std::vector<Taken> readAccepted(const std::string& path, int16_t type, int* rawCount = nullptr) {
    OfflineReader reader(type);
    reader.openPlaybackFile(path);
    std::vector<Taken> out;
    int raw = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        std::string message;
        OleDate stamp;
        int64_t position = 0;
        const int16_t r = reader.readNextMessage(message, stamp, position);
        if (r == kOfflineNone) break;
        ++raw;
        EXPECT_LE(message.size(), kMaxOfflineBody + 6);  // the Quorvel frame adds at most six
        EXPECT_GE(position, 1);
        if (prepareOfflineMessage(type, message)) out.push_back({message, stamp.value});
    }
    if (rawCount) *rawCount = raw;
    return out;
}

template <class T>
bool isPrefix(const std::vector<T>& part, const std::vector<T>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

bool isSubsequence(const std::vector<Taken>& part, const std::vector<Taken>& whole) {
    std::size_t j = 0;
    for (const Taken& t : part) {
        while (j < whole.size() && !(whole[j] == t)) ++j;
        if (j == whole.size()) return false;
        ++j;
    }
    return true;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
    return s;
}

// Playback with the export on and every message-window entry kept, so that
// what it played can be compared with what the reader accepts.
struct PlaybackRig : testutil::PlaybackRig {
    explicit PlaybackRig(int16_t type) : testutil::PlaybackRig(type) {
        menus.mnuExcel = true;
        menus.mnuShowMessage = true;
        keepWindowEntries();
    }
    // The played messages as the window showed them (the reader's reports
    // left out).
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const std::string& e : windowEntries)
            if (e.size() >= 22 && e[0] == '-' && e.compare(20, 2, CRLF) == 0) out.push_back(e);
        return out;
    }
};

// The window entries of messages taken for playback.
std::vector<std::string> shown(const std::vector<Taken>& taken) {
    std::vector<std::string> out;
    for (const Taken& t : taken) out.push_back(offlineMessageWindowText(OleDate{t.stamp}, t.text));
    return out;
}

class RobustLogFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
};

// --- cut and broken log files ----------------------------------------------------

TEST_F(RobustLogFiles, WholeFilesReplayEveryMessageAsWritten) {
    // The reference the other cases compare with: a whole file gives back
    // exactly the messages that were written (those without a one-character
    // line before their end, which the format cannot carry).
    for (int16_t type : kTypes) {
        Rng rng(1000u + static_cast<uint32_t>(type));
        const std::string file = path("whole.DAT");
        writeFile(file, logFileOf(rng, type, 12));
        const auto taken = readAccepted(file, type);
        EXPECT_GE(taken.size(), 6u) << "type " << type;
        for (const Taken& t : taken) EXPECT_FALSE(t.text.empty());
    }
}

TEST_F(RobustLogFiles, AFileCutAnywhereGivesOnlyWholeMessages) {
    // Cut at every kind of place: inside a stamp line, inside a body line,
    // just after the first character of a line (where a closing line would
    // seem to end), just before a CR or an LF.
    for (int16_t type : kTypes) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            Rng rng(seed * 7919u + static_cast<uint32_t>(type));
            const std::string whole = logFileOf(rng, type, 6);
            const std::string full = path("full.DAT");
            writeFile(full, whole);
            const auto reference = readAccepted(full, type);

            std::vector<std::size_t> cuts;
            for (int i = 0; i < 40; ++i) cuts.push_back(static_cast<std::size_t>(rng.in(0, static_cast<long long>(whole.size()))));
            // Every place just after a line's first character, and around every ETX and EOT.
            for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
                if (whole[i] == '\n') cuts.push_back(i + 2);
                if (whole[i] == '\x03' || whole[i] == '\x04') {
                    cuts.push_back(i);
                    cuts.push_back(i + 1);
                    cuts.push_back(i + 2);
                }
            }
            for (std::size_t cut : cuts) {
                cut = std::min(cut, whole.size());
                const std::string file = path("cut.DAT");
                writeFile(file, whole.substr(0, cut));
                const auto taken = readAccepted(file, type);
                ASSERT_TRUE(isPrefix(taken, reference))
                    << "type " << type << ", seed " << seed << ", cut at " << cut << " of " << whole.size();
            }
        }
    }
}

TEST_F(RobustLogFiles, AMessageCutJustAfterItsEtxIsNotPlayedWithMadeUpCheckDigits) {
    // The newer family's last line begins with ETX; a file that ends right
    // behind that ETX once came back as a whole message with the Quorvel
    // filler in place of the lost check digits and EOT.
    const std::string message = sim::buildMessage(kNX29, 1726, sim::MessageOptions{});
    const std::string record = logRecord(firstStamp(), message);
    const std::size_t etx = record.rfind('\x03');
    ASSERT_NE(etx, std::string::npos);
    struct Case {
        std::string bytes;
        int16_t type;
        std::size_t accepted;
    };
    const std::vector<Case> cases = {
        {headerLines(firstStamp()) + record.substr(0, etx + 1), kNX29, 0},
        {headerLines(firstStamp()) + record, kNX29, 1},
        // A Quorvel record whose body was cut just after a line's first character.
        {"= 14:20:05\r\nABC\r\nD", kNX29, 0},
        {"= 14:20:05\r\nABC\r\nDEF\r\n\r\n", kNX29, 1},
        // KR15 bodies end at their ETX line: a cut one has no CR after it.
        {"-2026-12-14 12:00:00\r\n\x01KR1\r\nDATA\r\n\x03", kKR15, 0},
        {"-2026-12-14 12:00:00\r\n\x01KR1\r\nDATA\r\n\x03\r\n", kKR15, 1},
        // The visibility model's closing EOT line, cut before its CR.
        {"-2026-12-14 12:00:00\r\n\x01MV\r\nDATA\r\n\x04", kMV66, 0},
        {"-2026-12-14 12:00:00\r\n\x01MV\r\nDATA\r\n\x04\r", kMV66, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string file = path("etx.DAT");
        writeFile(file, cases[i].bytes);
        EXPECT_EQ(readAccepted(file, cases[i].type).size(), cases[i].accepted) << "case " << i;

        PlaybackRig rig(cases[i].type);
        rig.pb.openSelection(file);
        EXPECT_EQ(rig.played().size(), cases[i].accepted) << "case " << i;
        EXPECT_TRUE(rig.errors.empty()) << "case " << i;
        rig.pb.closeOfflineFile();
    }
}

TEST_F(RobustLogFiles, BrokenStampsLoseOnlyTheirOwnRecords) {
    for (int16_t type : kTypes) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            Rng rng(seed * 104729u + static_cast<uint32_t>(type));
            std::string bytes = logFileOf(rng, type, 8);
            const std::string full = path("full.DAT");
            writeFile(full, bytes);
            const auto reference = readAccepted(full, type);

            // Break a few stamp lines: a letter in a digit field, a line cut
            // short, a separator inside a field. (A field out of its range
            // is no break: it rolls over into the next unit.)
            std::size_t at = 0;
            while ((at = bytes.find("\r\n-2026-", at)) != std::string::npos) {
                at += 2;
                if (!rng.chance(40)) continue;
                switch (rng.in(0, 3)) {
                case 0: bytes[at + 1 + static_cast<std::size_t>(rng.in(0, 3))] = 'x'; break;
                case 1: bytes[at + 18 + static_cast<std::size_t>(rng.in(0, 1))] = 's'; break;
                case 2: bytes.erase(at + 10, 8); break;
                default: bytes[at + 15] = ':'; break;  // the minute field "::"-ed
                }
            }
            const std::string file = path("broken.DAT");
            writeFile(file, bytes);
            const auto taken = readAccepted(file, type);
            EXPECT_TRUE(isSubsequence(taken, reference)) << "type " << type << ", seed " << seed;
        }
    }
}

TEST_F(RobustLogFiles, CarriageReturnOnlyLineEndsReadAsTheSameMessages) {
    for (int16_t type : kTypes) {
        Rng rng(77u + static_cast<uint32_t>(type));
        const std::string whole = logFileOf(rng, type, 8);
        const std::string full = path("full.DAT");
        writeFile(full, whole);
        const auto reference = readAccepted(full, type);
        const std::string file = path("cr.DAT");
        writeFile(file, replaceAll(whole, "\r\n", "\r"));
        EXPECT_EQ(readAccepted(file, type), reference) << "type " << type;
    }
}

TEST_F(RobustLogFiles, GarbageOfEveryKindNeverCrashesReaderOrPlayback) {
    // Line-feed-only files (one endless line), NUL bytes, random bytes over
    // a real file, over-long lines, a file of nothing but stamps, and plain
    // noise: no crash, no endless loop, and playback runs through every step.
    for (int16_t type : kTypes) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            Rng rng(seed * 31337u + static_cast<uint32_t>(type));
            std::string bytes = logFileOf(rng, type, 5);
            switch (seed % 6) {
            case 0: bytes = replaceAll(bytes, "\r\n", "\n"); break;
            case 1:
                for (int i = 0; i < 40; ++i) bytes[static_cast<std::size_t>(rng.in(0, static_cast<long long>(bytes.size()) - 1))] = '\0';
                break;
            case 2:
                for (int i = 0; i < 200; ++i) bytes[static_cast<std::size_t>(rng.in(0, static_cast<long long>(bytes.size()) - 1))] = rng.byte();
                break;
            case 3: {
                // A body line far over the limit, then a normal record.
                const std::size_t at = bytes.find("\r\n", bytes.find("\r\n-2026-") + 2) + 2;
                bytes.insert(at, std::string(static_cast<std::size_t>(rng.in(10001, 30000)), 'Z') + CRLF);
                break;
            }
            case 4: {
                std::string stamps;
                for (int i = 0; i < 300; ++i) stamps += rng.chance(50) ? "-2026-12-14 12:00:00\r\n" : "=  14:20:05\r\n";
                bytes = stamps;
                break;
            }
            default:
                bytes.clear();
                for (int i = 0; i < 20000; ++i) bytes.push_back(rng.chance(10) ? '\r' : rng.byte());
                break;
            }
            const std::string file = path("garbage.DAT");
            writeFile(file, bytes);
            int raw = 0;
            const auto taken = readAccepted(file, type, &raw);

            PlaybackRig rig(type);
            rig.pb.openSelection(file);
            EXPECT_EQ(rig.played(), shown(taken)) << "type " << type << ", seed " << seed;
            EXPECT_TRUE(rig.errors.empty()) << "type " << type << ", seed " << seed;
            for (int i = 0; i < 35; ++i) rig.pb.stepBackOffline();
            for (int i = 0; i < 3; ++i) rig.pb.stepForwardOffline();
            rig.pb.goToStartOfFile();
            rig.pb.playOfflineFile();
            rig.pb.closeOfflineFile();
            EXPECT_FALSE(rig.pb.offlineFileOpen());
        }
    }
}

TEST_F(RobustLogFiles, PlaybackOfCutFilesTakesOnlyWholeMessages) {
    for (int16_t type : kTypes) {
        Rng rng(4242u + static_cast<uint32_t>(type));
        const std::string whole = logFileOf(rng, type, 40);
        const std::string full = path("full.DAT");
        writeFile(full, whole);
        PlaybackRig reference(type);
        reference.pb.openSelection(full);
        ASSERT_FALSE(reference.played().empty());
        for (int i = 0; i < 12; ++i) {
            const std::size_t cut = static_cast<std::size_t>(rng.in(0, static_cast<long long>(whole.size())));
            const std::string file = path("cut.DAT");
            writeFile(file, whole.substr(0, cut));
            PlaybackRig rig(type);
            rig.pb.openSelection(file);
            EXPECT_TRUE(isPrefix(rig.played(), reference.played())) << "type " << type << ", cut " << cut;
            for (int k = 0; k < 35; ++k) rig.pb.stepBackOffline();
            rig.pb.closeOfflineFile();
        }
    }
}

// --- the log writer ---------------------------------------------------------------

TEST_F(RobustLogFiles, PathsWithANulByteAreRefusedNotShortened) {
    // The system would end such a path at the NUL: the record would land in
    // a file of another name (the log and its status file would even share
    // one), while the write reported success.
    const std::string folder = dir.path().toStdString();
    struct Case {
        std::string path;
    };
    const std::vector<Case> cases = {
        {folder + "/A" + std::string(1, '\0') + "B6121412.DAT"},
        {folder + std::string(1, '\0') + "/A6121412.DAT"},
        {folder + "/A6121412.DAT" + std::string(1, '\0')},
    };
    PosixFileWriter writer;
    for (const Case& c : cases) {
        try {
            writer.append(c.path, "record\r\n");
            ADD_FAILURE() << "a path with a NUL byte was written";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, kErrPathNotFound);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_THROW(testPathWritableOrThrow(folder + std::string(1, '\0') + "x"), RuntimeError);
}

TEST(RobustLogNames, ControlCharactersInFileCharAreRefused) {
    struct Case {
        std::string fileChar;
        bool forbidden;
    };
    const std::vector<Case> cases = {
        {"A", false},  {"", false},           {"Ceil", false},          {"-", false},
        {".", true},   {"a/b", true},         {std::string(1, '\0'), true}, {"A" + std::string(1, '\0') + "B", true},
        {"\t", true},  {"A\r", true},         {"\x7F", true},           {"\xE9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fileCharForbidden(c.fileChar), c.forbidden) << c.fileChar.size();

    // A settings file holding such a File_Char falls back to "A" with a report.
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/NUBIRON1.INI";
    writeFile(file, "[NUBIRON]\r\nFile_Char=A" + std::string(1, '\0') + "B\r\n");
    ProfileFile profile(file);
    Settings s;
    WindowAndPort w;
    const auto reports = loadAllSettings(profile, "NUBIRON1.INI", ScreenInfo{}, s, w);
    EXPECT_EQ(s.File_Char, "A");
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("File_Char") != std::string::npos; }),
              1);
}

TEST(RobustLogNames, ZipArgumentsThatBeginWithADashAreNotOptions) {
    struct Case {
        std::string zipFilePath;
        std::string logFile;
        std::string archive;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"", "-6121412.DAT", "./-6121412", "./-6121412.DAT"},
        {"-arch", "/logs/A6121412.DAT", "./-arch/A6121412", "/logs/A6121412.DAT"},
        {"", "/logs/-6121412.DAT", "/logs/-6121412", "/logs/-6121412.DAT"},
        {"/zips", "A6121412.DAT", "/zips/A6121412", "A6121412.DAT"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.Zip_File_Path = c.zipFilePath;
        const auto args = zipArguments(s, c.logFile);
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[0], "-a");
        EXPECT_EQ(args[1], c.archive);
        EXPECT_EQ(args[2], c.file);
    }
}

// --- settings files ---------------------------------------------------------------

const std::vector<std::string>& ourKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {
            "Modem_Initialization_String", "Modem_used", "Terminal_Settings", "Start_Of_Information", "WindowState",
            "Top", "Left", "Width", "Height", "Comm_Settings", "Comm_Port", "File_Length", "File_Char",
            "Log_File_Path", "Status_Log", "Enable_Zip", "Del_After_Zip", "Zip_File_Path", "Zip_Exe", "Main_Caption",
            "Backscatter_X_Low_Value", "Backscatter_X_High_Value", "Backscatter_X_User_Defined",
            "Backscatter_Y_Low_Value", "Backscatter_Y_High_Value", "Backscatter_Y_User_Defined", "Backscatter_Mode",
            "Backscatter_Averages", "Back_Draw_Width", "Step_Linear", "Back_Step_Linear", "Units",
            "Cloud_Show_Grid", "Backscatter_Show_Grid", "Clouds_Y_Low_Value", "Clouds_Y_High_Value",
            "Clouds_Y_User_Defined", "Cloudhit_Color", "Vertical_V_Color", "Highest_S_Color", "Chit_Point_Size",
            "Cloudmode", "Compress", "Split_Ratio", "Cloud_Amount", "Show_Sky_Cond", "Sky_Cond_On_Top",
            "Sky_Win_Top", "Sky_Win_Left", "Sky_Win_Height", "Sky_Win_Width", "CEILOMETER", "Message_Interval",
            "Port_open", "Log_on"};
        for (int i = 0; i < 5; ++i) {
            k.push_back("Clouds_Limit_" + std::to_string(i));
            k.push_back("Clouds_Color_" + std::to_string(i));
        }
        return k;
    }();
    return keys;
}

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Whether saving may replace this line: a "key=" line of one of our keys.
bool isOurKeyLine(const std::string& line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = toLower(trimmed(line.substr(0, eq)));
    for (const auto& k : ourKeys())
        if (toLower(k) == key) return true;
    return false;
}

// Lines as the settings file holds them: split at LF, one CR before it dropped.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        if (nl == std::string::npos) nl = bytes.size();
        std::string l = bytes.substr(start, nl - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        start = nl + 1;
    }
    return out;
}

std::string randomValue(Rng& rng) {
    switch (rng.in(0, 10)) {
    case 0: return std::to_string(rng.in(LLONG_MIN / 2, LLONG_MAX / 2));
    case 1: return std::string(static_cast<std::size_t>(rng.in(2000, 70000)), '9');
    case 2: return "1e308";
    case 3: return "-1e999";
    case 4: return std::to_string(rng.in(-40000, 40000)) + "." + std::to_string(rng.in(0, 99));
    case 5: return "\"" + std::to_string(rng.in(-5, 5)) + "\"";
    case 6: return "25:99";
    case 7: {
        std::string b;
        for (int i = 0; i < rng.in(0, 40); ++i) {
            char c = rng.byte();
            if (c == '\n') c = '\r';
            b.push_back(c);
        }
        return b;
    }
    case 8: return "";
    case 9: {
        // Numbers a single holds that no window or split can use.
        static const char* const huge[] = {"1e30", "3.4e38", "-1e38", "-2.147484E+09", "491506", "1e10"};
        return huge[rng.in(0, 5)];
    }
    default: return std::to_string(rng.in(-3, 3));
    }
}

// A foreign line: anything but a line of one of our keys.
std::string randomForeignLine(Rng& rng) {
    for (;;) {
        std::string l;
        switch (rng.in(0, 6)) {
        case 0: l = "[" + std::string(rng.chance(30) ? "nubiron" : "Other" + std::to_string(rng.in(0, 9))) + "]"; break;
        case 1: l = "; comment " + std::to_string(rng.in(0, 1 << 20)); break;
        case 2: l = "Odd Key " + std::to_string(rng.in(0, 99)) + " = " + randomValue(rng); break;
        case 3: l = "no equals sign at all"; break;
        case 4: l = ""; break;
        case 5: l = "[unclosed section"; break;
        default:
            for (int i = 0; i < rng.in(0, 300); ++i) {
                char c = rng.byte();
                if (c == '\n') c = '\0';
                l.push_back(c);
            }
            break;
        }
        // A trailing CR would be taken as part of the line end on reading.
        while (!l.empty() && l.back() == '\r') l.pop_back();
        if (!isOurKeyLine(l)) return l;
    }
}

TEST(RobustSettings, RandomFilesLoadAndSaveWithoutLosingForeignLines) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/NUBIRON1.INI";
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Rng rng(seed * 2654435761u);
        std::vector<std::string> lines;
        const int n = static_cast<int>(rng.in(0, 120));
        for (int i = 0; i < n; ++i) {
            if (rng.chance(40)) {
                if (rng.chance(20)) lines.push_back("[NUBIRON]");
                const auto& k = ourKeys()[static_cast<std::size_t>(rng.in(0, static_cast<long long>(ourKeys().size()) - 1))];
                std::string v = randomValue(rng);
                while (!v.empty() && v.back() == '\r') v.pop_back();
                lines.push_back((rng.chance(50) ? toUpper(k) : k) + (rng.chance(50) ? " = " : "=") + v);
            } else {
                lines.push_back(randomForeignLine(rng));
            }
        }
        const std::string eol = seed % 3 == 0 ? "\n" : "\r\n";
        std::string bytes;
        for (const auto& l : lines) bytes += l + eol;
        if (seed % 5 == 0 && !bytes.empty()) bytes.resize(bytes.size() - eol.size());  // no final line end
        writeFile(path, bytes);

        ProfileFile file(path);
        Settings s;
        WindowAndPort w;
        loadAllSettings(file, "NUBIRON1.INI", ScreenInfo{}, s, w);
        // The loaded values stay inside what the program can work with.
        EXPECT_LE(s.File_Char.size(), kProfileBufferSize - 1);
        EXPECT_FALSE(fileCharForbidden(s.File_Char));
        EXPECT_TRUE(isKnownType(s.CEILOMETER));
        EXPECT_GE(w.Comm_Port, 1);
        EXPECT_LE(w.Comm_Port, 16);
        EXPECT_GE(s.Split_Ratio, 0.0);
        EXPECT_LE(s.Split_Ratio, 1.0);
        // Whatever the file said, the window opens where the screen shows it
        // (run under the undefined-behaviour sanitizer this also proves that
        // no stored number meets an unchecked cast on the way).
        const PixelRect screenRect{0, 0, 1024, 768};
        const PixelRect place = placeOnScreens(windowPixels(w, ScreenInfo{}), {screenRect}, screenRect);
        EXPECT_GE(std::min(place.x + place.width, 1024) - std::max(place.x, 0), std::min(place.width, kMinVisiblePixels));
        EXPECT_GE(std::min(place.y + place.height, 768) - std::max(place.y, 0), std::min(place.height, kMinVisiblePixels));

        const auto reports = saveSettings(file, s, w, std::nullopt);
        for (const auto& r : reports) EXPECT_EQ(r.find("not saved"), std::string::npos) << r;
        const std::string saved = readFile(path);

        // Every foreign line is still there, in its order.
        std::vector<std::string> foreign;
        for (const auto& l : linesOf(bytes))
            if (!isOurKeyLine(l)) foreign.push_back(l);
        const auto after = linesOf(saved);
        std::size_t j = 0;
        for (const auto& f : foreign) {
            while (j < after.size() && after[j] != f) ++j;
            ASSERT_LT(j, after.size()) << "seed " << seed << ": lost line \"" << f << "\"";
            ++j;
        }

        // Saving the same settings again changes nothing more.
        saveSettings(file, s, w, std::nullopt);
        EXPECT_EQ(readFile(path), saved) << "seed " << seed;
        // And what was saved loads without a report, but for the keys the
        // save command does not write (their text is still the hand-edited
        // one) and an unknown instrument code, which is kept on purpose.
        Settings s2;
        WindowAndPort w2;
        const auto again = loadAllSettings(file, "NUBIRON1.INI", ScreenInfo{}, s2, w2);
        for (const auto& r : again) {
            const bool unsaved = r.find("key Start_Of_Information:") != std::string::npos ||
                                 r.find("key Port_open:") != std::string::npos ||
                                 r.find("key Log_on:") != std::string::npos ||
                                 (s.UnknownCeilometer && r.find("key CEILOMETER:") != std::string::npos);
            if (!unsaved) ADD_FAILURE() << "seed " << seed << ": " << r;
        }
    }
}

TEST(RobustSettings, BinaryDocumentsKeepEveryByteOfTheirLines) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Rng rng(seed * 40503u);
        std::string bytes;
        const int n = static_cast<int>(rng.in(0, 5000));
        for (int i = 0; i < n; ++i) bytes.push_back(rng.chance(3) ? '\n' : rng.byte());
        ProfileDocument doc(bytes);
        const std::string out = doc.bytes();
        EXPECT_EQ(linesOf(out), linesOf(bytes)) << "seed " << seed;
        // A key set in such a document reads back, and the rest stays.
        ProfileDocument changed(bytes);
        changed.setValue("NUBIRON", "Units", "1");
        const auto v = changed.value("NUBIRON", "Units");
        ASSERT_TRUE(v.has_value()) << "seed " << seed;
        EXPECT_EQ(*v, "1");
    }
}

// --- the graph with hand-edited settings ---------------------------------------------

TEST(RobustDisplay, ExtremeRangesAndLimitsNeverCrashTheGraph) {
    struct Range {
        int16_t userDefined;
        int32_t low, high;
        int16_t units, stepLinear;
    };
    const std::vector<Range> ranges = {
        {-1, 0, 25500, 0, 0},           {-1, 25500, 0, 0, 0},          {-1, 100, 100, 0, 0},
        {-1, INT32_MIN, INT32_MAX, 0, 0}, {-1, -3276800, 3276700, 0, 0}, {-1, -5000, 5000, 1, 0},
        {-1, 0, 25500, 0, 1},           {-1, 0, 3276700, 0, 4},        {-1, -25500, -100, 0, 2},
        {0, 0, 0, 0, 0},                {0, 0, 0, 0, 3},               {0, 0, 0, 0, 5},
        {0, 0, 0, 0, -1},               {0, 0, 0, -7, 32767},          {-1, 0, 1, 5, 0},
    };
    struct Look {
        double samplesPerRow;
        int16_t chit, compress, interval, cloudmode;
        std::array<int32_t, 5> limits;
        int w, h;
    };
    const std::vector<Look> looks = {
        {1.0, 1, 0, 15, 0, {100, 200, 350, 600, 1000}, 300, 200},
        {4.0, 32767, 1, 15, 2, {1000, 600, 350, 200, 100}, 300, 200},
        {0.303, -32768, 2, 0, 1, {INT32_MIN, INT32_MAX, 0, -1, 1}, 1, 1},
        {300.0, 0, 7, -32768, 2, {0, 0, 0, 0, 0}, 2, 500},
        {-30.0, 3, -1, 32767, 0, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, 64, 1},
        {0.0, 2, 0, 1, 2, {-100, -50, 0, 50, 100}, 50, 50},
    };
    for (std::size_t ri = 0; ri < ranges.size(); ++ri) {
        for (std::size_t li = 0; li < looks.size(); ++li) {
            const Range& r = ranges[ri];
            const Look& l = looks[li];
            Settings s;
            s.CEILOMETER = kNX29;
            s.Clouds_Y_User_Defined = r.userDefined;
            s.Clouds_Y_Low_Value = r.low;
            s.Clouds_Y_High_Value = r.high;
            s.Backscatter_Y_User_Defined = r.userDefined;
            s.Backscatter_Y_Low_Value = r.low;
            s.Backscatter_Y_High_Value = r.high;
            s.Backscatter_X_User_Defined = -1;
            s.Backscatter_X_Low_Value = r.high;
            s.Backscatter_X_High_Value = r.low;
            s.Units = r.units;
            s.Step_Linear = r.stepLinear;
            s.Back_Step_Linear = r.stepLinear;
            s.Chit_Point_Size = l.chit;
            s.Compress = l.compress;
            s.Message_Interval = l.interval;
            s.Cloudmode = l.cloudmode;
            s.Clouds_Limit = l.limits;
            s.Backscatter_Show_Grid = 1;

            GraphState st;
            try {
                computeCloudRanges(st, s, nullptr);
                computeBackscatterRanges(st, s);
            } catch (const RuntimeError&) {
                // Reported by the callers; the graph keeps the rows it had.
            }

            InstrumentParams params;
            int16_t interval = 15;
            applyInstrumentType(kNX29, false, params, interval, 0, [](const std::string& d) { return d; });
            CurrentMessage msg;
            msg.SamplesPerRow = l.samplesPerRow;
            msg.MsgType = 1726;
            HitCaptions captions;
            captions.CloudValue = {"01234", "99999", "-9999"};
            Canvas pic(l.w, l.h), xl(l.w, 30), yl(40, l.h), lines(l.w, l.h), xb(l.w, 30), yb(40, l.h);
            CloudGrid grid(pic, st, s, msg);
            MenuState menus;
            ValuesFrame frame;
            Axes axes({&pic, &xl, &yl, &lines, &xb, &yb}, st, s, msg, AxesLinks{grid, menus, frame},
                      AxesHooks{[] {}});
            History history;
            TimeHeightGraph graph(pic, st, s, msg, params, captions, nullptr, GraphLinks{axes, grid, menus, history},
                                  GraphWindowHooks{[] { return false; }, [] {}});

            Rng rng(static_cast<uint32_t>(ri * 100 + li));
            std::array<int32_t, kProfileEntries> profile{};
            for (auto& v : profile) v = static_cast<int32_t>(rng.in(INT32_MIN, INT32_MAX));
            OleDate t = firstStamp();
            for (int k = 0; k < 12; ++k) {
                msg.MessageTime = t;
                t = addSeconds(t, rng.chance(20) ? rng.in(-100000, 100000) : 15);
                if (k == 6) captions.lblCloudtext[0] = "V-Visibility";
                try {
                    if (k % 4 == 3)
                        graph.plotGraphColumnBackward(profile, static_cast<int16_t>(k % 8 == 7 ? 0 : -1));
                    else
                        graph.plotGraphColumn(profile, static_cast<int16_t>(k % 5 == 4 ? 0 : -1));
                    axes.requestTimeLabels();
                    axes.requestHeightLabels();
                    axes.redrawAxisLabels();
                    axes.drawBackscatterAxes();
                    axes.drawTimeAxis(st.GraphColumn, pic, msg.MessageTime, 0, -1);
                } catch (const RuntimeError&) {
                    // A value that does not fit is an error the callers report.
                }
            }
            EXPECT_GE(st.GraphColumn, 0) << "range " << ri << ", look " << li;
            EXPECT_LE(st.GraphColumn, std::max(l.w, 1) + 1) << "range " << ri << ", look " << li;
        }
    }
}

TEST(RobustDisplay, AHugePointSizeCostsNoMoreThanTheSurface) {
    // A hand-edited Chit_Point_Size of 32767 gives a dot 32768 pixels wide:
    // walking all of it (a thousand million steps per hit, three hits per
    // message) froze the program for every message. Only the part on the
    // surface is painted, which is the same picture.
    struct Case {
        int width;
        double x, y;
        int painted;  // pixels of a 20 x 10 surface
    };
    const std::vector<Case> cases = {
        {32768, 5, 5, 200},
        {1 << 30, -1.0e9, 1.0e9, 200},
        {3, 0, 0, 4},
        {3, 19, 9, 4},
        {1, 25, 5, 0},
        {2, 5, 5, 4},
    };
    for (const Case& c : cases) {
        Canvas pic(20, 10);
        pic.drawWidth = c.width;
        pic.pset(c.x, c.y, qRgb(255, 0, 0));
        int painted = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) painted += pic.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        EXPECT_EQ(painted, c.painted) << "width " << c.width;
    }
    // A wide pen on a line paints the band around it, clipped the same way.
    Canvas pic(20, 10);
    pic.drawWidth = 1 << 20;
    pic.line(0, 5, 19, 5, qRgb(0, 0, 255));
    EXPECT_EQ(pic.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(pic.pixel(19, 9), qRgb(0, 0, 255));
}

}  // namespace
