#include "platform/configdir.h"
#include "platform/profile.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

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
