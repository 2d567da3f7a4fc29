/*
 * Checks how applySectionTitles judges the text at one index of a page as a section title, and
 * what that does to the tables of a statement. TitlePage holds a parser with one table already
 * started; a test gives it a header, a row, flags and page texts as needed and then makes the
 * call. The call returns the index to go on from, or nothing, and its side effects show in the
 * parser's current table, the page's texts and the run state in the context. The two are
 * independent: some rules start a table and still return nothing. Single titles run from one table
 * of cases, while rules about gaps, inheritance and header rows have tests of their own.
 */
#include "pdf_statement_parser.h"
#include "statement_run_state.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;
using PdfTest::valuesOf;

// Width comes before height here, the reverse of the TextElement constructor, so that cases can
// leave out the height. A piece given just a top and a left is 200 pixels wide: at left 100 it
// reaches to 299.
struct Piece {
    const char16_t* text;
    int top;
    int left;
    int width = 200;
    int height = 20;
};

// A copy of the five switches of a CompleteTable, so that a case can state them together and
// compare them at once. A switch added here also has to go into flagsOf, setFlags, the comparison
// and PrintTo, or the tests will not notice it.
struct Flags {
    bool debits = false;
    bool credits = false;
    bool checks = false;
    bool skip = false;
    bool alltransactions = false;
};

// Filled by position, so the order has to match the declaration of Flags. All five are bools, and
// a swapped pair would compile and compare the wrong switches.
Flags flagsOf(const CompleteTable& table) {
    return {table.debits, table.credits, table.checks, table.skip, table.alltransactions};
}

void setFlags(CompleteTable& table, Flags flags) {
    table.debits = flags.debits;
    table.credits = flags.credits;
    table.checks = flags.checks;
    table.skip = flags.skip;
    table.alltransactions = flags.alltransactions;
}

// EXPECT_EQ needs this operator, and gtest finds it and PrintTo through the namespace of Flags.
bool operator==(const Flags& a, const Flags& b) {
    return a.debits == b.debits && a.credits == b.credits && a.checks == b.checks &&
           a.skip == b.skip && a.alltransactions == b.alltransactions;
}

void PrintTo(const Flags& f, std::ostream* os) {
    *os << "{debits " << f.debits << ", credits " << f.credits << ", checks " << f.checks
        << ", skip " << f.skip << ", alltransactions " << f.alltransactions << "}";
}

QStringList textsOf(const std::vector<const char16_t*>& values) {
    QStringList result;
    for (const char16_t* v : values)
        result.append(text(v));
    return result;
}

// A statement page under way in the given conversion: one table started, optionally with a
// header and a row.
class TitlePage {
public:
    // The other helpers and the tests dereference parser.currentTable, so a table has to exist
    // first. This call starts it.
    explicit TitlePage(ConversionContext& context) : parser(context) {
        parser.flushTable(false, QString(), false);
    }

    void add(const std::vector<Piece>& pieces) {
        for (const Piece& p : pieces)
            page.texts.push_back(std::make_unique<TextElement>(parser.context().dates, text(p.text),
                                                               p.top, p.left, p.height, p.width));
    }
    // DATE, DESCRIPTION and AMOUNT at top 50, reaching from left 100 to 1099.
    void addHeader() {
        // AMOUNT starts at 900 and is 200 wide, so the header ends at 1099.
        // TitleRightOfTheHeaderIsNoTitle relies on that by placing its title at left 1200.
        CompleteTable& table = *parser.currentTable;
        table.header.addText(table.makeElement(QStringLiteral("DATE"), 50, 100, 20, 100));
        table.header.addText(table.makeElement(QStringLiteral("DESCRIPTION"), 50, 400, 20, 200));
        table.header.addText(table.makeElement(QStringLiteral("AMOUNT"), 50, 900, 20, 200));
    }
    // A row whose last element is `height` pixels high and ends at `bottom` (just above the
    // titles at top 200 unless given).
    void addRow(int bottom = 189, int height = 20) {
        // Both elements end at the same bottom even when their heights differ. With the defaults
        // both start at 170 and end at 189, which leaves the titles at top 200 only 11 pixels
        // below, too close for the gap rule to start a table by itself.
        CompleteTable& table = *parser.currentTable;
        Line* row = table.makeRow();
        row->addText(table.makeElement(QStringLiteral("01/02"), bottom - 19, 100, 20, 80));
        row->addText(
            table.makeElement(QStringLiteral("12.50"), bottom - height + 1, 900, height, 80));
        table.lines.push_back(row);
    }
    // Leaves out the table that the constructor started, so 0 means that the call under test began
    // none. Without that first table the unsigned subtraction would wrap around.
    std::size_t tablesAdded() const { return parser.completeTables.size() - 1; }

    // Public because the tests set up and inspect the parser's state directly, including
    // webPrinted, lastGoodTable and stopPage.
    PDFStatementParser parser;
    Page page;
};

// Stands behind the aliases SectionTitle and SectionTitleWithHeaders, which let the same fixture
// appear as two test suites.
class SectionTitleFixture : public RegionalState {};

// ---------------------------------------------------------------------------------------------
// One title candidate at a time

struct TitleCase {
    // The cases use designated initializers, which must follow the order of these declarations;
    // moving a field breaks the cases that name it out of turn. Fields left out keep their
    // defaults, and the defaults of the expected part describe an element that is no title: no
    // index returned, no table added and an empty header text.
    const char* name;
    std::vector<Piece> pieces;
    // Position of the candidate in page.texts before the call. It is usually 1, since index 0
    // holds the line above the title.
    int index;
    // Goes into the run state, where it switches rules: TOTAL FEES ends the table under code 0 and
    // is ignored under code 10.
    int bankCode = 0;
    // Decides the side of ambiguous titles: PAYMENTS sets debits under type 1 and credits under
    // type 2.
    int statementType = 0;
    // Matters for check titles with a digit: CHECKS 2019 starts a table on a web page and is
    // ignored on a printed one.
    bool webPrinted = false;
    bool withHeader = false;
    bool withRow = false;
    // Switches of the current table before the call. They are also the expected switches when no
    // table is added, because the table must then stay as it was.
    Flags before = {};
    const char16_t* headerTextBefore = u"";
    // Expected
    std::optional<int> next = std::nullopt;
    // Also decides which switches are expected: those in flags when it is not 0, those in before
    // otherwise.
    std::size_t tablesAdded = 0;
    const char16_t* headerText = u"";
    Flags flags = {};
    // Elements in the header of the current table after the call: 3 when the captions of addHeader
    // are still there, 0 when the table has a fresh header or never had one.
    int headerCaptions = 0;
    // The page's texts afterwards; not checked when empty.
    std::vector<const char16_t*> texts = {};
    // The width of the element at index afterwards; not checked when negative.
    int width = -1;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}

class SectionTitleCases : public RegionalStateWithParam<TitleCase> {};

TEST_P(SectionTitleCases, StartOrEndTables) {
    const TitleCase& c = GetParam();
    // The codes go into the shared run state before the parser is built, so they are in place for
    // its constructor and for the first flushTable.
    m_context.run.bankCode = c.bankCode;
    m_context.run.statementType = c.statementType;
    TitlePage t(m_context);
    t.parser.webPrinted = c.webPrinted;
    if (c.withHeader)
        t.addHeader();
    if (c.withRow)
        t.addRow();
    // Set on the table the constructor started, before the call, because a new table may take
    // these values over or must drop them. DepositsAndAdditionsAlone starts with debits and checks
    // and must end with credits alone, whereas the KeyBank cases pick the side of TRANSFERS from
    // the debits switch found here.
    setFlags(*t.parser.currentTable, c.before);
    t.parser.currentTable->headerText = text(c.headerTextBefore);
    t.add(c.pieces);

    // The returned index counts the texts after any joining. In CheckTitleCompletedFromItsRow the
    // title at 1 absorbs "(continued)", which leaves "Page 2" at 2 and "of 4" at 3 on the title's
    // row, so reading goes on at 4 with the date below. The call comes first because it changes
    // what the checks below look at.
    EXPECT_EQ(t.parser.applySectionTitles(t.page, c.index), c.next);
    EXPECT_EQ(t.tablesAdded(), c.tablesAdded);
    // Has to be read after the call: when a table was started, currentTable is the new one.
    const CompleteTable& current = *t.parser.currentTable;
    EXPECT_EQ(current.headerText, text(c.headerText));
    EXPECT_EQ(flagsOf(current), c.tablesAdded ? c.flags : c.before);
    EXPECT_EQ(current.header.texts.size(), std::size_t(c.headerCaptions));
    if (!c.texts.empty()) {
        EXPECT_EQ(valuesOf(t.page.texts), textsOf(c.texts));
    }
    // The width expected for a joined element is its last column minus its left. "Total" starts at
    // 100 and "Additions" ends at 420 + 180 - 1 = 599, which gives 499.
    if (c.width >= 0) {
        EXPECT_EQ(t.page.texts[c.index]->width, c.width);
    }
    // None of these titles may end the page; CheckImagesEndThePage covers the one that does.
    EXPECT_FALSE(t.parser.stopPage);
}

// A dated row under a title at top 200.
const std::vector<Piece> kRowBelow = {
    {u"01/05", 300, 100, 80}, {u"Payroll", 300, 400}, {u"1,250.00", 300, 900, 120}};

// Puts one text above the given row and a dated row below it, so the row's first piece lands at
// index 1. It reads kRowBelow while kTitleCases is being initialized, so kRowBelow has to stay
// defined above that array: globals of one source file are initialized from top to bottom.
std::vector<Piece> titleRow(std::vector<Piece> row) {
    std::vector<Piece> pieces = {{u"Account summary page", 100, 100, 400}};
    pieces.insert(pieces.end(), row.begin(), row.end());
    pieces.insert(pieces.end(), kRowBelow.begin(), kRowBelow.end());
    return pieces;
}

// A title alone on its row, as one piece that spans columns 100 to 499. Use titleRow when the row
// needs neighbours or a title broken into pieces.
std::vector<Piece> title(const char16_t* value) {
    return titleRow({{value, 200, 100, 400}});
}

// Several cases repeat a title with one condition changed, such as the bank code, a neighbour or a
// digit, so that both sides of a rule stay covered. Check titles take their header text before the
// rest of the row is joined on: CheckTitleInThreePieces expects the header text CHECKS although
// the element ends up as "CHECKS PAID (continued)". In CheckTitleAtThePageEnd the pieces beside
// the title are the last on the page, and the index returned is then the one right after the
// title, 2.
const TitleCase kTitleCases[] = {
    {.name = "DepositsAndAdditionsAlone",
     .pieces = title(u"DEPOSITS AND ADDITIONS"),
     .index = 1,
     .before = {.debits = true, .checks = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"DEPOSITS AND ADDITIONS",
     .flags = {.credits = true}},
    {.name = "DepositsAndAdditionsWithAnAmountBeside",
     .pieces = titleRow({{u"DEPOSITS AND ADDITIONS", 200, 100, 400}, {u"1,250.00", 200, 900}}),
     .index = 1},
    {.name = "DepositsBesideWithdrawals",
     .pieces = titleRow({{u"DEPOSITS", 200, 100}, {u"WITHDRAWALS", 200, 900}}),
     .index = 1},
    {.name = "WithdrawalsBesideDeposits",
     .pieces = titleRow({{u"DEPOSITS", 200, 100}, {u"WITHDRAWALS", 200, 900}}),
     .index = 2},
    {.name = "TotalDepositsInThreePieces",
     .pieces = titleRow({{u"Total", 200, 100, 80},
                         {u"Deposits and", 200, 200, 200},
                         {u"Additions", 200, 420, 180}}),
     .index = 1,
     .before = {.credits = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"Total Deposits and Additions",
     .flags = {.credits = true},
     .texts = {u"Account summary page", u"Total Deposits and Additions", u"01/05", u"Payroll",
               u"1,250.00"},
     .width = 499},
    // A title the row reader broke into words (equal tops, small gaps) is joined again.
    {.name = "SummaryTitleInWordsIsJoinedAndSkipped",
     .pieces = titleRow({{u"Summary", 200, 100, 120},
                         {u"of", 200, 250, 30},
                         {u"checks", 200, 310, 100},
                         {u"written", 200, 440, 110},
                         {u"(checks listed are also displayed)", 200, 600, 500}}),
     .index = 1,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"Summary of checks",
     .flags = {.debits = true, .credits = true, .skip = true},
     .texts = {u"Account summary page", u"Summary of checks", u"written",
               u"(checks listed are also displayed)", u"01/05", u"Payroll", u"1,250.00"},
     .width = 309},
    {.name = "SummaryWordsFarApartStayApart",
     .pieces =
         titleRow({{u"Summary", 200, 100, 120}, {u"of", 200, 300, 30}, {u"checks", 200, 340, 100}}),
     .index = 1,
     .texts = {u"Account summary page", u"Summary", u"of", u"checks", u"01/05", u"Payroll",
               u"1,250.00"}},
    {.name = "SummaryTitleInsideALongerPhraseIsNoTitle",
     .pieces = titleRow({{u"Statement", 200, 100, 150},
                         {u"period", 200, 260, 100},
                         {u"activity", 200, 370, 120},
                         {u"summary", 200, 500, 130}}),
     .index = 3,
     .texts = {u"Account summary page", u"Statement", u"period", u"activity", u"summary", u"01/05",
               u"Payroll", u"1,250.00"}},
    {.name = "TotalFeesEndsTheTable",
     .pieces = title(u"TOTAL FEES"),
     .index = 1,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"TOTAL FEES"},
    {.name = "TotalFeesDoesNotEndAmexTables",
     .pieces = title(u"TOTAL FEES"),
     .index = 1,
     .bankCode = 10},
    {.name = "PurchasesStartMoneyOut",
     .pieces = title(u"PURCHASES"),
     .index = 1,
     .before = {.credits = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"PURCHASES",
     .flags = {.debits = true}},
    {.name = "PurchasesStartNothingForAmex",
     .pieces = title(u"PURCHASES"),
     .index = 1,
     .bankCode = 10},
    {.name = "PaymentsAreMoneyOutOnBankStatements",
     .pieces = title(u"PAYMENTS"),
     .index = 1,
     .statementType = 1,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"PAYMENTS",
     .flags = {.debits = true}},
    {.name = "PaymentsAreMoneyInOnCards",
     .pieces = title(u"PAYMENTS"),
     .index = 1,
     .statementType = 2,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"PAYMENTS",
     .flags = {.credits = true}},
    {.name = "MoneyOutKeepsTheHeader",
     .pieces = title(u"ELECTRONIC WITHDRAWALS"),
     .index = 1,
     .withHeader = true,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"ELECTRONIC WITHDRAWALS",
     .flags = {.debits = true},
     .headerCaptions = 3},
    {.name = "MoneyOutStartsAFreshHeaderForChase",
     .pieces = title(u"ELECTRONIC WITHDRAWALS"),
     .index = 1,
     .bankCode = 6,
     .withHeader = true,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"ELECTRONIC WITHDRAWALS",
     .flags = {.debits = true}},
    {.name = "DepositsStartAFreshHeaderForTdBank",
     .pieces = title(u"DEPOSITS"),
     .index = 1,
     .bankCode = 2,
     .withHeader = true,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"DEPOSITS",
     .flags = {.credits = true}},
    {.name = "MoneyOutTitleWithADigitIsNoTitle",
     .pieces = title(u"WITHDRAWALS 2 OF 3"),
     .index = 1},
    {.name = "TitleWithRatesIsNoTitle", .pieces = title(u"WITHDRAWALS RATES"), .index = 1},
    {.name = "NoTitlesForRbcCards", .pieces = title(u"DEPOSITS"), .index = 1, .bankCode = 15},
    {.name = "NoTitlesForTdCanada", .pieces = title(u"DEPOSITS"), .index = 1, .bankCode = 3},
    {.name = "TitleRightOfTheHeaderIsNoTitle",
     .pieces = titleRow({{u"DEPOSITS", 200, 1200}}),
     .index = 1,
     .withHeader = true,
     .headerCaptions = 3},
    {.name = "NumberedTransfers",
     .pieces = title(u"2 TRANSFERS"),
     .index = 1,
     .before = {.debits = true, .checks = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"2 TRANSFERS"},
    {.name = "KeyBankTransfersAfterMoneyOut",
     .pieces = title(u"TRANSFERS"),
     .index = 1,
     .bankCode = 16,
     .before = {.debits = true, .checks = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"TRANSFERS",
     .flags = {.debits = true}},
    {.name = "KeyBankTransfersAfterMoneyIn",
     .pieces = title(u"TRANSFERS"),
     .index = 1,
     .bankCode = 16,
     .before = {.checks = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"TRANSFERS",
     .flags = {.credits = true}},
    {.name = "StopPhraseEndsATableWithRows",
     .pieces = title(u"Minimum Payment Due"),
     .index = 1,
     .withRow = true,
     .before = {.debits = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"Minimum Payment Due",
     .flags = {.debits = true}},
    {.name = "StopPhraseLeavesAnEmptyTable", .pieces = title(u"Minimum Payment Due"), .index = 1},
    {.name = "StatementInformationKeepsTheSection",
     .pieces = title(u"ACCOUNT NUMBER"),
     .index = 1,
     .withRow = true,
     .before = {.debits = true, .checks = true, .alltransactions = true},
     .headerTextBefore = u"DEPOSITS",
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"DEPOSITS",
     .flags = {.alltransactions = true}},
    {.name = "StatementInformationIsNoTitleForBank22",
     .pieces = title(u"ACCOUNT NUMBER"),
     .index = 1,
     .bankCode = 22},
    {.name = "ActivitySection",
     .pieces = title(u"ACCOUNT ACTIVITY"),
     .index = 1,
     .before = {.debits = true, .skip = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"ACCOUNT ACTIVITY"},
    {.name = "HardBrake",
     .pieces = title(u"CARDHOLDER SUMMARY"),
     .index = 1,
     .before = {.credits = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"CARDHOLDER SUMMARY"},
    {.name = "CheckTitle",
     .pieces = title(u"CHECKS PAID"),
     .index = 1,
     .before = {.credits = true},
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"CHECKS PAID",
     .flags = {.debits = true, .checks = true}},
    {.name = "CheckTitleWithADigitOnAPrintedPage", .pieces = title(u"CHECKS 2019"), .index = 1},
    {.name = "CheckTitleWithADigitOnAWebPage",
     .pieces = title(u"CHECKS 2019"),
     .index = 1,
     .webPrinted = true,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"CHECKS 2019",
     .flags = {.debits = true, .checks = true}},
    {.name = "EndingBalanceOfChecksIsNoTitle",
     .pieces = title(u"CHECKS ENDING BALANCE"),
     .index = 1},
    {.name = "CheckTitleCompletedFromItsRow",
     .pieces = {{u"Account summary page", 100, 100, 400},
                {u"CHECKS PAID", 200, 100},
                {u"(continued)", 200, 320},
                {u"Page 2", 199, 1200},
                {u"of 4", 201, 1400},
                {u"01/05", 260, 100, 80},
                {u"1001", 260, 400},
                {u"50.00", 260, 900}},
     .index = 1,
     .next = 4,
     .tablesAdded = 1,
     .headerText = u"CHECKS PAID",
     .flags = {.debits = true, .checks = true},
     .texts = {u"Account summary page", u"CHECKS PAID (continued)", u"Page 2", u"of 4", u"01/05",
               u"1001", u"50.00"},
     .width = 419},
    {.name = "CheckTitleInThreePieces",
     .pieces = {{u"Account summary page", 100, 100, 400},
                {u"CHECKS", 200, 100, 100},
                {u"PAID", 200, 220, 100},
                {u"(continued)", 200, 340},
                {u"01/05", 260, 100, 80},
                {u"1001", 260, 400},
                {u"50.00", 260, 900}},
     .index = 1,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"CHECKS",
     .flags = {.debits = true, .checks = true},
     .texts = {u"Account summary page", u"CHECKS PAID (continued)", u"01/05", u"1001", u"50.00"}},
    {.name = "CheckTitleAtThePageEnd",
     .pieces = {{u"Account summary page", 100, 100, 400},
                {u"CHECKS PAID", 200, 100},
                {u"Page 2", 199, 1200},
                {u"Footer", 198, 1500}},
     .index = 1,
     .next = 2,
     .tablesAdded = 1,
     .headerText = u"CHECKS PAID",
     .flags = {.debits = true, .checks = true}},
};

INSTANTIATE_TEST_SUITE_P(SectionTitle, SectionTitleCases, testing::ValuesIn(kTitleCases),
                         caseName<TitleCase>);

// ---------------------------------------------------------------------------------------------
// Rules that need more than one table or a row

using SectionTitle = SectionTitleFixture;

// The table that this title starts is marked as skipped and has both debits and credits set,
// whatever the section before it was. Here the title is one piece, so the header text holds all of
// it, while the case with separate words joins it just as far as "Summary of checks".
TEST_F(SectionTitle, SummaryOfChecksWrittenIsSkippedAndCutsInheritance) {
    TitlePage t(m_context);
    t.addRow();
    t.parser.currentTable->headerText = QStringLiteral("DEPOSITS");
    t.parser.currentTable->credits = true;
    // Set to a real table first, so that the null check at the end shows that the call cleared it.
    t.parser.lastGoodTable = t.parser.currentTable;
    t.add(title(u"Summary of checks written"));

    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), 2);
    ASSERT_EQ(t.tablesAdded(), 1u);
    const CompleteTable& table = *t.parser.currentTable;
    EXPECT_EQ(table.headerText, QStringLiteral("Summary of checks written"));
    EXPECT_TRUE(table.skip);
    EXPECT_TRUE(table.debits);
    EXPECT_TRUE(table.credits);
    EXPECT_EQ(t.parser.lastGoodTable, nullptr);
}

struct GapCase {
    const char* name;
    // The row ends at 199, so the gap under test is titleTop - 199.
    int titleTop;
    std::size_t tablesAdded;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class SectionTitleGap : public RegionalStateWithParam<GapCase> {};

// The row's last element is 15 pixels high and the row ends at 199.
TEST_P(SectionTitleGap, FarBelowTheLastRowStartsATableUnderTheSameHeader) {
    const GapCase& c = GetParam();
    TitlePage t(m_context);
    t.addHeader();
    // The date spans 180 to 199 and the amount 185 to 199. A title at 230 is then 31 pixels below
    // the row and starts a table, while one at 229 is 30 below and does not.
    t.addRow(199, 15);
    // "Messages for you" matches no title rule, which leaves the distance as the sole reason for a
    // new table.
    t.add({{u"Account summary page", 100, 100, 400},
           {u"Messages for you", c.titleTop, 100, 400},
           {u"Page 2", c.titleTop + 300, 100}});

    // Nothing is returned even when a table was started, since the element has not been used up as
    // a title. The new table keeps the three captions and gets no header text from the element.
    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), std::nullopt);
    ASSERT_EQ(t.tablesAdded(), c.tablesAdded);
    EXPECT_EQ(t.parser.currentTable->header.texts.size(), 3u);
    EXPECT_EQ(t.parser.currentTable->headerText, QString());
}

const GapCase kGapCases[] = {
    {"ThirtyOnePixels", 230, 1},
    {"ThirtyPixels", 229, 0},
};

INSTANTIATE_TEST_SUITE_P(SectionTitle, SectionTitleGap, testing::ValuesIn(kGapCases),
                         caseName<GapCase>);

// This title sets stopPage and leaves the tables alone. It still returns the index after itself,
// so callers have to look at stopPage as well as at the result.
TEST_F(SectionTitle, CheckImagesEndThePage) {
    TitlePage t(m_context);
    t.add(title(u"IMAGES FOR YOUR PLATINUM BUSINESS CHECKING ACCOUNT"));
    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), 2);
    EXPECT_TRUE(t.parser.stopPage);
    EXPECT_EQ(t.tablesAdded(), 0u);
}

// Covers both ends: the first index past the last text, and a negative one. Neither may touch the
// page's texts or start a table.
TEST_F(SectionTitle, OutOfRangeIndexIsIgnored) {
    TitlePage t(m_context);
    t.add(title(u"DEPOSITS"));
    EXPECT_EQ(t.parser.applySectionTitles(t.page, int(t.page.texts.size())), std::nullopt);
    EXPECT_EQ(t.parser.applySectionTitles(t.page, -1), std::nullopt);
    EXPECT_EQ(t.tablesAdded(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Rules that ask whether a header row follows. They rely on the header row test of the header
// reader (DATE, AMOUNT and CHECK NO start header rows).

using SectionTitleWithHeaders = SectionTitleFixture;

TEST_F(SectionTitleWithHeaders, SecondHeaderRowStartsANewTableOfTheSameSection) {
    TitlePage t(m_context);
    // The existing header is what makes the DATE and AMOUNT row below a second one. The header
    // text and credits are set so that the test can see them carried over.
    t.addHeader();
    t.parser.currentTable->headerText = QStringLiteral("DEPOSITS");
    t.parser.currentTable->credits = true;
    t.add({{u"Account summary page", 100, 100, 400},
           {u"DATE", 200, 100, 100},
           {u"AMOUNT", 200, 900, 100},
           {u"01/05", 300, 100, 80}});

    // Returns nothing because the captions are no title and are still to be read as a header. The
    // new table therefore starts with an empty header while it keeps the section's name and its
    // credits switch.
    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), std::nullopt);
    ASSERT_EQ(t.tablesAdded(), 1u);
    EXPECT_EQ(t.parser.currentTable->headerText, QStringLiteral("DEPOSITS"));
    EXPECT_TRUE(t.parser.currentTable->credits);
    EXPECT_TRUE(t.parser.currentTable->header.texts.empty());
}

// The captions at top 260 follow the check title directly, so the header from addHeader must not
// be carried into the new table. The title also clears keepHeader in the run state, which lives in
// the context and so outlasts this table.
TEST_F(SectionTitleWithHeaders, CheckTitleFollowedByItsHeaderStopsKeepingHeaders) {
    TitlePage t(m_context);
    t.addHeader();
    t.add({{u"Account summary page", 100, 100, 400},
           {u"CHECKS PAID", 200, 100},
           {u"DATE", 260, 100, 100},
           {u"CHECK NO", 260, 400, 100},
           {u"AMOUNT", 260, 900, 100},
           {u"01/05", 300, 100, 80}});

    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), 2);
    ASSERT_EQ(t.tablesAdded(), 1u);
    EXPECT_FALSE(m_context.run.keepHeader);
    EXPECT_TRUE(t.parser.currentTable->header.texts.empty());
    EXPECT_TRUE(t.parser.currentTable->checks);
}

// Counterpart of the case MoneyOutKeepsTheHeader, where the same title is followed by a dated row
// and the new table keeps its three captions. Here DATE and AMOUNT come next, so the old header is
// dropped.
TEST_F(SectionTitleWithHeaders, MoneyOutTitleFollowedByAHeaderStartsAFreshHeader) {
    TitlePage t(m_context);
    t.addHeader();
    t.add({{u"Account summary page", 100, 100, 400},
           {u"ELECTRONIC WITHDRAWALS", 200, 100, 400},
           {u"DATE", 260, 100, 100},
           {u"AMOUNT", 260, 900, 100},
           {u"01/05", 300, 100, 80}});

    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), 2);
    ASSERT_EQ(t.tablesAdded(), 1u);
    EXPECT_TRUE(t.parser.currentTable->header.texts.empty());
    EXPECT_TRUE(t.parser.currentTable->debits);
    // Only a check title changes the run's choice.
    EXPECT_TRUE(m_context.run.keepHeader);
}

// While completing a check title, the call passes over the other pieces on its row, here "Page 2"
// at top 199. DATE at top 205 is still on that row but belongs to a header, so it must be neither
// joined to the title nor passed over.
TEST_F(SectionTitleWithHeaders, CheckTitleCompletionStopsAtAHeaderCaptionOnItsRow) {
    TitlePage t(m_context);
    t.add({{u"Account summary page", 100, 100, 400},
           {u"CHECKS PAID", 200, 100},
           {u"Page 2", 199, 1200},
           {u"DATE", 205, 1500, 100},
           {u"01/05", 260, 100, 80},
           {u"50.00", 260, 900}});

    // 3 is the index of DATE: the title sits at 1 and "Page 2" at 2, so reading resumes at the
    // caption.
    EXPECT_EQ(t.parser.applySectionTitles(t.page, 1), 3);
    EXPECT_EQ(t.parser.currentTable->headerText, QStringLiteral("CHECKS PAID"));
}

// A total broken into pieces is joined along its row, as TotalDepositsInThreePieces shows. A
// header caption on the same row has to be left out of that, or the column would lose its caption.
TEST_F(SectionTitleWithHeaders, CaptionBesideATotalIsNotGluedToIt) {
    TitlePage t(m_context);
    t.add({{u"Account summary page", 100, 100, 400},
           {u"TOTAL DEPOSITS", 200, 100, 300},
           {u"AMOUNT", 200, 900, 100},
           {u"01/05", 300, 100, 80}});

    // The result is left unchecked on purpose of scope: what counts here is that the four texts
    // come out as they went in.
    t.parser.applySectionTitles(t.page, 1);
    EXPECT_EQ(valuesOf(t.page.texts),
              (QStringList{QStringLiteral("Account summary page"), QStringLiteral("TOTAL DEPOSITS"),
                           QStringLiteral("AMOUNT"), QStringLiteral("01/05")}));
}

} // namespace
