#pragma once

#include <QChar>
#include <QString>

namespace kelvrik {

// Formats a number with a pattern such as ",0.00;-,0.00".
//
// A pattern has up to three sections separated by ";": values above zero (and all values when it
// is the only section), negative values, zero. A negative value written with the first section
// gets a leading "-"; the other sections write the absolute value and carry their own signs.
// Whether a value is zero or negative is decided after rounding, so -0.001 with "0.00;-0.00"
// reads "0.00".
//
// Inside a section:
//   0   a digit that is always written;
//   #   a digit written only when it is significant;
//   .   the decimal separator; the 0 and # after it give the number of decimals, rounded half
//       away from zero (the value is read with 15 significant digits first, so 1.005 gives 1.01);
//   ,   anywhere among the digits: thousands separators in the integer part;
//   "x" or 'x'  text copied without its quotes.
// Any other character is copied: the text before the first digit character goes before the
// number, all other text after it. An empty pattern writes the value with up to 15 significant
// digits. Infinite and undefined values are written as 0.
QString formatNumberPattern(double value, const QString& pattern, QChar decimalSeparator,
                            QChar thousandsSeparator);

// The same with the separators of the current regional settings.
QString formatNumberPattern(double value, const QString& pattern);

// The thousands separator that goes with a decimal separator: "." beside a decimal comma,
// "," otherwise.
QChar thousandsSeparatorFor(QChar decimalSeparator);

} // namespace kelvrik
