#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

namespace kelvrik {

// Small text primitives the recognisers share. They follow the rules the keyword lists and the
// recognisers were written for: "trim" drops control characters and blanks (everything up to
// U+0020) from both ends, integers are decimal with optional leading blanks and sign, and
// comparisons "ignoring case" compare length-keeping upper-case forms, so positions found in
// the upper-cased text are positions in the original.
namespace RecognitionText {

// Drops every character up to U+0020 from both ends (a no-break space stays).
QString trimBlanks(QStringView text);
// The same without a copy.
QStringView trimmedBlanks(QStringView text);

// Reads a 32-bit decimal integer: leading spaces, an optional "+" or "-", then digits only.
// Anything else, an empty text or an overflow gives nothing.
std::optional<int> toInteger(QStringView text);
bool isInteger(QStringView text);

// Position of the first occurrence of needle at or after from, comparing upper-case forms;
// -1 when absent or when needle is empty.
qsizetype indexOfIgnoringCase(const QString& text, const QString& needle, qsizetype from = 0);
bool containsIgnoringCase(const QString& text, const QString& needle);

// The position of the first `needle` in `text` at or after `from` (0 to the text's size), exact
// case, or -1; the same answer as QStringView::indexOf(), quicker on the short texts and words
// of a statement.
qsizetype find(QStringView text, QStringView needle, qsizetype from = 0);

// Replaces the first occurrence of from (exact case); an empty from changes nothing.
QString replaceFirst(const QString& text, const QString& from, const QString& to);
// Replaces every non-overlapping occurrence, left to right, without re-reading what was put in.
QString replaceAll(const QString& text, const QString& from, const QString& to);
// The same two, in place.
void replaceFirstIn(QString& text, QStringView from, QStringView to);
void replaceAllIn(QString& text, QStringView from, QStringView to);
QString replaceFirstIgnoringCase(const QString& text, const QString& from, const QString& to);
QString replaceAllIgnoringCase(const QString& text, const QString& from, const QString& to);
// `text` without any of `upperPhrases` (upper-cased as by upperKeepLength()), case ignored,
// removed in their order: replaceAllIgnoringCase(text, phrase, "") for each phrase in turn.
QString removeAllIgnoringCase(const QString& text, std::span<const QString> upperPhrases);

// Splits delimited text the way list texts such as "\"DATE\",\"DATUM\",POST" are written:
// entries may be enclosed in double quotes (a doubled quote inside stands for one quote) or
// unquoted (then blanks end them); blanks around entries are skipped; two delimiters in a row
// give an empty entry, and so does a delimiter at the very end. A NUL character ends the text.
QStringList splitDelimitedText(QStringView text, QChar delimiter);

} // namespace RecognitionText

} // namespace kelvrik
