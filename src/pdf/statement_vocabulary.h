#pragma once

#include <QString>

namespace kelvrik {

// The words and phrases the statement reader recognises: column captions of transaction tables,
// section titles and summary lines. Every list is a keyword list as MatchHelper::match takes it
// ("\"DATE\",\"DATUM\",..."); entries are kept as banks print them, duplicates included.
namespace StatementVocabulary {

// Captions of a date column. 52 entries.
const QString& dateCaptions();
// Words that make a caption a date caption when another word completes it. 19 entries.
const QString& dateWordCaptions();
// Captions that name a date column on their own. 16 entries.
const QString& exactDateCaptions();
// Short date captions, found inside glued header texts. 17 entries.
const QString& shortDateCaptions();
// Captions of a money-out column. 39 entries.
const QString& debitCaptions();
// Captions of a money-in column. 37 entries.
const QString& creditCaptions();
// Captions of a signed amount column. 19 entries.
const QString& amountCaptions();
// Captions of a running balance column. 9 entries.
const QString& balanceCaptions();
// Captions of a check-number column. 21 entries.
const QString& checkCaptions();
// Captions of a description column. 67 entries.
const QString& descriptionCaptions();
// Pure description words. 7 entries.
const QString& descriptionWords();
// Captions of a transaction-type column. 3 entries.
const QString& typeCaptions();
// Captions of reference and account columns. 16 entries.
const QString& referenceCaptions();
// Captions of a currency column. 5 entries.
const QString& currencyCaptions();
// Captions of further columns that carry no transaction field. 7 entries.
const QString& extraCaptions();
// Starts of total lines. 15 entries.
const QString& totalTitles();
// Titles of summary sections whose tables hold no transactions. 32 entries.
const QString& summarySectionTitles();
// Titles of sections that list all activity. 24 entries.
const QString& activitySectionTitles();
// Titles of check register sections. 9 entries.
const QString& checkSectionTitles();
// Titles of money-in sections. 17 entries.
const QString& creditSectionTitles();
// Titles of money-out sections. 39 entries.
const QString& debitSectionTitles();
// Lines that sum up a table rather than record a transaction. 64 entries.
const QString& summaryLineTitles();
// Phrases after which a table does not go on. 4 entries.
const QString& stopPhrases();

// Captions that can start a header row: the date, date-word, amount, money-out and money-in
// captions, the later part of the description captions and the type captions.
const QString& headerCaptions();
// Every caption a header row may hold.
const QString& allCaptions();
// Every title that opens, closes or names a section.
const QString& sectionTitles();
// Texts that look like captions but never start a header row.
const QString& notHeaderWords();

// Starts of texts that name a single field of the statement and are never split into captions.
const QString& unbreakableCaptionStarts();
// A date and a posting-date caption glued together.
const QString& transPostCaption();
// The word some banks print for a zero amount.
const QString& nilAmountWords();

} // namespace StatementVocabulary

} // namespace kelvrik
