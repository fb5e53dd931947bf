#include "link/terminallog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/userfile.h"

namespace nb {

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
        // a pattern that could find some other file. Anything but a regular
        // file is refused before the question offers to replace it.
        bool exists = false;
        try {
            exists = userFileExists(path_);
        } catch (const RuntimeError& e) {
            dialogs.showError(e.what(), true);
            return false;
        }

        bool replace = false;
        if (exists) {
            const ReplaceAnswer answer = dialogs.askReplace("Replace existing file - " + path_ + "?");
            if (answer == ReplaceAnswer::Cancel) continue;
            replace = answer == ReplaceAnswer::Yes;
        }
        try {
            openFile(replace);
            appendWhole(fd_, "-NUBIRON Terminal logfile\r\n-File created: " + stamp() + "\r\n", path_);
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
    const int fd = openUserFile(path_, O_WRONLY | O_APPEND | O_CREAT);
    // Replacing cuts the file rather than deleting it: the same result for
    // the reader, and no moment in which the name is free for something else.
    if (replace && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        throw fileError(err, path_);
    }
    fd_ = fd;
}

void TerminalLog::write(const std::string& bytes) {
    if (!isOpen() || bytes.empty()) return;
    appendWhole(fd_, bytes, path_);
}

void TerminalLog::close() {
    if (!isOpen()) return;
    const int fd = fd_;
    fd_ = -1;
    std::optional<RuntimeError> failure;
    try {
        appendWhole(fd, "-File Closed: " + stamp() + "\r\n", path_);
    } catch (const RuntimeError& e) {
        failure = e;
    }
    if (::close(fd) != 0 && !failure) failure = fileError(errno, path_);
    if (failure) throw *failure;
}

}  // namespace nb
