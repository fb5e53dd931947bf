// Text settings are bytes, a NUL among them (a hand-edited file, one copied
// from another system): every text key is loaded whole and saved back byte
// for byte, and a path that holds a NUL is refused where it is used instead
// of naming the folder or program before the NUL.
#include "app/dialogs/setlogdialog.h"
#include "app/settingsfile.h"
#include "app/startup.h"
#include "files/logfile.h"
#include "link/comkrline.h"
#include "model/menustate.h"
#include "platform/clock.h"
#include "platform/diskspace.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "platform/serialports.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace nb {
namespace {

using namespace std::string_literals;
using testutil::readFile;
using testutil::writeFile;

struct TextKey {
    const char* name;
    std::string value;
    std::function<std::string(const Settings&, const WindowAndPort&)> held;
};

const std::vector<TextKey>& textKeys() {
    static const std::vector<TextKey> keys = {
        {"Modem_Initialization_String", "ATZ\0ATDT0123"s,
         [](const Settings& s, const WindowAndPort&) { return s.Modem_Initialization_String; }},
        {"Terminal_Settings", "ROZER\0.TRM"s, [](const Settings& s, const WindowAndPort&) { return s.Terminal_Settings; }},
        {"Comm_Settings", "19200,n,8,1\0,2"s, [](const Settings&, const WindowAndPort& w) { return w.Comm_Settings; }},
        {"Log_File_Path", "/data\0/logs"s, [](const Settings& s, const WindowAndPort&) { return s.Log_File_Path; }},
        {"Zip_File_Path", "/data\0/zips"s, [](const Settings& s, const WindowAndPort&) { return s.Zip_File_Path; }},
        {"Zip_Exe", "/usr/bin/zip\0 -T"s, [](const Settings& s, const WindowAndPort&) { return s.Zip_Exe; }},
        {"Main_Caption", "Roof\0 mast"s, [](const Settings& s, const WindowAndPort&) { return s.Main_Caption; }},
    };
    return keys;
}

class SettingsWithNul : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string pathOf(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::vector<std::string> load(const std::string& path) {
        s = Settings{};
        w = WindowAndPort{};
        return loadAllSettings(ProfileFile(path), "NUBIRON1.INI", screen, s, w);
    }

    QTemporaryDir dir;
    ScreenInfo screen;
    Settings s;
    WindowAndPort w;
};

// The file as the save writes it, with a NUL inside every text value (and the
// keys only the start-up options write, and one nobody writes, at its end):
// loading takes each value whole, and the save and the start-up options'
// write give back the very same bytes.
TEST_F(SettingsWithNul, EveryTextKeyIsLoadedWholeAndSavedByteForByte) {
    // A file in the save's own form, placed off the first-start corner so
    // that loading keeps the window where it is.
    const std::string path = pathOf("NUBIRON1.INI");
    writeFile(path, "[NUBIRON]\r\nTop=1500\r\nLeft=1500\r\n");
    load(path);
    ProfileFile file(path);
    ASSERT_TRUE(saveSettings(file, s, w, std::nullopt).empty());
    std::string original = readFile(path);
    for (const TextKey& k : textKeys()) {
        const std::string key = "\r\n"s + k.name + "=";
        const size_t at = original.find(key);
        if (at == std::string::npos) {
            original += std::string(k.name) + "=" + k.value + "\r\n";
        } else {
            const size_t end = original.find("\r\n", at + key.size());
            original.replace(at + key.size(), end - at - key.size(), k.value);
        }
    }
    original += "Port_open=0\r\nLog_on=0\r\n";
    writeFile(path, original);

    const auto reports = load(path);
    EXPECT_TRUE(reports.empty()) << reports.front();
    for (const TextKey& k : textKeys()) {
        const std::string held = k.held(s, w);
        EXPECT_EQ(held, k.value) << k.name << " held as \"" << held << "\" (" << held.size() << " bytes)";
    }

    ASSERT_TRUE(saveSettings(file, s, w, std::nullopt).empty());
    EXPECT_EQ(readFile(path), original) << "the save changed the file";
    auto doc = file.load();
    ASSERT_TRUE(doc);
    writeStartOptionsTo(*doc, s);
    ASSERT_TRUE(file.save(*doc));
    EXPECT_EQ(readFile(path), original) << "the start-up options' write changed the file";
}

// The settings as start-up reads them, used as the program uses them: the
// log folder, the zip program and its archive folder, the port's device and
// the log settings dialog's free-space label. Each path is refused with
// "Path not found" (76) naming the NUL; nothing is written, started or
// opened under the name that ends at the NUL, though that name exists.
class PathWithNul : public SettingsWithNul {
protected:
    void SetUp() override {
        SettingsWithNul::SetUp();
        folder = dir.path().toStdString() + "/logs";
        std::filesystem::create_directories(folder);
    }
    // Loads the settings of `lines` and runs logging on and off.
    void logOnAndOff(const std::string& lines) {
        const std::string path = pathOf("NUBIRON1.INI");
        writeFile(path, "[NUBIRON]\r\n" + lines);
        ASSERT_TRUE(load(path).empty());
        LogHooks hooks;
        hooks.menuStateChanged = [] {};
        hooks.captionChanged = [] {};
        hooks.showError = [this](const RuntimeError& e) { errors.push_back(e); };
        hooks.showMessage = [this](const std::string& t) { messages.push_back(t); };
        LogFiles logs(s, menus, panels, clock, writer, starter, disk, hooks);
        logs.mnuLogOnClick();
        logs.mnuLogOffClick();
    }
    std::vector<std::string> filesIn(const std::string& where) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(where)) names.push_back(e.path().filename().string());
        return names;
    }

    std::string folder;
    MenuState menus;
    testutil::KeyedPanels panels;
    FakeClock clock;
    PosixFileWriter writer;
    FakeProcessStarter starter;
    FakeDiskSpace disk;
    std::vector<RuntimeError> errors;
    std::vector<std::string> messages;
};

TEST_F(PathWithNul, IsRefusedWhereItIsUsed) {
    const std::string logHere = "Log_File_Path=" + folder + "\r\n";
    const struct {
        const char* what;
        std::string lines;
        bool logs;  // the log file itself is written
    } cases[] = {
        {"log folder", "Log_File_Path=" + folder + "\0/sub"s + "\r\n", false},
        {"zip program", logHere + "Enable_Zip=1\r\nZip_Exe=/usr/bin/zip\0 -T"s + "\r\n", true},
        {"archive folder", logHere + "Enable_Zip=1\r\nZip_Exe=zip\r\nZip_File_Path=" + folder + "\0/old"s + "\r\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        errors.clear();
        messages.clear();
        starter.calls.clear();
        logOnAndOff(c.lines);
        ASSERT_EQ(errors.size(), 1u) << "the path was not refused";
        EXPECT_EQ(errors[0].number, kErrPathNotFound);
        EXPECT_NE(std::string(errors[0].what()).find("NUL"), std::string::npos) << errors[0].what();
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(starter.calls.empty()) << "the zip program was started as " << starter.calls[0].program;
        EXPECT_EQ(filesIn(folder).size(), c.logs ? 1u : 0u);
    }
}

TEST_F(PathWithNul, APortDeviceIsRefusedAndTheLineStaysClosed) {
    Pty pty;
    const std::string path = pathOf("NUBIRON1.INI");
    writeFile(path, "[NUBIRON]\r\n[Ports]\r\nCOM1=" + pty.slavePath() + "\0.old"s + "\r\n");
    const ProfileFile file(path);
    ComKRLine line([&](int16_t n) {
        return resolvePortDevice(n, [&](const std::string& key) { return file.readString("Ports", key, ""); });
    });
    line.setCommPort(1);
    try {
        line.setPortOpen(true);
        ADD_FAILURE() << "the port opened";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, kErrPathNotFound) << e.what();
    }
    EXPECT_FALSE(line.portOpen());
}

TEST_F(PathWithNul, TheLogDialogShowsNoFreeSpaceForIt) {
    const SystemDiskSpace system;
    ASSERT_NE(freeSpaceLabelFor(system, folder), "");
    EXPECT_EQ(system.freeBytes(folder + "\0/sub"s), std::nullopt);
    EXPECT_EQ(freeSpaceLabelFor(system, folder + "\0/sub"s), "");
}

}  // namespace
}  // namespace nb
