/*
 * Converts between Qt local date-times and day counts since 1899-12-30 whose fraction is the time
 * of day, and formats them as text. date() and time() both round to the nearest whole second
 * first, so they always agree on which day a value belongs to.
 */
#include "platform/oledate.h"

#include <cmath>
#include <cstdio>

namespace nb {

namespace {
// A function, not a global: dates built during static initialisation elsewhere
// must not see an epoch that is not constructed yet.
QDate epoch() { return QDate(1899, 12, 30); }
}

OleDate OleDate::fromDateTime(const QDateTime& local) {
    const QDateTime l = local.toLocalTime();
    return fromParts(l.date().year(), l.date().month(), l.date().day(), l.time().hour(), l.time().minute(),
                     l.time().second());
}

OleDate OleDate::fromParts(int year, int month, int day, int hour, int minute, int second) {
    const QDate d(year, month, day);
    const double days = static_cast<double>(epoch().daysTo(d));
    // Whole days plus the day fraction of the seconds, e.g. 1900-01-01 12:00:00 gives 2 +
    // 43200/86400 = 2.5.
    return OleDate{days + (hour * 3600 + minute * 60 + second) / kSecondsPerDay};
}

// floor keeps the fraction in [0,1) for values before the epoch too: -0.25 gives 0.75.
double OleDate::timeOfDay() const { return value - std::floor(value); }

QDate OleDate::date() const {
    // A time that rounds up to 24:00:00 belongs to the next day.
    const long long secs = std::llround(value * kSecondsPerDay);
    // Division truncates toward zero, so negative seconds are floored by hand: -0.25 gives -21600
    // s, which is day -1 (1899-12-29), not day 0.
    long long days = secs / 86400;
    if (secs % 86400 < 0) --days;
    return epoch().addDays(days);
}

QTime OleDate::time() const {
    long long secs = std::llround(value * kSecondsPerDay) % 86400;
    // The same floor for the time: -21600 becomes 64800, which is 18:00:00.
    if (secs < 0) secs += 86400;
    return QTime(static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
}

QDateTime OleDate::toDateTime() const { return QDateTime(date(), time()); }

long long secondsBetween(OleDate a, OleDate b) { return std::llround((b.value - a.value) * kSecondsPerDay); }

OleDate addSeconds(OleDate d, long long seconds) { return OleDate{d.value + seconds / kSecondsPerDay}; }

std::string formatDayMonth(OleDate d) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = d.date();
    return std::to_string(date.day()) + "-" + months[date.month() - 1];
}

std::string formatTime(OleDate d) {
    const QTime t = d.time();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    return buf;
}

std::string formatShortDate(OleDate d) {
    const QDate date = d.date();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day(), date.month(), date.year());
    return buf;
}

}  // namespace nb
