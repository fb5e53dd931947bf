// The terminal log file: its title, creation and closing lines; a chosen
// file replaced or continued after the question; and nothing but a regular
// file ever opened, cut or written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "link/terminallog.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/pty.h"
#include "terminal_fakes.h"
#include "test_util.h"

using namespace nb;
using testutil::readFile;
using testutil::writeFile;

namespace {

const std::string kHeader = "-NUBIRON Terminal logfile\r\n-File created: 14.12.2026 12:00:00\r\n";

struct TerminalLogFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string file(const std::string& name) const { return dir.path() + "/" + name; }

    testutil::ByteNamedTempDir dir;
    FakeClock clock;  // 14.12.2026 12:00:00
    testutil::ScriptedTerminalDialogs dialogs;
};

TEST_F(TerminalLogFixture, NewFileGetsTitleAndCreationLinesAndTheClosingLine) {
    const std::string path = file("term.log");
    TerminalLog log(clock);
    dialogs.files = {path};
    ASSERT_TRUE(log.open(dialogs));
    EXPECT_TRUE(dialogs.questions.empty());  // a new file is not asked about
    EXPECT_EQ(log.fileTitle(), "term.log");
    EXPECT_EQ(readFile(path), kHeader);
    log.write("OPEN\r\nROZER");
    clock.advanceSeconds(65);
    log.close();
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(readFile(path), kHeader + "OPEN\r\nROZER" + "-File Closed: 14.12.2026 12:01:05\r\n");
}

TEST_F(TerminalLogFixture, ExistingFileIsContinuedOnNoAndStartedAnewOnYes) {
    const std::string path = file("term.log");
    writeFile(path, "earlier\r\n");
    {
        TerminalLog log(clock);
        dialogs.files = {path};
        dialogs.answers = {ReplaceAnswer::No};
        ASSERT_TRUE(log.open(dialogs));
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0], "Replace existing file - " + path + "?");
        log.write("more");
    }  // a log still open is closed with its closing line
    EXPECT_EQ(readFile(path), "earlier\r\n" + kHeader + "more-File Closed: 14.12.2026 12:00:00\r\n");

    TerminalLog log(clock);
    dialogs.files = {path};
    dialogs.answers = {ReplaceAnswer::Yes};
    ASSERT_TRUE(log.open(dialogs));
    EXPECT_EQ(readFile(path), kHeader);
}

TEST_F(TerminalLogFixture, CancelToTheQuestionAsksForAFileAgain) {
    const std::string kept = file("kept.log");
    writeFile(kept, "keep me");
    TerminalLog log(clock);
    dialogs.files = {kept, file("other.log")};
    dialogs.answers = {ReplaceAnswer::Cancel};
    ASSERT_TRUE(log.open(dialogs));
    EXPECT_EQ(dialogs.chosen, 2);
    EXPECT_EQ(log.path(), file("other.log"));
    EXPECT_EQ(readFile(kept), "keep me");
    EXPECT_EQ(readFile(file("other.log")), kHeader);

    // Cancelling the file dialog opens nothing.
    TerminalLog none(clock);
    dialogs.files.clear();
    EXPECT_FALSE(none.open(dialogs));
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(TerminalLogFixture, PatternCharactersAreJustPartOfTheName) {
    const std::string other = file("abc.log");
    writeFile(other, "someone else's");
    const std::string starred = file("a*.log");
    TerminalLog log(clock);
    dialogs.files = {starred};
    ASSERT_TRUE(log.open(dialogs));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(readFile(starred), kHeader);
    EXPECT_EQ(readFile(other), "someone else's");
}

TEST_F(TerminalLogFixture, FolderPipeAndDeviceAreRefusedAndLeftAlone) {
    const std::string folder = file("folder.log");
    std::filesystem::create_directory(folder);
    writeFile(folder + "/inside", "x");
    const std::string fifo = file("pipe.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Pty pty;  // the instrument's own line

    for (const std::string& path : {folder, fifo, pty.slavePath()}) {
        SCOPED_TRACE(path);
        TerminalLog log(clock);
        dialogs.files = {path};
        dialogs.answers = {ReplaceAnswer::Yes, ReplaceAnswer::Yes};
        dialogs.errors.clear();
        dialogs.exclamations.clear();
        EXPECT_FALSE(log.open(dialogs));
        EXPECT_FALSE(log.isOpen());
        // Refused before the question: nothing offers to replace it.
        EXPECT_TRUE(dialogs.questions.empty());
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_NE(dialogs.errors[0].find(path), std::string::npos) << dialogs.errors[0];
        EXPECT_TRUE(dialogs.exclamations[0]);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(readFile(folder + "/inside"), "x");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(pty.readAvailable(100), "");  // not a byte reached the line
}

// A burst that does not fit (a full disk, the file-size limit) is taken back
// whole: the file never ends in half a burst, and the next burst that fits is
// written after the last whole one.
TEST_F(TerminalLogFixture, ABurstThatDoesNotFitIsTakenBackWhole) {
    const std::string path = file("term.log");
    TerminalLog log(clock);
    dialogs.files = {path};
    ASSERT_TRUE(log.open(dialogs));
    const std::string burst(100, 'x');
    {
        testutil::FileSizeLimit limit(kHeader.size() + 30);
        EXPECT_THROW(log.write(burst), RuntimeError);
        EXPECT_TRUE(log.isOpen());
        EXPECT_EQ(readFile(path), kHeader);
        log.write("OK\r\n");
        EXPECT_EQ(readFile(path), kHeader + "OK\r\n");
        // The closing line does not fit either: the file is closed all the
        // same and keeps its whole bursts.
        EXPECT_THROW(log.close(), RuntimeError);
        EXPECT_FALSE(log.isOpen());
    }
    EXPECT_EQ(readFile(path), kHeader + "OK\r\n");
}

TEST_F(TerminalLogFixture, FileThatCannotBeOpenedIsReportedAndNothingIsOpen) {
    TerminalLog log(clock);
    dialogs.files = {file("no-such-folder/term.log")};
    EXPECT_FALSE(log.open(dialogs));
    EXPECT_FALSE(log.isOpen());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("No such file or directory"), std::string::npos) << dialogs.errors[0];
    EXPECT_TRUE(dialogs.exclamations[0]);
    EXPECT_NO_THROW(log.close());
}

}  // namespace
