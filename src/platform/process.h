#pragma once
// Starting an external program (the zip program): detached, with an argument
// list, never through a shell, so no character of a path can become a command.
#include <string>
#include <vector>

namespace nb {

enum class StartResult { Started, NotFound, Failed };

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    virtual StartResult startDetached(const std::string& program, const std::vector<std::string>& args) = 0;
};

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
