#include "platform/instancelock.h"

#include "platform/userfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace nb {

std::string instanceLockDir() {
    std::filesystem::path base;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') {
        base = r;
    } else {
        std::error_code ec;
        base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        // The temp folder is shared by all users: keep each user's locks apart.
        return (base / ("nubiron-" + std::to_string(::getuid()))).string();
    }
    return (base / "nubiron").string();
}

namespace {

std::string lockPath(const std::string& dir, const std::string& name) {
    return (std::filesystem::path(dir) / (name + ".lock")).string();
}

// Throws RuntimeError as openUserFile does (kErrBadFileMode for a path that
// is not a regular file).
int openLockFile(const std::string& dir, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    return openUserFile(lockPath(dir, name), O_RDWR | O_CREAT, 0600);
}

}  // namespace

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the flock
}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const std::string& dir, const std::string& name,
                                                       std::string* error, Refusal* refusal) {
    auto refuse = [&](Refusal why, const std::string& text) -> std::unique_ptr<InstanceLock> {
        if (refusal) *refusal = why;
        if (error) *error = text;
        return nullptr;
    };
    if (refusal) *refusal = Refusal::None;
    int fd = -1;
    try {
        fd = openLockFile(dir, name);
    } catch (const RuntimeError& e) {
        return refuse(e.number == kErrBadFileMode ? Refusal::NotAFile : Refusal::Failed,
                      "Cannot open the instance lock: " + std::string(e.what()));
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return refuse(Refusal::HeldElsewhere, "held by another copy");
        return refuse(Refusal::Failed, "Cannot lock the instance lock " + lockPath(dir, name) + ": " +
                                           std::strerror(err));
    }
    // Who holds it, for countHolders. Best effort: a lock without it is
    // still counted, as a holder of its own.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool written = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    (void)written;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, name));
}

int InstanceLock::countHolders(const std::string& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    if (ec) return 0;
    std::set<std::string> holders;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::filesystem::path path = it->path();
        if (path.extension() != ".lock") continue;
        int fd = -1;
        try {
            fd = openUserFile(path.string(), O_RDONLY);
        } catch (const RuntimeError&) {
            continue;  // not a lock any copy holds, or one that cannot be looked at
        }
        // A shared probe: it fails only while a copy holds the lock. (A copy
        // starting in the very same instant would find its number taken for
        // that instant and use the next; the about box is opened by hand.)
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
        } else if (errno == EWOULDBLOCK) {
            char buf[32] = {};
            const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            std::string pid(buf, n > 0 ? static_cast<size_t>(n) : 0);
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\0')) pid.pop_back();
            holders.insert(pid.empty() ? "file " + path.filename().string() : pid);
        }
        ::close(fd);
    }
    return static_cast<int>(holders.size());
}

bool InstanceLock::isHeld(const std::string& dir, const std::string& name) {
    auto probe = tryAcquire(dir, name);
    return probe == nullptr;
}

}  // namespace nb
