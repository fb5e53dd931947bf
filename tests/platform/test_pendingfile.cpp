// The temporary file of a save: gone however the save ends, a signal that
// ends the process in the middle of it included, and what killed saves left
// behind removed without touching anything that is not such a copy.
#include "platform/pendingfile.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nb {
namespace {

using testutil::readFile;
using testutil::writeFile;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PendingFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string prefix = folder + "/NUBIRON1.INI.tmp.";
};

// Put in place it is the file; given up (a failed write) it is gone.
TEST_F(PendingFileTest, IsEitherPutInPlaceOrGone) {
    {
        PendingFile tmp(prefix);
        ASSERT_TRUE(tmp.ok()) << std::strerror(tmp.error());
        EXPECT_EQ(tmp.path().rfind(prefix, 0), 0u);
        EXPECT_EQ(tmp.path().size(), prefix.size() + 6);
        ASSERT_EQ(::write(tmp.fd(), "new", 3), 3);
        ASSERT_TRUE(tmp.replace(folder + "/NUBIRON1.INI"));
    }
    EXPECT_EQ(readFile(folder + "/NUBIRON1.INI"), "new");
    {
        PendingFile tmp(prefix);
        ASSERT_TRUE(tmp.ok());
        ASSERT_EQ(::write(tmp.fd(), "half", 4), 4);
    }
    {
        PendingFile tmp(prefix);
        ASSERT_TRUE(tmp.ok());
        EXPECT_FALSE(tmp.replace(folder + "/missing/NUBIRON1.INI"));
        EXPECT_EQ(tmp.error(), ENOENT);
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"NUBIRON1.INI"});
    PendingFile none(folder + "/missing/NUBIRON1.INI.tmp.");
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.error(), ENOENT);
}

// How a child process that raised `sig` ended, and what was in the folder
// afterwards. `setUp` runs in the child before the signal.
struct Ending {
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
};
Ending runChild(const std::function<void()>& setUp, int sig) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        setUp();
        ::raise(sig);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ending e;
    e.signalled = WIFSIGNALED(status);
    e.signal = e.signalled ? WTERMSIG(status) : 0;
    e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return e;
}

// Once the ending signals are set to end the process at once, each still
// ends it as its default action does (the same signal, the same status), and
// the file being written goes first; with no file pending nothing is
// removed. A signal the process ignores stays ignored.
TEST_F(PendingFileTest, ASignalThatEndsTheProcessRemovesThePendingFileFirst) {
    const std::string bystander = prefix + "abcdef";  // our pattern, but not pending
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        writeFile(bystander, "x");
        const Ending pending = runChild(
            [&] {
                endOnSignalsRemovingPendingFile({SIGTERM, SIGINT, SIGHUP});
                auto* tmp = new PendingFile(prefix);  // never destroyed: only the signal can remove it
                if (!tmp->ok() || ::write(tmp->fd(), "half", 4) != 4) ::_exit(3);
            },
            sig);
        EXPECT_TRUE(pending.signalled && pending.signal == sig) << "exit code " << pending.exitCode;
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"NUBIRON1.INI.tmp.abcdef"});

        const Ending done = runChild(
            [&] {
                endOnSignalsRemovingPendingFile({SIGTERM, SIGINT, SIGHUP});
                { PendingFile tmp(prefix); }
            },
            sig);
        EXPECT_TRUE(done.signalled && done.signal == sig);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"NUBIRON1.INI.tmp.abcdef"});
    }
    const Ending ignored = runChild(
        [] {
            std::signal(SIGHUP, SIG_IGN);
            endOnSignalsRemovingPendingFile({SIGTERM, SIGINT, SIGHUP});
        },
        SIGHUP);
    EXPECT_FALSE(ignored.signalled);
    EXPECT_EQ(ignored.exitCode, 0);
}

// Only what a killed save of this file left is removed: a regular file of
// this user named the prefix and six of mkostemp's characters that nobody
// holds. Other names, other kinds of file (a link is not followed), another
// user's file and the copy of a save in progress stay.
TEST_F(PendingFileTest, OnlyWhatAKilledSaveLeftIsRemoved) {
    const std::string outside = dir.path().toStdString() + "/elsewhere";
    writeFile(outside, "not ours");
    writeFile(prefix + "aB3dE9", "left by a killed save");
    writeFile(prefix + "000000", "left by a killed save");
    const std::vector<std::string> kept = {
        "NUBIRON1.INI",
        "NUBIRON1.INI.tmp",
        "NUBIRON1.INI.tmp.aB3dE",
        "NUBIRON1.INI.tmp.aB3dE9z",
        "NUBIRON1.INI.tmp.aB-dE9",
        "NUBIRON1.INI.tmp.dir001",
        "NUBIRON1.INI.tmp.fifo01",
        "NUBIRON1.INI.tmp.link01",
        "NUBIRON2.INI.tmp.aB3dE9",
        "XNUBIRON1.INI.tmp.aB3dE9",
        "elsewhere",
    };
    for (const auto& name : kept) {
        const std::string p = folder + "/" + name;
        if (name.ends_with("dir001")) std::filesystem::create_directory(p);
        else if (name.ends_with("fifo01")) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        else if (name.ends_with("link01")) std::filesystem::create_symlink(outside, p);
        else if (name != "elsewhere") writeFile(p, "x");
    }
    std::vector<std::string> expected = kept;
    // Another user's file, where the tests may make one.
    if (const auto user = testutil::OrdinaryUser::find(); user && ::geteuid() == 0) {
        writeFile(prefix + "nobody", "another user's");
        ASSERT_EQ(::chown((prefix + "nobody").c_str(), user->uid, user->gid), 0);
        expected.push_back("NUBIRON1.INI.tmp.nobody");
    }
    PendingFile inProgress(prefix);
    ASSERT_TRUE(inProgress.ok());
    expected.push_back(inProgress.path().substr(folder.size() + 1));
    std::sort(expected.begin(), expected.end());

    PendingFile::removeLeftovers(prefix);
    EXPECT_EQ(namesIn(folder), expected);
    EXPECT_EQ(readFile(outside), "not ours");
    EXPECT_TRUE(std::filesystem::is_fifo(folder + "/NUBIRON1.INI.tmp.fifo01"));
}

}  // namespace
}  // namespace nb
