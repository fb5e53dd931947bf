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

void ThrottledWaiter::yield() {
    const int64_t now = clock_.milliseconds();
    if (yielded_ && now - lastYield_ < intervalMs_) return;
    yielded_ = true;
    inner_.yield();
    // From the end of the yield: what ran in it is not the loop's own time.
    lastYield_ = clock_.milliseconds();
}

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
