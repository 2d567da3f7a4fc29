#pragma once

#include "date_state.h"
#include "page.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvrik {

// The period a statement covers, read from its own text before any row is read: a printed
// period ("January 14, 2021 through February 10, 2021", "12/01/24 - 12/31/24"), or a statement
// date under or beside its caption ("STATEMENT DATE: August 15, 2014"), or a date printed at
// the top of every page. Rows printed without a year are then placed inside it.
struct StatementPeriod {
    // Day numbers; both 0 when the statement says nothing usable.
    double from = 0;
    double to = 0;

    // Rows posted this many days outside the period are late postings, not misreadings.
    static constexpr double kLatePostingDays = 7;

    bool known() const { return to > 0; }
    // Whether `day` lies inside the period widened by the late-posting days on each side.
    bool holds(double day) const;
    // The month and day of `date` in the year that puts it inside the period or nearest to it.
    double place(double date) const;
};

namespace StatementPeriodFinder {

// One date found in a text: where it stands and what it reads as. A date printed without a year
// is read in `yearForYearless`.
struct DateInText {
    qsizetype start = 0;
    qsizetype end = 0;
    double day = 0;
    bool hasYear = false;
};

// How dates are read: the year of dates printed without one (the conversion's default year),
// whether numeric dates that read both ways are day first, and the latest year a two-digit year
// may be.
struct DateReading {
    int yearForYearless = 0;
    bool dayFirst = false;
    int latestYear = 2099;
};

// Every date in `text`, in reading order: long forms ("Thursday, March 15th, 2018", "Sept. 1,
// 2024"), day-month forms ("01 Jul 2019") and numeric forms with a year ("11-29-2024",
// "01/09/14", "2024-11-29").
std::vector<DateInText> datesIn(const QString& text, const DateReading& reading);

// Two dates of `text` that read as a period: joined by a range word, the second after the first
// by at most a season. The first may lack its year. Nothing when there is no such pair.
std::optional<StatementPeriod> periodIn(const QString& text, const DateReading& reading);

// Whether the numeric dates of the pages prove a day-first order: more of them have a first
// part above 12 than a second part above 12. A tie follows the conversion's preferred order.
bool provesDayFirst(DateState& dates, const std::vector<std::unique_ptr<Page>>& pages);

// Weighs every period, statement date and page-heading date of the pages and returns the best
// supported period; periods ending after `latestYear` do not count. Dates printed without a year
// are read in the conversion's default year.
StatementPeriod find(DateState& dates, const std::vector<std::unique_ptr<Page>>& pages,
                     int latestYear);

} // namespace StatementPeriodFinder

} // namespace kelvrik
