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

    // Takes the lock of settings file `name` without waiting; nullptr when
    // another holder has it (*heldElsewhere set) or the lock file cannot be
    // opened (reason in *error when given).
    static std::unique_ptr<InstanceLock> tryAcquire(const std::string& dir, const std::string& name,
                                                    std::string* error = nullptr, bool* heldElsewhere = nullptr);
    // Whether someone (this process included) holds the lock of `name`.
    static bool isHeld(const std::string& dir, const std::string& name);

    const std::string& name() const { return name_; }

    // The running copies: the distinct holders of the locks in `dir` (this
    // process included). 0 when the folder cannot be read.
    static int countHolders(const std::string& dir);

private:
    InstanceLock(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    int fd_;
    std::string name_;
};

}  // namespace nb
