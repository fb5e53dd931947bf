#include "platform/configdir.h"
#include "platform/profile.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nb {
namespace {

using testutil::readFile;
using testutil::writeFile;

// A settings file as an operator may have edited it: LF line ends, mixed
// case, a foreign section, comments and a line that is no entry.
const std::string kEdited =
    "; site notes\n"
    "[Other]\n"
    "units=feet\n"
    "[nubiron]\n"
    "; keep this comment\n"
    "UNITS = 1\n"
    "garbage line\n"
    "Main_Caption=  \"Site  A\"  \n"
    "Empty=\n"
    "\n"
    "[Tail]\n"
    "x=y\n";

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("NUBIRON1.INI").toStdString();
    }
    QTemporaryDir dir;
    std::string path;
};

TEST_F(ProfileFileTest, ReadsKeysCaseInsensitivelyWithClassicValueRules) {
    writeFile(path, kEdited);
    ProfileFile f(path);
    EXPECT_EQ(f.readString("NUBIRON", "Units", "0"), "1");
    EXPECT_EQ(f.readString("Other", "UNITS", "?"), "feet");
    EXPECT_EQ(f.readString("NUBIRON", "Main_Caption", ""), "Site  A");
    EXPECT_EQ(f.readString("NUBIRON", "Empty", "dflt"), "");   // present, empty
    EXPECT_EQ(f.readString("NUBIRON", "Absent", "dflt"), "dflt");
    EXPECT_EQ(f.readString("Nowhere", "Units", "dflt"), "dflt");
    EXPECT_EQ(f.readString("NUBIRON", "x", "dflt"), "dflt");   // belongs to [Tail]
    EXPECT_EQ(ProfileFile(dir.filePath("missing.ini").toStdString()).readString("NUBIRON", "Units", "7"), "7");
}

TEST_F(ProfileFileTest, WriteKeepsEverythingButTheChangedKeys) {
    writeFile(path, kEdited);
    ProfileFile f(path);
    ASSERT_TRUE(f.writeString("NUBIRON", "Units", "0"));
    ASSERT_TRUE(f.writeString("NUBIRON", "Compress", "2"));
    ASSERT_TRUE(f.writeString("Fresh", "a", "b"));
    const std::string expected =
        "; site notes\r\n"
        "[Other]\r\n"
        "units=feet\r\n"
        "[nubiron]\r\n"
        "; keep this comment\r\n"
        "Units=0\r\n"
        "garbage line\r\n"
        "Main_Caption=  \"Site  A\"  \r\n"
        "Empty=\r\n"
        "Compress=2\r\n"
        "\r\n"
        "[Tail]\r\n"
        "x=y\r\n"
        "[Fresh]\r\n"
        "a=b\r\n";
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(ProfileFileTest, ValuesAreBytesWithoutEscapingAndLongOnesAreCut) {
    ProfileFile f(path);
    const std::string latin1 = "Caf\xe9 %1 \\ ; = \"";
    ASSERT_TRUE(f.writeString("NUBIRON", "Main_Caption", latin1));
    EXPECT_EQ(readFile(path), "[NUBIRON]\r\nMain_Caption=" + latin1 + "\r\n");
    EXPECT_EQ(f.readString("NUBIRON", "Main_Caption", ""), latin1);

    ASSERT_TRUE(f.writeString("NUBIRON", "Long", std::string(3000, 'x')));
    EXPECT_EQ(f.readString("NUBIRON", "Long", "").size(), 2047u);
}

TEST_F(ProfileFileTest, UnwritableFolderIsReportedNotClaimedAsSaved) {
    const std::string blocker = dir.filePath("file").toStdString();
    writeFile(blocker, "x");
    ProfileFile f(blocker + "/sub/NUBIRON1.INI");
    EXPECT_FALSE(f.writeString("NUBIRON", "Units", "1"));
    EXPECT_FALSE(f.lastError().empty());
}

// --- what stands at the settings file's path, and the save's temporary file ---

// The names in the settings folder, sorted.
using testutil::namesIn;
std::vector<std::string> namesIn(const QTemporaryDir& dir) { return namesIn(dir.path().toStdString()); }

// A named pipe (nobody at its other end) or a folder where the settings file
// should be: reading gives the defaults with the reason, writing is refused,
// at once; what stands there is left as it is and nothing is left beside it.
TEST_F(ProfileFileTest, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAlone) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "named pipe"},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make(path);
        const auto outcome = testutil::inChildWithin([&] {
            ProfileFile f(path);
            std::string o;
            o += f.load() ? "loaded" : "not loaded: " + f.lastError();
            o += "\n" + f.readString("NUBIRON", "Units", "7");
            o += f.writeString("NUBIRON", "Units", "1") ? "\nwritten" : "\nnot written: " + f.lastError();
            o += f.save(ProfileDocument("[NUBIRON]\r\nUnits=1\r\n")) ? "\nsaved" : "\nnot saved: " + f.lastError();
            return o;
        });
        ASSERT_TRUE(outcome) << "the settings file's " << c.what << " held the call";
        const std::string cannotUse = "Cannot use " + path + ": it is a " + c.reason + ", not an ordinary file.";
        EXPECT_EQ(*outcome, "not loaded: " + cannotUse + "\n7\nnot written: " + cannotUse + "\nnot saved: " + cannotUse);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"NUBIRON1.INI"});
        EXPECT_EQ(std::filesystem::is_fifo(path), std::string(c.what) == "named pipe");
    }
}

// The save's temporary file is made afresh under a name of its own, so what
// stands at the name a save used to take ("NUBIRON1.INI.tmp": a pipe nobody
// reads, another program's file) neither holds the save nor is touched by it.
TEST_F(ProfileFileTest, TheSaveNeitherWaitsOnNorTouchesAFileAtTheOldTemporaryName) {
    const std::string oldTmp = path + ".tmp";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(oldTmp.c_str(), 0600), 0); }},
        {"another program's file", [&] { writeFile(oldTmp, "not ours\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(oldTmp);
        writeFile(path, "[NUBIRON]\r\nUnits=0\r\n");
        c.make();
        const auto outcome = testutil::inChildWithin([&] {
            ProfileFile f(path);
            return f.writeString("NUBIRON", "Units", "1") ? std::string("written") : "not written: " + f.lastError();
        });
        ASSERT_TRUE(outcome) << "the " << c.what << " at " << oldTmp << " held the save";
        EXPECT_EQ(*outcome, "written");
        EXPECT_EQ(readFile(path), "[NUBIRON]\r\nUnits=1\r\n");
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"NUBIRON1.INI", "NUBIRON1.INI.tmp"}));
        if (std::string(c.what) == "named pipe")
            EXPECT_TRUE(std::filesystem::is_fifo(oldTmp));
        else
            EXPECT_EQ(readFile(oldTmp), "not ours\n");
    }
}

// A save that cannot be written whole (here the file-size limit; a full disk
// alike) leaves the settings file as it was, takes its own temporary file
// away, and leaves whatever else stands in the folder alone.
TEST_F(ProfileFileTest, AFailedSaveLeavesTheFileAndNoTemporaryFileBehind) {
    const std::string before = "[NUBIRON]\r\nUnits=0\r\n";
    writeFile(path, before);
    writeFile(path + ".tmp", "not ours\n");
    ProfileFile f(path);
    {
        testutil::FileSizeLimit limit(64);
        EXPECT_FALSE(f.writeString("NUBIRON", "Main_Caption", std::string(1000, 'x')));
    }
    EXPECT_NE(f.lastError().find("Cannot write " + path), std::string::npos) << f.lastError();
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"NUBIRON1.INI", "NUBIRON1.INI.tmp"}));
    EXPECT_EQ(readFile(path + ".tmp"), "not ours\n");
}

// A save keeps the permissions the file has (an operator may have opened it
// to a group); a file the save makes is the user's own.
TEST_F(ProfileFileTest, TheSaveKeepsTheFileModeAndMakesANewFileTheUsersOwn) {
    auto modeOf = [](const std::string& p) {
        return std::filesystem::status(p).permissions() & std::filesystem::perms::mask;
    };
    using std::filesystem::perms;
    ProfileFile f(path);
    ASSERT_TRUE(f.writeString("NUBIRON", "Units", "1"));
    EXPECT_EQ(modeOf(path), perms::owner_read | perms::owner_write);
    std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read);
    ASSERT_TRUE(f.writeString("NUBIRON", "Units", "0"));
    EXPECT_EQ(modeOf(path), perms::owner_read | perms::owner_write | perms::group_read);
    EXPECT_EQ(readFile(path), "[NUBIRON]\r\nUnits=0\r\n");
}

// --- a settings file that is a symbolic link, or write-protected ---

// The settings folder holds a link where a dotfiles folder keeps the file.
class LinkedProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(dotfiles);
    }
    QTemporaryDir dir;
    std::string root;
    std::string config = dir.path().toStdString() + "/config";
    std::string dotfiles = dir.path().toStdString() + "/dotfiles";
    std::string settings = config + "/NUBIRON1.INI";
};

// The save writes the file the link leads to, beside it its temporary copy;
// the link stays a link to the same place. A link to a link and a relative
// link are followed as the system follows them; a link to nothing yet makes
// the file where it points.
TEST_F(LinkedProfileFile, TheSaveWritesWhereTheLinkLeadsAndKeepsTheLink) {
    const std::string before = "[NUBIRON]\r\nUnits=0\r\n[Mine]\r\nkeep=1\r\n";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name in config, what it holds
        bool targetExists;
    } cases[] = {
        {"absolute link", {{"NUBIRON1.INI", root + "/dotfiles/nubiron.ini"}}, true},
        {"relative link", {{"NUBIRON1.INI", "../dotfiles/nubiron.ini"}}, true},
        {"link to a link", {{"hop", "../dotfiles/nubiron.ini"}, {"NUBIRON1.INI", "hop"}}, true},
        {"dangling link", {{"NUBIRON1.INI", "../dotfiles/nubiron.ini"}}, false},
    };
    const std::string target = dotfiles + "/nubiron.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(config);
        std::filesystem::remove_all(dotfiles);
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(dotfiles);
        std::vector<std::string> configNames;
        for (const auto& [name, to] : c.links) {
            std::filesystem::create_symlink(to, config + "/" + name);
            configNames.push_back(name);
        }
        std::sort(configNames.begin(), configNames.end());
        if (c.targetExists) writeFile(target, before);

        ProfileFile f(settings);
        ASSERT_TRUE(f.writeString("NUBIRON", "Units", "1")) << f.lastError();
        EXPECT_EQ(readFile(target), c.targetExists ? "[NUBIRON]\r\nUnits=1\r\n[Mine]\r\nkeep=1\r\n"
                                                    : "[NUBIRON]\r\nUnits=1\r\n");
        for (const auto& [name, to] : c.links) {
            ASSERT_TRUE(std::filesystem::is_symlink(config + "/" + name)) << name << " is no link any more";
            EXPECT_EQ(std::filesystem::read_symlink(config + "/" + name).string(), to);
        }
        EXPECT_EQ(f.readString("NUBIRON", "Units", "?"), "1");
        EXPECT_EQ(namesIn(config), configNames);
        EXPECT_EQ(namesIn(dotfiles), std::vector<std::string>{"nubiron.ini"});
    }
}

// Where the links lead to no file the save can write (a pipe nobody reads, a
// folder, round in a circle, into a folder that is not there), the save is
// refused at once, says why, and leaves every link and what it leads to as
// they were.
TEST_F(LinkedProfileFile, ALinkToWhatIsNoRegularFileIsRefusedAndLeftAlone) {
    const std::string pipe = dotfiles + "/pipe";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;
        std::string error;
    } cases[] = {
        {"link to a named pipe", {{"NUBIRON1.INI", "../dotfiles/pipe"}},
         "Cannot use " + config + "/../dotfiles/pipe: it is a named pipe, not an ordinary file."},
        {"link to a folder", {{"NUBIRON1.INI", root + "/dotfiles"}},
         "Cannot use " + dotfiles + ": it is a folder, not an ordinary file."},
        {"links in a circle", {{"NUBIRON1.INI", "hop"}, {"hop", "NUBIRON1.INI"}},
         "Too many levels of symbolic links: " + settings},
        {"link into a missing folder", {{"NUBIRON1.INI", "../missing/nubiron.ini"}},
         "Cannot write " + config + "/../missing/nubiron.ini: No such file or directory"},
    };
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        for (const auto& [name, to] : c.links) std::filesystem::create_symlink(to, config + "/" + name);
        const auto outcome = testutil::inChildWithin([&] {
            ProfileFile f(settings);
            return f.save(ProfileDocument("[NUBIRON]\r\nUnits=1\r\n")) ? std::string("saved") : f.lastError();
        });
        ASSERT_TRUE(outcome) << "the save was held";
        EXPECT_NE(outcome->find(c.error), std::string::npos) << *outcome;
        for (const auto& [name, to] : c.links) {
            ASSERT_TRUE(std::filesystem::is_symlink(config + "/" + name)) << name << " is no link any more";
            EXPECT_EQ(std::filesystem::read_symlink(config + "/" + name).string(), to);
        }
        EXPECT_EQ(namesIn(config).size(), c.links.size());
        EXPECT_EQ(namesIn(dotfiles), std::vector<std::string>{"pipe"});
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
        EXPECT_FALSE(std::filesystem::exists(root + "/missing"));
    }
}

// A settings file its owner made read-only, in a folder they may write: the
// rename would replace it all the same. The save leaves it as it is and
// says why; a file they may write is saved by the same user in the same
// folder (so the refusal is the file's protection, not the folder's). Run as
// an ordinary user: root may write any file.
TEST_F(ProfileFileTest, AFileTheUserMayNotWriteIsLeftAsItIs) {
    const auto user = testutil::OrdinaryUser::find();
    if (!user) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the save as";
    const std::string before = "[NUBIRON]\r\nUnits=0\r\n";
    const std::string target = dir.path().toStdString() + "/nubiron.ini";
    const struct {
        const char* what;
        bool link;
        std::filesystem::perms mode;
        bool saved;
    } cases[] = {
        {"read-only file", false, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                      std::filesystem::perms::others_read, false},
        {"read-only file behind a link", true, std::filesystem::perms::owner_read, false},
        {"writable file", false, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        std::filesystem::remove(target);
        const std::string file = c.link ? target : path;
        writeFile(file, before);
        if (c.link) std::filesystem::create_symlink("nubiron.ini", path);
        std::filesystem::permissions(file, c.mode);
        user->own(dir.path().toStdString());
        const auto outcome = testutil::inChildWithin([&] {
            if (!user->become()) return std::string("could not become the ordinary user");
            ProfileFile f(path);
            return f.writeString("NUBIRON", "Units", "1") ? std::string("saved") : f.lastError();
        });
        ASSERT_TRUE(outcome);
        if (c.saved) {
            EXPECT_EQ(*outcome, "saved");
            EXPECT_EQ(readFile(file), "[NUBIRON]\r\nUnits=1\r\n");
        } else {
            EXPECT_EQ(*outcome, "Cannot write " + file + ": Permission denied");
            EXPECT_EQ(readFile(file), before);
        }
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::mask, c.mode);
        EXPECT_EQ(std::filesystem::is_symlink(path), c.link);
        EXPECT_EQ(namesIn(dir).size(), c.link ? 2u : 1u) << "a temporary copy was left";
    }
}

TEST(ConfigDir, FollowsXdgConfigHomeAndCreatesTheFolderOnFirstWrite) {
    QTemporaryDir dir;
    const testutil::ScopedEnv config("XDG_CONFIG_HOME", dir.path().toStdString());
    const std::string expectedDir = dir.path().toStdString() + "/nubiron";
    EXPECT_EQ(configDir(), expectedDir);
    EXPECT_FALSE(std::filesystem::exists(expectedDir));
    ProfileFile f(settingsFilePath("NUBIRON2.INI"));
    ASSERT_TRUE(f.writeString("NUBIRON", "Units", "1"));
    EXPECT_TRUE(std::filesystem::exists(expectedDir + "/NUBIRON2.INI"));
}

}  // namespace
}  // namespace nb
