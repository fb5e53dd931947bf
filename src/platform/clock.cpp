/*
 * Gives wall time as an OleDate and span milliseconds from the steady clock, which never goes
 * back.
 */
#include "platform/clock.h"

#include <QDateTime>
#include <chrono>

namespace nb {

OleDate SystemClock::now() const { return OleDate::fromDateTime(QDateTime::currentDateTime()); }

int64_t SystemClock::milliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace nb
