#pragma once

#include "date_state.h"
#include "normalize_text.h"

#include <QString>

namespace kelvrik {

// Text helpers every reader and the main window share to clean noisy bank memos: the character
// normaliser of the transaction model, a payee extractor, a check-number finder and a phrase
// stripper.
namespace ParserCommons {

// Middle dots and bullets become "-", left single quotation marks "'".
using kelvrik::normalizeText;

// Drops digits and the characters "-", "/", ",", "." and space, so that section titles compare
// without their numbers and dates.
QString removeDigitsAndSeparators(const QString& text);

// Removes payment phrases ("BILL PAYMENT TO", "Direct Debit to", ...), turns "#" into spaces and
// drops a date word at the start and a ten-character date at the end (read with the
// conversion's date state).
QString stripPaymentPhrases(DateState& dates, const QString& text);

// A short payee name made from a memo: payment phrases, transaction codes with the numbers after
// them, card and channel words and long number runs go. Never empty unless the memo is.
QString extractPayee(DateState& dates, const QString& memo);

// The number after "CHECK", "CHEQUE", "CHQ" or "CHK" in a memo; empty when there is none.
QString findCheckNumber(const QString& memo);

// Trims a check-number text and drops "*", " T", "^", "<", ">", "|" and "•".
QString cleanCheckNumber(const QString& text);

} // namespace ParserCommons

} // namespace kelvrik
