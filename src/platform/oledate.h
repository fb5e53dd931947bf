#pragma once
// Date-times as the instrument software has always stored them: days since
// 1899-12-30 with the time of day as the fraction, in local wall-clock time.
// Durations are fractions of a day. Message time stamps carry whole seconds.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <string>

namespace nb {

struct OleDate {
    double value = 0.0;  // days since 1899-12-30, fraction = time of day

    static OleDate fromDateTime(const QDateTime& local);
    static OleDate fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    QDateTime toDateTime() const;
    QDate date() const;
    QTime time() const;  // whole seconds, rounded to the nearest second

    double timeOfDay() const;  // fraction in [0,1)

    friend bool operator==(OleDate a, OleDate b) { return a.value == b.value; }
};

constexpr double kSecondsPerDay = 86400.0;

// Whole seconds from a to b (b - a), rounded to the nearest second so that
// binary fractions of a day never lose one.
long long secondsBetween(OleDate a, OleDate b);

OleDate addSeconds(OleDate d, long long seconds);

// "d-mmm" (day without leading zero, English three-letter month).
std::string formatDayMonth(OleDate d);
// "hh:nn:ss", 24-hour.
std::string formatTime(OleDate d);
// The short date shown in texts and written in log headers: "dd.mm.yyyy".
std::string formatShortDate(OleDate d);

}  // namespace nb
