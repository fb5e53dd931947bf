#include "platform/pendingfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb {

namespace {

// The pending file's name, as the signal handler reads it. One at a time is
// enough: the only writer is the settings save, which never nests.
constexpr std::size_t kNameRoom = 4096;
char pendingName[kNameRoom];
std::atomic<bool> pendingArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flag");

// Only async-signal-safe calls: unlink, sigaction, raise. The signal is
// blocked while this runs, so the one raised here takes its default action
// as soon as the handler returns.
extern "C" void removePendingFileThenEnd(int sig) {
    const int savedErrno = errno;
    if (pendingArmed.load()) ::unlink(pendingName);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
    errno = savedErrno;
}

bool isTemplateChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

PendingFile::PendingFile(const std::string& prefix) {
    const std::string name = prefix + "XXXXXX";
    if (name.find('\0') != std::string::npos) {
        error_ = ENOENT;
        return;
    }
    if (name.size() >= kNameRoom) {
        error_ = ENAMETOOLONG;
        return;
    }
    if (pendingArmed.load()) {
        // A second one at once cannot be recorded; it is made all the same,
        // and only a signal in the middle of it would leave it behind.
        std::string own = name;
        fd_ = ::mkostemp(own.data(), O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        path_ = own;
    } else {
        // mkostemp fills in the name where the handler reads it. Armed before
        // the file exists, a signal meanwhile tries a name that is not (yet)
        // there, which does no harm; armed after, it could miss the file.
        std::memcpy(pendingName, name.c_str(), name.size() + 1);
        pendingArmed.store(true);
        recorded_ = true;
        fd_ = ::mkostemp(pendingName, O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            forget();
            return;
        }
        path_ = pendingName;
    }
    // Cannot be refused on a fresh file; where the file system has no locks
    // the file is only unguarded against removeLeftovers of another process.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty() && !placed_) ::unlink(path_.c_str());
    forget();
}

void PendingFile::forget() {
    if (recorded_) pendingArmed.store(false);
    recorded_ = false;
}

bool PendingFile::close() {
    if (fd_ < 0) return error_ == 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) {
        error_ = errno;
        return false;
    }
    return true;
}

bool PendingFile::replace(const std::string& target) {
    if (path_.empty() || placed_) return false;
    if (!close()) return false;
    if (std::rename(path_.c_str(), target.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    placed_ = true;
    forget();
    return true;
}

void PendingFile::removeLeftovers(const std::string& prefix) {
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : prefix.substr(0, slash);
    const std::string stem = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    if (stem.empty() || prefix.find('\0') != std::string::npos) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) continue;
        bool pattern = true;
        for (std::size_t i = stem.size(); i < name.size(); ++i) pattern = pattern && isTemplateChar(name[i]);
        if (!pattern) continue;
        struct stat seen {};
        if (::fstatat(dfd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
            seen.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Whoever still holds it is writing it; and it must be the file that
        // was looked at, still under that name, when it is removed.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            if (::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == seen.st_dev &&
                now.st_ino == seen.st_ino)
                ::unlinkat(dfd, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

void endOnSignalsRemovingPendingFile(std::initializer_list<int> which) {
    struct sigaction sa {};
    sa.sa_handler = removePendingFileThenEnd;
    sigemptyset(&sa.sa_mask);
    for (int s : which) sigaddset(&sa.sa_mask, s);
    for (int s : which) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &sa, nullptr);
    }
}

}  // namespace nb
