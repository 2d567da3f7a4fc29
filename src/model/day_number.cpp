/*
 * Converts between Qt dates and day numbers, whole days from the epoch plus the elapsed share of
 * the day; the date-time functions build on the date ones.
 */
#include "day_number.h"

#include <cmath>

namespace kelvrik {

namespace DayNumber {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;
} // namespace

double fromDate(QDate date) {
    return date.isValid() ? static_cast<double>(kEpoch.daysTo(date)) : kNoDate;
}

double fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return kNoDate;
    const double time = dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    return fromDate(dateTime.date()) + time;
}

QDate toDate(double dayNumber) {
    if (dayNumber == kNoDate || !std::isfinite(dayNumber) || std::fabs(dayNumber) > 1e7)
        return {};
    // Flooring keeps times before the epoch on their own day: -0.25 becomes -1, 29 December 1899,
    // and leaves 0.75 (18:00) as the time.
    return kEpoch.addDays(static_cast<qint64>(std::floor(dayNumber)));
}

QDateTime toDateTime(double dayNumber) {
    const QDate date = toDate(dayNumber);
    if (!date.isValid())
        return {};
    const double fraction = dayNumber - std::floor(dayNumber);
    const int msecs = static_cast<int>(std::llround(fraction * kMillisecondsPerDay));
    // Rounding can reach 86400000, one past the last millisecond of a day, so the value is capped.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(std::min(msecs, 86399999)));
}

} // namespace DayNumber

} // namespace kelvrik
