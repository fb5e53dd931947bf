#pragma once
// The ways a running copy is told to end without the exit question: SIGTERM,
// SIGINT and SIGHUP (the terminal it was started from closed), and the
// application being told to quit (the session manager's end of the desktop
// session, or anyone's quit call). A signal handler may do nothing but write
// a byte to a pipe; the reaction runs in the event loop.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace nb {

class EndRequests : public QObject {
public:
    // `onSignal` runs in the event loop for each SIGTERM / SIGINT / SIGHUP
    // (a SIGHUP ignored when the program started, as `nohup` leaves it, stays
    // ignored: whoever started it so wants it to outlive the terminal); `onQuit`
    // when the application is told to quit, before the toolkit closes the
    // windows, and again when its event loop ends. The session manager's
    // commit request is not one of them: it comes also when a session is only
    // saved and the program runs on.
    // `onQuit` answers true when it has taken the request over (it ends the
    // program itself, now or once it can): the toolkit's own handling, which
    // asks every window whether it may close, then never runs.
    // `onLoopEnded` runs when the program's event loop has ended by any other
    // means, so that the shutdown still runs.
    EndRequests(QObject* parent, std::function<void()> onSignal, std::function<bool()> onQuit,
                std::function<void()> onLoopEnded);
    // The signals take their default action again.
    ~EndRequests() override;

    // From now on a signal ends the process at once (a second signal while a
    // shutdown step hangs), leaving no temporary copy of a save behind.
    static void restoreDefaultSignals();
    // Closes the modal boxes that are up: nobody is there to answer them.
    static void dismissModalBoxes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onSignal_;
    std::function<bool()> onQuit_;
    std::function<void()> onLoopEnded_;
    QSocketNotifier* notifier_ = nullptr;
};

// The program's event loop: main() runs it, the program's own shutdown ends
// it. The end asks no window whether it may close: a window that hides
// itself when the operator closes it (the sky-condition window) would
// otherwise veto the end and leave the program running after its shutdown.
int runProgramLoop();
// Ends runProgramLoop(). Outside it (a test driving the window in its own
// loops) there is nothing of the program's to end: ending the loops then
// would make every later loop of the process return at once.
void endProgramLoop();
// Whether runProgramLoop() is running.
bool programLoopRunning();

}  // namespace nb
