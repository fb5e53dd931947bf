#pragma once
// Instance numbering between running copies. Each copy holds an flock on one
// lock file per settings-file name under $XDG_RUNTIME_DIR/nubiron/ (or the
// temp folder) for as long as it runs. The kernel drops the lock when the
// process ends in any way, so a crashed copy frees its number at once, and
// two copies can never use the same settings file. The holder writes its
// process id into the file, so the copies can be counted: a copy started
// with a settings-file number holds two locks but is one copy.
#include <memory>
#include <string>
#include <vector>

namespace nb {

std::string instanceLockDir();

// One held lock; released when destroyed (or when the process ends).
class InstanceLock {
public:
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Why tryAcquire gave no lock.
    enum class Refusal {
        None,
        HeldElsewhere,  // another holder has it
        NotAFile,       // something other than a regular file stands at the lock's path
        Failed,         // the lock file cannot be made or opened
    };

    // Takes the lock of settings file `name` without waiting; nullptr when it
    // cannot (the reason in *refusal, its text in *error, when given). Only a
    // regular file is taken as a lock: a named pipe or a device at the path
    // is refused at once, never waited on or locked.
    static std::unique_ptr<InstanceLock> tryAcquire(const std::string& dir, const std::string& name,
                                                    std::string* error = nullptr, Refusal* refusal = nullptr);
    // Whether someone (this process included) holds the lock of `name`, or
    // it cannot be taken at all (no regular file at its path).
    static bool isHeld(const std::string& dir, const std::string& name);

    const std::string& name() const { return name_; }

    // The running copies: the distinct holders of the locks in `dir` (this
    // process included). 0 when the folder cannot be read. What is not a
    // regular file is no lock of ours and is passed over without waiting.
    static int countHolders(const std::string& dir);

private:
    InstanceLock(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    int fd_;
    std::string name_;
};

}  // namespace nb
