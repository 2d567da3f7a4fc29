/*
 * Checks the reading of dates at several levels: whole texts through convertDate, the single
 * rewriting steps behind it, and then ranges, month words, formats and the state of a conversion.
 * A conversion starts with a preferred field order, and a date that fits only one order confirms
 * that order in the context. When the confirmed order differs from the preferred one, a rescan is
 * due. Each test owns its context, but the regional settings and the test year are shared, so the
 * fixture sets them first and resets them at the end.
 */
#include "date_helper.h"

#include "conversion_context.h"
#include "date_conversion_steps.h"
#include "day_number.h"
#include "qt_printers.h"
#include "regional.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvrik;

namespace {

// GoogleTest adds this name to the test's name, so the rows of one table need distinct names of
// ASCII letters, digits and underscores. The same name may occur again in another table.
template <class Case> std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

// Turns a null pointer into a null QString, which lets a table row say "no text" with nullptr. Qt
// compares null and empty strings as equal, so such a row also matches an output that was merely
// emptied.
QString text(const char16_t* value) {
    return value ? QString::fromUtf16(value) : QString();
}

// The default year differs from the reference year on purpose: "15 MAR" must give 2019, and a
// result in 2020 would show that the wrong one was used.
constexpr int kThisYear = 2020;
constexpr int kDefaultYear = 2019;
// Stands for "no format confirmed": set before a conversion, it survives when none is proved.
constexpr char16_t kNothing[] = u"none";
// The three orders in the spelling under which the date state stores them; "dd.MM.yyyy", for
// example, is kept as "d/m/y".
constexpr char16_t kMDY[] = u"m/d/y";
constexpr char16_t kDMY[] = u"d/m/y";
constexpr char16_t kYMD[] = u"y/m/d";

// Each test has a conversion context of its own, prepared by prepareDateState().
class DateStateTest : public testing::Test {
protected:
    DateStateTest() { prepareDateState(kMDY); }
    // A test year of 0 hands the clock back to the real date. Without these two resets a later
    // test would inherit the year and the regional settings of this one.
    ~DateStateTest() override {
        DateHelper::setTodayYearForTesting(0);
        Regional::setCurrent(Regional::usEnglish());
    }

    // The date state of the test's context as a conversion test needs it: US English regional
    // settings, a fixed clock, the given reference year and preferred format (which is also the
    // confirmed one), and a default year that differs from both.
    void prepareDateState(const char16_t* preferred, int currentYear = kThisYear, bool dots = true,
                          int thisYear = kThisYear) {
        // Sets every value a reading depends on, so that a second call from a derived fixture
        // leaves nothing of the first one behind.
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(thisYear);
        DateHelper::setCurrentYear(m_context.dates, currentYear);
        DateHelper::setDefaultYear(m_context.dates, kDefaultYear);
        DateHelper::considerDotAsSeparator(m_context.dates, dots);
        // Also overwrites the confirmed format. A test that needs "nothing confirmed" must
        // therefore set the confirmed format after this call, not before it.
        DateHelper::setPreferredDateFormat(m_context.dates, text(preferred));
    }

    // Constructed before the body of the fixture's constructor runs, so it starts with the
    // settings in force at that moment. prepareDateState() then replaces its years, dot flag and
    // formats.
    ConversionContext m_context;
};

// Converted dates carry a fixed time of day: the day number plus 13/24, about 0.5417. Expected
// values have to be built the same way, or they would be off by that fraction.
double onePm(QDate date) {
    return DayNumber::fromDate(date) + 13.0 / 24.0;
}

// ---------------------------------------------------------------------------------------------
// convertDate

struct ConvertCase {
    const char* name;
    const char16_t* input;
    const char16_t* preferred;
    // Used for a text without a year: 0 takes the default year, -1 refuses the text, and any other
    // value is the year itself. "15 MAR" gives 2019, no date and 2016 for 0, -1 and 2016.
    int yearToUse;
    // The year that two-digit years are measured against. With 2018, the year 49 would lie 31
    // years ahead and is refused; with 2020 it lies 29 years ahead and becomes 2049.
    int currentYear;
    QDate expected; // invalid: not a date
    // The order expected as confirmed after the conversion; kNothing means that the marker set
    // beforehand is still there.
    const char16_t* confirmed;
    // The year of the clock, which is separate from currentYear. It decides whether a dotted date
    // with a two-digit year is recent enough to confirm its order.
    int thisYear = kThisYear;
    bool dots = true;
    const char16_t* format = nullptr; // given to the first form; nullptr: the second form
    // Separates two outcomes that both leave the value 0: a refused text, and 29 February of a
    // common year, for which convertDate reports success.
    bool convertsToZero = false;      // a 29 February of a common year
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.input), os);
}

// The case's order, years and dot flag, with no order confirmed yet.
class ConvertDate : public DateStateTest, public testing::WithParamInterface<ConvertCase> {
protected:
    // Runs after the base constructor and prepares the state again with the row's values. The
    // marker has to be set last, because setting the preferred format confirms that format too.
    ConvertDate() {
        const ConvertCase& c = GetParam();
        prepareDateState(c.preferred, c.currentYear, c.dots, c.thisYear);
        DateHelper::setConfirmedDateFormat(m_context.dates, text(kNothing));
    }
};

// The number 15 cannot be a month, so "03/15/2018" is read as 15 March and confirms month first
// even when day first is preferred. "05/06/2018" fits both orders: it follows the preference,
// giving 6 May or 5 June, and confirms nothing.
TEST_P(ConvertDate, ReadsTheDateAndConfirmsUnambiguousOrders) {
    const ConvertCase& c = GetParam();
    // A value no conversion should leave behind, so the comparison with 0 shows that a refusal
    // really writes to the output.
    double date = -1;
    // Rows with a format use the form of convertDate that takes one. An empty format is not the
    // same as nullptr here: it still goes to that form, which then uses the preferred order.
    const bool converted =
        c.format ? DateHelper::convertDate(m_context.dates, text(c.input), date, text(c.format),
                                           c.yearToUse)
                 : DateHelper::convertDate(m_context.dates, text(c.input), date, c.yearToUse);

    EXPECT_EQ(converted, c.expected.isValid() || c.convertsToZero);
    if (!c.expected.isValid()) {
        EXPECT_EQ(date, 0.0);
    } else if (DayNumber::fromDate(c.expected) > 0) {
        // From the first positive day number on, a date is expected at one in the afternoon; the
        // branch below covers the dates before that, which must come without a fraction.
        EXPECT_DOUBLE_EQ(date, onePm(c.expected));
    } else {
        EXPECT_EQ(DayNumber::toDate(date), c.expected);
        EXPECT_EQ(date, std::floor(date)); // no time of day before the epoch
    }
    // Checked for refused texts too: "02/30/2019" must not confirm an order, although 30 can only
    // be a day.
    EXPECT_EQ(DateHelper::confirmedDateFormat(m_context.dates), text(c.confirmed));
}

// The day is above 12 on purpose, so that swapping day and month can never give another valid
// date.
const QDate kMarch15{2018, 3, 15};

// A readable date does not always confirm an order. Month words confirm nothing, and neither does
// a text of six digits. Commas need a full year: "15,03,2018" confirms day first, "15,03,18" does
// not. A dotted "15.03.18" confirms only while the clock shows 2018 to 2022, not in 2017 or 2023.
// Two-digit years have rules of their own: 99 becomes 1999 and 70 becomes 1970, while 69 with
// reference year 2020 is refused. Full years start at 1902, but a year written with three digits
// stays as it is.
const ConvertCase kConvertCases[] = {
    // Field orders and what they confirm
    {"MonthFirstUnderMonthFirst", u"03/15/2018", kMDY, 0, 2020, kMarch15, kMDY},
    {"MonthFirstUnderDayFirstConfirmsMonthFirst", u"03/15/2018", kDMY, 0, 2020, kMarch15, kMDY},
    {"AmbiguousTakesMonthFirstPreference", u"05/06/2018", kMDY, 0, 2020, {2018, 5, 6}, kNothing},
    {"AmbiguousTakesDayFirstPreference", u"05/06/2018", kDMY, 0, 2020, {2018, 6, 5}, kNothing},
    {"TwoDigitYearInRecentRangeConfirms", u"15/03/18", kMDY, 0, 2020, kMarch15, kDMY},
    {"CommasAndFullYearConfirm", u"15,03,2018", kMDY, 0, 2020, kMarch15, kDMY},
    {"CommasAndTwoDigitYearDoNotConfirm", u"15,03,18", kMDY, 0, 2020, kMarch15, kNothing},
    // Dots
    {"DotsWithoutDotSeparatorIsNoDate", u"15.03.18", kMDY, 0, 2020, {}, kNothing, 2018, false},
    {"DotsConfirmDayFirstInTheYearItself", u"15.03.18", kMDY, 0, 2020, kMarch15, kDMY, 2018},
    {"DotsConfirmDayFirstFourYearsLater", u"15.03.18", kMDY, 0, 2020, kMarch15, kDMY, 2022},
    {"DotsTooOldToConfirm", u"15.03.18", kMDY, 0, 2020, kMarch15, kNothing, 2023},
    {"DotsFromTheFutureDoNotConfirm", u"15.03.18", kMDY, 0, 2020, kMarch15, kNothing, 2017},
    {"ShortFirstFieldMonthFirst", u"5.03.2018", kMDY, 0, 2020, {2018, 5, 3}, kNothing},
    {"ShortFirstFieldDayFirst", u"5.03.2018", kDMY, 0, 2020, {2018, 3, 5}, kNothing},
    {"DottedYearFirst", u"2018.03.15", kMDY, 0, 2020, kMarch15, kYMD},
    {"GermanMonthAfterDottedDay", u"15. M\u00e4rz 2018", kMDY, 0, 2020, kMarch15, kNothing},
    // Times, weekdays, zones and decoration
    {"IsoWithTimeAndZone", u"2018-03-15T10:30:00Z", kMDY, 0, 2020, kMarch15, kYMD},
    {"IsoWithSpaceAndTime", u"2018-03-15 10:30:00", kMDY, 0, 2020, kMarch15, kYMD},
    {"TimeTwoCharactersAfterTheSpace", u"03/15/2018 9:30", kMDY, 0, 2020, kMarch15, kMDY},
    {"TimeThreeCharactersAfterTheSpace", u"03/15/2018 09:30", kMDY, 0, 2020, kMarch15, kMDY},
    {"ColonFourCharactersAfterTheSpace", u"03/15/2018 009:30", kMDY, 0, 2020, {}, kNothing},
    {"TimeBeforeTheDateEmptiesTheText", u"9:30 03/15/2018", kMDY, 0, 2020, {}, kNothing},
    {"ClockTimeRightAfterTheYear", u"15/03/201810:30:00", kMDY, 0, 2020, kMarch15, kDMY},
    {"UtcInParentheses", u"03/15/2018 (UTC)", kMDY, 0, 2020, kMarch15, kMDY},
    {"TimeZoneAbbreviation", u"03/15/2018 EST", kMDY, 0, 2020, kMarch15, kMDY},
    {"LongWeekday", u"Thursday 15 March 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"ShortWeekdayBeforeMonthFirst", u"Sun Mar 15 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"Hashes", u"#03/15/2018#", kMDY, 0, 2020, kMarch15, kMDY},
    {"Stars", u"*03/15/2018*", kMDY, 0, 2020, kMarch15, kMDY},
    {"NoBreakSpaces", u"15\u00a0MAR\u00a02018", kMDY, 0, 2020, kMarch15, kNothing},
    {"SpacedDashes", u"15 - 03 - 2018", kMDY, 0, 2020, kMarch15, kDMY},
    {"ApostropheYear", u"Mar 15 '18", kMDY, 0, 2020, kMarch15, kNothing},
    // Month words never confirm
    {"MonthNameWithOrdinal", u"March 15th, 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"MonthNameWithOrdinalDayFirst", u"March 15th, 2018", kDMY, 0, 2020, kMarch15, kNothing},
    // Long forms read on a second try
    {"OrdinalAfterAMonthHoldingSt", u"August 1st, 2018", kMDY, 0, 2020, {2018, 8, 1}, kNothing},
    {"OrdinalDayFirst", u"22nd August 2018", kDMY, 0, 2020, {2018, 8, 22}, kNothing},
    {"WeekdayWithComma", u"Thursday, March 15, 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"ShortWeekdayWithComma", u"Wed, Aug 1st 2018", kMDY, 0, 2020, {2018, 8, 1}, kNothing},
    {"ZoneWordAfterTheYear", u"Mar 15 2018 PDT", kMDY, 0, 2020, kMarch15, kNothing},
    {"DayMonthClosedByADot", u"03.07.", kDMY, 2023, 2023, {2023, 7, 3}, kNothing},
    {"DayMonthYearClosedByADotStaysNoDate", u"03.07.23.", kDMY, 0, 2023, {}, kNothing},
    {"WeekdayAloneIsNoDate", u"Thursday", kMDY, 0, 2020, {}, kNothing},
    {"WordAfterADottedNumberIsNoZone", u"16.12 DEBIT", kMDY, 0, 2020, {}, kNothing},
    {"CompactMonthWord", u"15MAR2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"SpacedMonthWord", u"15 MAR 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"DashedMonthWord", u"15-Mar-2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"SpanishWithDe", u"15 de marzo 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"SpanishAbbreviation", u"15 abr 2018", kMDY, 0, 2020, {2018, 4, 15}, kNothing},
    {"FrenchMonth", u"15 MARS 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"AbbreviationWithDot", u"Mar. 15, 2018", kMDY, 0, 2020, kMarch15, kNothing},
    {"AbbreviationWithDotNeedsDots", u"Mar. 15, 2018", kMDY, 0, 2020, {}, kNothing, 2020, false},
    // Dates without a year
    {"NoYearTakesDefaultYear", u"15 MAR", kMDY, 0, 2020, {kDefaultYear, 3, 15}, kNothing},
    {"NoYearRejectedWithMinusOne", u"15 MAR", kMDY, -1, 2020, {}, kNothing},
    {"NoYearTakesGivenYear", u"15 MAR", kMDY, 2016, 2020, {2016, 3, 15}, kNothing},
    {"RepeatedMonthKeptOnce", u"JUN30/JUN30", kMDY, 0, 2020, {kDefaultYear, 6, 30}, kNothing},
    // Digits only
    {"SixDigitsSplitByLength", u"150318", kMDY, 0, 2020, kMarch15, kNothing},
    {"EightDigitsSplitByLength", u"03152018", kMDY, 0, 2020, kMarch15, kNothing},
    {"EightDigitsYearFirst", u"20180315", kMDY, 0, 2020, kMarch15, kYMD},
    {"UpperCaseYearFormatSplitsYearFirst", u"00180315", kMDY, 0, 2020, kMarch15, kNothing, 2020,
     true, u"Y/M/D"},
    {"LowerCaseYearFormatSplitsYearLast",
     u"00180315",
     kMDY,
     0,
     2020,
     {},
     kNothing,
     2020,
     true,
     u"y/m/d"},
    {"OnlyZeros", u"00/00/0000", kMDY, 0, 2020, {}, kNothing},
    // The format given to the first form
    {"UnknownFormatTextStartsWithMonthFirst",
     u"05/06/2018",
     kDMY,
     0,
     2020,
     {2018, 5, 6},
     kNothing,
     2020,
     true,
     u"dd/MM/yyyy"},
    {"FormatTextFoundWithoutCase",
     u"05/06/2018",
     kMDY,
     0,
     2020,
     {2018, 6, 5},
     kNothing,
     2020,
     true,
     u"D/M/Y"},
    {"EmptyFormatMeansPreferred",
     u"05/06/2018",
     kDMY,
     0,
     2020,
     {2018, 6, 5},
     kNothing,
     2020,
     true,
     u""},
    // Not dates
    {"DollarAmount", u"$15.03", kMDY, 0, 2020, {}, kNothing},
    {"PlusAmount", u"+12/01", kMDY, 0, 2020, {}, kNothing},
    {"BalanceLine", u"BALANCE 03/15/2018", kMDY, 0, 2020, {}, kNothing},
    {"BalanceInAnyCase", u"Closing balance 03/15/2018", kMDY, 0, 2020, {}, kNothing},
    {"February30", u"02/30/2019", kMDY, 0, 2020, {}, kNothing},
    {"February29OfCommonYearIsDateZero",
     u"02/29/2019",
     kMDY,
     0,
     2020,
     {},
     kMDY,
     2020,
     true,
     nullptr,
     true},
    {"February29OfLeapYear", u"02/29/2020", kMDY, 0, 2020, {2020, 2, 29}, kMDY},
    // Years
    {"Year55TooFarAhead", u"15/03/55", kMDY, 0, 2018, {}, kNothing},
    {"Year49TooFarAhead", u"15/03/49", kMDY, 0, 2018, {}, kNothing},
    {"Year99LastCentury", u"15/03/99", kMDY, 0, 2018, {1999, 3, 15}, kNothing},
    {"Year49WithinThirtyYears", u"15/03/49", kMDY, 0, 2020, {2049, 3, 15}, kNothing},
    {"Year50PassesAndBecomes1950", u"03/15/50", kMDY, 0, 2030, {1950, 3, 15}, kNothing},
    {"Year69TooFarAhead", u"03/15/69", kMDY, 0, 2020, {}, kNothing},
    {"Year70LastCentury", u"03/15/70", kMDY, 0, 2020, {1970, 3, 15}, kNothing},
    {"ThreeDigitYearStaysAsWritten", u"03/15/150", kMDY, 0, 2021, {150, 3, 15}, kNothing},
    {"Year1901Rejected", u"03/15/1901", kMDY, 0, 2020, {}, kNothing},
    {"Year1902Accepted", u"03/15/1902", kMDY, 0, 2020, {1902, 3, 15}, kNothing},
};

INSTANTIATE_TEST_SUITE_P(Texts, ConvertDate, testing::ValuesIn(kConvertCases),
                         caseName<ConvertCase>);

// ---------------------------------------------------------------------------------------------
// The rules of the conversion one by one

using TextStep = void (*)(QString&);

// Holds one rewriting step as a plain function pointer. A step changes its text in place and
// returns nothing, so only the text before and after can be compared.
struct StepCase {
    const char* name;
    TextStep step;
    const char16_t* input;
    const char16_t* expected;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.input), os);
}

// Built on DateStateTest for its US English settings, so that rows with month words do not depend
// on what an earlier test had set.
class ConversionStep : public DateStateTest, public testing::WithParamInterface<StepCase> {};

TEST_P(ConversionStep, RewritesTheText) {
    QString value = text(GetParam().input);
    GetParam().step(value);
    EXPECT_EQ(value, text(GetParam().expected));
}

namespace steps = DateConversionSteps;

// This wrapper and the next two fix the extra argument of a step, because the table can hold only
// functions that take nothing but the text.
void dotsWithDotSeparator(QString& value) {
    steps::dotsToSlashesAfterShortFirstField(value, true);
}
void dotsWithoutDotSeparator(QString& value) {
    steps::dotsToSlashesAfterShortFirstField(value, false);
}
// Passes the separators explicitly, dot included, so the row does not depend on the dot flag of a
// context.
void usualSeparators(QString& value) {
    steps::unifySeparators(value, {".", "/", "-", "'"});
}

// Each step runs alone here, so a result may look half finished, like "15/03 /2018". Positions
// matter in several steps. A time is cut when its colon stands two or three characters after the
// space, but not four. A repeated month is cut when the slash is the fifth to seventh character:
// "JUN30/JUN30" becomes "JUN30", "JUN/JUN" stays. Some steps touch only the first match, which is
// why "AUGUST 1ST" loses the ST of the month and keeps the one of the day. "CHST" becomes "C "
// because the shorter zone inside it is removed first.
const StepCase kStepCases[] = {
    {"CutTimeAfterT", steps::cutTimeOfDay, u"2018-03-15T10:30:00", u"2018-03-15"},
    {"CutTimeTwoAfterSpace", steps::cutTimeOfDay, u"03/15/2018 9:30", u"03/15/2018"},
    {"CutTimeThreeAfterSpace", steps::cutTimeOfDay, u"03/15/2018 09:30", u"03/15/2018"},
    {"KeepColonFourAfterSpace", steps::cutTimeOfDay, u"03/15/2018 009:30", u"03/15/2018 009:30"},
    {"ColonInFirstThreeEmpties", steps::cutTimeOfDay, u"12:30 03/15/2018", u""},
    {"ColonFourthCharacterKept", steps::cutTimeOfDay, u"123:30 X", u"123:30 X"},
    {"SpaceFirstEmpties", steps::cutTimeOfDay, u" 9:30", u""},
    {"OneCharacterBeforeSpaceKept", steps::cutTimeOfDay, u"X 9:30", u"X"},
    {"NoColon", steps::cutTimeOfDay, u"03/15/2018", u"03/15/2018"},

    {"UtcAfterParenthesis", steps::cutUtcSuffix, u"03/15/2018 (UTC)", u"03/15/2018"},
    {"SpaceAfterParenthesis", steps::cutUtcSuffix, u"03/15/2018(UTC) X", u"03/15/2018(UTC) X"},
    {"UtcBeforeParenthesis", steps::cutUtcSuffix, u"UTC 03/15/2018 (X)", u"UTC 03/15/2018 (X)"},

    {"LongWeekday", steps::removeWeekdays, u"THURSDAY 15 MARCH 2018", u"15 MARCH 2018"},
    {"ShortWeekday", steps::removeWeekdays, u"THU 15 MAR", u"15 MAR"},
    {"OnlyFirstShortWeekday", steps::removeWeekdays, u"MON MON 15", u"MON 15"},

    {"ClockAfterYear", steps::removeClockTime, u"15/03/201810:30:00", u"15/03/2018 "},
    {"ClockBetweenLetters", steps::removeClockTime, u"AB10:30:00CD", u"AB CD"},
    {"ClockCutShortAtTheEnd", steps::removeClockTime, u"X10:30:0", u"X "},
    {"NotTwoDigitsBeforeColon", steps::removeClockTime, u"A1:30:00", u"A1:30:00"},
    {"SecondColonNotThreeAfter", steps::removeClockTime, u"10:3:00", u"10:3:00"},
    {"NegativeHour", steps::removeClockTime, u"X-1:30:00", u"X-1:30:00"},

    {"ZoneBecomesSpace", steps::removeTimeZones, u"03/15/2018 EST", u"03/15/2018  "},
    {"OnlyFirstOccurrence", steps::removeTimeZones, u"EST EST", u"  EST"},
    {"EarlierZoneInsideLaterOne", steps::removeTimeZones, u"CHST", u"C "},

    {"Hashes", steps::removeHashes, u"#1#2#", u"12"},

    {"SpacedDashes", steps::dashesToSlashes, u"15 - 03 - 2018", u"15/03 /2018"},
    {"FirstDashOnly", steps::dashesToSlashes, u"2018-03-15", u"2018/03-15"},

    {"FirstStOnly", steps::removeOrdinalsAndFillers, u"AUGUST 1ST", u"AUGU 1ST"},
    {"OrdinalSt", steps::removeOrdinalsAndFillers, u"MARCH 1ST", u"MARCH 1"},
    {"OrdinalNd", steps::removeOrdinalsAndFillers, u"MARCH 2ND", u"MARCH 2"},
    {"OrdinalRd", steps::removeOrdinalsAndFillers, u"MARCH 3RD", u"MARCH 3"},
    {"OrdinalTh", steps::removeOrdinalsAndFillers, u"MARCH 15TH", u"MARCH 15"},
    {"SpanishDe", steps::removeOrdinalsAndFillers, u"15 DE MARZO", u"15 MARZO"},
    {"DeCJoined", steps::removeOrdinalsAndFillers, u"15 DE CEMBER", u"15 DECEMBER"},

    {"ApostropheAndSpace", steps::apostrophesToSlashes, u"MAR 15 '18", u"MAR 15 /18"},
    {"ThreeApostrophes", steps::apostrophesToSlashes, u"15' 03' 18' X", u"15/03/ 18/ X"},

    {"Decorations", steps::removeDecorations, u"\u00c215\u00a0MAR, 2018*", u"15MAR,2018"},

    {"SmallFirstNumber", dotsWithDotSeparator, u"5.03.2018", u"5/03/2018"},
    {"LargeFirstNumber", dotsWithDotSeparator, u"15.03.2018", u"15.03.2018"},
    {"CharacterAfterDotSkipped", dotsWithDotSeparator, u"3.45", u"3/45"},
    {"LongNumberAfterDot", dotsWithDotSeparator, u"3.150", u"3.150"},
    {"NothingAfterDot", dotsWithDotSeparator, u"3.4", u"3/4"},
    {"DotFirst", dotsWithDotSeparator, u".5.03", u".5.03"},
    {"SlashPresent", dotsWithDotSeparator, u"5.03/2018", u"5.03/2018"},
    {"CommaPresent", dotsWithDotSeparator, u"5.03,2018", u"5.03,2018"},
    {"NumberNeedsDotSeparator", dotsWithoutDotSeparator, u"5.03.2018", u"5.03.2018"},
    {"MonthWithoutDotSeparator", dotsWithoutDotSeparator, u"MAR.15", u"MAR/15"},
    {"MonthAndLongNumber", dotsWithoutDotSeparator, u"MAR.X40", u"MAR.X40"},

    {"DayAndMonthWord", steps::joinDayAndMonth, u"15 MAR", u"15/MAR"},
    {"DayAndMonthNumber", steps::joinDayAndMonth, u"15 3", u"15/3"},
    {"DayAbove31", steps::joinDayAndMonth, u"32 MAR", u"32 MAR"},
    {"MonthWordAndMore", steps::joinDayAndMonth, u"15 MAR 2018", u"15 MAR 2018"},
    {"SlashAlreadyThere", steps::joinDayAndMonth, u"15/03 MAR", u"15/03 MAR"},

    {"MonthWordDayYear", steps::joinMonthFirstDate, u"MAR 15 2018", u"MAR/15/2018"},
    {"MonthNumberDayYear", steps::joinMonthFirstDate, u"3 15 2018", u"3/15/2018"},
    {"ForeignAbbreviation", steps::joinMonthFirstDate, u"ABR 15 2018", u"ABR/15/2018"},
    {"NoThirdWord", steps::joinMonthFirstDate, u"MAR 15", u"MAR 15"},
    {"ThirdWordNotNumber", steps::joinMonthFirstDate, u"MAR 15 X", u"MAR 15 X"},
    {"DayFirst", steps::joinMonthFirstDate, u"15 MAR 2018", u"15 MAR 2018"},

    {"MonthThenDay", steps::joinTwoWordDate, u"MAR 15", u"MAR/15"},
    {"DayThenMonth", steps::joinTwoWordDate, u"31 MAR", u"31/MAR"},
    {"NumberThenSmallNumber", steps::joinTwoWordDate, u"15 3", u"15/3"},
    {"DayAbove31AfterMonth", steps::joinTwoWordDate, u"MAR 32", u"MAR 32"},
    {"TwoLargeNumbers", steps::joinTwoWordDate, u"15 31", u"15 31"},

    {"SlashAt4", steps::cutRepeatedMonth, u"JUN/JUN", u"JUN/JUN"},
    {"SlashAt5", steps::cutRepeatedMonth, u"JUN3/JUN3", u"JUN3"},
    {"SlashAt6", steps::cutRepeatedMonth, u"JUN30/JUN30", u"JUN30"},
    {"SlashAt7", steps::cutRepeatedMonth, u"JUN300/JUN300", u"JUN300"},
    {"SlashAt8", steps::cutRepeatedMonth, u"JUN3000/JUN3000", u"JUN3000/JUN3000"},
    {"NotAMonth", steps::cutRepeatedMonth, u"ABC30/ABC30", u"ABC30/ABC30"},
    {"DifferentMonths", steps::cutRepeatedMonth, u"JUN30/JUL30", u"JUN30/JUL30"},

    {"LettersAndDigits", steps::splitLettersFromDigits, u"15MAR2018", u"15/MAR/2018"},
    {"SeparatorsReset", steps::splitLettersFromDigits, u"MAR.15-X 1", u"MAR.15-X 1"},
    {"EveryChange", steps::splitLettersFromDigits, u"A1B2", u"A/1/B/2"},

    {"UnifySeparators", usualSeparators, u"15-03'18.X", u"15/03/18/X"},
    {"CommasToSlashes", steps::commasToSlashes, u"15, 03,2018", u"15/03/2018"},

    {"CompactYearFirst", steps::splitCompactYearFirst, u"20180315", u"2018/03/15"},
    {"Year1900NotSplit", steps::splitCompactYearFirst, u"19000101", u"19000101"},
    {"Year1901Split", steps::splitCompactYearFirst, u"19010101", u"1901/01/01"},
    {"SevenDigits", steps::splitCompactYearFirst, u"2018031", u"2018031"},
};

INSTANTIATE_TEST_SUITE_P(Rules, ConversionStep, testing::ValuesIn(kStepCases), caseName<StepCase>);

// The guard refuses a text when a money or plus sign stands before the first digit other than
// zero. In "0$5" the zero does not count, so the dollar comes before the 5 and the text is
// refused; in "12$" the 1 comes first and the text passes. A text without such a digit, like
// "0/00", is refused as well.
TEST_F(DateStateTest, MoneyGuardLooksBeforeTheFirstNonZeroDigit) {
    EXPECT_FALSE(steps::passesMoneyGuard(QStringLiteral("$15.03")));
    EXPECT_FALSE(steps::passesMoneyGuard(QStringLiteral("+12/01")));
    EXPECT_FALSE(steps::passesMoneyGuard(QStringLiteral("0$5")));
    EXPECT_FALSE(steps::passesMoneyGuard(QString::fromUtf16(u"\u00a41")));
    EXPECT_FALSE(steps::passesMoneyGuard(QString::fromUtf16(u"\u00801")));
    EXPECT_FALSE(steps::passesMoneyGuard(QStringLiteral("0/00")));
    EXPECT_TRUE(steps::passesMoneyGuard(QStringLiteral("12$")));
    // The euro sign U+20AC in front of the digits passes, unlike the characters U+0080 and U+00A4
    // above.
    EXPECT_TRUE(steps::passesMoneyGuard(QString::fromUtf16(u"\u20ac15")));
}

// The result tells whether the reading may go on, not whether the text was changed: "MA.15" keeps
// its dot, as two letters are too few for a month, and still returns true. With the dot flag off,
// a dot left between numbers ends the reading.
TEST_F(DateStateTest, RemainingDotsAfterAMonthWordBecomeSlashes) {
    QString value = QStringLiteral("MARCH.15");
    EXPECT_TRUE(steps::resolveRemainingDots(value, true));
    EXPECT_EQ(value, QStringLiteral("MARCH/15"));
    value = QStringLiteral("MA.15");
    EXPECT_TRUE(steps::resolveRemainingDots(value, true));
    EXPECT_EQ(value, QStringLiteral("MA.15"));
    value = QStringLiteral("15.03");
    EXPECT_FALSE(steps::resolveRemainingDots(value, false));
}

// The three orders are taken in a circle from the index of the given one, so day first gives 1, 2,
// 0. Case does not matter, and a text that is not one of the three, like "dd/MM/yyyy", starts at
// 0.
TEST_F(DateStateTest, FormatsAreTriedFromTheGivenOneOn) {
    EXPECT_EQ(steps::formatTrialOrder(QStringLiteral("m/d/y")), (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(steps::formatTrialOrder(QStringLiteral("D/M/Y")), (std::array<int, 3>{1, 2, 0}));
    EXPECT_EQ(steps::formatTrialOrder(QStringLiteral("y/m/d")), (std::array<int, 3>{2, 0, 1}));
    EXPECT_EQ(steps::formatTrialOrder(QStringLiteral("dd/MM/yyyy")), (std::array<int, 3>{0, 1, 2}));
}

// ---------------------------------------------------------------------------------------------
// Phrases

struct RangeCase {
    const char* name;
    const char16_t* input;
    const char16_t* preferred;
    // An invalid first date stands for "no range"; the test then expects false and 0 in both
    // outputs.
    QDate first; // invalid: no range
    QDate last;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.input), os);
}

class FindDateRange : public DateStateTest, public testing::WithParamInterface<RangeCase> {
protected:
    // Prepares the state a second time, now with the row's preferred order, since the base
    // constructor always starts with month first.
    FindDateRange() { prepareDateState(GetParam().preferred); }
};

TEST_P(FindDateRange, FindsBothEndsOfThePeriod) {
    const RangeCase& c = GetParam();
    // Both outputs start at -1, so a row without a range also proves that they are set to 0 and
    // not left alone.
    double d1 = -1;
    double d2 = -1;
    EXPECT_EQ(DateHelper::findDateRange(m_context.dates, text(c.input), d1, d2), c.first.isValid());
    EXPECT_DOUBLE_EQ(d1, c.first.isValid() ? onePm(c.first) : 0.0);
    EXPECT_DOUBLE_EQ(d2, c.last.isValid() ? onePm(c.last) : 0.0);
}

// The two dates may be joined by a dash or by a word: to, through, thru or the French au. Words
// before the first date are passed over, as in "Period 03/01/2018 - 03/31/2018". When only the end
// can be read, it serves as both ends, so "Statement to March 31, 2018" gives 31 March twice. A
// "TO" at the very start of the text does not count as a joining word, and that row has no range.
const RangeCase kRangeCases[] = {
    {"FromTo",
     u"Statement period from March 1, 2018 to March 31, 2018",
     kMDY,
     {2018, 3, 1},
     {2018, 3, 31}},
    {"DashDayFirst", u"01/03/2018 - 31/03/2018", kDMY, {2018, 3, 1}, {2018, 3, 31}},
    {"DashAfterLeadingWord", u"Period 03/01/2018 - 03/31/2018", kMDY, {2018, 3, 1}, {2018, 3, 31}},
    {"ToInsideOctober", u"FROM OCTOBER 1, 2018 TO OCTOBER 31, 2018", kMDY, {}, {}},
    {"Through", u"March 1, 2018 through March 31, 2018", kMDY, {2018, 3, 1}, {2018, 3, 31}},
    {"Thru", u"March 1, 2018 thru March 31, 2018", kMDY, {2018, 3, 1}, {2018, 3, 31}},
    {"FrenchAu", u"du 1 mars 2018 au 31 mars 2018", kMDY, {2018, 3, 1}, {2018, 3, 31}},
    {"OnlyEndDateIsCopied", u"Statement to March 31, 2018", kMDY, {2018, 3, 31}, {2018, 3, 31}},
    {"ToAtTheVeryStartIsSkipped", u"TO 03/31/2018", kMDY, {}, {}},
    {"NoDates", u"no dates here", kMDY, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Phrases, FindDateRange, testing::ValuesIn(kRangeCases),
                         caseName<RangeCase>);

// convertDate refuses "BALANCE 03/15/2018", but findDate drops the words in front of the date
// first, so the same word does no harm here. In exchange it insists on a year: "15 MAR" is refused
// although the context has a default year.
TEST_F(DateStateTest, FindDateDropsLeadingWordsAndNeedsAYear) {
    double date = -1;
    EXPECT_TRUE(DateHelper::findDate(m_context.dates,
                                     QStringLiteral("Statement date March 15, 2018"), date));
    EXPECT_DOUBLE_EQ(date, onePm(kMarch15));
    // The leading words go, "Balance" among them.
    EXPECT_TRUE(
        DateHelper::findDate(m_context.dates, QStringLiteral("Balance as of 03/15/2018"), date));
    EXPECT_DOUBLE_EQ(date, onePm(kMarch15));
    // Leading words and the month may both be Spanish: "Fecha" is dropped and "Dic" is read as
    // December.
    EXPECT_TRUE(DateHelper::findDate(m_context.dates, QStringLiteral("Fecha Dic 15 2018"), date));
    EXPECT_DOUBLE_EQ(date, onePm({2018, 12, 15}));
    EXPECT_FALSE(
        DateHelper::findDate(m_context.dates, QStringLiteral("Closing date 15 MAR"), date));
    // The variable still held 15 December from the call before, so the 0 shows that a refusal
    // clears it.
    EXPECT_EQ(date, 0.0);
    EXPECT_FALSE(DateHelper::findDate(m_context.dates, QString(), date));
}

struct TwoDatesCase {
    const char* name;
    const char16_t* input;
    // One null pointer covers two expectations: the function returns false, and the first output
    // is emptied.
    const char16_t* first; // nullptr: not two dates
    const char16_t* second;
};

void PrintTo(const TwoDatesCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintTo(text(c.input), os);
}

class TwoDatesTogether : public DateStateTest, public testing::WithParamInterface<TwoDatesCase> {};

TEST_P(TwoDatesTogether, SplitsFourWordsIntoTwoDates) {
    const TwoDatesCase& c = GetParam();
    // Both outputs start with old text, so that a refusal which left them untouched would fail the
    // comparison with the null text.
    QString d1 = QStringLiteral("old");
    QString d2 = QStringLiteral("old");
    EXPECT_EQ(DateHelper::twoDatesTogether(m_context.dates, text(c.input), d1, d2),
              c.first != nullptr);
    EXPECT_EQ(d1, text(c.first));
    EXPECT_EQ(d2, text(c.second));
}

// Exactly four words are needed, in the order day, month, day, month, and both halves must hold: a
// day of 0 or an unknown second month refuses the whole text. Extra blanks are dropped from the
// two results, so "  15  MAR   17 MAR " gives "15 MAR" and "17 MAR".
const TwoDatesCase kTwoDatesCases[] = {
    {"DayMonthTwice", u"15 MAR 17 MAR", u"15 MAR", u"17 MAR"},
    {"ExtraSpaces", u"  15  MAR   17 MAR ", u"15 MAR", u"17 MAR"},
    {"ThreeWords", u"15 MAR 17", nullptr, nullptr},
    {"FiveWords", u"15 MAR 17 MAR 2018", nullptr, nullptr},
    {"MonthFirst", u"MAR 15 MAR 17", nullptr, nullptr},
    {"DayZero", u"15 MAR 0 MAR", nullptr, nullptr},
    {"SecondNotADate", u"15 MAR 17 XYZ", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Phrases, TwoDatesTogether, testing::ValuesIn(kTwoDatesCases),
                         caseName<TwoDatesCase>);

// ---------------------------------------------------------------------------------------------
// Month words

struct MonthWordCase {
    const char* name;
    const char16_t* input;
    const char16_t* english;
};

void PrintTo(const MonthWordCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no date state, as monthToEnglish takes only the text; hence the plain GoogleTest base.
class MonthToEnglish : public testing::TestWithParam<MonthWordCase> {};

TEST_P(MonthToEnglish, ReplacesForeignMonthWords) {
    EXPECT_EQ(DateHelper::monthToEnglish(text(GetParam().input)), text(GetParam().english));
}

// Foreign words are found in any case, but what replaces them has a fixed spelling: "MARZO"
// becomes "March" and "ABR" becomes "apr". Only the first occurrence is replaced, so "mai mai"
// gives "May mai". "January" must stay as it is although it contains the German "Januar"; a plain
// replacement would double its last letter. The text around the month is kept unchanged.
const MonthWordCase kMonthWordCases[] = {
    {"Spanish", u"15 de marzo", u"15 de March"},
    {"SpanishInUpperCase", u"15 DE MARZO", u"15 DE March"},
    {"PortugueseCedilla", u"MAR\u00c7O", u"March"},
    {"French", u"1er f\u00e9vrier", u"1er February"},
    {"FrenchAbbreviation", u"d\u00e9c", u"Dec"},
    {"Dutch", u"1 Maart", u"1 March"},
    {"GermanJanuar", u"Januar 2018", u"January 2018"},
    {"EnglishJanuaryStays", u"January", u"January"},
    {"GermanUmlaut", u"M\u00e4rz", u"March"},
    {"SpanishAbbreviationKeepsLowerCase", u"15 ABR", u"15 apr"},
    {"OnlyFirstOccurrence", u"mai mai", u"May mai"},
    {"English", u"15 March 2018", u"15 March 2018"},
};

INSTANTIATE_TEST_SUITE_P(Words, MonthToEnglish, testing::ValuesIn(kMonthWordCases),
                         caseName<MonthWordCase>);

struct LocateMonthCase {
    const char* name;
    const char16_t* input;
    // Months count from 1, so 0 is free to mean that the word is no month.
    int month;
};

void PrintTo(const LocateMonthCase& c, std::ostream* os) {
    *os << c.name;
}

class LocateMonth : public DateStateTest, public testing::WithParamInterface<LocateMonthCase> {};

// Checks both functions with the same word, because hasMonth must be true exactly when locateMonth
// finds a month.
TEST_P(LocateMonth, FindsTheMonthOfAWord) {
    EXPECT_EQ(DateHelper::locateMonth(text(GetParam().input)), GetParam().month);
    EXPECT_EQ(DateHelper::hasMonth(text(GetParam().input)), GetParam().month > 0);
}

// A word needs at least three letters, which refuses "MA", and nothing may be attached to it,
// which refuses "MAR2018". Blanks around it and its case do not matter, and names of several
// languages are known without any change of the regional settings.
const LocateMonthCase kLocateMonthCases[] = {
    {"FrenchDecember", u"d\u00e9cembre", 12},
    {"Sept", u"SEPT", 9},
    {"TwoLettersAreTooFew", u"MA", 0},
    {"YearAttached", u"MAR2018", 0},
    {"Trimmed", u"  mar ", 3},
    {"SpanishAgo", u"ago", 8},
    {"GermanDezember", u"Dezember", 12},
    {"June", u"JUN", 6},
    {"July", u"jul", 7},
    {"NotAMonth", u"MEMO", 0},
    {"Empty", u"", 0},
};

INSTANTIATE_TEST_SUITE_P(Words, LocateMonth, testing::ValuesIn(kLocateMonthCases),
                         caseName<LocateMonthCase>);

TEST_F(DateStateTest, LocateMonthReadsTheRegionalMonthNames) {
    Regional polish = Regional::usEnglish();
    // The lists of names start at index 0 while months start at 1, so this entry and the next one
    // have to come back as month 1.
    polish.shortMonthNames[0] = QStringLiteral("sty");
    polish.longMonthNames[0] = QString::fromUtf16(u"stycze\u0144");
    // The check before the switch shows that the word is unknown under US English, so the answer
    // below can only come from the regional names. "STYCZ" is just the beginning of the long name,
    // which is enough for a match.
    EXPECT_EQ(DateHelper::locateMonth(QStringLiteral("STYCZ")), 0);
    Regional::setCurrent(polish);
    EXPECT_EQ(DateHelper::locateMonth(QStringLiteral("STYCZ")), 1);
    EXPECT_EQ(DateHelper::locateMonth(QStringLiteral("sty")), 1);
}

// ---------------------------------------------------------------------------------------------
// Formats and state

TEST_F(DateStateTest, FormatIndexComesFromTheFirstLetter) {
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QStringLiteral("m/d/y")), 0);
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QStringLiteral("M/D/Y")), 0);
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QStringLiteral("dd.MM.yyyy")), 1);
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QStringLiteral("yyyy-MM-dd")), 2);
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QStringLiteral("x/y/z")), -1);
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QStringLiteral(" d/m/y")), -1);
    // An empty text asks for the preferred format, so the answer changes with the state: it is 1
    // once day first is preferred.
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("D/M/Y"));
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates, QString()), 1);
}

// The two ends behave differently: an index below 0 is raised to the first format, while one past
// the end gives an empty text. A caller can therefore walk up the list until nothing comes back. A
// list passed by pointer takes the place of the built-in one.
TEST_F(DateStateTest, FormatByIndexClampsBelowAndEndsAfterTheList) {
    EXPECT_EQ(DateHelper::getDateFormatByIndex(-5), QStringLiteral("m/d/y"));
    EXPECT_EQ(DateHelper::getDateFormatByIndex(1), QStringLiteral("d/m/y"));
    EXPECT_EQ(DateHelper::getDateFormatByIndex(2), QStringLiteral("y/m/d"));
    EXPECT_EQ(DateHelper::getDateFormatByIndex(3), QString());
    const QStringList own = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(DateHelper::getDateFormatByIndex(1, &own), QStringLiteral("b"));
    EXPECT_EQ(
        DateHelper::getDefaultDateFormats(),
        (QStringList{QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")}));
}

TEST_F(DateStateTest, PreferredFormatIsStoredInCanonicalFormAndResetsTheConfirmedOne) {
    // Confirms a third order first, so that the check below can tell a reset from a value that
    // happened to match.
    DateHelper::setConfirmedDateFormat(m_context.dates, QStringLiteral("y/m/d"));
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(DateHelper::preferredDateFormat(m_context.dates), QStringLiteral("d/m/y"));
    EXPECT_EQ(DateHelper::confirmedDateFormat(m_context.dates), QStringLiteral("d/m/y"));
    EXPECT_EQ(DateHelper::getCurrentDateFormat(m_context.dates), QStringLiteral("d/m/y"));
    // An empty format changes nothing, so day first stays. An unknown one, like "Q" below, is not
    // ignored: it falls back to month first.
    DateHelper::setPreferredDateFormat(m_context.dates, QString());
    EXPECT_EQ(DateHelper::preferredDateFormat(m_context.dates), QStringLiteral("d/m/y"));
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("Q"));
    EXPECT_EQ(DateHelper::preferredDateFormat(m_context.dates), QStringLiteral("m/d/y"));
}

// Follows the whole cycle: read with the preferred order, meet a date that contradicts it, adopt
// the confirmed order and read again. "05/06/2018" is 6 May at the start and 5 June after the
// switch, which is why texts read before the confirmation have to be read a second time.
TEST_F(DateStateTest, UnambiguousDateLeadsToARescanInItsOrder) {
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("M/D/Y"));
    double date = 0;
    EXPECT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("05/06/2018"), date, 0));
    EXPECT_FALSE(DateHelper::rescanNeeded(m_context.dates));
    // Fits only day first, so it is read in that order although month first is preferred. The
    // confirmed and the preferred order now differ, which is what makes a rescan necessary.
    EXPECT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("15/03/2018"), date, 0));
    EXPECT_TRUE(DateHelper::rescanNeeded(m_context.dates));
    // Copies the confirmed order to the preferred one. The two are equal again, so no further
    // rescan is asked for.
    DateHelper::setConfirmedAsPreferredDateFormat(m_context.dates);
    EXPECT_FALSE(DateHelper::rescanNeeded(m_context.dates));
    EXPECT_EQ(DateHelper::preferredDateFormat(m_context.dates), QStringLiteral("d/m/y"));
    EXPECT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("05/06/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, onePm({2018, 6, 5}));
    EXPECT_TRUE(DateHelper::isDate(m_context.dates, QStringLiteral("05/06/2018")));
    EXPECT_FALSE(DateHelper::isDate(m_context.dates, QStringLiteral("memo")));
}

// Texts are read once per conversion and remembered: a change of what a reading depends on
// must give the new answer, and a remembered date must prove its order again.
TEST_F(DateStateTest, ARememberedTextIsReadAgainWhenItsValuesChange) {
    double date = 0;
    DateHelper::setDefaultYear(m_context.dates, 2020);
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("03/05"), date, 0));
    EXPECT_DOUBLE_EQ(date, onePm({2020, 3, 5}));
    // The text has no year of its own, so an answer remembered under 2020 would be wrong once the
    // default year is 2021.
    DateHelper::setDefaultYear(m_context.dates, 2021);
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("03/05"), date, 0));
    EXPECT_DOUBLE_EQ(date, onePm({2021, 3, 5}));

    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("D/M/Y"));
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("03/05/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, onePm({2018, 5, 3}));

    // Confirms day first, which is already preferred, so no rescan follows. The text is now
    // remembered for the harder check below.
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("25/12/2018"), date, 0));
    EXPECT_FALSE(DateHelper::rescanNeeded(m_context.dates));
    // Resets the confirmed order to month first. Reading the same text again must then confirm day
    // first anew, or the need for a rescan would go unnoticed.
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("M/D/Y"));
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("25/12/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, onePm({2018, 12, 25}));
    EXPECT_TRUE(DateHelper::rescanNeeded(m_context.dates));
    // Sets the same preference again: no value the reading depends on has changed, yet the
    // confirmation is gone. An answer taken from memory has to bring the proof of its order along
    // with the date.
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("M/D/Y"));
    EXPECT_FALSE(DateHelper::rescanNeeded(m_context.dates));
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("25/12/2018"), date, 0));
    EXPECT_TRUE(DateHelper::rescanNeeded(m_context.dates));

    DateHelper::considerDotAsSeparator(m_context.dates, true);
    EXPECT_TRUE(DateHelper::isDate(m_context.dates, QStringLiteral("03.05.2018")));
    // The dot flag belongs to what a reading depends on, so the same text must change from a date
    // to no date.
    DateHelper::considerDotAsSeparator(m_context.dates, false);
    EXPECT_FALSE(DateHelper::isDate(m_context.dates, QStringLiteral("03.05.2018")));
}

TEST_F(DateStateTest, SeparatorsFollowTheDotFlagAndTheRegionalSeparator) {
    EXPECT_TRUE(DateHelper::isDotConsideredAsSeparator(m_context.dates));
    EXPECT_EQ(DateHelper::getDateSeparators(m_context.dates), (QStringList{"/", "-", ".", "'"}));
    // Turning the flag off removes only the dot; the other separators keep their order.
    DateHelper::considerDotAsSeparator(m_context.dates, false);
    EXPECT_FALSE(DateHelper::isDotConsideredAsSeparator(m_context.dates));
    EXPECT_EQ(DateHelper::getDateSeparators(m_context.dates), (QStringList{"/", "-", "'"}));

    Regional::setCurrent(Regional::fromLocale(QLocale(QLocale::German, QLocale::Germany)));
    {
        // A conversion started under the German settings.
        ConversionContext german;
        // The dot flag is off, and still the dot comes first in the list, because it is the date
        // separator of the German settings. A new context is used since m_context was started
        // under US English.
        DateHelper::considerDotAsSeparator(german.dates, false);
        EXPECT_EQ(DateHelper::getDateSeparators(german.dates), (QStringList{".", "/", "-", "'"}));
    }
}

struct StartupCase {
    const char* name;
    // The short date pattern of the regional settings; the preferred order of a new conversion is
    // derived from it.
    const char16_t* shortDatePattern;
    const char16_t* preferred;
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupState : public DateStateTest, public testing::WithParamInterface<StartupCase> {};

TEST_P(StartupState, TakesThePreferredFormatFromTheRegionalPattern) {
    Regional regional = Regional::usEnglish();
    regional.shortDatePattern = text(GetParam().shortDatePattern);
    Regional::setCurrent(regional);
    // The clock gets 2031, while the old context gets other years, another dot flag and another
    // confirmed order. Anything that leaked from it into the new context would then show up as a
    // wrong value below.
    DateHelper::setTodayYearForTesting(2031);
    DateHelper::setCurrentYear(m_context.dates, 1990);
    DateHelper::setDefaultYear(m_context.dates, 1991);
    DateHelper::considerDotAsSeparator(m_context.dates, false);
    DateHelper::setConfirmedDateFormat(m_context.dates, QStringLiteral("y/m/d"));

    // A conversion started now takes nothing of the one before: its state comes from the
    // regional settings and the clock.
    ConversionContext next;

    EXPECT_EQ(DateHelper::preferredDateFormat(next.dates), text(GetParam().preferred));
    EXPECT_EQ(DateHelper::confirmedDateFormat(next.dates), text(GetParam().preferred));
    EXPECT_EQ(DateHelper::currentYear(next.dates), 2031);
    EXPECT_EQ(DateHelper::defaultYear(next.dates), 2031);
    EXPECT_TRUE(DateHelper::isDotConsideredAsSeparator(next.dates));
}

// Only a pattern that starts with a day letter leads to day first. Year first is not taken over,
// even though "y/m/d" is a known order: those patterns give month first, as do an unknown first
// letter and an empty pattern.
const StartupCase kStartupCases[] = {
    {"MonthFirst", u"M/d/yyyy", u"m/d/y"},
    {"DayFirst", u"dd.MM.yyyy", u"d/m/y"},
    {"YearFirstFallsBackToMonthFirst", u"yyyy-MM-dd", u"m/d/y"},
    {"UpperCaseYearFirst", u"YYYY/MM/DD", u"m/d/y"},
    {"UnknownLetter", u"EEE d MMM", u"m/d/y"},
    {"Empty", u"", u"m/d/y"},
};

INSTANTIATE_TEST_SUITE_P(Patterns, StartupState, testing::ValuesIn(kStartupCases),
                         caseName<StartupCase>);

TEST_F(DateStateTest, YearsAreSetIndependently) {
    DateHelper::setCurrentYear(m_context.dates, 1999);
    DateHelper::setDefaultYear(m_context.dates, 2005);
    EXPECT_EQ(DateHelper::currentYear(m_context.dates), 1999);
    EXPECT_EQ(DateHelper::defaultYear(m_context.dates), 2005);
    DateHelper::setTodayYearForTesting(2044);
    // Takes the year of the clock for the current year only; the default year keeps its 2005, so
    // code that wants both renewed has to set the default year as well.
    DateHelper::initCurrentYear(m_context.dates);
    EXPECT_EQ(DateHelper::currentYear(m_context.dates), 2044);
    EXPECT_EQ(DateHelper::defaultYear(m_context.dates), 2005);
    // Returns to the real clock, which shows that 0 is not taken as a year.
    DateHelper::setTodayYearForTesting(0);
    EXPECT_EQ(DateHelper::todayYear(), QDate::currentDate().year());
}

// Characters between the date letters come out in double quotes, so they stand as literal text in
// the format. Quotes already present are dropped first: in "MM"-DD the quoted MM comes out bare
// and only the dash is quoted. An empty format stays empty.
TEST(NormalizeDateFormat, QuotesEveryCharacterButTheDateLetters) {
    EXPECT_EQ(DateHelper::normalizeDateFormat(QStringLiteral("MM/DD/YYYY")),
              QStringLiteral("MM\"/\"DD\"/\"YYYY"));
    EXPECT_EQ(DateHelper::normalizeDateFormat(QStringLiteral("dd.MM.yy")),
              QStringLiteral("dd\".\"MM\".\"yy"));
    EXPECT_EQ(DateHelper::normalizeDateFormat(QStringLiteral("\"MM\"-DD")),
              QStringLiteral("MM\"-\"DD"));
    EXPECT_EQ(DateHelper::normalizeDateFormat(QString()), QString());
}

} // namespace
