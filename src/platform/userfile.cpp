#include "platform/userfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace nb {

namespace {

const char* whatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not an ordinary file";
}

RuntimeError refusal(const std::string& path, mode_t mode) {
    const std::string what = whatItIs(mode);
    const std::string why = what.rfind("a ", 0) == 0 ? "it is " + what + ", not an ordinary file" : "it is " + what;
    return RuntimeError(kErrBadFileMode, "Cannot use " + path + ": " + why + ".");
}

}  // namespace

RuntimeError fileError(int err, const std::string& path) {
    const std::string text = std::string(std::strerror(err)) + ": " + path;
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the file-size limit: no more room for this file either
            return RuntimeError(kErrDiskFull, "Disk full (" + text + ")");
        case ENOENT:
        case ENOTDIR: return RuntimeError(kErrPathNotFound, "Path not found (" + text + ")");
        case EACCES:
        case EPERM:
        case EROFS: return RuntimeError(kErrPermissionDenied, "Permission denied (" + text + ")");
        case EMFILE:
        case ENFILE: return RuntimeError(kErrTooManyFiles, "Too many files (" + text + ")");
        default: return RuntimeError(kErrDeviceIo, "Device I/O error (" + text + ")");
    }
}

void refuseNulInPath(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        throw RuntimeError(kErrPathNotFound, "Path not found (the name holds a NUL character): " +
                                                 path.substr(0, path.find('\0')));
}

bool userFileExists(const std::string& path) {
    refuseNulInPath(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        throw fileError(errno, path);
    }
    if (!S_ISREG(st.st_mode)) throw refusal(path, st.st_mode);
    return true;
}

std::string followLinks(const std::string& path) {
    refuseNulInPath(path);
    // As many as the kernel itself follows before it gives up.
    constexpr int kMostLinks = 40;
    std::string at = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            // Nothing there (a dangling link's end): that is where the file
            // goes. Anything else is for the caller's own calls to report.
            return at;
        }
        if (!S_ISLNK(st.st_mode)) return at;
        if (links == kMostLinks) throw fileError(ELOOP, path);
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
        if (n < 0) throw fileError(errno, at);
        if (static_cast<std::size_t>(n) == sizeof buf) throw fileError(ENAMETOOLONG, at);
        std::string next(buf, static_cast<std::size_t>(n));
        // Joined without tidying: the system resolves "..", after a linked
        // folder, from where that folder really is, as it does for the link.
        if (next.front() != '/') {
            const std::size_t slash = at.rfind('/');
            if (slash != std::string::npos) next = at.substr(0, slash + 1) + next;
        }
        at = next;
    }
}

int openUserFile(const std::string& path, int flags, mode_t mode) {
    refuseNulInPath(path);
    // Not blocking: a named pipe without its other end fails (or opens) at
    // once instead of waiting for a writer or reader. No controlling
    // terminal, should it be a tty. What was opened is looked at before a
    // byte is read or written.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int err = errno;
        // A pipe nobody reads, a folder opened for writing: say what it is
        // rather than "No such device or address".
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw refusal(path, st.st_mode);
        throw fileError(err, path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw fileError(err, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw refusal(path, st.st_mode);
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        throw fileError(err, path);
    }
    return fd;
}

void appendWhole(int fd, const std::string& bytes, const std::string& path) {
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            // Half a record would confuse every reader of the file.
            if (sized && done > 0 && ::ftruncate(fd, st.st_size) != 0) { /* nothing more can be done */ }
            throw fileError(err, path);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace nb
