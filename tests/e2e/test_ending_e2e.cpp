// The program ends when it is told to, whatever windows are up: the
// sky-condition window hides itself when the operator closes it, and must
// not keep the program running after its shutdown, nor may a selection of
// files that is playing play on after it. Each way of ending is tried, in
// this process through the program's own event loop and as a process of its
// own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <utility>
#include <vector>
#include <unistd.h>

#include "app/endrequests.h"
#include "app/mainwindow.h"
#include "display/skywindow.h"
#include "filedialogchoice.h"
#include "files/logfile.h"
#include "launch.h"
#include "test_util.h"
#include "windowrig.h"

using namespace nb;

namespace {

// The program's own event loop, as main() runs it: its exit code, and
// whether a watchdog had to end it (only a program that fails to end meets
// the watchdog, a minute on).
std::pair<int, bool> runProgramLoopWatched() {
    bool stillRunning = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&stillRunning] {
        stillRunning = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(60000);
    const int code = runProgramLoop();
    watchdog.stop();
    return {code, stillRunning};
}

constexpr int kRuns = 4;

enum class Ending { ExitCommand, Signal, CloseBoxYes };

struct EndingCase {
    const char* name;
    Ending how;
    bool messageWindows;  // the received-message and status-message windows shown too
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

SkyWindow* shownSkyWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sky = qobject_cast<SkyWindow*>(w); sky && sky->isVisible()) return sky;
    return nullptr;
}

// Answers Yes to the exit question as soon as it is up.
void answerYesWhenAsked(QObject* context) {
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->button(QMessageBox::Yes)) return;
        poll->stop();
        box->button(QMessageBox::Yes)->click();
    });
    poll->start(10);
}

class EndWithSkyWindow : public ::testing::TestWithParam<EndingCase>, protected testutil::WindowRig {};

TEST_P(EndWithSkyWindow, TheProgramEndsEveryTime) {
    const EndingCase c = GetParam();
    writeSettings("[NUBIRON]\r\nLog_on=1\r\nLog_File_Path=" + folders.logs + "\r\n");
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        auto w = open({.boxes = testutil::Boxes::Unexpected, .shownAt = QSize(800, 600)});
        ASSERT_TRUE(w->startedOk());
        w->runCommand(Command::SkyCond);
        if (c.messageWindows) {
            w->runCommand(Command::ShowMessage);
            w->runCommand(Command::ShowStatus);
        }
        QCoreApplication::processEvents();
        ASSERT_NE(shownSkyWindow(), nullptr);

        QTimer::singleShot(0, w.get(), [&w, how = c.how] {
            switch (how) {
                case Ending::ExitCommand: w->runCommand(Command::Exit); break;
                case Ending::Signal: std::raise(SIGTERM); break;
                case Ending::CloseBoxYes:
                    answerYesWhenAsked(w.get());
                    w->close();
                    break;
            }
        });
        const auto [code, stillRunning] = runProgramLoopWatched();
        ASSERT_FALSE(stillRunning) << "the program was still running a minute after it was told to end";
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(programLoopRunning());
        EXPECT_TRUE(w->menuState().mnuSkyCond) << "the end must not have gone through the sky window's close";
        w.reset();
        const QDir logs(QString::fromStdString(folders.logs));
        const QStringList files = logs.entryList({"*.DAT"}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_NE(testutil::readFile(logs.filePath(files[0]).toStdString()).find("-File Closed: "), std::string::npos)
            << "the shutdown did not run";
        QFile::remove(logs.filePath(files[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, EndWithSkyWindow,
                         ::testing::Values(EndingCase{"ExitCommand", Ending::ExitCommand, false},
                                           EndingCase{"ExitCommandWithMessageWindows", Ending::ExitCommand, true},
                                           EndingCase{"Signal", Ending::Signal, false},
                                           EndingCase{"SignalWithMessageWindows", Ending::Signal, true},
                                           EndingCase{"CloseBoxYes", Ending::CloseBoxYes, false},
                                           EndingCase{"CloseBoxYesWithMessageWindows", Ending::CloseBoxYes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- an end request while a selection of files plays ---------------------------

enum class PlayEnding { ExitCommand, Sigterm, Sighup };

struct PlayEndingCase {
    const char* name;
    PlayEnding how;
};
void PrintTo(const PlayEndingCase& c, std::ostream* os) { *os << c.name; }

class EndDuringPlay : public ::testing::TestWithParam<PlayEndingCase>, protected testutil::WindowRig {};

// A selection of files plays, chosen through the real menu and file dialog,
// with the export on; the end request comes while the second file plays, in
// one of the play loop's yields as File > Exit or a signal comes to the
// running program. The shutdown runs, the play stops there and the program's
// loop returns: nothing plays after the shutdown, the files after the second
// are never played, no "End of file" or other box comes, and the export ends
// with its closing line.
TEST_P(EndDuringPlay, ThePlayStopsAtTheShutdownAndTheProgramEnds) {
    constexpr int kFiles = 4;
    constexpr int kMessages = 600;
    constexpr int kSecondFile = 3;  // selection index: 1 is the folder
    const PlayEndingCase c = GetParam();
    // Whatever started the tests may ignore it (nohup); the program then
    // rightly keeps it ignored.
    if (c.how == PlayEnding::Sighup) std::signal(SIGHUP, SIG_DFL);
    writeSettings("[NUBIRON]\r\nCEILOMETER=29\r\n");
    QStringList paths;
    for (int f = 0; f < kFiles; ++f) {
        const std::string path = folders.logs + "/A612141" + std::to_string(f) + ".DAT";
        testutil::writeFile(path, testutil::recordedFile(kMessages, OleDate::fromParts(2026, 12, 14, 10 + f, 0, 0)));
        paths << QString::fromStdString(path);
    }
    auto w = open({.shownAt = QSize(800, 600)});
    ASSERT_TRUE(w->startedOk());
    w->runCommand(Command::Excel);
    ASSERT_TRUE(w->menuState().mnuExcel);
    auto* fileOpen = w->findChild<QAction*>("mnuFileOpen");
    auto* exitItem = w->findChild<QAction*>("mnuExit");
    ASSERT_NE(fileOpen, nullptr);
    ASSERT_NE(exitItem, nullptr);

    const auto where = [&w] {
        const PlaybackState& s = w->playback().state();
        return std::make_pair(int(s.OfflineFileIndex), int(s.OfflineMsgNumber));
    };
    bool requested = false;
    std::optional<std::pair<int, int>> atShutdown;  // where the play stood once the shutdown had run
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!requested && w->playback().playing() && w->playback().state().OfflineFileIndex == kSecondFile) {
            requested = true;
            switch (c.how) {
                case PlayEnding::ExitCommand: exitItem->trigger(); break;
                case PlayEnding::Sigterm: std::raise(SIGTERM); break;
                case PlayEnding::Sighup: std::raise(SIGHUP); break;
            }
        }
        // The shutdown closes the export (and unchecks its item).
        if (requested && !atShutdown && !w->menuState().mnuExcel) atShutdown = where();
    });
    poll.start(0);
    QTimer choose;
    testutil::chooseInNextFileDialog(choose, paths);
    QTimer::singleShot(0, w.get(), [fileOpen] { fileOpen->trigger(); });
    const auto [code, stillRunning] = runProgramLoopWatched();
    poll.stop();
    ASSERT_FALSE(stillRunning) << "the program was still running a minute after it was told to end";
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(requested) << "the selection never reached its second file";

    const auto [file, message] = where();
    EXPECT_EQ(file, kSecondFile) << "the play went on to later files of the selection after the shutdown";
    EXPECT_LT(message, kMessages) << "the file playing at the request played on to its end";
    if (atShutdown) {
        EXPECT_EQ(*atShutdown, where()) << "messages were played after the shutdown";
    }
    EXPECT_FALSE(w->playback().playing());
    EXPECT_EQ(boxes, std::vector<std::string>{}) << "a box came after the shutdown";

    const std::string exported = testutil::readFile(folders.logs + "/A6121410.txt");
    const size_t closing = exported.find("\r\n-File Closed: ");
    ASSERT_NE(closing, std::string::npos) << "the export has no closing line";
    EXPECT_EQ(exported.find("\r\n", closing + 2), exported.size() - 2) << "the export goes on after its closing line";
    EXPECT_NE(testutil::readFile(folders.settingsFile()).find("WindowState="), std::string::npos)
        << "the settings were not saved";
    // A command that still reached the window (in the same pass of events as
    // the shutdown) would open a new export that nothing closes.
    w->runCommand(Command::Excel);
    EXPECT_FALSE(w->menuState().mnuExcel) << "a command ran after the shutdown";
    w.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, EndDuringPlay,
                         ::testing::Values(PlayEndingCase{"ExitCommand", PlayEnding::ExitCommand},
                                           PlayEndingCase{"SIGTERM", PlayEnding::Sigterm},
                                           PlayEndingCase{"SIGHUP", PlayEnding::Sighup}),
                         [](const auto& info) { return std::string(info.param.name); });

// How a process test asks the program to end.
struct EndSignalCase {
    const char* name;
    int signal;
    // The signal is not sent: the program has the pseudo-terminal as its
    // controlling terminal (it leads a session of its own, as a shell started
    // from a terminal does), and the terminal is closed; the kernel sends it
    // SIGHUP.
    bool closeTerminal;
};
void PrintTo(const EndSignalCase& c, std::ostream* os) { *os << c.name; }

class EndWithSkyWindowProcess : public ::testing::TestWithParam<EndSignalCase> {};

// The program as a process of its own, its sky window up from the start and
// a message of the simulator handled (the window has run for a while): the
// signal ends it by its shutdown, every time: the log file gets its closing
// line and the settings are saved.
TEST_P(EndWithSkyWindowProcess, TheSignalEndsItInOrderEveryTime) {
    const EndSignalCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const testutil::ProgramFolders folders(dir.path().toStdString());
    const QDir logs(QString::fromStdString(folders.logs));
    const QString tty = dir.path() + "/ttySIM";
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        for (const QString& f : logs.entryList({"*.DAT"}, QDir::Files)) QFile::remove(logs.filePath(f));
        QProcess sim;
        sim.start(NUBIRON_SIMULATOR, {"--pty-link", tty, "--model", "29", "--interval", "1", "--count", "1", "--fast",
                                      "--wait-signal"});
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(testutil::linkAppears(tty));
        folders.writeLoggingSettings(29, tty.toStdString(), "Sky_Cond_On_Top=1\r\nShow_Sky_Cond=1\r\n");
        // The terminal the program is started from, when the case closes it.
        int terminal = -1;
        std::string terminalPath;
        if (c.closeTerminal) {
            terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(terminal, 0);
            ASSERT_EQ(::grantpt(terminal), 0);
            ASSERT_EQ(::unlockpt(terminal), 0);
            terminalPath = ::ptsname(terminal);
        }
        QProcess program;
        ASSERT_TRUE(testutil::startProgram(program, folders, [&c, &terminalPath] {
            // Whatever started the tests may ignore the signal (nohup); the
            // program would then rightly keep it ignored.
            std::signal(c.signal, SIG_DFL);
            if (!c.closeTerminal) return;
            ::setsid();
            const int fd = ::open(terminalPath.c_str(), O_RDWR);
            if (fd >= 0) ::ioctl(fd, TIOCSCTTY, 0);
        }));
        ASSERT_TRUE(testutil::holdsLine(program, tty)) << "the program never opened the port";
        ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);
        const auto logText = [&] {
            const QStringList files = logs.entryList({"*.DAT"}, QDir::Files);
            return files.isEmpty() ? std::string() : testutil::readFile(logs.filePath(files[0]).toStdString());
        };
        // A generous deadline that only a failure meets.
        for (int i = 0; i < 600 && logText().find("\r\n-20") == std::string::npos; ++i) program.waitForFinished(50);
        ASSERT_NE(logText().find("\r\n-20"), std::string::npos) << "no message was logged";
        ASSERT_EQ(testutil::readFile(folders.settingsFile()).find("WindowState="), std::string::npos);
        if (c.closeTerminal)
            ::close(terminal);
        else
            ::kill(static_cast<pid_t>(program.processId()), c.signal);
        const bool ended = program.waitForFinished(30000);
        if (!ended) program.kill();
        sim.kill();
        sim.waitForFinished(5000);
        ASSERT_TRUE(ended) << "the program did not end";
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal killed the program";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_NE(logText().find("-File Closed: "), std::string::npos) << "the log file has no closing line";
        EXPECT_NE(testutil::readFile(folders.settingsFile()).find("WindowState="), std::string::npos)
            << "the settings were not saved";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndWithSkyWindowProcess,
                         ::testing::Values(EndSignalCase{"SIGTERM", SIGTERM, false},
                                           EndSignalCase{"SIGINT", SIGINT, false},
                                           EndSignalCase{"SIGHUP", SIGHUP, false},
                                           EndSignalCase{"TerminalClosed", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
