#include "link/terminallog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"

namespace nb {

namespace {

int errorNumberFor(int err) {
    switch (err) {
        case ENOENT: return kErrFileNotFound;
        case ENOTDIR: return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kErrPermissionDenied;
        case ENOSPC:
        case EDQUOT: return kErrDiskFull;
        default: return kErrDeviceIo;
    }
}

RuntimeError systemError(const std::string& what, int err) {
    return RuntimeError(errorNumberFor(err), what + ": " + std::strerror(err));
}

// Why a path that exists cannot be a log file; empty for a regular file.
std::string refusal(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::regular: return {};
        case file_type::directory: return "it is a folder";
        case file_type::fifo: return "it is a named pipe";
        case file_type::character:
        case file_type::block: return "it is a device";
        case file_type::socket: return "it is a socket";
        default: return "it is not an ordinary file";
    }
}

std::string refusalText(const std::string& path, const std::string& why) {
    return "Cannot use " + path + " as a log file: " + why + ".";
}

}  // namespace

TerminalLog::~TerminalLog() {
    try {
        close();
    } catch (const std::exception&) {
        // The file is closed all the same; nobody is left to tell.
    }
}

std::string TerminalLog::stamp() const {
    const OleDate now = clock_.now();
    return formatShortDate(now) + " " + formatTime(now);
}

std::string TerminalLog::fileTitle() const {
    const auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool TerminalLog::open(TerminalDialogs& dialogs) {
    if (isOpen()) return true;
    for (;;) {
        const std::optional<std::string> chosen = dialogs.chooseLogFile();
        if (!chosen || chosen->empty()) return false;
        path_ = *chosen;

        // The name as it is: "*" and "?" are characters of a name here, not
        // a pattern that could find some other file.
        std::error_code ec;
        const std::filesystem::file_status st = std::filesystem::status(path_, ec);
        const bool exists = std::filesystem::exists(st);
        if (ec && st.type() != std::filesystem::file_type::not_found) {
            dialogs.showError(systemError("Cannot look up " + path_, ec.value()).what(), true);
            return false;
        }
        if (exists) {
            if (const std::string why = refusal(st.type()); !why.empty()) {
                dialogs.showError(refusalText(path_, why), true);
                return false;
            }
        }

        bool replace = false;
        if (exists) {
            const ReplaceAnswer answer = dialogs.askReplace("Replace existing file - " + path_ + "?");
            if (answer == ReplaceAnswer::Cancel) continue;
            replace = answer == ReplaceAnswer::Yes;
        }
        try {
            openFile(replace);
            writeAll(fd_, "-NUBIRON Terminal logfile\r\n-File created: " + stamp() + "\r\n");
        } catch (const RuntimeError& e) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            dialogs.showError(e.what(), true);
            return false;
        }
        return true;
    }
}

void TerminalLog::openFile(bool replace) {
    // Not blocking, so that a named pipe put in the file's place meanwhile
    // fails at once instead of waiting for a reader; no controlling terminal,
    // should it be a tty. What was opened is looked at before anything is
    // written or cut.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw systemError("Cannot open " + path_, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw systemError("Cannot open " + path_, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw RuntimeError(kErrBadFileMode, refusalText(path_, "it is not an ordinary file"));
    }
    // Replacing cuts the file rather than deleting it: the same result for
    // the reader, and no moment in which the name is free for something else.
    if (replace && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        throw systemError("Cannot replace " + path_, err);
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    fd_ = fd;
}

void TerminalLog::writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw systemError("Cannot write to " + path_, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void TerminalLog::write(const std::string& bytes) {
    if (!isOpen() || bytes.empty()) return;
    writeAll(fd_, bytes);
}

void TerminalLog::close() {
    if (!isOpen()) return;
    const int fd = fd_;
    fd_ = -1;
    std::optional<RuntimeError> failure;
    try {
        writeAll(fd, "-File Closed: " + stamp() + "\r\n");
    } catch (const RuntimeError& e) {
        failure = e;
    }
    if (::close(fd) != 0 && !failure) failure = systemError("Cannot close " + path_, errno);
    if (failure) throw *failure;
}

}  // namespace nb
