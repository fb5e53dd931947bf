#pragma once
// Waiting on a condition while the event loop runs, with a deadline generous
// enough for a machine that other builds load.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace nb::testutil {

// Runs the event loop until `done` holds; false once `ms` have passed.
template <class F>
bool waitUntil(F done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace nb::testutil
