/*
 * Tests how a parsed transaction becomes a row of column texts, and how the formats and titles
 * behind those texts are chosen. Small builders create transactions in an account registry, and
 * table cases compare selected cells with expected texts. The view keeps one set of formats for
 * display, one for output and a current one. A row call or setFormats copies a stored set into the
 * current one, which columnValue then reads, so the order of calls matters in many tests. The
 * title tests change titles by enumerator or by numeric key and expect the header and the
 * right-aligned list to follow.
 */
#include "parsed_transaction_view.h"

#include "date_helper.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "presentation_fixture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

using Title = ParsedTransactionView::Title;

// Column indexes as the grid numbers them.
constexpr int kRowNumber = 0;
constexpr int kDate = 1;
constexpr int kTransType = 2;
constexpr int kAmount = 3;
constexpr int kDeposit = 4;
constexpr int kWithdrawal = 5;
constexpr int kCategory = 6;
constexpr int kName = 7;
constexpr int kInvItem = 8;
constexpr int kMemo = 9;
constexpr int kCheckNum = 10;
constexpr int kAccountName = 11;
constexpr int kClass = 12;
// The split columns come in pairs of amount and category after the 13 fixed columns, and k counts
// from 1. Split 1 is column 13 with its category at 14; split 8 is column 27 with its category at
// 28, the last of the 29 columns.
constexpr int split(int k) {
    return 13 + 2 * (k - 1);
}
constexpr int splitCategory(int k) {
    return 14 + 2 * (k - 1);
}

// Transactions take their date as a day number of type double. A fraction added to the result
// stands for a time within that day.
double day(int year, int month, int dayOfMonth) {
    return DayNumber::fromDate(QDate(year, month, dayOfMonth));
}

// Every call creates another account, even within the same registry. Code that needs several
// transactions in one account must call this once and keep the pointer, as splitParent does.
ParsedAccount* checkingAccount(AccountRegistry& accounts) {
    ParsedAccount* account = ParsedAccount::create(accounts, QStringLiteral("statement.qif"));
    account->setAccountName(QStringLiteral("Checking"));
    return account;
}

// Sets nothing beyond account, date and amount, so a case built on it can add just the fields it
// is about. The sign decides the column: 1234.5 shows up under Deposit, -20 under Withdrawal as
// 20.00.
ParsedTransaction* withAmount(AccountRegistry& accounts, double amount) {
    ParsedTransaction* t = ParsedTransaction::create(checkingAccount(accounts));
    t->setDate(day(2024, 3, 5));
    t->setAmount(amount);
    return t;
}

// Raw, plain and mapped fields get different texts on purpose, so a column that reads the wrong
// one fails. Name, for example, must show the mapped "Acme Store", not "ACME STORE #123" or the
// raw name.
ParsedTransaction* plainWithdrawal(AccountRegistry& accounts) {
    ParsedTransaction* t = ParsedTransaction::create(checkingAccount(accounts));
    t->setRow(7);
    // Three quarters of a day is 18:00. The date column must still show 03/05/2024, which it would
    // not if the day number were rounded to the nearest day.
    t->setDate(day(2024, 3, 5) + 0.75);
    t->setTransType(QStringLiteral("DEBIT"));
    t->setAmount(-20);
    t->setRawName(QStringLiteral("ACME STORE 123 NY"));
    t->setPayee(QStringLiteral("ACME STORE #123"));
    t->setMappedPayee(QStringLiteral("Acme Store"));
    t->setRawCategory(QStringLiteral("Food"));
    t->setMappedCategory(QStringLiteral("Groceries"));
    t->setInvItem(QStringLiteral("Widget"));
    t->setRawMemo(QStringLiteral("POS 0305 ACME"));
    t->setMemo(QStringLiteral("Weekly shop"));
    t->setCheckNum(QStringLiteral("1042"));
    t->setRawClass(QStringLiteral("Household"));
    return t;
}

// A parent with one part per category; part k has the amount -k unless given.
ParsedTransaction* splitParent(AccountRegistry& accounts, const std::vector<QString>& categories,
                               const std::vector<double>& amounts = {}) {
    // Parent and parts share this one account, so it is created once here and not through
    // withAmount, which would make a new one for each transaction.
    ParsedAccount* account = checkingAccount(accounts);
    ParsedTransaction* parent = ParsedTransaction::create(account);
    parent->setRow(3);
    parent->setDate(day(2024, 3, 5));
    parent->setAmount(-50);
    parent->setPayee(QStringLiteral("Hardware"));
    parent->setSplitParent(true);
    for (std::size_t i = 0; i < categories.size(); ++i) {
        ParsedTransaction* part = ParsedTransaction::create(account);
        // Marks the transaction as a part, the counterpart of the split parent flag set above.
        part->setSplitPart(true);
        // Date and payee are copied from the parent, so a part shown as a row of its own has the
        // name "Hardware" too.
        part->setDate(parent->date());
        part->setPayee(parent->payee());
        // The list of amounts may be shorter than that of categories; the remaining parts get -1,
        // -2 and so on by position. The conversion to double comes before the minus because i is
        // unsigned, and negating it directly would wrap to a huge positive number. The value goes
        // into the split amount, so the part's own Amount column stays at 0.00.
        part->setSplitAmount(i < amounts.size() ? amounts[i] : -double(i + 1));
        part->setRawCategory(categories[i]);
        // The order of appending decides the columns: the first part fills Split 1, the second
        // Split 2.
        parent->split().append(part);
    }
    return parent;
}

// The parts -30, -15.5 and -4.5 add up to the parent's -50.
ParsedTransaction* threePartSplit(AccountRegistry& accounts) {
    ParsedTransaction* parent = splitParent(
        accounts, {QStringLiteral("Food"), QStringLiteral("Fuel"), QStringLiteral("Misc")},
        {-30, -15.5, -4.5});
    // Only the last part has a tag, so one row covers both forms of the category cell: "Misc
    // /Trip" with a tag, and "Food /" with nothing after the slash.
    parent->split().last()->setRawTag(QStringLiteral("Trip"));
    return parent;
}

// Nine parts are one more than the grid has column pairs for. Part 8 must still land in the last
// pair, while part 9 has no column and the row keeps its usual length.
ParsedTransaction* ninePartSplit(AccountRegistry& accounts) {
    std::vector<QString> categories;
    for (int k = 1; k <= 9; ++k)
        categories.push_back(QStringLiteral("C%1").arg(k));
    return splitParent(accounts, categories);
}

// An empty text means that the cell must be empty. Columns a case doesn't list are not compared.
struct ExpectedCell {
    int column;
    const char16_t* text;
};

struct RowCase {
    const char* name;
    // The transaction is built inside the running test, since the registry it needs comes from the
    // fixture. This is a plain function pointer, so lambdas in the table must not capture
    // anything.
    ParsedTransaction* (*build)(AccountRegistry& accounts);
    char16_t decimalSeparator;
    std::vector<ExpectedCell> expected;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

// Split 1 to Split 8 at 0 and no split categories, from part `firstEmpty` on.
std::vector<ExpectedCell> noSplitsFrom(int firstEmpty) {
    // Unused split amounts read 0.00 and are not empty, unlike their categories. Starting from
    // part 4 gives the cells of parts 4 to 8, ten in all; a start above 8 gives none. The text has
    // a decimal point, so the result suits only cases that use u'.' as separator.
    std::vector<ExpectedCell> cells;
    for (int k = firstEmpty; k <= 8; ++k) {
        cells.push_back({split(k), u"0.00"});
        cells.push_back({splitCategory(k), u""});
    }
    return cells;
}

// Lets a case join its own cells with those from noSplitsFrom. Such cases spell out
// std::vector<ExpectedCell> because a bare braced list cannot be an operand of +.
std::vector<ExpectedCell> operator+(std::vector<ExpectedCell> cells,
                                    const std::vector<ExpectedCell>& more) {
    cells.insert(cells.end(), more.begin(), more.end());
    return cells;
}

class PreviewRow : public PresentationTestWithParam<RowCase> {};

// Checks each listed cell twice, once in the whole row and once through columnValue. The row call
// has to come first, because it makes the display formats current and columnValue uses whatever is
// current.
TEST_P(PreviewRow, ShowsTheTransactionInEveryColumn) {
    const RowCase& c = GetParam();
    useDecimalSeparator(c.decimalSeparator);
    const ParsedTransaction* t = c.build(m_accounts);
    const QStringList texts = m_view.row(*t, false);
    // This must stop the test on a mismatch, since the loop below indexes the list by column and a
    // short list would be read past its end.
    ASSERT_EQ(texts.size(), ParsedTransactionView::kColumnCount);
    for (const ExpectedCell& cell : c.expected) {
        EXPECT_EQ(texts[cell.column], QString::fromUtf16(cell.text)) << "column " << cell.column;
        EXPECT_EQ(m_view.columnValue(*t, cell.column), texts[cell.column])
            << "column " << cell.column;
    }
}

// Whether Deposit or Withdrawal is empty depends on the amount before rounding: 0.004 shows a
// deposit of 0.00, while a transaction without an amount leaves both cells empty. Withdrawals are
// shown without a sign, so -0.004 gives 0.00 in that column. Amount carries the sign and is also
// filled when the value is zero.
const RowCase kRowCases[] = {
    {"plain_withdrawal_every_column", plainWithdrawal, u'.',
     std::vector<ExpectedCell>{{kRowNumber, u"7"},
                               {kDate, u"03/05/2024"},
                               {kTransType, u"DEBIT"},
                               {kAmount, u"-20.00"},
                               {kDeposit, u""},
                               {kWithdrawal, u"20.00"},
                               {kCategory, u"Groceries"},
                               {kName, u"Acme Store"},
                               {kInvItem, u"Widget"},
                               {kMemo, u"Weekly shop"},
                               {kCheckNum, u"1042"},
                               {kAccountName, u"Checking"},
                               {kClass, u"Household"}} +
         noSplitsFrom(1)},
    {"deposit_grouped",
     [](AccountRegistry& accounts) { return withAmount(accounts, 1234.5); },
     u'.',
     {{kAmount, u"1,234.50"}, {kDeposit, u"1,234.50"}, {kWithdrawal, u""}}},
    {"deposit_decimal_comma",
     [](AccountRegistry& accounts) { return withAmount(accounts, 1234.5); },
     u',',
     {{kAmount, u"1.234,50"}, {kDeposit, u"1.234,50"}, {kWithdrawal, u""}}},
    {"withdrawal",
     [](AccountRegistry& accounts) { return withAmount(accounts, -20); },
     u'.',
     {{kAmount, u"-20.00"}, {kDeposit, u""}, {kWithdrawal, u"20.00"}}},
    {"withdrawal_decimal_comma",
     [](AccountRegistry& accounts) { return withAmount(accounts, -1000000); },
     u',',
     {{kAmount, u"-1.000.000,00"}, {kDeposit, u""}, {kWithdrawal, u"1.000.000,00"}}},
    {"in_and_out_both_shown",
     [](AccountRegistry& accounts) {
         // With 5 in and 3 out, Amount is the difference, 2.00, and both sides are shown in full
         // instead of being netted.
         ParsedTransaction* t = withAmount(accounts, 5);
         t->setAmountOut(3);
         return t;
     },
     u'.',
     {{kAmount, u"2.00"}, {kDeposit, u"5.00"}, {kWithdrawal, u"3.00"}}},
    {"deposit_below_a_cent_is_not_empty",
     [](AccountRegistry& accounts) { return withAmount(accounts, 0.004); },
     u'.',
     {{kAmount, u"0.00"}, {kDeposit, u"0.00"}, {kWithdrawal, u""}}},
    {"withdrawal_below_a_cent_has_no_sign",
     [](AccountRegistry& accounts) { return withAmount(accounts, -0.004); },
     u'.',
     {{kAmount, u"0.00"}, {kDeposit, u""}, {kWithdrawal, u"0.00"}}},
    {"empty_transaction",
     [](AccountRegistry& accounts) {
         // Neither account nor transaction is filled in. Number cells then show zero and text
         // cells stay empty, but the date cell is not blank: it reads 12/30/1899.
         return ParsedTransaction::create(ParsedAccount::create(accounts));
     },
     u'.',
     std::vector<ExpectedCell>{{kRowNumber, u"0"},
                               {kDate, u"12/30/1899"},
                               {kTransType, u""},
                               {kAmount, u"0.00"},
                               {kDeposit, u""},
                               {kWithdrawal, u""},
                               {kCategory, u""},
                               {kName, u""},
                               {kInvItem, u""},
                               {kMemo, u""},
                               {kCheckNum, u""},
                               {kAccountName, u""},
                               {kClass, u""}} +
         noSplitsFrom(1)},
    {"payee_without_mapping_shows_payee",
     [](AccountRegistry& accounts) {
         // Payee is shown in place of the raw name when there is no mapped payee. Category has no
         // such fallback: with just a raw category set, the cell stays empty. The split category
         // columns differ here, as they do show a part's raw category.
         ParsedTransaction* t = withAmount(accounts, -1);
         t->setRawName(QStringLiteral("RAW NAME"));
         t->setPayee(QStringLiteral("Corner Shop"));
         t->setRawCategory(QStringLiteral("Food"));
         return t;
     },
     u'.',
     {{kName, u"Corner Shop"}, {kCategory, u""}}},
    {"mapping_replaces_payee_and_category",
     [](AccountRegistry& accounts) {
         // A mapped payee wins over the payee, and the mapped category alone is enough to fill
         // Category.
         ParsedTransaction* t = withAmount(accounts, -1);
         t->setPayee(QStringLiteral("Corner Shop"));
         t->setMappedPayee(QStringLiteral("Groceries Inc"));
         t->setMappedCategory(QStringLiteral("Food:Groceries"));
         return t;
     },
     u'.',
     {{kName, u"Groceries Inc"}, {kCategory, u"Food:Groceries"}}},
    {"split_parent_three_parts", threePartSplit, u'.',
     std::vector<ExpectedCell>{{kRowNumber, u"3"},
                               {kAmount, u"-50.00"},
                               {kWithdrawal, u"50.00"},
                               {kName, u"Hardware"},
                               {split(1), u"-30.00"},
                               {splitCategory(1), u"Food /"},
                               {split(2), u"-15.50"},
                               {splitCategory(2), u"Fuel /"},
                               {split(3), u"-4.50"},
                               {splitCategory(3), u"Misc /Trip"}} +
         noSplitsFrom(4)},
    {"split_parts_seven_and_eight_of_nine",
     ninePartSplit,
     u'.',
     {{split(1), u"-1.00"},
      {splitCategory(1), u"C1 /"},
      {split(7), u"-7.00"},
      {splitCategory(7), u"C7 /"},
      {split(8), u"-8.00"},
      {splitCategory(8), u"C8 /"}}},
    {"split_amounts_decimal_comma",
     [](AccountRegistry& accounts) {
         // A single part is enough to see that the separator reaches used and unused split columns
         // alike: -1.234,50 for the first and 0,00 for the second.
         return splitParent(accounts, {QStringLiteral("Rent")}, {-1234.5});
     },
     u',',
     {{split(1), u"-1.234,50"}, {split(2), u"0,00"}}},
    // A part on its own has no parts, and its amount in and out are not its split amount.
    {"split_part_own_row",
     [](AccountRegistry& accounts) { return threePartSplit(accounts)->split().first(); }, u'.',
     std::vector<ExpectedCell>{{kAmount, u"0.00"},
                               {kDeposit, u""},
                               {kWithdrawal, u""},
                               {kName, u"Hardware"},
                               {kCategory, u""}} +
         noSplitsFrom(1)},
};

INSTANTIATE_TEST_SUITE_P(Presentation, PreviewRow, ::testing::ValuesIn(kRowCases),
                         caseName<RowCase>);

// --- date layouts ----------------------------------------------------------------------------

struct DateCase {
    const char* name;
    // The layout as it is before DateHelper::normalizeDateFormat; the test passes the normalized
    // form to the view.
    const char16_t* layout;
    const char16_t* expected;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class PreviewDate : public PresentationTestWithParam<DateCase> {};

// Makes one row with the default layout before changing it, so the new layout has to take effect
// on a view already in use. The setter changes the stored display set, and the next row call with
// false makes it current. The output row must keep its own date format throughout.
TEST_P(PreviewDate, NextRowUsesTheChosenLayout) {
    const DateCase& c = GetParam();
    const ParsedTransaction* t = withAmount(m_accounts, 1);
    ASSERT_EQ(m_view.row(*t, false)[kDate], QStringLiteral("03/05/2024"));

    m_view.setViewDateFormat(DateHelper::normalizeDateFormat(QString::fromUtf16(c.layout)));
    EXPECT_EQ(m_view.row(*t, false)[kDate], QString::fromUtf16(c.expected));
    EXPECT_EQ(m_view.row(*t, true)[kDate], QStringLiteral("03/05/2024"))
        << "the output set keeps its own date format";
}

const DateCase kDateCases[] = {
    {"us_slashes", u"MM/DD/YYYY", u"03/05/2024"},
    {"day_first_dots", u"DD.MM.YYYY", u"05.03.2024"},
    {"year_first_dashes", u"YYYY-MM-DD", u"2024-03-05"},
    {"short_fields", u"D/M/YY", u"5/3/24"},
    {"lower_case_letters", u"yyyy/mm/dd", u"2024/03/05"},
    {"month_name", u"DD MMM YYYY", u"05 Mar 2024"},
};

INSTANTIATE_TEST_SUITE_P(Presentation, PreviewDate, ::testing::ValuesIn(kDateCases),
                         caseName<DateCase>);

// --- format sets -----------------------------------------------------------------------------

class TransactionView : public PresentationTest {};

// The two default sets share the date format and the number of decimals. They differ in grouping,
// which only the display set has. Before any row call, the current set already equals the display
// set.
TEST_F(TransactionView, StartsWithTheDefaultSetsAndTheViewSetCurrent) {
    const ParsedTransactionView::Formats view{
        QStringLiteral("MM\"/\"DD\"/\"YYYY"), QStringLiteral(",0.00;-,0.00"),
        QStringLiteral(",0.000000;-,0.000000"), QStringLiteral(",0.000000;-,0.000000")};
    const ParsedTransactionView::Formats output{
        QStringLiteral("MM\"/\"DD\"/\"YYYY"), QStringLiteral("0.00;-0.00"),
        QStringLiteral("0.000000;-0.000000"), QStringLiteral("0.000000;-0.000000")};
    EXPECT_EQ(m_view.viewFormats(), view);
    EXPECT_EQ(m_view.outputFormats(), output);
    EXPECT_EQ(m_view.currentFormats(), view);
}

// Leaving out the grouping does not fix the decimal separator: output still follows the regional
// setting, so -1234.5 becomes -1234,50 there and -1.234,50 on display.
TEST_F(TransactionView, OutputRowUsesTheOutputSet) {
    useDecimalSeparator(u',');
    const ParsedTransaction* t = withAmount(m_accounts, -1234.5);
    const QStringList output = m_view.row(*t, true);
    EXPECT_EQ(output[kAmount], QStringLiteral("-1234,50"));
    EXPECT_EQ(output[kWithdrawal], QStringLiteral("1234,50"));
    EXPECT_EQ(output[split(1)], QStringLiteral("0,00"));
    EXPECT_EQ(m_view.row(*t, false)[kAmount], QStringLiteral("-1.234,50"));
}

TEST_F(TransactionView, SettersReachTheCurrentFormatsOnlyThroughSetFormats) {
    const ParsedTransaction* t = withAmount(m_accounts, -20);
    // Makes the display set current before it is changed, so the checks below compare against a
    // known state.
    m_view.row(*t, false);

    m_view.setViewAmountFormat(QStringLiteral("0.0"));
    m_view.setViewDateFormat(QStringLiteral("YYYY"));
    // The setters have changed only the stored display set. The current set is a separate copy, so
    // columnValue still gives two decimals and the full date.
    EXPECT_EQ(m_view.columnValue(*t, kAmount), QStringLiteral("-20.00"));
    EXPECT_EQ(m_view.columnValue(*t, kDate), QStringLiteral("03/05/2024"));

    // Copies the changed display set into the current one. From here the same calls give -20.0 and
    // 2024.
    m_view.setFormats(false);
    EXPECT_EQ(m_view.columnValue(*t, kAmount), QStringLiteral("-20.0"));
    EXPECT_EQ(m_view.columnValue(*t, kDate), QStringLiteral("2024"));
}

// columnValue has no argument for the set, so its result depends on the row call before it:
// 1234.50 after an output row, 1,234.50 after a display row. Callers that mix both kinds of row
// must keep this in mind.
TEST_F(TransactionView, ColumnValueUsesTheSetTheLastRowChose) {
    const ParsedTransaction* t = withAmount(m_accounts, 1234.5);
    m_view.row(*t, true);
    EXPECT_EQ(m_view.columnValue(*t, kAmount), QStringLiteral("1234.50"));
    m_view.row(*t, false);
    EXPECT_EQ(m_view.columnValue(*t, kAmount), QStringLiteral("1,234.50"));
}

// cellTexts is the way to get a row's texts without side effects on the formats. After an output
// row it can return display texts while columnValue goes on using the output set.
TEST_F(TransactionView, CellTextsUseTheChosenSetAndLeaveTheCurrentOne) {
    const ParsedTransaction* t = withAmount(m_accounts, 1234.5);
    m_view.row(*t, true);
    EXPECT_EQ(m_view.cellTexts(*t, false)[kAmount], QStringLiteral("1,234.50"));
    EXPECT_EQ(m_view.columnValue(*t, kAmount), QStringLiteral("1234.50"));
    EXPECT_EQ(m_view.currentFormats(), m_view.outputFormats());
    // These comparisons come last because each row call in them changes the current set, which the
    // checks above rely on.
    EXPECT_EQ(m_view.cellTexts(*t, true), m_view.row(*t, true));
    EXPECT_EQ(m_view.cellTexts(*t, false), m_view.row(*t, false));
}

TEST_F(TransactionView, SetFormatsCopiesAllFourFormatsOfTheChosenSet) {
    // The number formats set here have different numbers of decimals, from none to four, so a copy
    // taken from the wrong field or the wrong set would be noticed.
    m_view.setOutputDateFormat(QStringLiteral("DD\".\"MM"));
    m_view.setOutputAmountFormat(QStringLiteral("0"));
    m_view.setOutputPriceFormat(QStringLiteral("0.0"));
    m_view.setOutputQuantityFormat(QStringLiteral("0.00"));
    m_view.setViewPriceFormat(QStringLiteral("0.000"));
    m_view.setViewQuantityFormat(QStringLiteral("0.0000"));

    m_view.setFormats(true);
    EXPECT_EQ(m_view.currentFormats(), m_view.outputFormats());
    EXPECT_EQ(m_view.currentFormats().quantity, QStringLiteral("0.00"));
    m_view.setFormats(false);
    EXPECT_EQ(m_view.currentFormats(), m_view.viewFormats());
    EXPECT_EQ(m_view.currentFormats().price, QStringLiteral("0.000"));
}

// The list starts with 40 entries, more than the 29 columns, so it has to be cut down as well as
// overwritten. Comparing addresses shows that the reference returned is the caller's own list and
// not a copy.
TEST_F(TransactionView, RowFillsAnExistingListAndReturnsIt) {
    const ParsedTransaction* t = plainWithdrawal(m_accounts);
    QStringList existing(40, QStringLiteral("stale"));
    QStringList& returned = m_view.row(*t, false, existing);
    EXPECT_EQ(&returned, &existing);
    ASSERT_EQ(existing.size(), 29);
    EXPECT_EQ(existing, m_view.row(*t, false));
    EXPECT_FALSE(existing.contains(QStringLiteral("stale")));
}

// Valid columns run from 0 to 28, so -1 and 29 are the nearest values outside. QString comparison
// treats null and empty strings as equal, so this test does not tell which of the two comes back.
TEST_F(TransactionView, ColumnsOutsideTheListGiveNothing) {
    const ParsedTransaction* t = plainWithdrawal(m_accounts);
    for (const int n : {-1, 29, 30, 1000})
        EXPECT_EQ(m_view.columnValue(*t, n), QString()) << "column " << n;
}

// --- titles ----------------------------------------------------------------------------------

TEST_F(TransactionView, HeaderListsTheColumnTitlesInOrder) {
    // The position of a title is its column index, so this order must agree with the column
    // constants above: "Amount" at 3, "Split 1" at 13.
    const QStringList expected{"Row #",
                               "Date",
                               "TransType",
                               "Amount",
                               "Deposit",
                               "Withdrawal",
                               "Category",
                               "Name (Payee/r)",
                               "Inv.Item",
                               "Memo",
                               "Doc/Check #",
                               "Account Name",
                               "Class",
                               "Split 1",
                               "Split Category 1",
                               "Split 2",
                               "Split Category 2",
                               "Split 3",
                               "Split Category 3",
                               "Split 4",
                               "Split Category 4",
                               "Split 5",
                               "Split Category 5",
                               "Split 6",
                               "Split Category 6",
                               "Split 7",
                               "Split Category 7",
                               "Split 8",
                               "Split Category 8"};
    EXPECT_EQ(m_view.header(), expected);
    EXPECT_EQ(m_view.header().size(), ParsedTransactionView::kColumnCount);
}

TEST_F(TransactionView, RightColumnsListTheRightAlignedTitles) {
    // This list holds titles, not column indexes, and some of them, such as "Debit" and "Rate",
    // are not in the header at all. The split amounts belong to it, the split categories do not.
    const QStringList expected{"Row #",
                               "Debit",
                               "Credit",
                               "Amount",
                               "Price",
                               "Rate",
                               "Quantity of Shares",
                               "Commission",
                               "Withdrawal",
                               "Deposit",
                               "Balance",
                               "Split 1",
                               "Split 2",
                               "Split 3",
                               "Split 4",
                               "Split 5",
                               "Split 6",
                               "Split 7",
                               "Split 8"};
    EXPECT_EQ(m_view.rightColumns(), expected);
}

TEST_F(TransactionView, ATitleChangedAfterTheListsWereBuiltReachesThem) {
    // Both lists are read before the change on purpose. A list kept from that first read would
    // still hold the old title and fail the checks below. Key 10022 stands for the Amount title.
    ASSERT_EQ(m_view.header()[kAmount], QStringLiteral("Amount"));
    ASSERT_TRUE(m_view.rightColumns().contains(QStringLiteral("Amount")));
    ASSERT_TRUE(m_view.setTitleTextForKey(10022, QStringLiteral("Betrag")));
    EXPECT_EQ(m_view.header()[kAmount], QStringLiteral("Betrag"));
    EXPECT_TRUE(m_view.rightColumns().contains(QStringLiteral("Betrag")));
    EXPECT_FALSE(m_view.rightColumns().contains(QStringLiteral("Amount")));
}

// The opposite order to the test above: the title is replaced before either list is read, and by
// enumerator instead of by key.
TEST_F(TransactionView, ReplacedTitleReachesBothListsWhenSetBeforeTheirFirstUse) {
    m_view.setTitleText(Title::Amount, QStringLiteral("Betrag"));
    EXPECT_EQ(m_view.header()[kAmount], QStringLiteral("Betrag"));
    EXPECT_TRUE(m_view.rightColumns().contains(QStringLiteral("Betrag")));
    EXPECT_FALSE(m_view.rightColumns().contains(QStringLiteral("Amount")));
}

struct TitleKeyCase {
    const char* name;
    int key;
    Title title;
    // Tells whether the title is in the header; if so, its enumerator value is also its column
    // index. This is independent of the next field: Price, for example, is right-aligned but has
    // no column.
    bool isColumn;
    bool rightAligned;
};

void PrintTo(const TitleKeyCase& c, std::ostream* os) {
    *os << c.name << " (" << c.key << ")";
}

class TitleKey : public PresentationTestWithParam<TitleKeyCase> {};

// The text is made from the key, such as "T10022", so it cannot be mistaken for one of the default
// titles. A title without a column must give -1 in the header search.
TEST_P(TitleKey, SetsTheTitleItNames) {
    const TitleKeyCase& c = GetParam();
    const QString text = QStringLiteral("T%1").arg(c.key);
    EXPECT_TRUE(m_view.setTitleTextForKey(c.key, text));
    EXPECT_EQ(m_view.titleText(c.title), text);
    // A column's title sits at the column's index.
    EXPECT_EQ(m_view.header().indexOf(text), c.isColumn ? int(c.title) : -1);
    EXPECT_EQ(m_view.rightColumns().contains(text), c.rightAligned);
}

// The keys do not follow the column order and cannot be computed from the split number by one
// formula. Split 1 is 10428 and Split 4 is 10431, but Split 5 is 10495; from there amounts and
// categories alternate, up to 10501 and 10502 for split 8.
const TitleKeyCase kTitleKeyCases[] = {
    {"row_number", 10017, Title::RowNumber, true, true},
    {"date", 10019, Title::Date, true, false},
    {"amount", 10022, Title::Amount, true, true},
    {"deposit", 10424, Title::Deposit, true, true},
    {"withdrawal", 10425, Title::Withdrawal, true, true},
    {"category", 10076, Title::Category, true, false},
    {"name", 10426, Title::NamePayee, true, false},
    {"memo", 10073, Title::Memo, true, false},
    {"doc_check", 10062, Title::DocCheckNumber, true, false},
    {"account_name", 10018, Title::AccountName, true, false},
    {"split_1", 10428, Title::Split1, true, true},
    {"split_4", 10431, Title::Split4, true, true},
    {"trans_type", 10488, Title::TransType, true, false},
    {"inv_item", 10489, Title::InvItem, true, false},
    {"class", 10490, Title::Class, true, false},
    {"split_category_1", 10491, Title::SplitCategory1, true, false},
    {"split_category_4", 10494, Title::SplitCategory4, true, false},
    {"split_5", 10495, Title::Split5, true, true},
    {"split_category_5", 10496, Title::SplitCategory5, true, false},
    {"split_8", 10501, Title::Split8, true, true},
    {"split_category_8", 10502, Title::SplitCategory8, true, false},
    {"balance", 10068, Title::Balance, false, true},
    {"price", 10080, Title::Price, false, true},
    {"quantity", 10081, Title::QuantityOfShares, false, true},
    {"commission", 10082, Title::Commission, false, true},
};

INSTANTIATE_TEST_SUITE_P(Presentation, TitleKey, ::testing::ValuesIn(kTitleKeyCases),
                         caseName<TitleKeyCase>);

// Several of these keys sit right beside valid ones: 10427 lies between the keys of the name and
// Split 1, 10432 follows Split 4 and 10503 follows the last split category. A lookup that treated
// the keys as one unbroken range would accept them.
TEST_F(TransactionView, KeysOfNoTitleChangeNothing) {
    const QStringList header = m_view.header();
    for (const int key : {0, 10020, 10427, 10432, 10448, 10461, 10503}) {
        EXPECT_FALSE(m_view.setTitleTextForKey(key, QStringLiteral("x"))) << "key " << key;
    }
    EXPECT_EQ(m_view.header(), header);
}

} // namespace
