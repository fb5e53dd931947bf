#pragma once
// A pseudo-terminal pair for tests and the instrument simulator. The master
// side is ours; the slave side is the "serial port" another program opens,
// optionally reachable under a fixed symlink. A slave descriptor is held open
// for the life of the object so that a reader closing and reopening the port
// never hangs the line up under us.
#include <cstddef>
#include <string>
#include <string_view>

namespace nb {

class Pty {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had or the
    // link path is taken by something that is not a symlink.
    explicit Pty(const std::string& linkPath = {});
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // The symlink when one was asked for, else the slave path.
    const std::string& devicePath() const { return linkPath_.empty() ? slavePath_ : linkPath_; }

    // Writes every byte, waiting up to `timeoutMs` for room; false when the
    // reader's queue stayed full (nobody reads) or the line failed. `written`
    // receives how many bytes went out either way.
    bool writeAll(std::string_view bytes, int timeoutMs = 2000, std::size_t* written = nullptr);
    // What the reader side sent, waiting up to `timeoutMs` for the first byte.
    std::string readAvailable(int timeoutMs = 0);
    // Bytes written by us that the reader has not taken yet.
    std::size_t pendingForReader() const;
    // Drops what the reader has not taken (a line nobody listens to).
    void discardPendingForReader();

private:
    int master_ = -1;
    int slaveHold_ = -1;
    std::string slavePath_;
    std::string linkPath_;
};

}  // namespace nb
