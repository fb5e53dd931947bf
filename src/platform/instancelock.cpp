#include "platform/instancelock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, name));
}

bool InstanceLock::isHeld(const std::string& dir, const std::string& name) {
    auto probe = tryAcquire(dir, name);
    return probe == nullptr;
}

}  // namespace nb
