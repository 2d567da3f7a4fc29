// The statement period read from pages built in memory, and the dates found in texts.

#include "date_helper.h"
#include "day_number.h"
#include "statement_period.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;

// Every test compares dates through this function. A day number of zero or below becomes a null
// QString instead of a date, so a period that was not found compares equal to the null expectation
// in a row.
QString iso(double day) {
    return day > 0 ? DayNumber::toDate(day).toString(Qt::ISODate) : QString();
}

// ---------------------------------------------------------------------------------------------
// Dates in a text

struct DatesCase {
    const char* name;
    const char16_t* text;
    QStringList expected; // ISO dates; "?" after one printed without its year
    // Settles numeric dates that can be read both ways: 01-07-2023 is expected as 1 July with this
    // set. 24-07-2023 needs no hint, as 24 can't be a month.
    bool dayFirst = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const DatesCase& c, std::ostream* os) {
    *os << c.name;
}

class DatesInText : public RegionalStateWithParam<DatesCase> {};

TEST_P(DatesInText, FindsEveryDateInReadingOrder) {
    const DatesCase& c = GetParam();
    QStringList found;
    // A date without a year takes 2019 and gets a "?" from hasYear, so "Apr 30" becomes
    // "2019-04-30?". A borrowed year thus can't pass for a printed one.
    for (const StatementPeriodFinder::DateInText& d : StatementPeriodFinder::datesIn(
             text(c.text), {.yearForYearless = 2019, .dayFirst = c.dayFirst, .latestYear = 2026}))
        found.append(iso(d.day) + (d.hasYear ? QString() : QStringLiteral("?")));
    // Comparing whole lists also checks order and count, so a row expecting {} fails as soon as
    // one date is found in its prose, amount or phone number.
    EXPECT_EQ(found, c.expected);
}

const DatesCase kDatesCases[] = {
    {"PeriodInWords", u"January 14, 2021 through February 10, 2021", {"2021-01-14", "2021-02-10"}},
    {"AbbreviatedMonthsInBrackets",
     u"September 2024 (Sept. 1, 2024 - Sept. 30, 2024)",
     {"2024-09-01", "2024-09-30"}},
    {"DayMonthYear", u"01 Jul 2019 - 31 Jul 2019", {"2019-07-01", "2019-07-31"}},
    {"NumericTwoDigitYears", u"12/01/24 - 12/31/24", {"2024-12-01", "2024-12-31"}},
    {"DashedNumeric", u"11-29-2024", {"2024-11-29"}},
    {"YearFirst", u"Statement 2024-11-29", {"2024-11-29"}},
    {"DayFirstWhenProven", u"01-07-2023", {"2023-07-01"}, true},
    {"DayAboveTwelveReadsDayFirst", u"24-07-2023", {"2023-07-24"}},
    {"OrdinalAndWeekday", u"Thursday, March 15th, 2018", {"2018-03-15"}},
    {"ZoneWord", u"Mar 15 2018 PDT", {"2018-03-15"}},
    {"WithoutYear", u"Ending balance on Apr 30", {"2019-04-30?"}},
    {"YearInProseIsNoDate", u"Total interest paid in 2015", {}},
    {"PageNumberIsNoDate", u"Page 1 of 6", {}},
    {"AmountIsNoDate", u"$1,234.56", {}},
    {"PostBoxIsNoDate", u"P.O. Box 16509 Fort Worth, Texas 76162", {}},
    {"PhoneNumberIsNoDate", u"1-800-555-1234", {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, DatesInText, testing::ValuesIn(kDatesCases), caseName<DatesCase>);

// ---------------------------------------------------------------------------------------------
// The period of pages

struct Piece {
    const char16_t* text;
    // Rows fill these fields by position (text, top, left, page, width), so reordering them would
    // change the rows' meaning, often without a compile error as four are plain ints.
    int top;
    int left = 200;
    // Counted from 1. It must not exceed the case's pageCount, because the test indexes pages with
    // page - 1 and no bounds check.
    int page = 1;
    int width = 600;
};

struct PeriodCase {
    const char* name;
    std::vector<Piece> pieces;
    const char* from; // ISO; nullptr: no period
    const char* to;
    int pageCount = 1;
    // A period beyond this year is refused: with 2026, the row for February 2030 expects no
    // period.
    int latestYear = 2026;
};

void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << c.name;
}

// The base fixture supplies m_context, whose dates member the finder needs.
class PeriodOfPages : public RegionalStateWithParam<PeriodCase> {};

constexpr int kHeight = 36;

TEST_P(PeriodOfPages, WeighsWhatThePagesPrint) {
    const PeriodCase& c = GetParam();
    std::vector<std::unique_ptr<Page>> pages;
    // All pages are made before any text is placed, so a piece may name any page up to pageCount,
    // and a page without pieces still exists, only blank.
    for (int p = 1; p <= c.pageCount; ++p) {
        pages.push_back(std::make_unique<Page>());
        pages.back()->number = p;
        pages.back()->width = 2550;
        pages.back()->height = 3300;
    }
    // Pieces go in as the row lists them, which need not be from top to bottom: one row puts prose
    // at 2500 before the statement date at 300.
    for (const Piece& piece : c.pieces) {
        TextElement* e = addText(*pages[piece.page - 1], text(piece.text), piece.top, piece.left,
                                 kHeight, piece.width);
        e->lineNumber = piece.top;
    }
    const StatementPeriod period =
        StatementPeriodFinder::find(m_context.dates, pages, c.latestYear);
    // fromUtf8(nullptr) gives a null string, which matches what iso returns when there is no
    // period.
    EXPECT_EQ(iso(period.from), QString::fromUtf8(c.from));
    EXPECT_EQ(iso(period.to), QString::fromUtf8(c.to));
}

// Where only a statement date is known, the expected start is 30 days earlier: March 12, 2019
// gives February 10, and March 3, 2016 gives February 2 across the leap day. A printed previous
// statement date replaces that: August 15, 2014 starts on July 14, not July 16. In a range with
// one year, the start may fall in the year before, as December 15 - January 14, 2020 does.
const PeriodCase kPeriodCases[] = {
    // Periods
    {"PeriodThrough",
     {{u"January 14, 2021 through February 10, 2021", 200, 1500}},
     "2021-01-14",
     "2021-02-10"},
    {"ForThePeriod",
     {{u"For the period April 2, 2019 to May 1, 2019", 300}},
     "2019-04-02",
     "2019-05-01"},
    {"NumericStatementPeriod",
     {{u"Statement period 02/01/2020 - 02/29/2020", 300}},
     "2020-02-01",
     "2020-02-29"},
    {"DayMonthPeriod", {{u"01 Jul 2019 - 31 Jul 2019", 300}}, "2019-07-01", "2019-07-31"},
    {"PeriodAcrossNewYear",
     {{u"Statement Period: December 15 - January 14, 2020", 300}},
     "2019-12-15",
     "2020-01-14"},
    {"PeriodGoingOnBelow",
     {{u"Statement Period: August 01, 2022-", 444, 1531, 1, 727},
      {u"August 31, 2022", 506, 1925, 1, 317}},
     "2022-08-01",
     "2022-08-31"},
    // Statement dates
    {"StatementDateInWords",
     {{u"Statement Date: October 7, 2009", 300}},
     "2009-09-07",
     "2009-10-07"},
    {"StatementDateAndPreviousStatement",
     {{u"STATEMENT DATE: August 15, 2014", 537}, {u"PREVIOUS STATEMENT: July 14, 2014", 594}},
     "2014-07-14",
     "2014-08-15"},
    {"StatementEndingNumeric", {{u"Statement Ending 09/30/2018", 300}}, "2018-08-31", "2018-09-30"},
    {"ClosingDateTwoDigitYear", {{u"Closing Date 03/12/19", 300}}, "2019-02-10", "2019-03-12"},
    {"CaptionAboveTheDate",
     {{u"STATEMENT DATE", 748, 1825, 1, 279}, {u"01/09/14", 819, 1859, 1, 159}},
     "2013-12-10",
     "2014-01-09"},
    {"DateAtTheTopOfEveryPage",
     {{u"November 30, 2017", 150, 200, 1},
      {u"Page 1 of 3", 150, 2000, 1},
      {u"November 30, 2017", 150, 200, 2},
      {u"November 30, 2017", 150, 200, 3}},
     "2017-10-31",
     "2017-11-30",
     3},
    {"BeginningAndEndingBalances",
     {{u"Beginning Balance on March 4, 2011", 900}, {u"Ending Balance on April 3, 2011", 960}},
     "2011-03-04",
     "2011-04-03"},
    // Traps
    {"YearInProseLosesToTheStatementDate",
     {{u"Total interest paid in 2015 $12.00", 2500}, {u"Statement Date: January 8, 2016", 300}},
     "2015-12-09",
     "2016-01-08"},
    {"TermsDatedInProseAreNoPeriod",
     {{u"Your account is governed by the deposit agreement and the terms dated July 1, 2014", 2900},
      {u"Statement Date: March 3, 2016", 300}},
     "2016-02-02",
     "2016-03-03"},
    {"PaymentDueDateIsNotTheStatementDate",
     {{u"STATEMENT DATE", 1016, 234, 1, 258},
      {u"PAYMENT DUE DATE", 1016, 608, 1, 292},
      {u"01-07-2023", 1081, 281, 1, 165},
      {u"24-07-2023", 1081, 670, 1, 166}},
     "2023-06-01",
     "2023-07-01"},
    {"RowDatesWithAmountsAreNoHeading",
     {{u"09/01/24", 300, 270, 1, 150},
      {u"Deposit", 300, 600, 1, 300},
      {u"$120.00", 300, 1800, 1, 200}},
     nullptr,
     nullptr},
    {"CheckNumberAndPhoneNumberGiveNothing",
     {{u"2043", 1500, 150, 1, 80}, {u"Call 1-800-555-1234", 300}},
     nullptr,
     nullptr},
    {"YearLongRangeIsNoStatementPeriod",
     {{u"Interest from January 1, 2015 to December 31, 2015", 300}},
     nullptr,
     nullptr},
    {"PeriodAfterTheLatestYearIsRefused",
     {{u"Statement period 02/01/2030 - 02/28/2030", 300}},
     nullptr,
     nullptr},
    {"DayFirstPeriodProvedByItsEnd",
     {{u"Statement period 01/07/2023 - 31/07/2023", 300}},
     "2023-07-01",
     "2023-07-31"},
    {"PageHeadingBeatsAFeeBoxPeriod",
     {{u"January 14, 2021 through February 10, 2021", 200, 1500, 1},
      {u"January 14, 2021 through February 10, 2021", 200, 1500, 2},
      {u"Fee period 01/01/2021 - 01/31/2021", 2500, 200, 2}},
     "2021-01-14",
     "2021-02-10",
     2},
};

INSTANTIATE_TEST_SUITE_P(Pages, PeriodOfPages, testing::ValuesIn(kPeriodCases),
                         caseName<PeriodCase>);

// ---------------------------------------------------------------------------------------------
// Placing a date printed without a year

struct PlaceCase {
    const char* name;
    const char* from;
    const char* to;
    // Its year must not affect the result, but the date must exist in it: a leap day has to be
    // given in a leap year such as 2020, as QDate rejects 2026-02-29.
    const char* date; // read in any year
    const char* expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

// Placing a date needs only the period itself, so the plain GoogleTest base is enough here.
class PlaceInPeriod : public testing::TestWithParam<PlaceCase> {};

double day(const char* isoDate) {
    return DayNumber::fromDate(QDate::fromString(QString::fromUtf8(isoDate), Qt::ISODate));
}

TEST_P(PlaceInPeriod, TakesTheYearThatPutsItInside) {
    const PlaceCase& c = GetParam();
    const StatementPeriod period{day(c.from), day(c.to)};
    EXPECT_EQ(iso(period.place(day(c.date))), QString::fromUtf8(c.expected));
}

// The year comes from the period: December 20 goes to 2019 and January 5 to 2020 in the same
// period. July 12 lies three days past the end on July 9 and still takes 2021 rather than being
// forced inside. February 29 placed in 2019 becomes February 28.
const PlaceCase kPlaceCases[] = {
    {"DecemberOfADecemberJanuaryPeriod", "2019-12-15", "2020-01-14", "2026-12-20", "2019-12-20"},
    {"JanuaryOfADecemberJanuaryPeriod", "2019-12-15", "2020-01-14", "2026-01-05", "2020-01-05"},
    {"LatePostingJustAfter", "2021-06-10", "2021-07-09", "2026-07-12", "2021-07-12"},
    {"LeapDayInALeapPeriod", "2020-02-01", "2020-02-29", "2020-02-29", "2020-02-29"},
    {"LeapDayIntoACommonYear", "2019-02-01", "2019-02-28", "2020-02-29", "2019-02-28"},
};

INSTANTIATE_TEST_SUITE_P(Dates, PlaceInPeriod, testing::ValuesIn(kPlaceCases), caseName<PlaceCase>);

} // namespace
