#pragma once
// Waiting for the main window to finish showing itself. Its layout pass
// starts the debounced replot of the time-height graph, which runs on a
// 100 ms timer some ticks after show(): it clears the graph and draws the
// column history again, and repaints the graphs on each tick until then. A
// test that draws on the graph (a played file) or counts paints starts once
// that has run.
#include <QCoreApplication>

#include "app/mainwindow.h"
#include "eventwait.h"

namespace nb::testutil {

// True once the replot after the window's layout has run (also when no layout
// pass started one); false if it is still pending after the deadline.
inline bool waitForReplotAfterLayout(MainWindow& w) {
    // A layout pass the showing queued runs first and may start the timer.
    QCoreApplication::processEvents();
    return waitUntil([&] { return !w.core().resizeTimer.isActive(); });
}

}  // namespace nb::testutil
