#pragma once

#include "date_state.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kelvrik {

// Turns date texts in any common order, language and decoration into day numbers (whole days
// from 30 December 1899, time of day 13:00), and learns while doing so which field order the
// current input uses.
//
// Two orders are kept in the conversion's DateState, which every function that reads or learns
// takes first: the *preferred* one (what the caller expects; every conversion tries it first)
// and the *confirmed* one (the order the last unambiguous date, a day of 13 or more, proved).
// After reading a file the caller asks rescanNeeded() and, when true, makes the confirmed order
// the preferred one and converts the raw dates again. A DateState starts out from the clock and
// the regional settings when it is first used.
//
// Format texts are identified by their first letter only ("m", "d" or "y", any case); the
// canonical forms are "m/d/y", "d/m/y" and "y/m/d". The month words and the clock's year are
// shared by every conversion and read-only.
class DateHelper {
public:
    // Converts s trying dateFormat first (empty: the preferred format). yearToUse completes a
    // date written without a year: 0 means defaultYear(), below 0 rejects such dates. On failure
    // the result is false and date is 0. A 29 February in a year without one succeeds with date 0.
    static bool convertDate(DateState& dates, const QString& s, double& date,
                            const QString& dateFormat, int yearToUse);
    // The same with the current (preferred) format.
    static bool convertDate(DateState& dates, const QString& s, double& date, int yearToUse);
    // Whether s converts with the current format and defaultYear(); ignoreAlphas has no effect.
    static bool isDate(DateState& dates, const QString& s, bool ignoreAlphas = false);

    // The first date of a phrase: leading words that neither start with a digit nor with a
    // month abbreviation are dropped; a date without a year is not accepted.
    static bool findDate(DateState& dates, const QString& s, double& d1);
    // The two dates of a period phrase such as "from March 1, 2018 to March 31, 2018".
    static bool findDateRange(DateState& dates, const QString& s, double& d1, double& d2);
    // Splits "15 MAR 17 MAR" into "15 MAR" and "17 MAR".
    static bool twoDatesTogether(DateState& dates, const QString& s, QString& d1, QString& d2);

    // Month number 1..12 of a month word (English, foreign or the regional names, any prefix
    // of at least three letters); 0 when none.
    static int locateMonth(const QString& s);
    static bool hasMonth(const QString& s);
    // Foreign month words (Dutch/Afrikaans, Portuguese, Spanish, French, German and some
    // mis-decoded forms) replaced by English ones.
    static QString monthToEnglish(const QString& s);

    static const QStringList& getDefaultDateFormats();
    // The characters accepted as date separators: the regional one, "/", "-", "." (while dots
    // are considered separators) and "'".
    static const QStringList& getDateSeparators(DateState& dates);
    // 0 for "m...", 1 for "d...", 2 for "y..." (any case); an empty text stands for the trimmed
    // preferred format; -1 for any other first letter.
    static int getDateFormatIndex(DateState& dates, const QString& shortDateFormat);
    // Entry i of list (nullptr: the canonical formats); i below 0 counts as 0; past the end: "".
    static QString getDateFormatByIndex(int i, const QStringList* list = nullptr);
    // The canonical form of the preferred format.
    static QString getCurrentDateFormat(DateState& dates);

    // Sets the preferred format to the canonical form of s ("m/d/y" when its first letter is
    // unknown) and resets the confirmed format to it.
    static void setPreferredDateFormat(DateState& dates, const QString& s);
    static QString preferredDateFormat(DateState& dates);
    static QString confirmedDateFormat(DateState& dates);
    static void setConfirmedDateFormat(DateState& dates, const QString& s);
    static bool rescanNeeded(DateState& dates);
    static void setConfirmedAsPreferredDateFormat(DateState& dates);

    static void considerDotAsSeparator(DateState& dates, bool value);
    static bool isDotConsideredAsSeparator(DateState& dates);

    // Reference year of the two-digit-year plausibility test.
    static int currentYear(DateState& dates);
    static void setCurrentYear(DateState& dates, int year);
    // Sets the current year to this year of the clock.
    static void initCurrentYear(DateState& dates);
    // The year given to dates written without one when the caller passes yearToUse 0.
    static int defaultYear(DateState& dates);
    static void setDefaultYear(DateState& dates, int year);

    // A display pattern with every character other than D, M and Y quoted:
    // "MM/DD/YYYY" becomes MM"/"DD"/"YYYY.
    static QString normalizeDateFormat(const QString& s);

    // Restores the start-up state from the current regional settings: current and default year
    // from the clock, the preferred and confirmed formats from the regional short date pattern
    // (year-first patterns give "m/d/y"), dots considered as separators.
    static void resetState(DateState& dates);
    // Makes the clock report the given year (0: the real clock again).
    static void setTodayYearForTesting(int year);
    // Makes today() report the given day (a null date: the real clock again).
    static void setTodayForTesting(QDate day);
    // The local date of the clock (or the day set for tests).
    static QDate today();
    // The calendar year of the clock (or of the year set for tests).
    static int todayYear();

private:
    // convertDate without the second try of long forms.
    static bool convertDateAsWritten(DateState& dates, const QString& s, double& date,
                                     const QString& dateFormat, int yearToUse);
};

} // namespace kelvrik
