#pragma once

#include "date_state.h"
#include "statement_period.h"

#include <QString>

#include <optional>

namespace kelvrik {

// Slips a scanned statement's text layer makes, repaired only where the reading is sure:
// "07107" (a slash read as 1) and "21 /07" (stray blanks) become dates when the repaired date
// lies in the statement period; "1O5.00" (a letter O or l for a digit) becomes an amount.
namespace OcrSlips {

// The repaired text of an element, or nothing when it holds no slip or the repair is unsure; a
// repaired date is read with the conversion's date state. `startsRow`: the element stands first
// on its line and no date follows it there (a row's date, not a check number before its date).
std::optional<QString> repaired(DateState& dates, const QString& text,
                                const StatementPeriod& period, bool startsRow);

} // namespace OcrSlips

} // namespace kelvrik
