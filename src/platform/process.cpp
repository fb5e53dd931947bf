#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace nb {

namespace {

// The child is ours until it ends; a thread that waits for it takes its exit
// status, so no zombie is left however long the program runs.
void reapWhenDone(pid_t pid) {
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

StartResult SystemProcessStarter::startDetached(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty()) return StartResult::NotFound;
    // The names go to the kernel as the bytes they are: a folder named in
    // UTF-8 or Latin-1 reaches the program as it is on disk. A NUL would cut
    // a name short and name another file.
    if (program.find('\0') != std::string::npos) return StartResult::NotFound;
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) {
        if (a.find('\0') != std::string::npos) return StartResult::Failed;
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return StartResult::Failed;
    // Its own session: a Ctrl-C meant for us, or the end of our terminal,
    // does not stop an archive half written. Default signal handling and an
    // empty mask, whatever this program ignores or blocks for itself.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // A bare name is looked up on PATH, a name with a slash taken as it is.
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (err == ENOENT || err == ENOTDIR) return StartResult::NotFound;
    if (err != 0) return StartResult::Failed;
    reapWhenDone(pid);
    return StartResult::Started;
}

}  // namespace nb
