// Files a user or a setting names: only a regular file is opened, nothing
// at such a path makes the opening wait, and a record that does not fit is
// taken back whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/userfile.h"
#include "test_util.h"

using namespace nb;
using testutil::readFile;
using testutil::writeFile;

namespace {

// A fresh folder per test plus descriptors closed only in TearDown, so pipe ends and sockets made
// while building a path stay open while the code under test looks at it.
class UserFileTest : public ::testing::Test {
public:
    // Every path a test builds lies in this folder, so no test can run without it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        for (int fd : held) ::close(fd);
    }
    std::string file(const std::string& name) const { return dir.path() + "/" + name; }
    // Keeps a descriptor open until the test ends.
    int hold(int fd) {
        EXPECT_GE(fd, 0);
        held.push_back(fd);
        return fd;
    }

    testutil::ByteNamedTempDir dir;
    std::vector<int> held;
};

// One kind of object to place at a path, with the noun a refusal message must contain for it.
struct Standing {
    const char* name;
    // Puts something at the path; returns the path to use.
    std::function<std::string(UserFileTest&, const std::string&)> make;
    const char* what;  // how the refusal names it; nullptr for a regular file
};

TEST_F(UserFileTest, OnlyARegularFileIsOpenedAndNothingElseMakesItWait) {
    const Standing standings[] = {
        {"regular file", [](UserFileTest&, const std::string& p) { writeFile(p, "kept"); return p; }, nullptr},
        {"folder", [](UserFileTest&, const std::string& p) { std::filesystem::create_directory(p); return p; },
         "a folder"},
        {"named pipe, no other end",
         [](UserFileTest&, const std::string& p) { EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0); return p; },
         "a named pipe"},
        {"named pipe, both ends held",
         [](UserFileTest& t, const std::string& p) {
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
             // Opening with O_RDWR | O_NONBLOCK holds both ends, so a blocking open would not wait
             // here, yet the pipe must still be refused.
             t.hold(::open(p.c_str(), O_RDWR | O_NONBLOCK));
             return p;
         },
         "a named pipe"},
        {"pipe under /proc",
         [](UserFileTest& t, const std::string&) {
             int fds[2];
             EXPECT_EQ(::pipe(fds), 0);
             t.hold(fds[0]);
             t.hold(fds[1]);
             // A pipe with no name in any folder, reached through this process's descriptor link;
             // the given path is ignored.
             return "/proc/self/fd/" + std::to_string(fds[0]);
         },
         "a named pipe"},
        {"device", [](UserFileTest&, const std::string&) { return std::string("/dev/null"); }, "a device"},
        {"socket",
         [](UserFileTest& t, const std::string& p) {
             const int s = t.hold(::socket(AF_UNIX, SOCK_STREAM, 0));
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // At most sizeof sun_path - 1 bytes are copied, so the zero-filled address keeps its
             // closing NUL.
             p.copy(a.sun_path, sizeof a.sun_path - 1);
             EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             return p;
         },
         "a socket"},
    };
    const struct {
        const char* name;
        int flags;
    } modes[] = {{"read", O_RDONLY}, {"append", O_WRONLY | O_APPEND | O_CREAT}};

    // Each standing and mode pair gets its own file, f1 to f14 for 7 standings and 2 modes, since
    // a folder or pipe made for one pair would block the next.
    int n = 0;
    for (const Standing& s : standings) {
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(s.name) + ", " + m.name);
            const std::string path = s.make(*this, file("f" + std::to_string(++n)));
            if (!s.what) {
                EXPECT_TRUE(userFileExists(path));
                const int fd = openUserFile(path, m.flags);
                ASSERT_GE(fd, 0);
                // The descriptor handed back must be in blocking mode and closed on exec.
                EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left in non-blocking mode";
                EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
                ::close(fd);
                // An open for append with O_CREAT must not truncate or change the existing bytes.
                EXPECT_EQ(readFile(path), "kept");
                continue;
            }
            // The existence check and the open must both refuse the object with the same error;
            // the open is closed only if it returns.
            for (const auto& attempt : {std::function<void()>([&] { userFileExists(path); }),
                                        std::function<void()>([&] { ::close(openUserFile(path, m.flags)); })}) {
                try {
                    attempt();
                    ADD_FAILURE() << "accepted";
                } catch (const RuntimeError& e) {
                    EXPECT_EQ(e.number, kErrBadFileMode);
                    const std::string text = e.what();
                    // The message must name both the path and the kind of object.
                    EXPECT_NE(text.find(path), std::string::npos) << text;
                    EXPECT_NE(text.find(s.what), std::string::npos) << text;
                }
            }
        }
    }
}

TEST_F(UserFileTest, AMissingFileIsCreatedOnlyWhenAskedAndAFailedOpenSaysWhy) {
    EXPECT_FALSE(userFileExists(file("new.log")));
    // A path under a missing parent is just absent, not an error.
    EXPECT_FALSE(userFileExists(file("new.log/below")));
    ::close(openUserFile(file("new.log"), O_WRONLY | O_APPEND | O_CREAT, 0644));
    EXPECT_TRUE(std::filesystem::is_regular_file(file("new.log")));

    const struct {
        std::string path;
        int flags;
        int number;
    } cases[] = {
        {file("gone.dat"), O_RDONLY, kErrPathNotFound},
        {file("no/such/folder/x.log"), O_WRONLY | O_APPEND | O_CREAT, kErrPathNotFound},
        {file("new.log") + std::string(1, '\0') + "x", O_RDONLY, kErrPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ::close(openUserFile(c.path, c.flags));
            ADD_FAILURE() << "opened";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, c.number);
        }
    }
    // For this path the existence check throws instead of answering true or false.
    EXPECT_THROW(userFileExists(cases[2].path), RuntimeError);
}

TEST_F(UserFileTest, ARecordThatDoesNotFitIsTakenBackWhole) {
    const std::string path = file("records.log");
    writeFile(path, "head\r\n");
    const int fd = hold(openUserFile(path, O_WRONLY | O_APPEND));
    {
        // The 6-byte header plus 40 gives a 46-byte limit, so the 100-byte record is cut after 40
        // bytes and appendWhole must remove those 40 again.
        testutil::FileSizeLimit limit(6 + 40);
        try {
            appendWhole(fd, std::string(100, 'x'), path);
            ADD_FAILURE() << "a record past the limit was written";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, kErrDiskFull);
        }
        // Only the header remains: nothing of the refused record stays in the file.
        EXPECT_EQ(readFile(path), "head\r\n");
        // Six more bytes make 12, under the limit, so the same descriptor still appends after the
        // failure.
        appendWhole(fd, "fits\r\n", path);
    }
    EXPECT_EQ(readFile(path), "head\r\nfits\r\n");
}

}  // namespace
