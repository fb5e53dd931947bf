#include "platform/waiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace nb {

void EventLoopWaiter::waitStep(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void EventLoopWaiter::yield() { QCoreApplication::processEvents(); }

void FakeWaiter::waitStep(int ms) {
    // The span counter moves by the step, the time of day in whole seconds.
    clock_.advanceMilliseconds(ms);
    pendingMs_ += ms;
    clock_.set(addSeconds(clock_.now(), pendingMs_ / 1000));
    pendingMs_ %= 1000;
    ++steps_;
    if (onStep) onStep(steps_);
}

}  // namespace nb
