/*
 * Creates a pseudo-terminal pair, sets its slave side to a raw 19200-baud line, and can publish
 * the slave under a symlink that the destructor removes only while it still points at this pair.
 * Writes on the non-blocking master are retried, waiting in poll for room, until every byte is out
 * or the wait runs out. Reads wait once, then drain whatever is queued. The held slave descriptor
 * also lets the object count and flush the bytes the reader has not taken yet.
 */
#include "platform/pty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace nb {

Pty::Pty(const std::string& linkPath) {
    int master = -1, slave = -1;
    char name[PATH_MAX] = {};
    // openpty writes the slave's path into `name`; the null terminal settings and window size
    // leave the system defaults.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    // Raw line: no echo, no CR/LF translation, 8 data bits; the serial data
    // are a byte stream.
    termios tio{};
    // When the slave's attributes cannot be read, the line keeps its default settings and no error
    // is raised.
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B19200);
        ::cfsetospeed(&tio, B19200);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Stored before the link is made because the error paths below close the descriptors through
    // these members; a constructor that throws runs no destructor.
    master_ = master;
    slaveHold_ = slave;
    slavePath_ = name;
    if (!linkPath.empty()) {
        struct stat st {};
        // lstat, not stat, so a dangling symlink left by an earlier run is still found and
        // replaced. A path where nothing stands goes straight on to symlink.
        if (::lstat(linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                ::close(master_);
                ::close(slaveHold_);
                throw std::runtime_error("refusing to replace " + linkPath + ": it is not a symlink");
            }
            ::unlink(linkPath.c_str());
        }
        if (::symlink(slavePath_.c_str(), linkPath.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            ::close(master_);
            ::close(slaveHold_);
            throw std::runtime_error("cannot create symlink " + linkPath + ": " + why);
        }
        // Set only once the link exists, so the destructor never unlinks a name this object did
        // not create.
        linkPath_ = linkPath;
    }
}

Pty::~Pty() {
    if (!linkPath_.empty()) {
        // Remove the link only while it still points at our line; a newer
        // simulator may have taken the name over.
        std::vector<char> target(PATH_MAX + 1, '\0');
        // readlink does not end the text with a NUL, so only the first `n` bytes are compared.
        const ssize_t n = ::readlink(linkPath_.c_str(), target.data(), PATH_MAX);
        if (n > 0 && std::string(target.data(), static_cast<std::size_t>(n)) == slavePath_) ::unlink(linkPath_.c_str());
    }
    if (slaveHold_ >= 0) ::close(slaveHold_);
    if (master_ >= 0) ::close(master_);
}

bool Pty::writeAll(std::string_view bytes, int timeoutMs, std::size_t* written) {
    std::size_t done = 0;
    // Its destructor stores the count on every return, the false ones included, so the caller
    // learns how much went out before a failure.
    struct Report {
        std::size_t& done;
        std::size_t* out;
        ~Report() {
            if (out) *out = done;
        }
    } report{done, written};
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write or a full queue (EAGAIN) falls through to poll and waits for room.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{master_, POLLOUT, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r == 0) return false;
        // An interrupted poll, or any ready result (an error event included), loops back to write,
        // which then shows the line's real state.
        if (r < 0 && errno != EINTR) return false;
    }
    return true;
}

std::string Pty::readAvailable(int timeoutMs) {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    // Nothing within the timeout, or a failed poll, gives "". With the default of 0 this only
    // checks without waiting.
    if (::poll(&p, 1, timeoutMs) <= 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: drained; EIO: no reader at the moment
    }
    return out;
}

std::size_t Pty::pendingForReader() const {
    int n = 0;
    // FIONREAD on the slave counts its input queue, which holds the bytes the master wrote. A
    // failed call reads as 0.
    if (::ioctl(slaveHold_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

// TCIFLUSH on the slave empties that same input queue, so pendingForReader() reports 0 afterwards.
void Pty::discardPendingForReader() { ::tcflush(slaveHold_, TCIFLUSH); }

}  // namespace nb
