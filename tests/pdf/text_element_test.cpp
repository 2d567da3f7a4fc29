/*
 * Checks how a text element classifies its string and how its box compares with other boxes. Most
 * tests are tables: a struct describes one case, a constant array lists the cases, and a TEST_P
 * body builds an element from the case and compares the results. Typing depends on the DateState
 * in m_context.dates and may also change it, so that state has to be set before the element is
 * constructed. The geometry tests need no regional setup and pass a fresh DateState only because
 * the constructor takes one.
 */
#include "text_element.h"

#include "day_number.h"
#include "line.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;

using Type = TextElementType;

// ---------------------------------------------------------------------------------------------
// Typing by setValue

struct TypingCase {
    // Handed to gtest through caseName as the suffix of the test name, so it must be unique within
    // its table and hold only letters, digits or underscores.
    const char* name;
    const char16_t* value;
    bool dotsBefore; // whether DateHelper reads "." as a date separator before typing
    Type type;
    const char16_t* stored;
    bool dotsAfter;
};

// gtest looks this overload up by argument type when it prints a parameter. Without it a failing
// case would be shown as raw bytes instead of its name.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

// The last column shows the side effect of typing. A date with slashes or a number with a decimal
// dot turns the dot separator off, while dashes, plain words and whole numbers leave it as it was.
// "12.31" has one dot and becomes a number even while dots count as separators, but "12.31.18" has
// two dots, becomes a date and keeps them on.
const TypingCase kTypingCases[] = {
    {"SlashDate", u"12/31", true, Type::Date, u"12/31", false},
    {"SlashDateWithYear", u"12/31/2018", true, Type::Date, u"12/31/2018", false},
    {"DashDateKeepsDots", u"12-31", true, Type::Date, u"12-31", true},
    {"OneDotIsANumber", u"12.31", true, Type::Number, u"12.31", false},
    {"OneDotNumberWithDotsOff", u"12.31", false, Type::Number, u"12.31", false},
    {"TwoDotsIsADate", u"12.31.18", true, Type::Date, u"12.31.18", true},
    {"CompactMonthDay", u"DEC31", true, Type::Date, u"DEC31", true},
    {"CompactDayMonthYear", u"31DEC18", true, Type::Date, u"31DEC18", true},
    {"MonthWordAndDay", u"DEC 31", true, Type::Date, u"DEC 31", true},
    {"DollarNeverADate", u"$12/31", true, Type::Text, u"$12/31", true},
    {"CommaBlocksCompactDate", u"12,31", true, Type::Number, u"12,31", true},
    {"FourDigitsAreANumber", u"1234", true, Type::Number, u"1234", true},
    {"Nil", u"NIL", true, Type::Number, u"NIL", true},
    {"NilLowerCase", u"nil", true, Type::Number, u"nil", true},
    {"OpeningParenthesisKept", u"(12.50", true, Type::Number, u"(12.50", false},
    {"PlainAmount", u"1,234.56", true, Type::Number, u"1,234.56", false},
    {"Word", u"AMAZON", true, Type::Text, u"AMAZON", true},
    {"TrimmedText", u"  ACME STORE \t", true, Type::Text, u"ACME STORE", true},
    {"TrimmedDate", u" 12/31 ", true, Type::Date, u"12/31", false},
    {"Empty", u"", true, Type::Text, u"", true},
};

class Typing : public RegionalStateWithParam<TypingCase> {};

// The element is const, yet constructing it can change m_context.dates, because the value is typed
// in the constructor. That is why the dot setting is read again at the end.
TEST_P(Typing, TypesTrimsAndSwitchesDots) {
    const TypingCase& c = GetParam();
    // Must come before the element is built: typing reads this flag, and setting it later would
    // test whatever state the fixture started with.
    DateHelper::considerDotAsSeparator(m_context.dates, c.dotsBefore);
    const TextElement element(m_context.dates, text(c.value));
    EXPECT_EQ(element.elementType(), c.type);
    EXPECT_EQ(element.value(), text(c.stored));
    EXPECT_EQ(DateHelper::isDotConsideredAsSeparator(m_context.dates), c.dotsAfter);
}

INSTANTIATE_TEST_SUITE_P(Values, Typing, testing::ValuesIn(kTypingCases), caseName<TypingCase>);

// Each setValue types the new string afresh and trims it, so one element goes from text to number
// to date. The four numbers in the constructor are top, left, height and width, in that order.
TEST_F(RegionalState, SetValueRetypesAnExistingElement) {
    TextElement element(m_context.dates, QStringLiteral("AMAZON"), 10, 20, 30, 40);
    element.setValue(QStringLiteral(" 12.50 "));
    EXPECT_EQ(element.elementType(), Type::Number);
    EXPECT_EQ(element.value(), QStringLiteral("12.50"));
    element.setValue(QStringLiteral("12/31"));
    EXPECT_TRUE(element.isDate());
    // The box is not touched by a new value.
    EXPECT_EQ(element.top, 10);
    EXPECT_EQ(element.left, 20);
    EXPECT_EQ(element.height, 30);
    EXPECT_EQ(element.width, 40);
}

// A year of 0 means that none is set, and a null headerElement means that the element is not yet
// assigned to a column. The shorter constructor must also zero the box, or the geometry methods
// would read indeterminate values.
TEST_F(RegionalState, ConstructorsStartWithoutYearHeaderLineOrRectangle) {
    const TextElement element(m_context.dates, QStringLiteral("ACME"), 1, 2, 3, 4);
    EXPECT_EQ(element.year(), 0);
    EXPECT_FALSE(element.isArtificial());
    EXPECT_EQ(element.headerElement, nullptr);
    EXPECT_EQ(element.lineNumber, 0);
    EXPECT_EQ(element.originalRect.top, 0.0);
    EXPECT_EQ(element.originalRect.right, 0.0);
    const TextElement bare(m_context.dates, QStringLiteral("ACME"));
    EXPECT_EQ(bare.top, 0);
    EXPECT_EQ(bare.left, 0);
    EXPECT_EQ(bare.height, 0);
    EXPECT_EQ(bare.width, 0);
}

// ---------------------------------------------------------------------------------------------
// Class-level probes

struct ProbeCase {
    const char* name;
    const char16_t* value;
    bool expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

// What counts is that digits follow the first separator, whether it is a dot or a comma. So
// "1,234" passes although its comma groups thousands, while "12." fails because nothing follows
// the dot and "1200" fails for lack of a separator.
const ProbeCase kCheckIfAmountCases[] = {
    {"TwoDecimals", u"12.50", true},    {"OneDecimal", u"12.5", true},
    {"ThousandsComma", u"1,234", true}, {"GroupedWithDecimals", u"$1,234.56", true},
    {"NoSeparator", u"1200", false},    {"DotWithoutDecimals", u"12.", false},
    {"NotAnAmount", u"AMAZON", false},  {"Empty", u"", false},
};

class CheckIfAmount : public RegionalStateWithParam<ProbeCase> {};

TEST_P(CheckIfAmount, NeedsDecimalsAfterTheFirstSeparator) {
    EXPECT_EQ(TextElement::checkIfAmount(text(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, CheckIfAmount, testing::ValuesIn(kCheckIfAmountCases),
                         caseName<ProbeCase>);

// Only integers above zero that fit 32 bits pass, so "0" and "-5" fail and so does 99999999999,
// which exceeds 2147483647. Carets, stars and outer blanks are removed before reading: "^12*" is
// read as 12.
const ProbeCase kCheckIfNumberCases[] = {
    {"Digits", u"123", true},
    {"Zero", u"0", false},
    {"Negative", u"-5", false},
    {"CaretsAndStarsDropped", u"^12*", true},
    {"BlanksTrimmed", u" 42 ", true},
    {"TrailingLetter", u"12A", false},
    {"BeyondThirtyTwoBits", u"99999999999", false},
    {"Decimal", u"12.50", false},
    {"Empty", u"", false},
};

class CheckIfNumber : public RegionalStateWithParam<ProbeCase> {};

TEST_P(CheckIfNumber, ReadsAPositiveInteger) {
    EXPECT_EQ(TextElement::checkIfNumber(text(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, CheckIfNumber, testing::ValuesIn(kCheckIfNumberCases),
                         caseName<ProbeCase>);

// A grouped number such as "1,234" is not whole here, in line with checkIfAmount, which takes it
// for an amount. "^123" passes because the caret is dropped when the string is read as an integer.
const ProbeCase kWholeNumberCases[] = {
    {"ShortNumber", u"1234", true},
    {"ShortNumberWithParenthesis", u"(1234", true},
    {"SixDigitsReadAsInteger", u"123456", true},
    {"Decimal", u"12.50", false},
    {"Grouped", u"1,234", false},
    {"TextWithCaret", u"^123", true},
    {"Word", u"AMAZON", false},
    {"Date", u"12/31", false},
};

class WholeNumber : public RegionalStateWithParam<ProbeCase> {};

TEST_P(WholeNumber, IsASmallNumberOrAnInteger) {
    EXPECT_EQ(TextElement(m_context.dates, text(GetParam().value)).isWholeNumber(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, WholeNumber, testing::ValuesIn(kWholeNumberCases),
                         caseName<ProbeCase>);

// Ties three views of the type together, so that a change to one of them shows up against the
// others.
struct MapCase {
    const char* name;
    const char16_t* value;
    int map;
    const char* typeText;
    bool isAmount;
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

// The map value is 4 for a date, 2 for a number that is also an amount and 1 for the rest. "1200"
// and "NIL" are typed as numbers but have no decimals, so they share the value 1 with plain text.
const MapCase kMapCases[] = {
    {"Text", u"AMAZON", 1, "text", false},
    {"Amount", u"12.50", 2, "number", true},
    {"NumberWithoutDecimals", u"1200", 1, "number", false},
    {"Nil", u"NIL", 1, "number", false},
    {"Date", u"12/31", 4, "date", false},
};

class MapAndTypeText : public RegionalStateWithParam<MapCase> {};

TEST_P(MapAndTypeText, FollowTheType) {
    const MapCase& c = GetParam();
    const TextElement element(m_context.dates, text(c.value));
    EXPECT_EQ(element.map(), c.map);
    EXPECT_EQ(element.elementTypeAsString(), QString::fromLatin1(c.typeText));
    EXPECT_EQ(element.isAmount(), c.isAmount);
}

INSTANTIATE_TEST_SUITE_P(Values, MapAndTypeText, testing::ValuesIn(kMapCases), caseName<MapCase>);

// ---------------------------------------------------------------------------------------------
// Prefix probes

enum class Probe { Date, Amount };

// prefix and rest are compared only when found is true. Cases that expect no match leave them
// empty.
struct PrefixCase {
    const char* name;
    Probe probe;
    const char16_t* value;
    bool found;
    const char16_t* prefix;
    const char16_t* rest;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.name;
}

// The split must fall on a space and something must follow it, so a lone "12/31" gives nothing.
// The longest match wins: "DEC 31 2018" is taken over "DEC 31". The search is bounded: "December
// 31st, 2018" has 19 characters and is found, while "September 30th, 2018" has 20 and is not.
const PrefixCase kPrefixCases[] = {
    {"SlashDateAndPayee", Probe::Date, u"12/31 AMAZON", true, u"12/31", u"AMAZON"},
    {"LongestDatePrefixWins", Probe::Date, u"DEC 31 AMAZON", true, u"DEC 31", u"AMAZON"},
    {"LongestOfSeveralDatePrefixes", Probe::Date, u"DEC 31 2018 AMAZON", true, u"DEC 31 2018",
     u"AMAZON"},
    {"DateAndSeveralWords", Probe::Date, u"12/31 AMAZON MKTP", true, u"12/31", u"AMAZON MKTP"},
    {"DateWithinTwentyCharacters", Probe::Date, u"December 31st, 2018 AMAZON", true,
     u"December 31st, 2018", u"AMAZON"},
    {"DateBeyondTwentyCharacters", Probe::Date, u"September 30th, 2018 AMAZON", false, u"", u""},
    {"DateAtTheEnd", Probe::Date, u"AMAZON 12/31", false, u"", u""},
    {"DateWithoutRest", Probe::Date, u"12/31", false, u"", u""},
    {"AmountAndMemo", Probe::Amount, u"12.50 FEE", true, u"12.50", u"FEE"},
    {"GroupedAmountAndMemo", Probe::Amount, u"$1,234.56 DEPOSIT", true, u"$1,234.56", u"DEPOSIT"},
    {"LongestAmountPrefix", Probe::Amount, u"1 234.56 FEE", true, u"1 234.56", u"FEE"},
    {"AmountAtTheEnd", Probe::Amount, u"FEE 12.50", false, u"", u""},
};

class PrefixProbe : public RegionalStateWithParam<PrefixCase> {};

// For date cases startsWithDate must agree with extractDate, whether or not a date is found. The
// two strings are output parameters and are checked only after a successful split.
TEST_P(PrefixProbe, SplitsAtTheSpaceAfterTheLongestPrefix) {
    const PrefixCase& c = GetParam();
    const TextElement element(m_context.dates, text(c.value));
    QString prefix;
    QString rest;
    const bool found = c.probe == Probe::Date ? element.extractDate(prefix, rest)
                                              : element.extractAmount(prefix, rest);
    EXPECT_EQ(found, c.found);
    if (c.probe == Probe::Date) {
        EXPECT_EQ(element.startsWithDate(), c.found);
    }
    if (c.found) {
        EXPECT_EQ(prefix, text(c.prefix));
        EXPECT_EQ(rest, text(c.rest));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, PrefixProbe, testing::ValuesIn(kPrefixCases),
                         caseName<PrefixCase>);

// ---------------------------------------------------------------------------------------------
// Values

TEST_F(RegionalState, DateValueCompletesTheYearFromTheElement) {
    // The string holds no year, so dateValue has to take one from elsewhere: first the element's
    // own year, then the default year in the shared DateState.
    TextElement element(m_context.dates, QStringLiteral("12/31"));
    element.setYear(2018);
    EXPECT_EQ(DayNumber::toDate(element.dateValue()), QDate(2018, 12, 31));
    // Setting the year back to 0 clears it, and only then does the default year 2016 come into
    // play.
    element.setYear(0);
    DateHelper::setDefaultYear(m_context.dates, 2016);
    EXPECT_EQ(DayNumber::toDate(element.dateValue()), QDate(2016, 12, 31));
    EXPECT_EQ(TextElement(m_context.dates, QStringLiteral("AMAZON")).dateValue(), 0.0);
}

// Text that is no amount yields 0.0 instead of an error, so a caller cannot tell it from a real
// zero by the value alone. The unclosed parenthesis stays in the output string.
TEST_F(RegionalState, AmountValueReadsLeniently) {
    EXPECT_DOUBLE_EQ(TextElement(m_context.dates, QStringLiteral("1,234.56")).amountValue(),
                     1234.56);
    EXPECT_DOUBLE_EQ(TextElement(m_context.dates, QStringLiteral("AMAZON")).amountValue(), 0.0);
    const TextElement element(m_context.dates, QStringLiteral("(12.50"));
    EXPECT_EQ(element.outputValue(), QStringLiteral("(12.50"));
}

// ---------------------------------------------------------------------------------------------
// Geometry

struct Box {
    // The fields stand in the order of the TextElement constructor arguments, with height before
    // width, so a brace list in the tables reads the same way as a constructor call.
    int top;
    int left;
    int height;
    int width;
};

struct DerivedCase {
    const char* name;
    Box box;
    int right;
    int bottom;
    int middle;
    int hMiddle;
};

void PrintTo(const DerivedCase& c, std::ostream* os) {
    *os << c.name;
}

// Edges are inclusive: left 50 and width 40 give right 50 + 40 - 1 = 89. The middles are half the
// size, rounded down, less one: 100 + 20 / 2 - 1 = 109 and 100 + 7 / 2 - 1 = 102. For a size of
// one or zero the middle stays at the start, although an empty box has its right edge at left - 1.
const DerivedCase kDerivedCases[] = {
    {"Ordinary", {100, 50, 20, 40}, 89, 119, 109, 69},
    {"OddSizes", {100, 50, 7, 9}, 58, 106, 102, 53},
    {"OnePixel", {10, 5, 1, 1}, 5, 10, 10, 5},
    {"Empty", {10, 5, 0, 0}, 4, 9, 10, 5},
};

class DerivedGeometry : public testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedGeometry, EdgesAreInclusiveAndMiddlesRoundDown) {
    const DerivedCase& c = GetParam();
    DateState dates;
    const TextElement e(dates, QStringLiteral("X"), c.box.top, c.box.left, c.box.height,
                        c.box.width);
    EXPECT_EQ(e.right(), c.right);
    EXPECT_EQ(e.bottom(), c.bottom);
    EXPECT_EQ(e.middle(), c.middle);
    EXPECT_EQ(e.hMiddle(), c.hMiddle);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DerivedGeometry, testing::ValuesIn(kDerivedCases),
                         caseName<DerivedCase>);

// Selects the method under test, so that one table of boxes can serve all five comparisons.
enum class FitTest { ElementVertically, LineHorizontally, LineVertically, MemoColumn, UnderLine };

struct FitCase {
    const char* name;
    FitTest test;
    Box element;
    Box other; // the other element or the line's box
    bool expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

// Converts a top, left, height and width box into the four inclusive edges that a Line stores. The
// - 1 matters for the touching cases: without it {100, 100, 21, 101} would end at 121 and 201
// instead of 120 and 200.
Line lineAround(const Box& box) {
    Line line;
    line.top = box.top;
    line.left = box.left;
    line.bottom = box.top + box.height - 1;
    line.right = box.left + box.width - 1;
    return line;
}

// Boxes are {top, left, height, width}; a line {100, 100, 21, 101} spans 100..120 x 100..200.
const FitCase kFitCases[] = {
    {"ColumnOverlap", FitTest::ElementVertically, {0, 0, 10, 10}, {50, 5, 10, 10}, true},
    {"ColumnTouchingEdge", FitTest::ElementVertically, {0, 0, 10, 10}, {50, 9, 10, 10}, true},
    {"ColumnApart", FitTest::ElementVertically, {0, 0, 10, 10}, {50, 10, 10, 10}, false},
    {"ColumnContains", FitTest::ElementVertically, {0, 0, 10, 100}, {50, 40, 10, 5}, true},
    {"RowOverlap", FitTest::LineHorizontally, {110, 0, 20, 5}, {100, 100, 21, 101}, true},
    {"RowTouchingLineBottom",
     FitTest::LineHorizontally,
     {120, 0, 20, 5},
     {100, 100, 21, 101},
     true},
    {"RowBelowLine", FitTest::LineHorizontally, {121, 0, 20, 5}, {100, 100, 21, 101}, false},
    {"RowTouchingLineTop", FitTest::LineHorizontally, {91, 0, 10, 5}, {100, 100, 21, 101}, true},
    {"RowAboveLine", FitTest::LineHorizontally, {90, 0, 10, 5}, {100, 100, 21, 101}, false},
    {"UnderHeader", FitTest::LineVertically, {0, 150, 10, 10}, {100, 100, 21, 101}, true},
    {"TouchingHeaderRight", FitTest::LineVertically, {0, 200, 10, 10}, {100, 100, 21, 101}, true},
    {"RightOfHeader", FitTest::LineVertically, {0, 201, 10, 10}, {100, 100, 21, 101}, false},
    {"TouchingHeaderLeft", FitTest::LineVertically, {0, 90, 10, 11}, {100, 100, 21, 101}, true},
    {"MemoColumnOverlap", FitTest::MemoColumn, {0, 0, 10, 10}, {50, 5, 10, 10}, true},
    {"MemoColumnApart", FitTest::MemoColumn, {0, 0, 10, 10}, {50, 10, 10, 10}, false},
    {"UnderLineInside", FitTest::UnderLine, {0, 120, 10, 20}, {100, 100, 21, 101}, true},
    {"UnderLineRightOnLeftEdge", FitTest::UnderLine, {0, 91, 10, 10}, {100, 100, 21, 101}, false},
    {"UnderLineLeftOnRightEdge", FitTest::UnderLine, {0, 200, 10, 10}, {100, 100, 21, 101}, false},
    {"UnderLineMiddleLeftOfLine", FitTest::UnderLine, {0, 90, 10, 20}, {100, 100, 21, 101}, false},
    {"UnderLineMiddlePastLeft", FitTest::UnderLine, {0, 95, 10, 20}, {100, 100, 21, 101}, true},
};

class Fits : public testing::TestWithParam<FitCase> {};

TEST_P(Fits, ComparesBoxes) {
    const FitCase& c = GetParam();
    DateState dates;
    const TextElement e(dates, QStringLiteral("X"), c.element.top, c.element.left, c.element.height,
                        c.element.width);
    const TextElement other(dates, QStringLiteral("Y"), c.other.top, c.other.left, c.other.height,
                            c.other.width);
    // The same box is built both as an element and as a line, because the methods differ in what
    // they take. Each case uses only one of the two.
    const Line line = lineAround(c.other);
    bool result = false;
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a missing one. Without a branch the result would stay false and cases expecting false
    // would pass unnoticed.
    switch (c.test) {
    case FitTest::ElementVertically:
        result = e.fitsElementVertically(other);
        break;
    case FitTest::LineHorizontally:
        result = e.fitsLineHorizontally(line);
        break;
    case FitTest::LineVertically:
        result = e.fitsLineVertically(line);
        break;
    case FitTest::MemoColumn:
        result = e.fitsMemoColumn(&other);
        break;
    case FitTest::UnderLine:
        result = e.underLine(line);
        break;
    }
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, Fits, testing::ValuesIn(kFitCases), caseName<FitCase>);

// A null pointer stands for a table that has no memo column, and the method has to answer false
// without reading it.
TEST(FitsMemoColumn, IsFalseWithoutAMemoColumn) {
    DateState dates;
    const TextElement e(dates, QStringLiteral("X"), 0, 0, 10, 10);
    EXPECT_FALSE(e.fitsMemoColumn(nullptr));
}

} // namespace
