#pragma once

#include <QDate>
#include <QString>

namespace kelvrik {

// Formats a date with a normalised date pattern such as MM"/"DD"/"YYYY. The letters D, M and Y
// (either case) are pattern letters, counted in runs:
//   D day (no padding), DD two-digit day, DDD/DDDD short/long English day name;
//   M month, MM two-digit month, MMM/MMMM short/long English month name;
//   Y or YY two-digit year, three or more Y four-digit year.
// Text in double or single quotes is copied without its quotes; any other character is copied.
QString formatDatePattern(QDate date, const QString& pattern);

} // namespace kelvrik
