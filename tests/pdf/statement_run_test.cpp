/*
 * Lays pieces of text at chosen positions on pages, sends the pages through
 * PDFStatementParser::run and checks what is left: the texts, the parser's flags and the amounts
 * of the transactions. The run edits the pages in place, so a test first adds its elements, then
 * runs, then reads page.texts. The fixtures derived from the first one add case tables or a helper
 * that lays out a whole statement. The later tests skip the run and call flushTable or
 * sectionCleanUp directly.
 */
#include "date_helper.h"
#include "parsed_transaction.h"
#include "pdf_statement_parser.h"
#include "pdf_test_support.h"
#include "statement_run_state.h"

#include <QList>

#include <memory>
#include <vector>

using namespace kelvrik;

namespace {

// A page after which the reader's state can be looked at; the transactions it made are
// destroyed with the accounts.
class StatementRunTest : public PdfTest::RegionalState {
protected:
    // Adds a page and returns it. The vector holds pointers, so the reference stays valid when a
    // test adds further pages.
    Page& newPage() {
        pages.push_back(std::make_unique<Page>());
        Page& page = *pages.back();
        page.number = int(pages.size());
        page.width = 2550;
        page.height = 3300;
        return page;
    }

    void run() { parser.run(pages, transactions); }

    // Declared before the parser, so the pages are destroyed after it: the headers of the parser's
    // tables hold pointers to elements of these pages.
    std::vector<std::unique_ptr<Page>> pages;
    PDFStatementParser parser{m_context};
    QList<ParsedTransaction*> transactions;
};

// ---- Joins of the walk ----

struct JoinCase {
    const char* name;
    std::vector<const char16_t*> row;
    QStringList expected;
};

// GoogleTest finds this overload through the namespace of the case type and prints the name of a
// failing case instead of its raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.name;
}

class StatementRunJoins : public StatementRunTest, public testing::WithParamInterface<JoinCase> {};

TEST_P(StatementRunJoins, JoinsPiecesOfOneRow) {
    Page& page = newPage();
    // Pieces are 90 wide and start 100 apart, so 10 pixels lie between one and the next: the first
    // covers 1500 to 1590, the second starts at 1600.
    int left = 1500;
    for (const char16_t* text : GetParam().row) {
        addText(page, PdfTest::text(text), 2000, left, 40, 90);
        left += 100;
    }
    // The last element of a page is only ever a neighbour.
    addText(page, QStringLiteral("end"), 3000, 100, 40, 90);
    run();
    QStringList texts = PdfTest::valuesOf(page.texts);
    texts.removeLast();
    EXPECT_EQ(texts, GetParam().expected);
}

// A day and a month join in either order. A year joins them too if it is 2018, while 1999 stays on
// its own. 32 is no day, so it stays apart from MAR. A lone minus moves to the front of the amount
// before it, and equal signs around a word vanish without joining it to the next.
const JoinCase kJoinCases[] = {
    {"DayMonthYear", {u"15", u"MAR", u"2018"}, {QStringLiteral("15 MAR 2018")}},
    {"DayMonthOldYear",
     {u"15", u"MAR", u"1999"},
     {QStringLiteral("15 MAR"), QStringLiteral("1999")}},
    {"DayLongMonth", {u"3", u"JANUARY"}, {QStringLiteral("3 JANUARY")}},
    {"MonthDay", {u"MAR", u"15"}, {QStringLiteral("MAR 15")}},
    {"TrailingMinus", {u"12.50", u"-"}, {QStringLiteral("-12.50")}},
    {"DailyBalance", {u"Daily", u"Balance"}, {QStringLiteral("Daily Balance")}},
    {"CheckNumberSign", {u"Check", u"#"}, {QStringLiteral("Check #")}},
    {"DateRange",
     {u"01/03/2018", u"through", u"01/31/2018"},
     {QStringLiteral("01/03/2018 through 01/31/2018")}},
    {"MonthAndNumber", {u"March", u"2018"}, {QStringLiteral("March 2018")}},
    {"DayOutOfRange", {u"32", u"MAR"}, {QStringLiteral("32"), QStringLiteral("MAR")}},
    {"EqualSignsDropped", {u"==Rent==", u"due"}, {QStringLiteral("Rent"), QStringLiteral("due")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatementRunJoins, testing::ValuesIn(kJoinCases),
                         PdfTest::caseName<JoinCase>);

TEST_F(StatementRunTest, JoinsOnlyPiecesOnTheSameRow) {
    Page& page = newPage();
    addText(page, QStringLiteral("15"), 2000, 100, 40, 60);
    // On one row the two pieces would join as "15 MAR"; 100 pixels further down, MAR belongs to
    // another row.
    addText(page, QStringLiteral("MAR"), 2100, 200, 40, 90);
    addText(page, QStringLiteral("end"), 3000, 100, 40, 90);
    run();
    EXPECT_EQ(PdfTest::valuesOf(page.texts),
              (QStringList{QStringLiteral("15"), QStringLiteral("MAR"), QStringLiteral("end")}));
}

// ---- Page clean-up ----

TEST_F(StatementRunTest, LaterPagesLoseBannersAndDottedRules) {
    newPage();
    addText(*pages[0], QStringLiteral("first"), 100, 100, 40, 90);
    addText(*pages[0], QStringLiteral("page"), 200, 100, 40, 90);
    Page& second = newPage();
    addText(second, QStringLiteral("RBPDA0123456789012345678"), 100, 100, 40, 900);
    // Four dots make a dotted rule and are dropped; the three dots in the next element are kept.
    addText(second, QStringLiteral("...."), 200, 100, 40, 90);
    addText(second, QStringLiteral("..."), 300, 100, 40, 90);
    addText(second, QStringLiteral("RBPDA short"), 400, 100, 40, 90);
    addText(second, QStringLiteral("a"), 500, 100, 40, 90);
    addText(second, QStringLiteral("b"), 600, 100, 40, 90);
    run();
    EXPECT_EQ(PdfTest::valuesOf(second.texts),
              (QStringList{QStringLiteral("..."), QStringLiteral("RBPDA short"),
                           QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(parser.webPrinted);
}

TEST_F(StatementRunTest, AWebAddressFirstOnALaterPageMeansPrintedFromABrowser) {
    newPage();
    addText(*pages[0], QStringLiteral("first"), 100, 100, 40, 90);
    addText(*pages[0], QStringLiteral("page"), 200, 100, 40, 90);
    Page& second = newPage();
    // The address is both first in the list and topmost on the second page. The test above has a
    // banner in that place and leaves the flag unset.
    addText(second, QStringLiteral("https://bank.example/statement"), 50, 100, 40, 900);
    addText(second, QStringLiteral("a"), 500, 100, 40, 90);
    run();
    EXPECT_TRUE(parser.webPrinted);
}

TEST_F(StatementRunTest, RulesAndBarsBecomeSpacesAndEmptyElementsGo) {
    Page& page = newPage();
    addText(page, QStringLiteral("Corner_Market|Store"), 100, 100, 40, 600);
    // Underscores turn into spaces, which leaves nothing of this element, so it goes from the page
    // and five texts become four.
    addText(page, QStringLiteral("___"), 200, 100, 40, 90);
    addText(page, QStringLiteral("x"), 300, 100, 40, 90);
    addText(page, QStringLiteral("y"), 400, 100, 40, 90);
    addText(page, QStringLiteral("z"), 500, 100, 40, 90);
    run();
    EXPECT_EQ(PdfTest::valuesOf(page.texts),
              (QStringList{QStringLiteral("Corner Market Store"), QStringLiteral("x"),
                           QStringLiteral("y"), QStringLiteral("z")}));
}

TEST_F(StatementRunTest, TwoDatesInOneElementAreSplit) {
    Page& page = newPage();
    // The box of 400 pixels is halved: the first date keeps left 100 with width 200, the second
    // starts at 100 + 200 = 300.
    TextElement* both = addText(page, QStringLiteral("15 MAR 17 MAR"), 100, 100, 40, 400);
    addText(page, QStringLiteral("x"), 300, 100, 40, 90);
    addText(page, QStringLiteral("y"), 400, 100, 40, 90);
    addText(page, QStringLiteral("z"), 500, 100, 40, 90);
    run();
    ASSERT_GE(page.texts.size(), 2u);
    EXPECT_EQ(page.texts[0]->value(), QStringLiteral("15 MAR"));
    EXPECT_EQ(page.texts[1]->value(), QStringLiteral("17 MAR"));
    // The element added above is narrowed in place, so the pointer taken before the run can still
    // be read.
    EXPECT_EQ(both->width, 200);
    EXPECT_EQ(page.texts[1]->left, 300);
}

struct AlignCase {
    const char* name;
    int tops[3];
    int expected[3];
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class StatementRunAlign : public StatementRunTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(StatementRunAlign, NearlyEqualTopsLineUp) {
    Page& page = newPage();
    for (int k = 0; k < 3; ++k)
        addText(page, QStringLiteral("w%1").arg(k), GetParam().tops[k], 100 + 200 * k, 40, 90);
    addText(page, QStringLiteral("x"), 3000, 100, 40, 90);
    addText(page, QStringLiteral("y"), 3100, 100, 40, 90);
    run();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(page.texts[std::size_t(k)]->top, GetParam().expected[k]) << k;
}

// A difference of up to two pixels is evened out, three pixels stay. The odd one out gives way
// wherever it stands: with 499, 500, 500 the first element moves to 500 and the others keep their
// tops.
const AlignCase kAlignCases[] = {
    {"MiddleOffByTwo", {500, 502, 500}, {500, 500, 500}},
    {"FirstOffByOne", {499, 500, 500}, {500, 500, 500}},
    {"LastOffByTwo", {500, 500, 498}, {500, 500, 500}},
    {"OffByThreeStays", {500, 503, 500}, {500, 503, 500}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatementRunAlign, testing::ValuesIn(kAlignCases),
                         PdfTest::caseName<AlignCase>);

TEST_F(StatementRunTest, AnAmountBoxThatSwallowsTheDateStartsAfterIt) {
    Page& page = newPage();
    // The amount's box runs from 100 to 700 and so covers the date, which lies on the same row
    // from 200 to 300.
    TextElement* amount = addText(page, QStringLiteral("45.10"), 500, 100, 40, 600);
    addText(page, QStringLiteral("12/15"), 500, 200, 40, 100);
    addText(page, QStringLiteral("x"), 3000, 100, 40, 90);
    addText(page, QStringLiteral("y"), 3100, 100, 40, 90);
    run();
    // One pixel past the date's box: 200 + 100 + 1.
    EXPECT_EQ(amount->left, 301);
    EXPECT_EQ(amount->width, 600);
}

// ---- Sections, titles and tables of whole statements ----

struct Cell {
    const char* text;
    int top;
    int left;
    int width;
    int height = 47;
};

class StatementRunTables : public StatementRunTest {
protected:
    // One element per cell, each on a line of its own number; an end marker follows.
    void addCells(std::initializer_list<Cell> cells) {
        Page& page = newPage();
        int line = 0;
        for (const Cell& c : cells) {
            // Cells of one row get different line numbers as well, so the line number does not
            // tell which cells belong together; their positions do.
            TextElement* e =
                addText(page, QString::fromLatin1(c.text), c.top, c.left, c.height, c.width);
            e->lineNumber = ++line;
        }
        addText(page, QStringLiteral("end"), 3200, 100, 40, 90)->lineNumber = ++line;
    }

    // Runs the parser on the pages added so far and gives the signed amounts in the order of the
    // list: debits are negative, credits positive. Each call runs the parser again, so a test
    // calls it once, after addCells.
    QList<double> amounts() {
        // The rows print dates without a year, such as 12/31, so the year is set before the run.
        DateHelper::setDefaultYear(m_context.dates, 2024);
        run();
        QList<double> result;
        for (const ParsedTransaction* t : transactions)
            result.append(t->amount());
        return result;
    }
};

// A section title printed under the total line of the section before it starts its own
// section, even when the total's last word and its amount were joined as a row's cells.
TEST_F(StatementRunTables, ATitleUnderATotalLineStartsItsSection) {
    addCells({
        {"DEPOSITS & CREDITS", 793, 871, 500, 8},
        {"12/31", 820, 224, 93},
        {"Hc", 820, 630, 45},
        {"3,335.08", 820, 2178, 145},
        {"Total Deposits & Credits", 904, 1530, 404},
        {"$114,224.93", 904, 2116, 208},
        {"WITHDRAWALS", 1055, 1098, 351, 8},
        {"12/02", 1082, 224, 93},
        {"M", 1082, 404, 31},
        {"250.00", 1082, 2209, 114},
        {"12/03", 1125, 224, 93},
        {"S", 1125, 404, 25},
        {"343.71", 1125, 2209, 114},
    });
    // The total of 114,224.93 is no transaction, and the rows under WITHDRAWALS come out negative
    // although their amounts are printed without a sign.
    EXPECT_EQ(amounts(), (QList<double>{3335.08, -250.00, -343.71}));
}

// A title drawn into a rule line ("---- DAILY BALANCE ----") ends the table above it: the
// daily balances below are no transactions and do not turn the withdrawals' signs.
TEST_F(StatementRunTables, ATitleInARuleLineEndsTheTable) {
    // The amounts are right-aligned with their caption: 421 + 119, 481 + 59 and 381 + 159 each
    // give 540.
    addCells({
        {"OTHER WITHDRAWALS/DEBITS", 905, 1016, 599, 54},
        {"DATE", 951, 81, 79, 43},
        {"AMOUNT", 951, 421, 119, 43},
        {"TRANSACTION", 951, 641, 219, 43},
        {"DESCRIPTION", 951, 1141, 219, 43},
        {"11-29", 1026, 81, 99, 43},
        {".15", 1026, 481, 59, 43},
        {"E", 1026, 641, 19, 43},
        {"11-29", 1063, 81, 99, 43},
        {"3,225.88", 1063, 381, 159, 43},
        {"E", 1063, 641, 19, 43},
        {"-------------------- DAILY BALANCE --------------------", 1280, 41, 2499, 54},
        {"DATE", 1326, 81, 79, 43},
        {"BALANCE", 1326, 341, 139, 43},
        {"DATE", 1326, 821, 139, 43},
        {"BALANCE", 1326, 1141, 139, 43},
        {"10-31", 1401, 61, 99, 43},
        {"123.34-", 1401, 361, 199, 43},
        {"11-12", 1401, 821, 139, 43},
        {"1,488.80", 1401, 1121, 159, 43},
    });
    EXPECT_EQ(amounts(), (QList<double>{-0.15, -3225.88}));
}

// A header of dates and balances only heads no transactions.
TEST_F(StatementRunTables, DatesAndBalancesAloneAreNoTransactions) {
    addCells({
        {"DATE", 1326, 81, 79},
        {"BALANCE", 1326, 341, 139},
        {"DATE", 1326, 821, 139},
        {"BALANCE", 1326, 1141, 139},
        {"10-31", 1401, 61, 99},
        {"123.34", 1401, 361, 199},
        {"11-12", 1401, 821, 139},
        {"1,488.80", 1401, 1121, 159},
        {"11-01", 1438, 61, 99},
        {"3,757.67", 1438, 321, 159},
        {"11-13", 1438, 821, 139},
        {"1,186.63", 1438, 1121, 159},
    });
    EXPECT_EQ(amounts(), QList<double>{});
}

// ---- flushTable ----

TEST_F(StatementRunTest, FlushWithoutATableStartsTheFirstOne) {
    // No table exists yet, so there is no header to keep although the first argument asks for it.
    parser.flushTable(true, QStringLiteral("DEPOSITS"), false);
    ASSERT_EQ(parser.completeTables.size(), 1u);
    // completeTables owns the tables and currentTable points to the last of them.
    EXPECT_EQ(parser.currentTable, parser.completeTables.back().get());
    EXPECT_EQ(parser.currentTable->headerText, QStringLiteral("DEPOSITS"));
}

struct FlushCase {
    const char* name;
    int bankCode;
    bool oldSkip;
    bool oldHasRows;
    bool keepHeader;
    const char16_t* newHeaderText;
    bool keepSkip;
    // What the new table has.
    bool headerKept;
    bool debits;
    bool skip;
};

void PrintTo(const FlushCase& c, std::ostream* os) {
    *os << c.name;
}

class StatementRunFlush : public StatementRunTest, public testing::WithParamInterface<FlushCase> {};

TEST_P(StatementRunFlush, NewTableTakesFlagsAndHeaderAsTold) {
    const FlushCase& c = GetParam();
    m_context.run.bankCode = c.bankCode;
    Page& page = newPage();
    parser.flushTable(false, QString(), false);
    // The reference outlives the second flush, since completeTables holds pointers and keeps the
    // old table.
    CompleteTable& old = *parser.currentTable;
    old.headerText = QStringLiteral("WITHDRAWALS");
    old.debits = true;
    old.skip = c.oldSkip;
    // Starts at top 500, so that the reset to 0 in a kept header can be seen.
    TextElement* caption = addText(page, QStringLiteral("DATE"), 500, 100, 40, 90);
    old.header.addText(caption);
    if (c.oldHasRows)
        old.lines.push_back(old.makeRow());

    parser.flushTable(c.keepHeader, PdfTest::text(c.newHeaderText), c.keepSkip);

    ASSERT_EQ(parser.completeTables.size(), 2u);
    const CompleteTable& fresh = *parser.currentTable;
    EXPECT_EQ(fresh.header.texts.size(), c.headerKept ? 1u : 0u);
    if (c.headerKept) {
        // The new header points to the same element and not to a copy, so its new top shows on the
        // page's own element.
        EXPECT_EQ(fresh.header.texts.front(), caption);
        EXPECT_EQ(caption->top, 0);
    }
    EXPECT_EQ(fresh.debits, c.debits);
    EXPECT_EQ(fresh.skip, c.skip);
    EXPECT_EQ(fresh.headerText, PdfTest::text(c.newHeaderText));
    EXPECT_EQ(parser.lastGoodTable == &old, c.oldHasRows && !c.oldSkip);
}

// A title is enough to carry the debit flag over when the header is not kept; with no title and no
// rows the flag is lost. A skipped table without a new title passes on neither header nor skip,
// though both arguments ask for it. Bank 17 drops the header against keepHeader. Banks 15 and 24
// clear the debit flag despite the title, 15 with a row in the old table and 24 without one.
const FlushCase kFlushCases[] = {
    {"KeepsHeaderAndFlags", 0, false, true, true, u"CHECKS", false, true, true, false},
    {"FreshHeaderWithTitleKeepsFlags", 0, false, true, false, u"CHECKS", false, false, true, false},
    {"FreshHeaderWithoutTitleClearsFlags", 0, false, false, false, nullptr, false, false, false,
     false},
    {"SkippedTableWithoutTitleKeepsNoHeader", 0, true, true, true, nullptr, true, false, false,
     false},
    {"SkippedTableWithTitleKeepsSkip", 0, true, true, true, u"CHECKS", true, true, true, true},
    {"SkipNotKeptWithoutKeepSkip", 0, true, true, true, u"CHECKS", false, true, true, false},
    {"Bank17NeverKeepsHeader", 17, false, true, true, u"CHECKS", false, false, true, false},
    {"Bank15ClearsMoneyFlagsAfterRows", 15, false, true, true, u"CHECKS", false, true, false,
     false},
    {"Bank24ClearsMoneyFlags", 24, false, false, true, u"CHECKS", false, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatementRunFlush, testing::ValuesIn(kFlushCases),
                         PdfTest::caseName<FlushCase>);

TEST_F(StatementRunTest, AnAllActivityTableWithoutRowsLosesTheFlag) {
    parser.flushTable(false, QString(), false);
    // The flag is set on a table without rows; the next flush takes it back from the old table and
    // does not pass it on.
    parser.currentTable->alltransactions = true;
    CompleteTable* old = parser.currentTable;
    parser.flushTable(false, QStringLiteral("DEPOSITS"), false);
    EXPECT_FALSE(old->alltransactions);
    EXPECT_FALSE(parser.currentTable->alltransactions);
}

TEST_F(StatementRunTest, AnUntitledGoodTableLendsItsFlags) {
    parser.flushTable(false, QString(), false);
    CompleteTable& good = *parser.currentTable;
    // The table has a credit flag and a row but no title. After the flush it is the last good
    // table, and the one titled NEXT starts with its credit flag.
    good.credits = true;
    good.lines.push_back(good.makeRow());
    parser.flushTable(false, QStringLiteral("NEXT"), false);
    EXPECT_EQ(parser.lastGoodTable, &good);
    EXPECT_TRUE(parser.currentTable->credits);
}

struct CleanUpCase {
    const char* name;
    const char16_t* text;
    const char16_t* expected;
};

void PrintTo(const CleanUpCase& c, std::ostream* os) {
    *os << c.name;
}

class SectionCleanUp : public testing::TestWithParam<CleanUpCase> {};

TEST_P(SectionCleanUp, DropsALeadingSectionNumber) {
    EXPECT_EQ(PDFStatementParser::sectionCleanUp(PdfTest::text(GetParam().text)),
              PdfTest::text(GetParam().expected));
}

// A whole number above zero is dropped when a space follows it, and just once: "3 4 TRANSFERS"
// becomes "4 TRANSFERS". "0" and "2A" do not count as section numbers and stay.
const CleanUpCase kCleanUpCases[] = {
    {"Numbered", u"2 TRANSFERS", u"TRANSFERS"},
    {"Zero", u"0 TRANSFERS", u"0 TRANSFERS"},
    {"NotANumber", u"2A TRANSFERS", u"2A TRANSFERS"},
    {"NoSpace", u"TRANSFERS", u"TRANSFERS"},
    {"OnlyTheFirstNumber", u"3 4 TRANSFERS", u"4 TRANSFERS"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SectionCleanUp, testing::ValuesIn(kCleanUpCases),
                         PdfTest::caseName<CleanUpCase>);

} // namespace
