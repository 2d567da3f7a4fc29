#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kelvrik {

// The rules DateHelper::convertDate applies to a date text, one function per rule, in the order
// they run. They work on the upper-cased text; positions in the comments are 0-based.
namespace DateConversionSteps {

// What the rules need besides the text.
struct Context {
    QString untouchedInput; // the text as the caller gave it
    QString dateFormat;     // the format tried first
    int yearToUse = 0;      // appended to a date without a year (below 1: none)
    int thisYear = 0;       // year of the clock
    int currentYear = 0;    // reference year of the two-digit-year test
    bool dotIsSeparator = true;
};

bool mentionsBalance(const QString& text);
// Cuts "hh:mm..." off when the first colon is at most three characters after the last space
// or "T" before it; a colon that close to the start with neither before it empties the text.
void cutTimeOfDay(QString& text);
// "... (UTC...)" style suffixes: everything from the first space on.
void cutUtcSuffix(QString& text);
// The first long and then the first short name of every weekday, then trims.
void removeWeekdays(QString& text);
// An "hh:mm:ss" left by cutTimeOfDay becomes one space.
void removeClockTime(QString& text);
// The first occurrence of each North American time-zone abbreviation becomes a space.
void removeTimeZones(QString& text);
void removeHashes(QString& text);
// The first " - ", then the first "-", then the first "/ " become "/".
void dashesToSlashes(QString& text);
// Ordinal suffixes ("ST", "ND", "RD", "TH") and the Spanish/Portuguese "DE ".
void removeOrdinalsAndFillers(QString& text);
// "' " and up to two "'" become "/" ("MAR '18").
void apostrophesToSlashes(QString& text);
// Drops "Â", no-break spaces and "*", and closes up ", ".
void removeDecorations(QString& text);
// "5.03.2018" or "MAR.15": dots become "/" when the first field is a month abbreviation or (with
// dots as separators) a number up to 12, unless what follows the dot reads as a number >= 32.
void dotsToSlashesAfterShortFirstField(QString& text, bool dotIsSeparator);
// "15 MAR": day number, space, month word or number.
void joinDayAndMonth(QString& text);
// "MAR 15 2018": month word or number first, then two more words, the last a year.
void joinMonthFirstDate(QString& text);
// "MAR 15" or "15 MAR" as two words.
void joinTwoWordDate(QString& text);
void removeSpaces(QString& text);
// "JUN30/JUN30" keeps only the first copy.
void cutRepeatedMonth(QString& text);
// False when a currency or plus sign comes before the first digit 1..9, or there is none.
bool passesMoneyGuard(const QString& text);
// "15MAR2018" becomes "15/MAR/2018".
void splitLettersFromDigits(QString& text);
// Dots left over: fail while dots are not separators; "MARCH.15" gets its dot turned into "/".
bool resolveRemainingDots(QString& text, bool dotIsSeparator);
void commasToSlashes(QString& text);
// Every accepted separator becomes "/".
void unifySeparators(QString& text, const QStringList& separators);
// "20180315" becomes "2018/03/15".
void splitCompactYearFirst(QString& text);
QStringList splitParts(const QString& text);
// Two parts: the year to use becomes the third, or the text is no date.
bool completeWithYear(QStringList& parts, int yearToUse);
// Not three parts: six or eight digits are split by length, anything else is no date.
bool splitByLength(QStringList& parts, const QString& text, const QString& dateFormat);
// Canonical format indexes in the order they are tried: the given format's first, wrapping.
std::array<int, 3> formatTrialOrder(const QString& dateFormat);

struct TrialResult {
    double dayNumber = 0; // 0 for a 29 February in a year without one
    bool confirmsFormat = false;
};
// Reads the parts as day, month and year in the order of canonical format formatIndex.
std::optional<TrialResult> tryFormat(const QStringList& parts, int formatIndex, const QString& text,
                                     const Context& context);
// Day numbers above 0 get the time of day 13:00.
double atOneInTheAfternoon(double dayNumber);

} // namespace DateConversionSteps

} // namespace kelvrik
