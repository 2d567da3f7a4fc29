#pragma once

#include <QDate>
#include <QDateTime>

namespace kelvrik {

// Dates travel through the program as day numbers counted from 30 December 1899; the fraction
// is the time of day and 0 means "no date".
namespace DayNumber {

inline constexpr double kNoDate = 0.0;

double fromDate(QDate date);
double fromDateTime(const QDateTime& dateTime);
// The calendar day of a day number (its fraction is ignored); invalid for 0.
QDate toDate(double dayNumber);
QDateTime toDateTime(double dayNumber);

} // namespace DayNumber

} // namespace kelvrik
