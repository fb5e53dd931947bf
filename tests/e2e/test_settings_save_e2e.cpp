// The exit save of the real program writes the settings file the user set
// up: through a symbolic link (a dotfiles folder keeps the real file) it
// writes where the link leads and keeps the link; a file the user made
// read-only stays as it is and the failure is reported; and no temporary
// copy of the save outlives it: not when a second signal ends the program in
// the middle of the save, and not one an earlier, killed save left.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "launch.h"
#include "test_util.h"

extern char** environ;

using namespace nb;

namespace {

using Seconds = std::chrono::seconds;

using testutil::namesIn;
using testutil::waitUntil;

// The names in `folder` that are temporary copies of a save of `file`.
std::vector<std::string> copiesOf(const std::string& folder, const std::string& file) {
    std::vector<std::string> copies;
    for (const auto& n : namesIn(folder))
        if (n.rfind(file + ".tmp.", 0) == 0) copies.push_back(n);
    return copies;
}

const std::string kBefore = "[NUBIRON]\r\nLog_on=1\r\nUnits=0\r\n[Mine]\r\nkeep=1\r\n";

// The real program in a fresh folder tree; it logs, so that a log file with
// its first line shows that start-up is over.
class SettingsSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        folders = std::make_unique<testutil::ProgramFolders>(root);
        ini = folders->settingsFile();
        settingsText = kBefore;
        settingsText.insert(settingsText.find("Units"), "Log_File_Path=" + folders->logs + "\r\n");
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    bool startedUp() const {
        const auto logs = namesIn(folders->logs);
        return logs.size() == 1 &&
               testutil::readFile(folders->logs + "/" + logs[0]).find("-File created: ") != std::string::npos;
    }

    // Started, up, ended by SIGTERM with its own orderly shutdown.
    void runAndTerminate(const std::function<void()>& inChild = {}) {
        ASSERT_TRUE(testutil::startProgram(program, *folders, inChild));
        ASSERT_TRUE(waitUntil([&] { return startedUp(); }, Seconds(30))) << "the program never started logging";
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        errText = program.readAllStandardError().toStdString();
    }

    QTemporaryDir dir;
    std::string root;
    std::unique_ptr<testutil::ProgramFolders> folders;
    std::string ini;
    std::string settingsText;  // kBefore, logging into the logs folder
    QProcess program;
    std::string errText;
};

// NUBIRON1.INI a relative link into a dotfiles folder: the exit save writes
// the dotfiles file (every key of the save, the user's own section kept) and
// the link is still the same link; no copy is left in either folder.
TEST_F(SettingsSave, ALinkedSettingsFileIsSavedWhereTheLinkLeadsAndStaysALink) {
    const std::string dotfiles = root + "/dotfiles";
    std::filesystem::create_directories(dotfiles);
    const std::string target = dotfiles + "/nubiron.ini";
    testutil::writeFile(target, settingsText);
    const std::string link = "../../dotfiles/nubiron.ini";
    std::filesystem::create_symlink(link, ini);
    runAndTerminate();
    ASSERT_TRUE(std::filesystem::is_symlink(ini)) << "the save put a file in place of the link";
    EXPECT_EQ(std::filesystem::read_symlink(ini).string(), link);
    const std::string saved = testutil::readFile(target);
    EXPECT_NE(saved.find("WindowState="), std::string::npos) << "the link's target was not saved: " << saved;
    EXPECT_NE(saved.find("[Mine]\r\nkeep=1\r\n"), std::string::npos) << saved;
    EXPECT_EQ(errText.find("not saved"), std::string::npos) << errText;
    EXPECT_EQ(namesIn(folders->config + "/nubiron"), std::vector<std::string>{"NUBIRON1.INI"});
    EXPECT_EQ(namesIn(dotfiles), std::vector<std::string>{"nubiron.ini"});
}

// A settings file its owner made read-only (0444) in a folder they may
// write, the program run as an ordinary user (root may write any file): the
// file is unchanged afterwards, and the exit save reports why on the
// standard error, as every failed save at exit is reported.
TEST_F(SettingsSave, AWriteProtectedSettingsFileIsLeftAsItIsAndTheFailureReported) {
    const auto user = testutil::OrdinaryUser::find();
    if (!user) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the program as";
    testutil::writeFile(ini, settingsText);
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
    user->own(root);
    const testutil::OrdinaryUser as = *user;
    runAndTerminate([as] {
        if (!as.become()) ::_exit(99);
    });
    EXPECT_EQ(testutil::readFile(ini), settingsText);
    EXPECT_EQ(std::filesystem::status(ini).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
    EXPECT_NE(errText.find("NUBIRON: The settings were not saved: Cannot write " + ini + ": Permission denied"),
              std::string::npos)
        << errText;
    EXPECT_EQ(namesIn(folders->config + "/nubiron"), std::vector<std::string>{"NUBIRON1.INI"});
}

// Copies an earlier save left when it was killed outright are removed by the
// next save; what merely looks like one (another name, a pipe) stays.
TEST_F(SettingsSave, CopiesAKilledSaveLeftAreRemovedByTheNextSave) {
    testutil::writeFile(ini, settingsText);
    testutil::writeFile(ini + ".tmp.Xy3Zq9", "left by a killed save");
    testutil::writeFile(ini + ".tmp", "not a copy");
    ASSERT_EQ(::mkfifo((ini + ".tmp.fifo01").c_str(), 0600), 0);
    runAndTerminate();
    EXPECT_NE(testutil::readFile(ini).find("WindowState="), std::string::npos) << "the settings were not saved";
    EXPECT_EQ(namesIn(folders->config + "/nubiron"),
              (std::vector<std::string>{"NUBIRON1.INI", "NUBIRON1.INI.tmp", "NUBIRON1.INI.tmp.fifo01"}));
}

// --- a second signal during the exit save ---------------------------------

// SIGKILLs `pid` unless cancelled within `limit`: a safety net for the
// blocking waits on a traced process.
class Watchdog {
public:
    Watchdog(pid_t pid, Seconds limit)
        : thread_([this, pid, limit] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  fired_ = true;
                  ::kill(pid, SIGKILL);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool fired() {
        std::lock_guard lock(m_);
        return fired_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// The real program as a plain child of this process (not a QProcess: the
// test traces it and collects its end itself), its standard error in a file.
pid_t spawnProgram(const testutil::ProgramFolders& folders, const std::string& errFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            v.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + folders.config);
    env.push_back("XDG_RUNTIME_DIR=" + folders.run);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = NUBIRON_EXE;
    char* argv[] = {exe.data(), nullptr};
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    if (err >= 0) ::close(err);
    return pid;
}

// The file descriptor `fd` of process `pid` names.
std::string fdPath(pid_t pid, unsigned long long fd) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec).string();
}

// A second SIGTERM while the exit save is in the middle of writing its
// temporary copy ends the program at once, as it always did (a shutdown step
// that hangs must stay killable), and the copy goes with it.
//
// The second signal has to land while the copy exists, which no timing can
// promise: the save takes microseconds. So the test holds the save there. It
// traces the program's main thread (the save runs on it) from the first
// SIGTERM on and stops it where it is about to fsync a file named
// "NUBIRON1.INI.tmp.*": the copy exists and the save is not over. While it
// is held, the second SIGTERM is sent and the program let go. Before the
// mend the program died right there and left the copy, every time.
TEST_F(SettingsSave, ASecondSignalDuringTheExitSaveLeavesNoTemporaryCopy) {
    testutil::writeFile(ini, settingsText);
    const std::string errFile = root + "/stderr.txt";
    const pid_t pid = spawnProgram(*folders, errFile);
    ASSERT_GT(pid, 0);
    Watchdog watchdog(pid, Seconds(120));
    bool reaped = false;
    auto reap = [&](int* status) {
        const pid_t got = ::waitpid(pid, status, __WALL);
        reaped = got == pid && (WIFEXITED(*status) || WIFSIGNALED(*status));
        return got == pid;
    };
    struct KillAtEnd {
        pid_t pid;
        const bool& reaped;
        ~KillAtEnd() {
            if (reaped) return;
            ::kill(pid, SIGKILL);
            int s;
            ::waitpid(pid, &s, __WALL);
        }
    } killAtEnd{pid, reaped};

    ASSERT_TRUE(waitUntil([&] { return startedUp(); }, Seconds(30)))
        << "the program never started logging: " << testutil::readFile(errFile);
    if (::ptrace(PTRACE_SEIZE, pid, nullptr,
                 reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL))) != 0)
        GTEST_SKIP() << "this system does not let a test trace its own child process (" << std::strerror(errno)
                     << "): there is no other way to hold the save while the second signal comes";
    int status = 0;
    ASSERT_EQ(::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr), 0) << std::strerror(errno);
    ASSERT_TRUE(reap(&status));
    ASSERT_TRUE(WIFSTOPPED(status));

    // The first signal: the orderly shutdown, with the exit save in it.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    std::string copy;
    int resumeWith = 0;
    while (copy.empty()) {
        ASSERT_EQ(::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(resumeWith))), 0)
            << std::strerror(errno);
        resumeWith = 0;
        ASSERT_TRUE(reap(&status));
        ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended before its exit save was seen"
                                        << (watchdog.fired() ? " (killed by the safety net)" : "") << ": "
                                        << testutil::readFile(errFile);
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            ASSERT_GT(::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info), 0);
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_fsync) {
                const std::string name = std::filesystem::path(fdPath(pid, info.entry.args[0])).filename().string();
                if (name.rfind("NUBIRON1.INI.tmp.", 0) == 0) copy = name;
            }
        } else if (status >> 16 == 0) {
            resumeWith = WSTOPSIG(status);  // a signal for the program: it gets it
        }
    }
    ASSERT_EQ(copiesOf(folders->config + "/nubiron", "NUBIRON1.INI"), std::vector<std::string>{copy})
        << "the save is held, its copy must be there";

    // The second signal, while the save is held with its copy made.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    ASSERT_TRUE(reap(&status));
    ASSERT_TRUE(reaped);
    EXPECT_FALSE(watchdog.fired());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << "the second signal must end the program at once, by that signal";
    EXPECT_TRUE(copiesOf(folders->config + "/nubiron", "NUBIRON1.INI").empty())
        << "the save's temporary copy " << copy << " outlived the program";
    // Whatever the file holds, it is whole: the old settings or the new.
    EXPECT_NE(testutil::readFile(ini).find("[Mine]\r\nkeep=1\r\n"), std::string::npos);
}

}  // namespace
