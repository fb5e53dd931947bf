/*
 * Turns termination signals and the application's Quit event into calls of the three reactions
 * given to EndRequests, and runs the program's own event loop. A signal handler only writes a byte
 * into a process-wide pipe. A socket notifier on the pipe's read end then calls onSignal from the
 * event loop. An application-wide event filter passes each Quit event to onQuit, and aboutToQuit
 * calls onLoopEnded.
 */
#include "app/endrequests.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSocketNotifier>
#include <csignal>
#include <stdexcept>
#include <fcntl.h>
#include <unistd.h>

#include "platform/pendingfile.h"

namespace nb {

namespace {

// Created once per process: a later EndRequests finds the read end non-negative and reuses the
// pipe.
int signalPipe[2] = {-1, -1};
bool loopRunning = false;

void onTerminationSignal(int) {
    // Only the byte's arrival counts, not its value; on the non-blocking pipe a full buffer makes
    // the write fail instead of blocking the handler.
    const char b = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &b, 1);
}

}  // namespace

EndRequests::EndRequests(QObject* parent, std::function<void()> onSignal, std::function<bool()> onQuit,
                         std::function<void()> onLoopEnded)
    : QObject(parent), onSignal_(std::move(onSignal)), onQuit_(std::move(onQuit)), onLoopEnded_(std::move(onLoopEnded)) {
    if (!onSignal_ || !onQuit_ || !onLoopEnded_) throw std::invalid_argument("EndRequests: every reaction must be set");
    QCoreApplication::instance()->installEventFilter(this);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { onLoopEnded_(); });
    // When the pipe cannot be made, no notifier or handlers are set up, but the quit filter and
    // aboutToQuit still work.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char b;
        // Drains every pending byte, so signals that arrived together give a single onSignal call.
        while (::read(signalPipe[0], &b, 1) > 0) {
        }
        onSignal_();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // SIGHUP ignored when the program started (nohup) is left so.
    struct sigaction hangUp {};
    // Reads the current SIGHUP action without changing it; if that read fails, the handler is
    // installed anyway.
    if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN) sigaction(SIGHUP, &sa, nullptr);
}

EndRequests::~EndRequests() {
    // Restores the signals only when this object installed handlers, which is when a notifier
    // exists.
    if (notifier_) restoreDefaultSignals();
}

void EndRequests::restoreDefaultSignals() {
    // The default action, but not before the settings save's temporary copy
    // is removed should the signal come in the middle of the save.
    // A hang-up ignored from the start (nohup) stays ignored.
    endOnSignalsRemovingPendingFile({SIGTERM, SIGINT, SIGHUP});
}

void EndRequests::dismissModalBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(w); box && box->isVisible() && box->isModal()) box->reject();
}

int runProgramLoop() {
    loopRunning = true;
    const int code = QApplication::exec();
    loopRunning = false;
    return code;
}

void endProgramLoop() {
    if (loopRunning) QCoreApplication::exit(0);
}

bool programLoopRunning() { return loopRunning; }

bool EndRequests::eventFilter(QObject* watched, QEvent* event) {
    // A true answer consumes the Quit event, so the toolkit's own quit handling never sees it.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) return onQuit_();
    return false;
}

}  // namespace nb
