#include "app/startup.h"
#include "files/windowtitle.h"
#include "platform/errors.h"
#include "platform/instancelock.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nb {
namespace {

TEST(StartupCommandLine, ChoosesTheSettingsFileByTheWholePart) {
    const struct {
        const char* text;
        std::optional<std::string> want;
    } cases[] = {
        {"07", "NUBIRON07.INI"}, {"1", "NUBIRON1.INI"}, {"99", "NUBIRON99.INI"}, {"2.5", "NUBIRON2.5.INI"},
        {"0", std::nullopt},     {"100", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"-3", std::nullopt},    {"0.5", std::nullopt}, {"../1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(commandLineFileName(c.text), c.want) << '"' << c.text << '"';
}

// A separate process that holds the lock of one settings file until killed,
// as another running copy (or one that then crashes) would.
class OtherCopy {
public:
    OtherCopy(const std::string& dir, const std::string& name) {
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/" + name + ".lock";
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1) _exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        held_ = ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
    }
    ~OtherCopy() { crash(); }
    bool held() const { return held_; }
    void crash() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        runtime.emplace("XDG_RUNTIME_DIR", dir.path().toStdString());
        lockDir = instanceLockDir();
    }
    QTemporaryDir dir;
    std::optional<testutil::ScopedEnv> runtime;
    std::string lockDir;
};

TEST_F(InstanceTest, LockFolderFollowsXdgRuntimeDir) {
    EXPECT_EQ(lockDir, dir.path().toStdString() + "/nubiron");
}

TEST_F(InstanceTest, FirstFreeNumberIsTakenAndACrashedHolderFreesIt) {
    {
        const auto alone = claimInstance(lockDir, "");
        EXPECT_EQ(alone.InstanceNumber, 1);
        EXPECT_EQ(alone.IniFileName, "NUBIRON1.INI");
        EXPECT_TRUE(alone.refusal.empty());
    }
    OtherCopy first(lockDir, "NUBIRON1.INI");
    ASSERT_TRUE(first.held());
    {
        const auto second = claimInstance(lockDir, "");
        EXPECT_EQ(second.InstanceNumber, 2);
        EXPECT_EQ(second.IniFileName, "NUBIRON2.INI");
        // While this copy runs, a third one gets 3.
        EXPECT_EQ(claimInstance(lockDir, "").InstanceNumber, 3);
    }
    first.crash();
    EXPECT_EQ(claimInstance(lockDir, "").InstanceNumber, 1);
}

TEST_F(InstanceTest, CommandLineFileIsHeldAndNeverShared) {
    const auto a = claimInstance(lockDir, "07");
    EXPECT_EQ(a.InstanceNumber, 1);
    EXPECT_EQ(a.IniFileName, "NUBIRON07.INI");
    EXPECT_TRUE(a.refusal.empty());

    const auto b = claimInstance(lockDir, "07");
    EXPECT_EQ(b.IniFileName, "NUBIRON07.INI");
    EXPECT_EQ(b.refusal, settingsInUseText("NUBIRON07.INI"));

    // A copy asking for the file that another copy uses as its own.
    const auto c = claimInstance(lockDir, "1");
    EXPECT_EQ(c.refusal, settingsInUseText("NUBIRON1.INI"));
    // Its own number stays what the locks gave it.
    EXPECT_GT(c.InstanceNumber, 1);
}

// Something other than a regular file where a number's lock belongs (a named
// pipe, a folder) can be neither held nor waited on: the number counts as in
// use, and the report names the path and the number taken instead. Every
// copy passes it over alike, so no two copies share its settings file. A file
// named on the command line has no other to turn to: that copy runs with a
// warning, as without a usable lock folder.
TEST_F(InstanceTest, ANumberWhoseLockIsNoRegularFileCountsAsInUse) {
    const std::string lock = lockDir + "/NUBIRON1.INI.lock";
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<bool()> stillThere;
    } cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         [&] { return std::filesystem::is_fifo(lock); }},
        {"folder", [&] { std::filesystem::create_directory(lock); },
         [&] { return std::filesystem::is_directory(lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(lockDir);
        std::filesystem::create_directories(lockDir);
        c.make();
        const InstanceClaim first = claimInstance(lockDir, "");
        EXPECT_EQ(first.InstanceNumber, 2);
        EXPECT_EQ(first.IniFileName, "NUBIRON2.INI");
        EXPECT_EQ(first.locks.size(), 1u);
        ASSERT_EQ(first.warnings.size(), 1u);
        EXPECT_EQ(first.warnings[0], "Cannot open the instance lock: Cannot use " + lock + ": it is a " + c.what +
                                         ", not an ordinary file. The number 1 counts as in use: this copy is number "
                                         "2 with the settings file NUBIRON2.INI.");
        // Another copy meanwhile passes it over too.
        EXPECT_EQ(claimInstance(lockDir, "").InstanceNumber, 3);
        const InstanceClaim named = claimInstance(lockDir, "1");
        EXPECT_EQ(named.InstanceNumber, 3);
        EXPECT_EQ(named.IniFileName, "NUBIRON1.INI");
        EXPECT_TRUE(named.refusal.empty());
        ASSERT_EQ(named.warnings.size(), 2u);
        EXPECT_EQ(named.warnings[1], "Cannot open the instance lock: Cannot use " + lock + ": it is a " + c.what +
                                         ", not an ordinary file.");
        // A copy whose settings file the command line names: the note names
        // the file it runs on, not the one of its number.
        const InstanceClaim five = claimInstance(lockDir, "5");
        EXPECT_EQ(five.InstanceNumber, 4);
        EXPECT_EQ(five.IniFileName, "NUBIRON5.INI");
        EXPECT_TRUE(five.refusal.empty());
        EXPECT_EQ(five.warnings, std::vector<std::string>{"Cannot open the instance lock: Cannot use " + lock +
                                                          ": it is a " + c.what +
                                                          ", not an ordinary file. The number 1 counts as in use: "
                                                          "this copy is number 4 with the settings file NUBIRON5.INI."});
        EXPECT_TRUE(c.stillThere());
    }
}

// The start-up report: settings that could not be taken under the heading
// that says so; notes on how the copy started, which are no refused
// settings, under a heading of their own, or after the refused settings.
TEST(StartupReportText, RefusedSettingsAndStartNotesEachUnderTheirOwnHeading) {
    const std::string path = "/home/op/.config/nubiron/NUBIRON5.INI";
    const std::vector<std::string> none, refused{"Height \"abc\": Type mismatch; 7200 is used."},
        notes{"The number 1 counts as in use.", "Cannot create the lock folder."};
    const struct {
        const char* what;
        const std::vector<std::string>& refused;
        const std::vector<std::string>& notes;
        StartupReport want;
    } cases[] = {
        {"nothing", none, none, {"", ""}},
        {"refused settings", refused, none,
         {"Some settings in " + path + " could not be used:", "Height \"abc\": Type mismatch; 7200 is used."}},
        {"notes alone", none, notes,
         {"Notes on starting with the settings file " + path + ":",
          "The number 1 counts as in use.\nCannot create the lock folder."}},
        {"both", refused, notes,
         {"Some settings in " + path + " could not be used:",
          "Height \"abc\": Type mismatch; 7200 is used.\n\nNotes on starting:\nThe number 1 counts as in use.\n"
          "Cannot create the lock folder."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StartupReport got = startupReport(path, c.refused, c.notes);
        EXPECT_EQ(got.heading, c.want.heading);
        EXPECT_EQ(got.lines, c.want.lines);
    }
}

TEST(StartupPlacement, FirstStartTakesThreeQuartersCentredOtherwiseStoredValuesStay) {
    const ScreenInfo screen{16000, 12000, 15, 15};
    const struct {
        float top, left, width, height;
        float wantTop, wantLeft, wantWidth, wantHeight;
    } cases[] = {
        {0, 0, 5000, 4000, 1500, 2000, 12000, 9000},
        {0, 15, 5000, 4000, 0, 15, 5000, 4000},
        {30, 0, 5000, 4000, 30, 0, 5000, 4000},
    };
    for (const auto& c : cases) {
        WindowAndPort w;
        w.Top = c.top;
        w.Left = c.left;
        w.Width = c.width;
        w.Height = c.height;
        placeMainWindow(w, screen);
        EXPECT_FLOAT_EQ(w.Top, c.wantTop);
        EXPECT_FLOAT_EQ(w.Left, c.wantLeft);
        EXPECT_FLOAT_EQ(w.Width, c.wantWidth);
        EXPECT_FLOAT_EQ(w.Height, c.wantHeight);
    }
    EXPECT_EQ(historyCapacity(ScreenInfo{15360, 11520, 15, 15}), 3072);
}

TEST(StartupPlacement, StoredTwipsBecomePixelsWithoutOverflow) {
    const ScreenInfo screen{16000, 12000, 15, 15};
    const struct {
        float top, left, width, height;
        PixelRect want;
    } cases[] = {
        {150, 300, 9600, 7200, {20, 10, 640, 480}},
        {-29, 14, 100, 0, {0, -1, 320, 240}},  // truncated; at least 320 x 240
        {3e38f, -3e38f, 3e38f, -3e38f, {-kMaxWindowPixels, kMaxWindowPixels, kMaxWindowPixels, 240}},
    };
    for (const auto& c : cases) {
        WindowAndPort w;
        w.Top = c.top;
        w.Left = c.left;
        w.Width = c.width;
        w.Height = c.height;
        EXPECT_EQ(windowPixels(w, screen), c.want) << c.left << "," << c.top;
    }
}

// Two screens side by side, the primary on the right: a window that either
// shows enough of stays, one that neither shows is centred on the primary.
TEST(StartupPlacement, AWindowOffEveryScreenIsBroughtOntoThePrimary) {
    const PixelRect left{-1280, 0, 1280, 1024}, primary{0, 0, 1920, 1080};
    const std::vector<PixelRect> screens{left, primary};
    const struct {
        PixelRect window, want;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},           // on the primary
        {{-1000, 200, 640, 480}, {-1000, 200, 640, 480}},       // on the other screen
        {{-900, 100, 1600, 600}, {-900, 100, 1600, 600}},       // across both
        {{1872, 1032, 640, 480}, {1872, 1032, 640, 480}},       // 48 x 48 still showing
        {{1873, 500, 640, 480}, {640, 300, 640, 480}},          // 47 wide: moved
        {{500, 1033, 640, 480}, {640, 300, 640, 480}},          // 47 high: moved
        {{-1300, 100, 20, 20}, {950, 530, 20, 20}},             // small, just left of every screen
        {{-1280, 0, 20, 20}, {-1280, 0, 20, 20}},               // small and wholly shown
        {{26666, 10, 640, 480}, {640, 300, 640, 480}},          // saved from a wider desktop
        {{-143165600, 10, 2560, 1440}, {0, 0, 1920, 1080}},     // off and larger than the primary
        {{2147483000, 2147483000, 2000, 2000}, {0, 0, 1920, 1080}},  // far edges beyond int
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeOnScreens(c.window, screens, primary), c.want) << c.window.x << "," << c.window.y;

    // A primary that does not start at the origin.
    const PixelRect second{1920, 0, 1280, 1024};
    EXPECT_EQ(placeOnScreens({5000, 5000, 640, 480}, {primary, second}, second), (PixelRect{2240, 272, 640, 480}));
    // Without screens there is nothing to place against.
    EXPECT_EQ(placeOnScreens({5000, 5000, 640, 480}, {}, PixelRect{}), (PixelRect{5000, 5000, 640, 480}));
}

TEST(StartupPlacement, SaveTakesTheNormalPlaceInTwipsAndNeverAnOverflowedOne) {
    const ScreenInfo screen{16000, 12000, 15, 15};
    WindowAndPort w;
    EXPECT_TRUE(storeWindowPlace(w, {100, -50, 800, 600}, screen).empty());
    EXPECT_FLOAT_EQ(w.Left, 1500);
    EXPECT_FLOAT_EQ(w.Top, -750);
    EXPECT_FLOAT_EQ(w.Width, 12000);
    EXPECT_FLOAT_EQ(w.Height, 9000);

    // 143165600 px is past any desktop and, times 15, past int: the place
    // loaded before is saved instead, with a report.
    const auto reports = storeWindowPlace(w, {-143165600, 40, kMaxWindowPixels, 600}, screen);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Left"), std::string::npos);
    EXPECT_FLOAT_EQ(w.Left, 1500);
    EXPECT_FLOAT_EQ(w.Top, 600);
    EXPECT_FLOAT_EQ(w.Width, kMaxWindowPixels * 15.0f);
}

TEST(StartupTitle, CaptionOrPortNumber) {
    EXPECT_EQ(windowTitle("", 3), "NUBIRON - Port 3");
    EXPECT_EQ(windowTitle("Roof", 3), "NUBIRON - Roof");
}

TEST(Shutdown, AFailingStepIsReportedAndTheNextStillRuns) {
    std::vector<std::string> ran, reports;
    ShutdownRunner runner;
    runner.add("close port", [&] { ran.push_back("port"); });
    runner.add("save settings", [&] {
        ran.push_back("save");
        throw RuntimeError(kErrPermissionDenied, "Permission denied");
    });
    runner.add("close log", [&] {
        ran.push_back("log");
        throw std::runtime_error("boom");
    });
    runner.add("end", [&] { ran.push_back("end"); });
    const int failed = runner.run([&](const std::string& step, const std::string& msg) {
        reports.push_back(step + ": " + msg);
    });
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"port", "save", "log", "end"}));
    EXPECT_EQ(reports, (std::vector<std::string>{"save settings: Error 70: Permission denied", "close log: boom"}));
}

}  // namespace
}  // namespace nb
