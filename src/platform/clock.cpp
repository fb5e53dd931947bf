#include "platform/clock.h"

#include <QDateTime>

namespace nb {

OleDate SystemClock::now() const { return OleDate::fromDateTime(QDateTime::currentDateTime()); }

}  // namespace nb
