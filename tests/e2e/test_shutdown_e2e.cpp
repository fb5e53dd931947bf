// Start-up and shutdown of the real program and the real main window: a
// signal during a start-up box, a settings file that cannot be saved, named
// pipes at the settings file, at the save's old temporary name and among the
// instance locks, a file-size limit on the log, the end of the desktop
// session and the order in which the instance number is given back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/mainwindow.h"
#include "link/crc16.h"
#include "platform/instancelock.h"
#include "platform/pty.h"
#include "sim/generator.h"
#include "launch.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

using Seconds = std::chrono::seconds;

using testutil::waitUntil;

// Three NX29 profile messages 15 s apart, each with a profile of its own.
std::vector<std::string> threeMessages() {
    std::vector<std::string> messages;
    for (int i = 0; i < 3; ++i) {
        sim::MessageOptions o;
        o.seed = static_cast<uint32_t>(i + 1);
        o.timeSeconds = i * 15;
        messages.push_back(sim::buildMessage(29, 1726, o));
    }
    return messages;
}

// Whether the process has a file open whose path ends in `suffix`.
bool holdsFile(qint64 pid, const std::string& suffix) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (!ec && target.size() >= suffix.size() && target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

std::string theOnlyLog(const std::string& logDir) {
    const QStringList logs = QDir(QString::fromStdString(logDir)).entryList({"*.DAT"}, QDir::Files);
    return logs.size() == 1 ? logDir + "/" + logs[0].toStdString() : std::string();
}

bool hasTrailer(const std::string& logPath) {
    return testutil::readFile(logPath).find("\r\n-File Closed: ") != std::string::npos;
}

// Counts the files of a folder that were closed after writing: the log files
// are opened, written and closed for every record, so each count is one
// finished write (or a process that ended with the file open).
class ClosedAfterWriting {
public:
    explicit ClosedAfterWriting(const std::string& folder) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE);
    }
    ~ClosedAfterWriting() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Waits until `count` closes of files ending in `suffix` have been seen.
    bool waitFor(int count, const std::string& suffix, Seconds limit) {
        return waitUntil(
            [&] {
                alignas(inotify_event) char buf[4096];
                ssize_t n;
                while ((n = ::read(fd_, buf, sizeof buf)) > 0) {
                    for (char* p = buf; p < buf + n;) {
                        const auto* e = reinterpret_cast<const inotify_event*>(p);
                        const std::string name = e->len ? e->name : "";
                        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                            ++seen_;
                        p += sizeof(inotify_event) + e->len;
                    }
                }
                return seen_ >= count;
            },
            limit);
    }

private:
    int fd_ = -1;
    int seen_ = 0;
};

// The real program in a fresh folder tree, under the offscreen platform
// where a modal box waits for ever.
class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folders = std::make_unique<testutil::ProgramFolders>(dir.path().toStdString());
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start(const std::function<void()>& inChild = {}) {
        ASSERT_TRUE(testutil::startProgram(program, *folders, inChild));
    }

    // Ends within a generous deadline, by its own orderly shutdown.
    void expectOrderlyEnd() {
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    std::string stderrText() { return program.readAllStandardError().toStdString(); }

    QTemporaryDir dir;
    std::unique_ptr<testutil::ProgramFolders> folders;
    QProcess program;
};

struct StartUpBoxCase {
    const char* name;
    const char* settings;  // after the log keys; "@" stands for the root folder
    int signal;
};
void PrintTo(const StartUpBoxCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringStartUp : public RealProgram, public ::testing::WithParamInterface<StartUpBoxCase> {};

// A box of the start-up (a setting that cannot be used, a port that cannot be
// opened) waits for an answer that never comes; a signal still saves the
// settings and closes the log with its trailer.
TEST_P(SignalDuringStartUp, SavesAndQuits) {
    const StartUpBoxCase c = GetParam();
    std::string extra = c.settings;
    if (const auto at = extra.find('@'); at != std::string::npos) extra.replace(at, 1, dir.path().toStdString());
    const std::string ini = folders->settingsFile();
    testutil::writeFile(ini, "[NUBIRON]\r\nLog_on=1\r\nLog_File_Path=" + folders->logs + "\r\n" + extra);
    start();
    // The number is claimed before the settings are read and the box shown.
    ASSERT_TRUE(waitUntil([&] { return holdsFile(program.processId(), "NUBIRON1.INI.lock"); }, Seconds(30)));
    ::kill(static_cast<pid_t>(program.processId()), c.signal);
    expectOrderlyEnd();
    EXPECT_NE(testutil::readFile(ini).find("WindowState="), std::string::npos) << "the settings were not saved";
    const std::string log = theOnlyLog(folders->logs);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(hasTrailer(log)) << "the log file has no trailer";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SignalDuringStartUp,
    ::testing::Values(StartUpBoxCase{"LoadReport", "Height=abc\r\n", SIGINT},
                      StartUpBoxCase{"PortError", "Port_open=1\r\n[Ports]\r\nCOM1=@/no-such-device\r\n", SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings file cannot be written at exit (for root as for anyone: a
// folder stands where the file should go). The failure is reported on the
// standard error, the shutdown goes on and ends, with the log's trailer.
TEST_F(RealProgram, AnUnsavableSettingsFileDoesNotStopTheShutdown) {
    const std::string ini = folders->settingsFile();
    testutil::writeFile(ini, "[NUBIRON]\r\nLog_on=1\r\nLog_File_Path=" + folders->logs + "\r\n");
    start();
    std::string log;
    ASSERT_TRUE(waitUntil(
        [&] {
            log = theOnlyLog(folders->logs);
            return !log.empty() && testutil::readFile(log).find("-File created: ") != std::string::npos;
        },
        Seconds(30)));
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    program.terminate();
    expectOrderlyEnd();
    EXPECT_TRUE(hasTrailer(log)) << "the log file has no trailer";
    EXPECT_NE(stderrText().find("not saved"), std::string::npos) << "the failed save was not reported";
}

// Named pipes where the program opens its own files by path: the settings
// file, the name the exit save's temporary copy used to take, and the
// instance locks. Nobody is at their other end; each used to stop the
// program in an open() for good (SIGTERM, answered from the event loop, then
// did nothing). Now each is refused or passed over at once: the program
// starts, runs and ends on SIGTERM with its shutdown done.

// The settings file itself: refused, the defaults run, and the exit save
// says why it could not write; the pipe stays as it was.
TEST_F(RealProgram, APipeAtTheSettingsFileIsRefusedAndTheProgramRunsOnItsDefaults) {
    const std::string ini = folders->settingsFile();
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    start();
    ASSERT_TRUE(waitUntil([&] { return holdsFile(program.processId(), "NUBIRON1.INI.lock"); }, Seconds(30)));
    program.terminate();
    expectOrderlyEnd();
    const std::string err = stderrText();
    EXPECT_NE(err.find("The settings were not saved: Cannot use " + ini + ": it is a named pipe"), std::string::npos)
        << err;
    EXPECT_TRUE(std::filesystem::is_fifo(ini));
}

// The log is on: its trailer written and the settings saved show that the
// shutdown ran through.
void expectClosedLogAndSavedSettings(const std::string& log, const std::string& ini) {
    EXPECT_TRUE(hasTrailer(log)) << "the log file has no trailer";
    EXPECT_NE(testutil::readFile(ini).find("WindowState="), std::string::npos) << "the settings were not saved";
}

// A pipe at "NUBIRON1.INI.tmp": the save makes its temporary copy under a
// name of its own, so the pipe is no matter; nothing else is left beside the
// settings file.
TEST_F(RealProgram, APipeAtTheOldTemporaryNameOfTheSaveIsNoMatter) {
    const std::string ini = folders->settingsFile();
    testutil::writeFile(ini, "[NUBIRON]\r\nLog_on=1\r\nLog_File_Path=" + folders->logs + "\r\n");
    ASSERT_EQ(::mkfifo((ini + ".tmp").c_str(), 0600), 0);
    start();
    std::string log;
    ASSERT_TRUE(waitUntil([&] { return !(log = theOnlyLog(folders->logs)).empty(); }, Seconds(30)))
        << "logging never started";
    program.terminate();
    expectOrderlyEnd();
    expectClosedLogAndSavedSettings(log, ini);
    EXPECT_TRUE(std::filesystem::is_fifo(ini + ".tmp"));
    const QStringList names = QDir(QString::fromStdString(folders->config + "/nubiron"))
                                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_EQ(names, (QStringList{"NUBIRON1.INI", "NUBIRON1.INI.tmp"}));
}

// Pipes among the instance locks: the one where number 1's lock belongs
// makes that number count as in use (the copy is number 2, on NUBIRON2.INI),
// one of a number nobody runs is passed over; both stay as they are.
TEST_F(RealProgram, PipesAmongTheInstanceLocksAreNoMatter) {
    const std::string locks = folders->run + "/nubiron";
    std::filesystem::create_directories(locks);
    for (const char* name : {"NUBIRON1.INI.lock", "NUBIRON3.INI.lock"})
        ASSERT_EQ(::mkfifo((locks + "/" + name).c_str(), 0600), 0);
    const std::string ini = folders->settingsFile("NUBIRON2.INI");
    testutil::writeFile(ini, "[NUBIRON]\r\nLog_on=1\r\nLog_File_Path=" + folders->logs + "\r\n");
    start();
    std::string log;
    ASSERT_TRUE(waitUntil([&] { return !(log = theOnlyLog(folders->logs)).empty(); }, Seconds(30)))
        << "logging never started: the copy does not run on NUBIRON2.INI";
    EXPECT_TRUE(holdsFile(program.processId(), "NUBIRON2.INI.lock"));
    program.terminate();
    expectOrderlyEnd();
    expectClosedLogAndSavedSettings(log, ini);
    EXPECT_FALSE(std::filesystem::exists(folders->settingsFile("NUBIRON1.INI")));
    for (const char* name : {"NUBIRON1.INI.lock", "NUBIRON3.INI.lock"})
        EXPECT_TRUE(std::filesystem::is_fifo(locks + "/" + name)) << name;
}

// Under a file-size limit the record that does not fit is taken back and
// logging stops as on a full disk; the program runs on and ends normally.
TEST_F(RealProgram, AFileSizeLimitStopsLoggingWithWholeRecords) {
    const std::vector<std::string> messages = threeMessages();
    auto recordSize = [&](size_t i) { return static_cast<rlim_t>(20 + 2 + messages[i].size() + 2); };
    // The header lines take less than 100 bytes: two records fit, the
    // third runs past the limit.
    const rlim_t limit = 100 + recordSize(0) + recordSize(1) + recordSize(2) / 2;
    ASSERT_GT(recordSize(2) / 2, 100u);

    Pty pty(dir.path().toStdString() + "/ttyTEST");
    folders->writeLoggingSettings(29, pty.devicePath());
    ClosedAfterWriting closes(folders->logs);
    ASSERT_TRUE(closes.ok());
    start([limit] {
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
    });
    ASSERT_TRUE(waitUntil([&] { return holdsFile(program.processId(), pty.slavePath()); },
                          Seconds(30)))
        << "the program never opened the port";
    ASSERT_TRUE(closes.waitFor(1, ".DAT", Seconds(30))) << "no log file was started";
    // One message at a time: each one is a finished write of the log file.
    for (size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(pty.writeAll(messages[i]));
        ASSERT_TRUE(closes.waitFor(static_cast<int>(i) + 2, ".DAT", Seconds(30))) << "message " << i;
    }
    program.terminate();
    expectOrderlyEnd();

    const std::string log = testutil::readFile(theOnlyLog(folders->logs));
    ASSERT_LE(log.size(), limit);
    const size_t first = log.find("\r\n-20");
    ASSERT_NE(first, std::string::npos);
    const std::string records = log.substr(first + 2);
    // Two whole records and nothing after them: no torn third record, and no
    // trailer, since logging stopped as on a full disk.
    ASSERT_EQ(records.size(), recordSize(0) + recordSize(1));
    for (size_t i = 0, at = 0; i < 2; ++i) {
        const std::string body = records.substr(at + 22, messages[i].size());
        EXPECT_EQ(body, messages[i]);
        EXPECT_TRUE(newerFamilyCrcOk(body.substr(body.find("NX"))));
        at += recordSize(i);
    }
}

// Started with SIGHUP ignored (as `nohup` starts a program), the program is
// meant to outlive its terminal: a hang-up leaves it running and logging,
// and SIGTERM still ends it in order.
TEST_F(RealProgram, AHangUpIgnoredAtTheStartStaysIgnored) {
    const std::vector<std::string> messages = threeMessages();
    Pty pty(dir.path().toStdString() + "/ttyTEST");
    folders->writeLoggingSettings(29, pty.devicePath());
    ClosedAfterWriting closes(folders->logs);
    ASSERT_TRUE(closes.ok());
    start([] { std::signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(waitUntil([&] { return holdsFile(program.processId(), pty.slavePath()); }, Seconds(30)))
        << "the program never opened the port";
    ASSERT_TRUE(closes.waitFor(1, ".DAT", Seconds(30))) << "no log file was started";
    ASSERT_TRUE(pty.writeAll(messages[0]));
    ASSERT_TRUE(closes.waitFor(2, ".DAT", Seconds(30)));
    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
    // Had the hang-up started the shutdown, the port and the log would be
    // closed before the second of these came.
    for (size_t i = 1; i < messages.size(); ++i) {
        ASSERT_TRUE(pty.writeAll(messages[i]));
        ASSERT_TRUE(closes.waitFor(static_cast<int>(i) + 2, ".DAT", Seconds(30)))
            << "message " << i << " after the hang-up was not logged";
    }
    program.terminate();
    expectOrderlyEnd();
    const std::string log = testutil::readFile(theOnlyLog(folders->logs));
    const size_t last = log.rfind(messages.back());
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(log.find("\r\n-File Closed: ", last), std::string::npos) << "the log file has no closing line";
}

// The real main window, in this process.
class MainWindowShutdown : public ::testing::Test, protected testutil::ProgramHome {
protected:
    void SetUp() override { writeSettings("[NUBIRON]\r\nLog_on=1\r\nLog_File_Path=" + folders.logs + "\r\n"); }
};

// Keeps the application's quit request from ending the test's event loops:
// installed before the window, so the window's own watcher sees it first.
class SwallowQuit : public QObject {
public:
    SwallowQuit() { qApp->installEventFilter(this); }
    ~SwallowQuit() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == qApp && event->type() == QEvent::Quit;
    }
};

// The session manager's commit request comes also when a session is only
// saved: the program runs on. When the application is then told to quit, the
// shutdown runs without the exit question.
TEST_F(MainWindowShutdown, TheSessionEndsOnlyWhenTheApplicationIsToldToQuit) {
    SwallowQuit swallow;
    MainWindow w;
    ASSERT_TRUE(w.startedOk());
    std::vector<std::string> boxes;
    w.messageBoxHook = [&](const std::string& t) { boxes.push_back(t); };
    const std::string log = theOnlyLog(folders.logs);
    ASSERT_FALSE(log.empty());

    auto* session = qApp->findChild<QSessionManager*>();
    ASSERT_NE(session, nullptr);
    emit qApp->commitDataRequest(*session);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasTrailer(log)) << "a commit request ended the program";
    EXPECT_EQ(w.panels().logPanelText(), "LOG ON");

    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    ASSERT_TRUE(hasTrailer(log)) << "quitting the application skipped the shutdown";
    EXPECT_NE(testutil::readFile(folders.settingsFile()).find("WindowState="), std::string::npos);
    // The toolkit closes the window next; after the shutdown it asks nothing.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(boxes.empty());
}

// The number stays taken until the settings are saved: a copy starting in
// between must not read the file before it is written. Here the save fails;
// its report comes while the lock is still held, and the log is still closed.
TEST_F(MainWindowShutdown, TheInstanceIsGivenBackAfterTheSave) {
    MainWindow w;
    ASSERT_TRUE(w.startedOk());
    const std::string log = theOnlyLog(folders.logs);
    ASSERT_FALSE(log.empty());
    std::vector<std::pair<std::string, bool>> reports;  // text, lock held at that moment
    w.messageBoxHook = [&](const std::string& t) {
        reports.emplace_back(t, InstanceLock::isHeld(instanceLockDir(), "NUBIRON1.INI"));
    };
    std::filesystem::remove(folders.settingsFile());
    std::filesystem::create_directory(folders.settingsFile());

    w.shutdownAndQuit();
    bool saveReported = false;
    for (const auto& [text, held] : reports) {
        saveReported = saveReported || text.find("not saved") != std::string::npos;
        EXPECT_TRUE(held) << "the instance was given back before this report: " << text;
    }
    EXPECT_TRUE(saveReported);
    EXPECT_FALSE(InstanceLock::isHeld(instanceLockDir(), "NUBIRON1.INI"));
    EXPECT_TRUE(hasTrailer(log));
}


// A signal while the status enquiry talks to the instrument: the enquiry runs
// in a wait of its own further down the stack, so the shutdown must not wait
// for it from inside; it runs once the enquiry has ended by itself.
TEST_F(MainWindowShutdown, ASignalDuringTheStatusEnquiryShutsDownAfterIt) {
    Pty line;  // an instrument that never answers
    writeSettings("[NUBIRON]\r\nLog_on=1\r\nPort_open=1\r\nLog_File_Path=" + folders.logs + "\r\n[Ports]\r\nCOM1=" +
                  line.slavePath() + "\r\n");
    SwallowQuit swallow;
    MainWindow w;
    ASSERT_TRUE(w.startedOk());
    w.messageBoxHook = [](const std::string&) {};
    const std::string log = theOnlyLog(folders.logs);
    ASSERT_FALSE(log.empty());
    ASSERT_TRUE(w.serialLine().portOpen());

    bool enquiryRan = false;
    bool busyAtSignal = false;
    QTimer::singleShot(0, &w, [&] {
        QTimer::singleShot(1500, &w, [&] {
            busyAtSignal = w.core().enquiry->busy();
            ::raise(SIGTERM);
        });
        w.core().enquiry->requestStatusMessage();
        enquiryRan = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!hasTrailer(log) && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        line.discardPendingForReader();
    }
    EXPECT_TRUE(enquiryRan);
    EXPECT_TRUE(busyAtSignal) << "the signal came after the enquiry: the test shows nothing";
    EXPECT_TRUE(hasTrailer(log)) << "the shutdown never finished";
    EXPECT_FALSE(w.serialLine().portOpen());
}

}  // namespace
