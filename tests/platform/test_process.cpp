#include "platform/process.h"
#include "test_util.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace nb {
namespace {

using testutil::readFile;

// The processes whose parent is this one, as listed under /proc.
std::vector<pid_t> ourChildren() {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile(entry.path().string() + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid())
            out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

bool noChildWithin30s() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ourChildren().empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The program and every argument reach the kernel as the bytes they are,
// UTF-8 and Latin-1 alike (a folder may be named in either); the program runs
// in its own session and, once it has ended, leaves no zombie behind.
TEST(SystemProcessStarter, PassesNamesAsBytesRunsDetachedAndIsReaped) {
    testutil::ByteNamedTempDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path();
    for (const std::string& folder : {std::string("Z\xC3\xBCrich"), std::string("caf\xE9"), std::string("plain")}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(root + "/" + folder);
        const std::string program = root + "/" + folder + "/zip \xE9t\xC3\xA9";
        testutil::writeArgumentRecorder(program);
        const std::vector<std::string> args = {"-m", root + "/" + folder + "/A6121314",
                                               root + "/" + folder + "/A6121314.DAT", "a \"quoted\" $HOME;*"};
        ASSERT_EQ(SystemProcessStarter().startDetached(program, args), StartResult::Started);
        const auto got = testutil::waitForRecordedArguments(program);
        ASSERT_TRUE(got.has_value()) << "the program did not run";
        EXPECT_EQ(*got, args);
        EXPECT_NE(std::stol(readFile(program + ".sid")), static_cast<long>(::getsid(0)));
        EXPECT_TRUE(noChildWithin30s());
    }
}

TEST(SystemProcessStarter, MissingProgramIsNotFoundAndOneThatCannotRunFailed) {
    testutil::ByteNamedTempDir dir;
    const std::string root = dir.path();
    EXPECT_EQ(SystemProcessStarter().startDetached(root + "/no-such-zip", {"-a"}), StartResult::NotFound);
    EXPECT_EQ(SystemProcessStarter().startDetached("no-such-zip-on-path-at-all", {}), StartResult::NotFound);
    EXPECT_EQ(SystemProcessStarter().startDetached("", {}), StartResult::NotFound);
    testutil::writeFile(root + "/not-executable", "#!/bin/sh\n");
    std::filesystem::permissions(root + "/not-executable", std::filesystem::perms::owner_read);
    // Root may run anything with an execute bit; this file has none.
    EXPECT_EQ(SystemProcessStarter().startDetached(root + "/not-executable", {}), StartResult::Failed);
    EXPECT_TRUE(ourChildren().empty());
}

}  // namespace
}  // namespace nb
