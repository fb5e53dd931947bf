#include "platform/instancelock.h"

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
int openLockFile(const std::string& dir, const std::string& name, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    const std::string path = (std::filesystem::path(dir) / (name + ".lock")).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && error) *error = "Cannot open the instance lock " + path + ": " + std::strerror(errno);
    return fd;
}
}  // namespace

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the flock
}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const std::string& dir, const std::string& name,
                                                       std::string* error, bool* heldElsewhere) {
    if (heldElsewhere) *heldElsewhere = false;
    const int fd = openLockFile(dir, name, error);
    if (fd < 0) return nullptr;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (heldElsewhere) *heldElsewhere = held;
        if (error) *error = held ? "held by another copy" : std::strerror(errno);
        ::close(fd);
        return nullptr;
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
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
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
