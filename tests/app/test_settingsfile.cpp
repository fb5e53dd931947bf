/*
 * Tests the settings file: single-value conversions, reading an INI file into Settings and
 * WindowAndPort, writing them back, and restoring defaults. The fixture writes text to
 * NUBIRON1.INI in a fresh temporary folder and loads it with loadAllSettings, which fills the
 * fixture's s and w in place and returns the reports. Save tests either write through ProfileFile
 * and read the bytes back with the helpers below, or write into a ProfileDocument and query it by
 * section and key.
 */
#include "app/settingsfile.h"
#include "app/startup.h"
#include "files/windowtitle.h"
#include "link/instrument.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <sstream>

namespace nb {
namespace {

using testutil::readFile;
using testutil::writeFile;

// Splits file bytes into lines, dropping one trailing carriage return per line so CRLF and LF
// files compare alike. A final newline adds no empty line, and empty input gives an empty vector.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::istringstream in(bytes);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The keys a first save writes, in the order it writes them. The preservation test also uses this
// list to tell the settings' own lines from everything else in the file.
const std::vector<std::string> kSaveOrder = {
    "WindowState", "Width", "Height", "Top", "Left", "Comm_Settings", "Comm_Port", "File_Length", "File_Char",
    "Status_Log", "Log_File_Path", "Enable_Zip", "Del_After_Zip", "Zip_File_Path", "Zip_Exe",
    "Backscatter_X_Low_Value", "Backscatter_X_High_Value", "Backscatter_X_User_Defined", "Backscatter_Y_Low_Value",
    "Backscatter_Y_High_Value", "Backscatter_Y_User_Defined", "Backscatter_Mode", "Backscatter_Averages",
    "Back_Draw_Width", "Step_Linear", "Back_Step_Linear", "Units", "Cloud_Show_Grid", "Backscatter_Show_Grid",
    "Clouds_Y_Low_Value", "Clouds_Y_High_Value", "Clouds_Y_User_Defined", "Modem_Initialization_String",
    "Message_Interval", "CEILOMETER", "Modem_used", "Clouds_Limit_0", "Clouds_Limit_1", "Clouds_Limit_2",
    "Clouds_Limit_3", "Clouds_Limit_4", "Clouds_Color_0", "Clouds_Color_1", "Clouds_Color_2", "Clouds_Color_3",
    "Clouds_Color_4", "Cloudhit_Color", "Vertical_V_Color", "Highest_S_Color", "Chit_Point_Size", "Cloudmode",
    "Compress", "Split_Ratio", "Cloud_Amount", "Show_Sky_Cond", "Sky_Cond_On_Top", "Sky_Win_Top", "Sky_Win_Left",
    "Sky_Win_Height", "Sky_Win_Width"};

// Returns the text before the first '=', so "Units=1" gives "Units". Section headers and comments
// without '=' give an empty string, which matches no key.
std::string keyOfLine(const std::string& l) {
    const auto eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(0, eq);
}

// The temporary folder is removed with the fixture. The INI file does not exist until load writes
// it, so a test that loads without writing sees no file at all.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("NUBIRON1.INI").toStdString();
    }
    // The name passed here is the one reports quote. s and w keep what earlier loads set, so
    // looping tests must reset them first.
    std::vector<std::string> load(const std::string& content) {
        writeFile(path, content);
        return loadAllSettings(ProfileFile(path), "NUBIRON1.INI", screen, s, w);
    }
    QTemporaryDir dir;
    std::string path;
    ScreenInfo screen;
    Settings s;
    WindowAndPort w;
};

// --- value conversions ----------------------------------------------------------

TEST(SettingsConversion, Int16RoundsHalfEvenAndRefusesWhatDoesNotFit) {
    // A nullopt in want means the text is refused. 2.5 gives 2 and 3.5 gives 4 (half to even),
    // surrounding blanks are accepted, and a comma or trailing letters are refused.
    const struct {
        const char* text;
        std::optional<int16_t> want;
    } cases[] = {
        {"2.5", 2}, {"3.5", 4}, {" -7 ", -7}, {"32767", 32767}, {"-32768", -32768},
        {"40000", std::nullopt}, {"-32769", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"1,5", std::nullopt}, {"12abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(convertInt16(c.text), c.want) << '"' << c.text << '"';
    // 40000 is past the int16 range but fits int32. 3000000000 is above 2147483647, so it is
    // refused.
    EXPECT_EQ(convertInt32("40000"), 40000);
    EXPECT_EQ(convertInt32("16776960"), 16776960);
    EXPECT_EQ(convertInt32("3000000000"), std::nullopt);
}

TEST(SettingsConversion, FileLengthReadsAsTimeOfDayAndWritesHourColonMinutes) {
    // The text is read as a fraction of a day: "6:00" is 6/24 = 0.25 and "1:30" is 1.5/24. An hour
    // of 24, a minute of 60, or a missing colon is refused.
    const struct {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {"06:00", 0.25}, {"6:00", 0.25}, {"6:0", 0.25}, {"23:59:59", 86399 / 86400.0}, {"1:30", 1.5 / 24},
        {"24:00", std::nullopt}, {"6", std::nullopt}, {"", std::nullopt}, {"6:60", std::nullopt}, {"ab", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = convertTime(c.text);
        // ASSERT here, so a case whose presence is wrong stops before want is dereferenced.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-9) << c.text;
        }
    }
    EXPECT_EQ(formatFileLength(0.25), "6:00");
    // 86399/86400 is 23:59:59; the seconds are dropped rather than rounded up to "24:00".
    EXPECT_EQ(formatFileLength(86399 / 86400.0), "23:59");
    EXPECT_EQ(formatFileLength(1.0 / 24), "1:00");
}

TEST(SettingsConversion, SinglesAreWrittenWithSevenDigitsAtMost) {
    // Whole values have no decimal point, and 2/3 is cut to seven significant digits. Negative
    // zero prints as "0", and exponents use a capital E.
    EXPECT_EQ(formatSingle(9600), "9600");
    EXPECT_EQ(formatSingle(0.5), "0.5");
    EXPECT_EQ(formatSingle(1234.5), "1234.5");
    EXPECT_EQ(formatSingle(2.0 / 3.0), "0.6666667");
    EXPECT_EQ(formatSingle(-0.0), "0");
    // Beyond single precision: shown as it is, never narrowed to float.
    EXPECT_EQ(formatSingle(1e300), "1E+300");
}

// Each case is read as the interval divided by compress + 1, with a floor of 15. For example 135 /
// 3 = 45, 30 / 2 = 15, and 12 is raised to 15. 61 / 2 = 30.5 gives 30 and 63 / 2 = 31.5 gives 32,
// both half to even. A compress of 7 leaves 40 undivided.
TEST(SettingsConversion, MessageIntervalIsSavedPerMessageAndAtLeast15) {
    const struct {
        int16_t inMemory, compress, want;
    } cases[] = {
        {30, 1, 15}, {12, 0, 15}, {60, 0, 60}, {45, 2, 15}, {135, 2, 45}, {61, 1, 30}, {63, 1, 32}, {40, 7, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageIntervalForFile(c.inMemory, c.compress), c.want) << c.inMemory << " / " << c.compress;
}

// The ratio is stored as tenths: 0.25 → 2.5 → 2 and 0.75 → 7.5 → 8 (half to even), and 0.02 → 0.
// Values above 1 give 10, negatives give 0, and NaN gives 5.
TEST(SettingsConversion, SplitRatioIsSavedInTenthsRoundedHalfEven) {
    const struct {
        double ratio;
        int16_t want;
    } cases[] = {{0.5, 5},  {0.02, 0}, {0.25, 2}, {0.75, 8}, {1.0, 10},
                 {1e37, 10}, {-3, 0},   {std::numeric_limits<double>::quiet_NaN(), 5}};
    for (const auto& c : cases) EXPECT_EQ(splitRatioForFile(c.ratio), c.want) << c.ratio;
}

// --- reading ----------------------------------------------------------------------

TEST_F(SettingsFileTest, WithoutAFileEveryKeyTakesItsDefault) {
    // No file was written, so every key is missing, and missing keys are not reported.
    const auto errors = loadAllSettings(ProfileFile(path), "NUBIRON1.INI", screen, s, w);
    EXPECT_TRUE(errors.empty());
    // A default-constructed Settings supplies the expected arrays, so this test does not repeat
    // their values.
    const Settings d;
    EXPECT_EQ(s.Terminal_Settings, "ROZER.TRM");
    EXPECT_EQ(s.Start_Of_Information, 87);
    EXPECT_DOUBLE_EQ(s.File_Length, 0.25);
    EXPECT_EQ(s.File_Char, "A");
    EXPECT_EQ(s.Clouds_Limit, d.Clouds_Limit);
    EXPECT_EQ(s.Clouds_Color, d.Clouds_Color);
    EXPECT_EQ(s.HitColor, d.HitColor);
    EXPECT_DOUBLE_EQ(s.Split_Ratio, 0.5);
    EXPECT_EQ(s.CEILOMETER, 17);
    EXPECT_EQ(s.Message_Interval, 15);
    EXPECT_EQ(w.Comm_Settings, "19200,n,8,1");
    EXPECT_EQ(w.Comm_Port, 1);
    // Top and Left 0: three quarters of the screen, centred.
    EXPECT_FLOAT_EQ(w.Width, 11520);
    EXPECT_FLOAT_EQ(w.Left, 1920);
    // The sky window starts a quarter of the main window in.
    EXPECT_EQ(s.Sky_Win_Top, static_cast<int16_t>(w.Top + static_cast<long>(w.Height) / 4));
    EXPECT_EQ(s.Sky_Win_Left, static_cast<int16_t>(w.Left + static_cast<long>(w.Width) / 4));
}

TEST_F(SettingsFileTest, BadKeysAreReportedOnceTakeTheirDefaultAndLoadingGoesOn) {
    // The bad values are an empty Units, a non-numeric Compress, an int16 overflow, a time without
    // a colon, and an unknown ceilometer code.
    const auto errors = load(
        "[NUBIRON]\r\nUnits=\r\nCompress=abc\r\nBackscatter_Averages=40000\r\nFile_Length=0630\r\n"
        "Cloud_Amount=2\r\nLog_on=1\r\nCEILOMETER=42\r\n");
    ASSERT_EQ(errors.size(), 5u);
    // Reports follow the reader's key order, not the file's: File_Length is reported first, though
    // it is the fourth line.
    EXPECT_NE(errors[0].find("File_Length"), std::string::npos);
    EXPECT_NE(errors[1].find("Backscatter_Averages"), std::string::npos);
    EXPECT_NE(errors[2].find("Units"), std::string::npos);
    EXPECT_NE(errors[2].find("NUBIRON1.INI"), std::string::npos);
    EXPECT_NE(errors[3].find("Compress"), std::string::npos);
    EXPECT_NE(errors[4].find("CEILOMETER"), std::string::npos);
    EXPECT_EQ(s.Units, 0);
    EXPECT_EQ(s.Compress, 0);
    // Each bad key falls back to its default: Averages 5, File_Length 0.25, and CEILOMETER 17.
    EXPECT_EQ(s.Backscatter_Averages, 5);
    EXPECT_DOUBLE_EQ(s.File_Length, 0.25);
    EXPECT_EQ(s.CEILOMETER, 17);
    EXPECT_EQ(s.Cloud_Amount, 2);  // keys after the bad ones are still read
    EXPECT_EQ(s.Log_on, 1);
}

TEST_F(SettingsFileTest, ReadTimeSpecials) {
    // Split_Ratio=3 is tenths, so 0.3. Cloudmode goes to SavedCloudmode, and Clouds_Limit_2=2.5
    // rounds half to even to 2.
    const auto errors = load(
        "[NUBIRON]\r\nTop=150\r\nLeft=300\r\nWidth=8000\r\nHeight=6001\r\nSplit_Ratio=3\r\nCloudmode=2\r\n"
        "CEILOMETER=90\r\nCompress=1\r\nSky_Win_Left=77\r\nClouds_Limit_2=2.5\r\n");
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(w.Width, 8000);  // stored place kept
    EXPECT_NEAR(s.Split_Ratio, 0.3, 1e-6);
    EXPECT_EQ(s.SavedCloudmode, 2);
    EXPECT_EQ(s.Message_Interval, 120);  // 60 for this type, doubled by compression
    // Sky_Win_Top is absent, so it is computed as 150 + 6001/4 = 150 + 1500. The stored
    // Sky_Win_Left of 77 wins over the computed one.
    EXPECT_EQ(s.Sky_Win_Top, 150 + 6001 / 4);
    EXPECT_EQ(s.Sky_Win_Left, 77);
    EXPECT_EQ(s.Clouds_Limit[2], 2);
}

// Every single key ends up as an integer (window pixels, the split layout,
// the file's tenths): a value no integer of that use can hold takes the key's
// default with one report naming the key.
TEST_F(SettingsFileTest, WindowAndSplitValuesBeyondTheirRangeTakeTheirDefault) {
    // Each case gives the line under test, the key its single report must name, and the expected
    // place and split after loading.
    const struct {
        const char* line;
        const char* key;  // nullptr: taken without a report
        float top, left, width, height;
        double split;
    } cases[] = {
        {"Height=1e30", "Height", 150, 300, 8000, 7200, 0.5},
        {"Width=-1e30", "Width", 150, 300, 9600, 6000, 0.5},
        {"Left=1e30", "Left", 150, 0, 8000, 6000, 0.5},
        {"Left=-2.147484E+09", "Left", 150, 0, 8000, 6000, 0.5},
        {"Top=491506", "Top", 0, 300, 8000, 6000, 0.5},
        {"Top=-30000", nullptr, -30000, 300, 8000, 6000, 0.5},
        {"Split_Ratio=1e38", "Split_Ratio", 150, 300, 8000, 6000, 0.5},
        {"Split_Ratio=-1", "Split_Ratio", 150, 300, 8000, 6000, 0.5},
        {"Split_Ratio=10", nullptr, 150, 300, 8000, 6000, 1.0},
        {"Split_Ratio=0", nullptr, 150, 300, 8000, 6000, 0.0},
    };
    for (const auto& c : cases) {
        // The fixture's members survive between iterations, so both are reset for each case.
        s = Settings{};
        w = WindowAndPort{};
        // The case's line comes first: the first of two equal keys counts.
        const auto errors =
            load(std::string("[NUBIRON]\r\n") + c.line + "\r\nTop=150\r\nLeft=300\r\nWidth=8000\r\nHeight=6000\r\n");
        if (c.key) {
            ASSERT_EQ(errors.size(), 1u) << c.line;
            // The report must contain "key <name>:", which pins down its wording around the key.
            EXPECT_NE(errors[0].find(std::string("key ") + c.key + ":"), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << c.line << ": " << errors.front();
        }
        EXPECT_FLOAT_EQ(w.Top, c.top) << c.line;
        EXPECT_FLOAT_EQ(w.Left, c.left) << c.line;
        EXPECT_FLOAT_EQ(w.Width, c.width) << c.line;
        EXPECT_FLOAT_EQ(w.Height, c.height) << c.line;
        EXPECT_NEAR(s.Split_Ratio, c.split, 1e-7) << c.line;
    }
}

// Placement comes before the sky window's default, so a main window brought
// back onto the desktop also brings the sky window's first place with it.
TEST_F(SettingsFileTest, AStoredPlaceOffEveryScreenIsMovedBeforeTheSkyDefaultIsTaken) {
    // A single 1024×768 screen. Left=400000 twips lies far beyond it.
    screen.primary = {0, 0, 1024, 768};
    screen.screens = {screen.primary};
    const auto errors = load("[NUBIRON]\r\nTop=150\r\nLeft=400000\r\nWidth=6000\r\nHeight=4500\r\n");
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The 6000×4500-twip window is 400×300 pixels, so it is centred at (1024-400)/2 = 312 and
    // (768-300)/2 = 234 pixels, then multiplied by 15.
    EXPECT_FLOAT_EQ(w.Left, (1024 - 400) / 2 * 15);
    EXPECT_FLOAT_EQ(w.Top, (768 - 300) / 2 * 15);
    EXPECT_FLOAT_EQ(w.Width, 6000);
    // The sky default is taken from the moved Left, so it lands on the screen too.
    EXPECT_EQ(s.Sky_Win_Left, static_cast<int16_t>(w.Left + 6000 / 4));
    // On the screen, the stored twips stay exactly as they were.
    load("[NUBIRON]\r\nTop=151\r\nLeft=301\r\nWidth=6001\r\nHeight=4501\r\n");
    EXPECT_FLOAT_EQ(w.Top, 151);
    EXPECT_FLOAT_EQ(w.Left, 301);
    EXPECT_FLOAT_EQ(w.Width, 6001);
}

TEST_F(SettingsFileTest, SkyWindowDefaultsFromAHugeMainWindowAreReportedNotCast) {
    // SettingsReader is driven directly so that readGraphAndSky gets a placed window no load could
    // produce.
    writeFile(path, "[NUBIRON]\r\n");
    ProfileFile f(path);
    SettingsReader reader(f, "NUBIRON1.INI");
    WindowAndPort placed;
    placed.Top = 100;
    placed.Height = 3e38f;
    placed.Left = -3e38f;
    placed.Width = 400;
    reader.readGraphAndSky(s, placed);
    // Top + 3e38/4 and -3e38 + 400/4 fit no int16, so each sky key is set to 0 and reported once,
    // Top before Left.
    EXPECT_EQ(s.Sky_Win_Top, 0);
    EXPECT_EQ(s.Sky_Win_Left, 0);
    ASSERT_EQ(reader.errors().size(), 2u);
    EXPECT_NE(reader.errors()[0].find("Sky_Win_Top"), std::string::npos);
    EXPECT_NE(reader.errors()[1].find("Sky_Win_Left"), std::string::npos);
}

// Defaults by type: 90 gives 60, 15 gives 12, and 30, 29, 66 and 17 give 15. For 17 the 15 is
// multiplied by compress + 1 = 3, giving 45.
TEST_F(SettingsFileTest, MessageIntervalDefaultsFollowTheType) {
    const struct {
        const char* type;
        int16_t compress, want;
    } cases[] = {{"90", 0, 60}, {"30", 0, 15}, {"15", 0, 12}, {"17", 2, 45}, {"29", 0, 15}, {"66", 0, 15}};
    for (const auto& c : cases) {
        s = Settings{};
        load("[NUBIRON]\r\nCEILOMETER=" + std::string(c.type) + "\r\nCompress=" + std::to_string(c.compress) + "\r\n");
        EXPECT_EQ(s.Message_Interval, c.want) << c.type;
    }
}

TEST_F(SettingsFileTest, FileCharThatCouldLeaveTheLogFolderIsReplaced) {
    // Each of these holds a path separator, a parent step, a wildcard, a colon or a quote. Each
    // gives one report and falls back to "A".
    for (const char* bad : {"../x", "/", "a\\b", "*", ":", "\""}) {
        s = Settings{};
        const auto errors = load(std::string("[NUBIRON]\r\nFile_Char=") + bad + "\r\n");
        ASSERT_EQ(errors.size(), 1u) << bad;
        EXPECT_EQ(s.File_Char, "A") << bad;
    }
    // An empty File_Char is kept empty and is not reported.
    for (const char* good : {"B", "7", ""}) {
        s = Settings{};
        EXPECT_TRUE(load(std::string("[NUBIRON]\r\nFile_Char=") + good + "\r\n").empty());
        EXPECT_EQ(s.File_Char, good);
    }
}

// --- saving -------------------------------------------------------------------------

TEST_F(SettingsFileTest, FirstSaveWritesTheSixtyKeysInSaveOrder) {
    // Loading without a file fills in defaults, and the save then writes them into an empty file.
    loadAllSettings(ProfileFile(path), "NUBIRON1.INI", screen, s, w);
    ProfileFile f(path);
    EXPECT_TRUE(saveSettings(f, s, w, SkyWindowGeometry{}).empty());
    const auto ls = lines(readFile(path));
    // The 61 lines are the section header followed by one line for each key in kSaveOrder.
    ASSERT_EQ(ls.size(), 61u);
    EXPECT_EQ(ls[0], "[NUBIRON]");
    for (size_t i = 0; i < kSaveOrder.size(); ++i) EXPECT_EQ(keyOfLine(ls[i + 1]), kSaveOrder[i]);
    // "[NUBIRON]" is nine characters, so a CRLF at index 9 shows the file is written with CRLF
    // endings.
    EXPECT_EQ(readFile(path).find("\r\n"), 9u);
}

TEST_F(SettingsFileTest, ReadAndSaveKeepForeignSectionsAndCommentsInPlace) {
    // LF endings, a lower-case section name, differently cased keys, an unknown key and other
    // sections test what the save must leave alone.
    const std::string original =
        "; written by hand\n"
        "[Ports]\n"
        "COM3=/dev/ttyUSB0\n"
        "[nubiron]\n"
        "; the site's caption\n"
        "main_caption=Roof\n"
        "UNITS=1\n"
        "file_length=6:0\n"
        "Mystery=keep me\n"
        "compress=1\n"
        "Message_Interval=30\n"
        "[After]\n"
        "z=1\n";
    load(original);
    EXPECT_EQ(s.Main_Caption, "Roof");
    // The file's 30 with compress=1 becomes 60 in memory.
    EXPECT_EQ(s.Message_Interval, 60);
    ProfileFile f(path);
    ASSERT_TRUE(saveSettings(f, s, w, SkyWindowGeometry{}).empty());

    const std::set<std::string> ours(kSaveOrder.begin(), kSaveOrder.end());
    // Keys are matched without regard to case, because the file spells them UNITS, file_length and
    // compress.
    auto isOurs = [&](const std::string& l) {
        std::string k = keyOfLine(l);
        for (const auto& o : ours)
            if (k.size() == o.size() && std::equal(k.begin(), k.end(), o.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return true;
        return false;
    };
    // Every line that is not a settings key must come through in the same order, with the same
    // text.
    std::vector<std::string> before, after;
    for (const auto& l : lines(original))
        if (!isOurs(l)) before.push_back(l);
    const auto saved = lines(readFile(path));
    for (const auto& l : saved)
        if (!isOurs(l)) after.push_back(l);
    EXPECT_EQ(before, after);
    // Replaced where they stood, under the names the file now uses.
    EXPECT_EQ(saved[6], "Units=1");
    EXPECT_EQ(saved[7], "File_Length=6:00");
    EXPECT_EQ(saved[9], "Compress=1");
    // The saved interval is 60 / (1 + 1) = 30.
    EXPECT_EQ(saved[10], "Message_Interval=30");
    EXPECT_EQ(s.Message_Interval, 60);  // the live interval is untouched
    // Main_Caption is not a key of the save command.
    EXPECT_EQ(saved[5], "main_caption=Roof");
}

// A sky window on a second 4K screen stands beyond 32767 twips: its place is
// clamped, never wrapped round to a negative one.
TEST_F(SettingsFileTest, SkyWindowBeyondSixteenBitsIsClampedNotWrapped) {
    // This Sky_Win_Top is overridden by the geometry passed below.
    s.Sky_Win_Top = 1200;
    ProfileDocument doc;
    // In the geometry, Top -40000 is below -32768 and Left 3840 × 15 + 500.5 = 58100.5 is above
    // 32767, so both are clamped.
    const auto reports = saveSettingsTo(doc, s, w, SkyWindowGeometry{-40000, 3840 * 15 + 500.5, 4000, 5000});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Top"), "-32768");
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Left"), "32767");
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Height"), "4000");
    // Saving also writes the clamped place back into s.
    EXPECT_EQ(s.Sky_Win_Left, 32767);

    ProfileDocument again;
    // The NaN width draws one report, and the 5000 stored by the first save is written instead.
    EXPECT_EQ(saveSettingsTo(again, s, w, SkyWindowGeometry{0, 500.5, 4000, std::nan("")}).size(), 1u);
    EXPECT_EQ(again.value("NUBIRON", "Sky_Win_Left"), "500");  // 500.5 rounds to even
    EXPECT_EQ(again.value("NUBIRON", "Sky_Win_Width"), "5000");  // no number: the previous value
}

// Without a sky window the save writes back what was loaded, computed
// defaults included, instead of a made-up place.
TEST_F(SettingsFileTest, SaveWithoutASkyWindowKeepsTheLoadedSkyValues) {
    // No Sky_Win_Top is given, so it is computed from Top and Height.
    load("[NUBIRON]\r\nTop=150\r\nHeight=6000\r\nSky_Win_Left=-1200\r\nSky_Win_Height=3000\r\n"
         "Sky_Win_Width=7000\r\n");
    const int16_t top = s.Sky_Win_Top;
    EXPECT_EQ(top, 150 + 6000 / 4);
    ProfileFile f(path);
    // With no geometry, the values loaded into s are written as they are.
    ASSERT_TRUE(saveSettings(f, s, w, std::nullopt).empty());
    ProfileDocument doc(readFile(path));
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Top"), std::to_string(top));
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Left"), "-1200");
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Height"), "3000");
    EXPECT_EQ(doc.value("NUBIRON", "Sky_Win_Width"), "7000");
    EXPECT_EQ(s.Sky_Win_Left, -1200);
}

// A code from a newer installation runs as NX17 but stays in the file until
// the operator picks a type.
TEST_F(SettingsFileTest, AnUnknownTypeCodeRunsAsNx17AndIsSavedAsRead) {
    // Compress is absent, so the interval of 30 is kept as it is, undoubled.
    const auto errors = load("[NUBIRON]\r\nCEILOMETER=42\r\nMessage_Interval=30\r\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("CEILOMETER"), std::string::npos);
    EXPECT_NE(errors[0].find("42"), std::string::npos);
    EXPECT_EQ(s.CEILOMETER, kNX17);
    EXPECT_EQ(s.Message_Interval, 30);
    // Saves to the file and reads back the stored type code.
    auto savedCode = [&] {
        ProfileFile f(path);
        EXPECT_TRUE(saveSettings(f, s, w, std::nullopt).empty());
        return ProfileDocument(readFile(path)).value("NUBIRON", "CEILOMETER");
    };
    EXPECT_EQ(savedCode(), "42");
    EXPECT_EQ(savedCode(), "42");  // and again: the save does not forget it
    s.chooseCeilometer(kNX17);     // the operator's choice, even of the type it ran as
    EXPECT_EQ(savedCode(), "17");
    s.chooseCeilometer(kNX29);
    EXPECT_EQ(savedCode(), "29");
    // A known code loaded later clears what an earlier load kept.
    load("[NUBIRON]\r\nCEILOMETER=90\r\n");
    EXPECT_EQ(s.UnknownCeilometer, std::nullopt);
}

TEST_F(SettingsFileTest, SaveOfAnUnreadableFileIsReportedAndLeavesItAlone) {
    // A folder in the file's place makes the save fail. The failure is returned as a single
    // report.
    std::filesystem::create_directory(path);  // a folder where the file should be
    ProfileFile f(path);
    const auto reports = saveSettings(f, s, w, SkyWindowGeometry{});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("not saved"), std::string::npos);
}

// --- restore ------------------------------------------------------------------------

TEST(SettingsRestore, RefusedWhilePortOrOfflineFileIsOpen) {
    // Either flag being true gives the refusal text; only both false allow a restore.
    EXPECT_EQ(restoreRefusal(true, false), std::string(kRestoreRefusal));
    EXPECT_EQ(restoreRefusal(false, true), std::string(kRestoreRefusal));
    EXPECT_EQ(restoreRefusal(false, false), std::nullopt);
}

TEST(SettingsRestore, ResetsItsKeysAndLeavesTheOthers) {
    Settings s;
    WindowAndPort w;
    s.Main_Caption = "Roof";
    s.File_Char = "Q";
    s.Chit_Point_Size = 2;
    s.Compress = 2;
    s.Message_Interval = 45;
    s.CEILOMETER = kKR15;
    s.Clouds_Limit = {1, 2, 3, 4, 5};
    s.Sky_Win_Top = 99;
    w.Comm_Port = 4;
    w.Width = 123;
    // Compress, the interval, Clouds_Limit, the caption and the port settings are reset. Width,
    // File_Char, Chit_Point_Size and Sky_Win_Top are left as set.
    restoreDefaults(s, w);
    // The restored default has an upper-case N, unlike the "19200,n,8,1" a load without a file
    // gives.
    EXPECT_EQ(w.Comm_Settings, "19200,N,8,1");
    EXPECT_EQ(w.Comm_Port, 1);
    EXPECT_FLOAT_EQ(w.Width, 123);
    EXPECT_EQ(s.Main_Caption, "");
    EXPECT_EQ(s.File_Char, "Q");
    EXPECT_EQ(s.Chit_Point_Size, 2);
    EXPECT_EQ(s.Sky_Win_Top, 99);
    EXPECT_EQ(s.Compress, 0);
    // 12 is the same interval a load gives for type 15 with no compression.
    EXPECT_EQ(s.Message_Interval, 12);
    EXPECT_EQ((s.Clouds_Limit), (std::array<int32_t, 5>{20, 100, 200, 300, 400}));
    // An empty caption gives the bare title with the port number.
    EXPECT_EQ(windowTitle(s.Main_Caption, w.Comm_Port), "NUBIRON - Port 1");
}

}  // namespace
}  // namespace nb
