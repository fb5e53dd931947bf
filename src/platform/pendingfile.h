#pragma once
// A file written under a temporary name beside the file it is to replace
// (the settings save), and the guarantee that it never outlives the write:
// it is removed when the write fails or is given up, and when a termination
// signal ends the process in the middle of it. For the latter the signal
// handler must find the name without allocating or locking, so the one
// pending file's name is kept in a buffer of its own, where mkostemp makes
// it: no moment passes between the file's creation and its name being known.
//
// While it exists the file is held with an flock, so that removing the
// copies a killed process left behind (removeLeftovers) never takes one a
// save is still writing.
#include <initializer_list>
#include <string>

namespace nb {

class PendingFile {
public:
    // Creates "<prefix>XXXXXX" exclusively, the six characters chosen by
    // mkostemp, readable and writable by the user only, closed on exec.
    // error() tells why when it could not be made.
    explicit PendingFile(const std::string& prefix);
    // Removes the file unless it was put in place.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Whether the file was made.
    bool ok() const { return !path_.empty(); }
    // The errno of the step that failed; 0 while none has.
    int error() const { return error_; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Closes the descriptor: false (error() set) when what was written may
    // not have reached the file.
    bool close();
    // Renames the file over `target` (closing it first when still open): the
    // file is no longer pending. False with error() set when it could not be.
    bool replace(const std::string& target);

    // Removes what earlier processes left under this prefix: regular files
    // of this user named "<prefix>" and six of mkostemp's characters that no
    // one holds (a save in progress holds its file). Nothing else is touched;
    // whatever cannot be looked at is left.
    static void removeLeftovers(const std::string& prefix);

private:
    void forget();

    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool recorded_ = false;  // its name is in the buffer the signal handler reads
    bool placed_ = false;
};

// From now on each signal of `which` ends the process as its default action
// does, after removing the pending file, should one exist. A signal that is
// being ignored stays ignored.
void endOnSignalsRemovingPendingFile(std::initializer_list<int> which);

}  // namespace nb
