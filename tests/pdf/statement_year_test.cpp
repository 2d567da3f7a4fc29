/*
 * Tests how the parser finds the year of a statement and the period of its current table. The
 * first half feeds texts one by one to applyDateCaptionYear, which keeps a flag between calls. The
 * second half lays out a page, a table header and perhaps an old period, and calls applyYearRules
 * once on one element. Both read the year from the shared state in m_context, so the fixtures set
 * clock, current year, default year and found flag in their constructors, before the parser is
 * made.
 */
#include "date_helper.h"
#include "day_number.h"
#include "pdf_statement_parser.h"
#include "statement_run_state.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;

// A day number of zero or less means that no date is set and gives a null QDate, which equals the
// empty default of the expected dates.
QDate dateOf(double day) {
    return day > 0 ? DayNumber::toDate(day) : QDate();
}

// ---------------------------------------------------------------------------------------------
// The date caption rule: a dated row under a date caption gives the year.

struct CaptionCase {
    const char* name;
    // Year passed off as today's and also set as the current year of the context.
    int clockYear;
    int defaultYear;
    bool yearFound;
    std::vector<const char16_t*> texts; // fed in order
    int expectedDefaultYear;
    // Whether the parser still waits for a dated row after the last text.
    bool expectedCaptionSeen;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

// The case's clock, years and found year on the test's own context.
class StatementYearCaption : public RegionalStateWithParam<CaptionCase> {
protected:
    StatementYearCaption() {
        const CaptionCase& c = GetParam();
        // The clock setter takes no context, so its year is not tied to one test; each case sets
        // it anew.
        DateHelper::setTodayYearForTesting(c.clockYear);
        DateHelper::setCurrentYear(m_context.dates, c.clockYear);
        DateHelper::setDefaultYear(m_context.dates, c.defaultYear);
        m_context.run.yearFound = c.yearFound;
    }
};

TEST_P(StatementYearCaption, TakesTheYearOfARecentDatedRow) {
    const CaptionCase& c = GetParam();
    PDFStatementParser parser(m_context);
    // One parser takes the whole list, since a caption has to be remembered until a dated row
    // comes. The box is the same for each text, so cases differ in wording and order alone.
    for (const char16_t* t : c.texts)
        parser.applyDateCaptionYear(TextElement(m_context.dates, text(t), 100, 100, 20, 100));
    EXPECT_EQ(DateHelper::defaultYear(m_context.dates), c.expectedDefaultYear);
    EXPECT_EQ(parser.dateCaptionSeen, c.expectedCaptionSeen);
}

// With the clock at 2019, 2015 counts, while 2014 and 2020 are passed over and the parser keeps
// waiting. It also waits on after a year equal to the default: 03/02/2019 changes nothing and
// 03/05/2017 then gives 2017. A year that is taken ends the wait, so a later 03/05/2016 has no
// effect. With yearFound set, the caption is not even noted.
const CaptionCase kCaptionCases[] = {
    {"DatedRowUnderCaption",
     2019,
     2019,
     false,
     {u"DATE", u"DESCRIPTION", u"03/02/2016"},
     2016,
     false},
    {"CaptionGluedToTheHeaderText",
     2019,
     2019,
     false,
     {u"DATE DESCRIPTION AMOUNT", u"03/02/2016"},
     2016,
     false},
    {"MoreThanFiveYearsBackIsIgnored", 2019, 2019, false, {u"DATE", u"03/02/2012"}, 2019, true},
    {"FiveYearsBackIsIgnored", 2019, 2019, false, {u"DATE", u"03/02/2014"}, 2019, true},
    {"FourYearsBackCounts", 2019, 2019, false, {u"DATE", u"03/02/2015"}, 2015, false},
    {"YearAfterTheClockIsIgnored", 2019, 2018, false, {u"DATE", u"03/02/2020"}, 2018, true},
    {"ThisYearCounts", 2019, 2018, false, {u"Posting Date", u"03/02/2019"}, 2019, false},
    {"NoCaptionNoYear", 2019, 2019, false, {u"Opening balance", u"03/02/2016"}, 2019, false},
    {"DateWithoutYearWaitsForADatedOne",
     2019,
     2019,
     false,
     {u"DATE", u"03/02", u"03/05/2017"},
     2017,
     false},
    {"SameYearKeepsWaiting",
     2019,
     2019,
     false,
     {u"DATE", u"03/02/2019", u"03/05/2017"},
     2017,
     false},
    {"OnlyTheFirstDatedRowCounts",
     2019,
     2019,
     false,
     {u"DATE", u"03/02/2017", u"03/05/2016"},
     2017,
     false},
    {"FoundYearSwitchesTheRuleOff", 2019, 2019, true, {u"DATE", u"03/02/2016"}, 2019, false},
};

INSTANTIATE_TEST_SUITE_P(StatementYear, StatementYearCaption, testing::ValuesIn(kCaptionCases),
                         caseName<CaptionCase>);

// ---------------------------------------------------------------------------------------------
// The year and period rules of the walk.

struct Piece {
    const char16_t* text;
    int top = 100;
    int left = 100;
};

// A case names just what differs from the defaults. One that sets defaultYear has to set
// expectedDefaultYear as well, because that stays at 2020 otherwise.
struct YearCase {
    const char* name;
    std::vector<Piece> pieces;
    // Element of the page that applyYearRules starts from; a period may go on in the elements
    // after it.
    int index = 0;
    // Header captions of the current table, left to right, each 100 pixels wide from left.
    std::vector<Piece> header = {};
    int currentYear = 2020;
    int defaultYear = 2020;
    bool yearFound = false;
    // Gives the table a period beforehand, to show which rules clear it.
    bool periodBefore = false;
    int expectedDefaultYear = 2020;
    bool expectedYearFound = false;
    // Null dates: the table ends up without a period.
    QDate expectedFrom = {};
    QDate expectedTo = {};
    bool expectedEndsStep = false;
};

void PrintTo(const YearCase& c, std::ostream* os) {
    *os << c.name;
}

// The case's years and found year on the test's own context, the clock in 2020.
class StatementYearRules : public RegionalStateWithParam<YearCase> {
protected:
    // The clock is 2020 for each case, but currentYear can differ from it, which puts 2017 in the
    // future for a case with 2016.
    StatementYearRules() {
        const YearCase& c = GetParam();
        DateHelper::setTodayYearForTesting(2020);
        DateHelper::setCurrentYear(m_context.dates, c.currentYear);
        DateHelper::setDefaultYear(m_context.dates, c.defaultYear);
        m_context.run.yearFound = c.yearFound;
    }
};

TEST_P(StatementYearRules, SetYearAndPeriod) {
    const YearCase& c = GetParam();
    Page page;
    for (const Piece& piece : c.pieces)
        addText(page, text(piece.text), piece.top, piece.left, 20, 300);
    PDFStatementParser parser(m_context);
    // The rules write the period to the current table, so one has to exist before they run.
    parser.flushTable(false, QString(), false);
    CompleteTable& table = *parser.currentTable;
    // Captions are 100 wide: the one at 300 ends at 400, which matters for the cases with a bare
    // year beside the header.
    for (const Piece& caption : c.header)
        table.header.addText(
            table.makeElement(text(caption.text), caption.top, caption.left, 20, 100));
    if (c.periodBefore) {
        // Neither date appears in a case, so an old period that was left in place would show up
        // below.
        table.fromDate = DayNumber::fromDate(QDate(2015, 12, 1));
        table.toDate = DayNumber::fromDate(QDate(2016, 1, 5));
    }

    EXPECT_EQ(parser.applyYearRules(page, c.index), c.expectedEndsStep);
    EXPECT_EQ(DateHelper::defaultYear(m_context.dates), c.expectedDefaultYear);
    EXPECT_EQ(m_context.run.yearFound, c.expectedYearFound);
    EXPECT_EQ(dateOf(table.fromDate), c.expectedFrom);
    EXPECT_EQ(dateOf(table.toDate), c.expectedTo);
}

// Two captions are enough for a bare year left of the first one to count; a single caption is not.
const std::vector<Piece> kTwoCaptions = {{u"DATE", 50, 300}, {u"DESCRIPTION", 50, 500}};
// With three captions the header counts as found, and neither a period nor a phrase such as
// "Balance as of" gives a year any more.
const std::vector<Piece> kThreeCaptions = {
    {u"DATE", 50, 300}, {u"DESCRIPTION", 50, 500}, {u"AMOUNT", 50, 900}};

// For a period across New Year the default year becomes that of the start, 2018 for 12/01/2018 to
// 01/05/2019. With the "Statement period" wording the step then ends, unless 2018 was the default
// already; the period is stored in both cases. A period within one year gives just the year and
// clears an old period. 12/01/2018 above 12/15/2018 are two rows. Beside a header, 2017 counts at
// left 200 and not at 399; 2031 counts although the clock says 2020, while 1999 is refused.
const YearCase kYearCases[] = {
    {.name = "PeriodAcrossNewYear",
     .pieces = {{u"Statement period: 12/01/2018 to 01/05/2019"}},
     .expectedDefaultYear = 2018,
     .expectedYearFound = true,
     .expectedFrom = QDate(2018, 12, 1),
     .expectedTo = QDate(2019, 1, 5),
     .expectedEndsStep = true},
    {.name = "PeriodAcrossNewYearInTheDefaultYear",
     .pieces = {{u"Statement period: 12/01/2018 to 01/05/2019"}},
     .defaultYear = 2018,
     .expectedDefaultYear = 2018,
     .expectedFrom = QDate(2018, 12, 1),
     .expectedTo = QDate(2019, 1, 5)},
    {.name = "PeriodInTheFutureIsKeptButItsYearIsNot",
     .pieces = {{u"Statement period: 12/01/2019 to 01/05/2020"}},
     .currentYear = 2018,
     .defaultYear = 2018,
     .expectedDefaultYear = 2018,
     .expectedFrom = QDate(2019, 12, 1),
     .expectedTo = QDate(2020, 1, 5)},
    {.name = "FromToInOneYearGivesOnlyTheYear",
     .pieces = {{u"From March 1, 2017 to March 31, 2017"}},
     .periodBefore = true,
     .expectedDefaultYear = 2017},
    {.name = "FromToAcrossNewYear",
     .pieces = {{u"From December 1, 2018 to January 5, 2019"}},
     .expectedDefaultYear = 2018,
     .expectedYearFound = true,
     .expectedFrom = QDate(2018, 12, 1),
     .expectedTo = QDate(2019, 1, 5)},
    {.name = "SameYearPhraseSetsAFutureYear",
     .pieces = {{u"From March 1, 2017 to March 31, 2017"}},
     .currentYear = 2016,
     .defaultYear = 2016,
     .expectedDefaultYear = 2017},
    {.name = "PeriodOverSeveralYearsGivesItsStartYear",
     .pieces = {{u"Activity 06/01/2016 to 01/05/2018"}},
     .periodBefore = true,
     .expectedDefaultYear = 2016,
     .expectedYearFound = true},
    {.name = "DateThenLaterDate",
     .pieces = {{u"12/01/2018", 100, 100}, {u"01/05/2019", 100, 500}},
     .expectedDefaultYear = 2018,
     .expectedYearFound = true,
     .expectedFrom = QDate(2018, 12, 1),
     .expectedTo = QDate(2019, 1, 5)},
    {.name = "DateThenWordThenLaterDate",
     .pieces = {{u"12/01/2018", 100, 100}, {u"through", 100, 300}, {u"01/05/2019", 100, 500}},
     .expectedDefaultYear = 2018,
     .expectedYearFound = true,
     .expectedFrom = QDate(2018, 12, 1),
     .expectedTo = QDate(2019, 1, 5)},
    {.name = "CloseDatesAreRowsNotAPeriod",
     .pieces = {{u"12/01/2018", 100, 100}, {u"12/15/2018", 140, 100}},
     .expectedDefaultYear = 2020},
    {.name = "DatePeriodInOneYearSetsAFutureYearAndClearsThePeriod",
     .pieces = {{u"03/01/2017", 100, 100}, {u"03/31/2017", 100, 500}},
     .currentYear = 2016,
     .defaultYear = 2016,
     .periodBefore = true,
     .expectedDefaultYear = 2017},
    {.name = "DatePeriodOnceTheYearIsFound",
     .pieces = {{u"12/01/2018", 100, 100}, {u"01/05/2019", 100, 500}},
     .yearFound = true,
     .expectedYearFound = true},
    {.name = "BalanceAsOf",
     .pieces = {{u"Balance as of 31 December 2018"}},
     .expectedDefaultYear = 2018,
     .expectedYearFound = true},
    {.name = "YearAtTheStartOfAPhrase",
     .pieces = {{u"2018 Year to date totals"}},
     .expectedDefaultYear = 2018,
     .expectedYearFound = true},
    {.name = "BalanceAsOfAFutureYear",
     .pieces = {{u"Balance as of 31 December 2021"}},
     .defaultYear = 2019,
     .expectedDefaultYear = 2019},
    {.name = "BalanceAsOfOnceTheYearIsFound",
     .pieces = {{u"Balance as of 31 December 2018"}},
     .yearFound = true,
     .expectedYearFound = true},
    {.name = "YearWithoutAPhraseWord",
     .pieces = {{u"Printed in December 2018"}},
     .expectedDefaultYear = 2020},
    {.name = "YearLeftOfTheFirstCaption",
     .pieces = {{u"2017", 100, 200}},
     .header = kTwoCaptions,
     .expectedDefaultYear = 2017},
    {.name = "YearLeftOfTheFirstCaptionOnceTheYearIsFound",
     .pieces = {{u"2017", 100, 200}},
     .header = kThreeCaptions,
     .yearFound = true,
     .expectedDefaultYear = 2017,
     .expectedYearFound = true},
    {.name = "YearAfterTheClockLeftOfTheFirstCaption",
     .pieces = {{u"2031", 100, 200}},
     .header = kTwoCaptions,
     .expectedDefaultYear = 2031},
    {.name = "NumberBelowTheYearRange",
     .pieces = {{u"1999", 100, 200}},
     .header = kTwoCaptions,
     .expectedDefaultYear = 2020},
    {.name = "YearAtTheFirstCaptionsRightEdge",
     .pieces = {{u"2017", 100, 399}},
     .header = kTwoCaptions,
     .expectedDefaultYear = 2020},
    {.name = "YearBesideASingleCaption",
     .pieces = {{u"2017", 100, 200}},
     .header = {{u"DATE", 50, 300}},
     .expectedDefaultYear = 2020},
    {.name = "FoundHeaderSwitchesPeriodsOff",
     .pieces = {{u"Statement period: 12/01/2018 to 01/05/2019"}},
     .header = kThreeCaptions,
     .expectedDefaultYear = 2020},
    {.name = "FoundHeaderSwitchesPhrasesOff",
     .pieces = {{u"Balance as of 31 December 2018"}},
     .header = kThreeCaptions,
     .expectedDefaultYear = 2020},
};

INSTANTIATE_TEST_SUITE_P(StatementYear, StatementYearRules, testing::ValuesIn(kYearCases),
                         caseName<YearCase>);

} // namespace
