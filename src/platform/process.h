#pragma once
// Starting an external program (the zip program): detached, with an argument
// list, never through a shell, so no character of a path can become a command.
// Program and arguments are byte strings handed to the kernel unchanged.
#include <string>
#include <vector>

namespace nb {

enum class StartResult { Started, NotFound, Failed };

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    virtual StartResult startDetached(const std::string& program, const std::vector<std::string>& args) = 0;
};

// Not waited for: the program runs on in a session of its own while a
// background thread collects its exit status. NotFound when the program does
// not exist (ENOENT, ENOTDIR), Failed when it exists but cannot be run.
class SystemProcessStarter final : public ProcessStarter {
public:
    StartResult startDetached(const std::string& program, const std::vector<std::string>& args) override;
};

class FakeProcessStarter final : public ProcessStarter {
public:
    StartResult startDetached(const std::string& program, const std::vector<std::string>& args) override {
        calls.push_back({program, args});
        return result;
    }
    struct Call {
        std::string program;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    StartResult result = StartResult::Started;
};

}  // namespace nb
