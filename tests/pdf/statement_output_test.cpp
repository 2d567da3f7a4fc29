/*
 * Checks how PDFStatementParser::writeTransactions turns complete tables into ParsedTransaction
 * objects, without reading a PDF. A TableLayout describes a table as plain text; addTable builds a
 * CompleteTable from it, cell by cell through makeCell, and puts it straight into the parser's
 * completeTables. After the writing, expectTransaction compares a result with an Expected, and
 * expectAccountHoldsOnly compares the output list with what the registry's account still holds.
 * The kScenarios array drives the conversion rules through one parameterised test, while the
 * StatementOutput tests cover what spans several calls or needs its own setup. Statement type,
 * bank code, date formats and trace live in the fixture's m_context and are set before the writing
 * starts.
 */
#include "pdf_test_support.h"

#include "account_registry.h"
#include "complete_table.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "pdf_statement_parser.h"
#include "statement_run_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::text;

constexpr int kUnknown = StatementRun::kUnknownType;
constexpr int kBank = StatementRun::kBankAccount;
constexpr int kCard = StatementRun::kCreditCard;

// One table as the row reader leaves it. A cell text starting with "~" is a made-up cell (an
// inherited or invented date); the "~" is not part of its text.
struct TableLayout {
    // Position is the column number, and cells of a row are matched to it by their own position.
    // Repeated column groups carry a suffix such as "Date #2" and "Amount #3"; a row of nine cells
    // can then give three transactions.
    std::vector<const char16_t*> captions;
    // A row may hold fewer cells than there are captions, even none. To leave a gap in the middle,
    // give an empty text, since dropping the cell would shift the ones after it to the left.
    std::vector<std::vector<const char16_t*>> rows;
    // Marks a money-out table. On a bank statement 12.50 then comes out as -12.5, and "3.00 CR" as
    // -3 because the mark is not a sign; on a card the same "3.00 CR" comes out as +3. If a bank
    // column holds both 12.50 and -3.00, the flag gives way and the printed signs stay.
    bool debits = false;
    // Marks a money-in table: on a bank statement a lone -8.00 comes out as 8, while a column with
    // both 12.50 and -3.00 keeps its signs. The flag also stops a "Check" column from being read,
    // so a cell "77" there leaves the check number empty.
    bool credits = false;
    // Marks a check register. Its "Row" column then holds the check number: cells "101" and
    // "20.00" give check 101, amount -20 and the memo "Check #101".
    bool checks = false;
    // A skipped table gives no transactions, even from rows that are otherwise complete; it only
    // leaves a trace line.
    bool skip = false;
    // Decides whether identical rows are repeats or real transactions. Under "ACCOUNT ACTIVITY"
    // two equal SHOP rows both stay, under "Summary of Automatic Deductions" the second is
    // dropped, and "SUMMARY OF YOUR RATES" keeps both although it also starts with the word
    // summary.
    const char16_t* headerText = u"";
    // ISO dates of the statement period; none when empty.
    const char16_t* from = u"";
    // Together with the start date this corrects the year of the rows. For 2018-12-01 to
    // 2019-01-05, a row of 12/28/2019 moves to 2018-12-28 and one of 01/03/2018 to 2019-01-03. A
    // 02/29/2020 moved into 2019 has no such day and becomes 2019-02-28.
    const char16_t* to = u"";
};

// Fields left out of an initialiser are still compared, against the defaults below. A scenario
// that names no check number therefore also asserts that none was found.
struct Expected {
    // Written year first, unlike the table cells, which are month first in the scenarios: the cell
    // 01/05/2019 is expected as 2019-01-05.
    const char16_t* date;
    // The signed result, negative for money out. With separate columns it is deposits minus
    // withdrawals, so 10.00 withdrawn and 30.00 deposited in one row give 20.
    double amount;
    // Compared in full, including what the writer adds: the text of a Type column is appended
    // ("GROCER DR"), a continuation row only once ("AMAZON MKTPLACE SEATTLE", without the later
    // "ORDER 55"), and a check without a payee gets "Check #1234".
    const char16_t* memo = u"";
    // May come from a check column or from the description, where "CHECK 567" gives 567. In a
    // check cell with a payee the two are split, so "1234^ *RENT" gives 1234 here and RENT as the
    // memo.
    const char16_t* check = u"";
    // Follows the Type column: 1 for the debit word DR, 2 for Credit, and 0 for another word such
    // as POS or when there is no such column.
    int type = 0;
    // Stays 0 when the table has no balance column or the row ends before it. It is reversed along
    // with the amounts for bank code 20, where -100.00 is expected as 100.
    double balance = 0;
    const char16_t* reference = u"";
};

// Converts to the numeric day that tables and transactions store. The text must be a valid ISO
// date, so addTable calls this only for period ends that are given.
double dayNumber(const char16_t* isoDate) {
    return DayNumber::fromDate(QDate::fromString(text(isoDate), Qt::ISODate));
}

// Passes 100 * column as the position, so a caption and the cells of the same column number line
// up: column 0 at 0, column 3 at 300. The spacing matters to the scenarios in which a posting
// caption lies next to the date or far from it. The table creates the element, and the pointer is
// not to be deleted by the caller.
TextElement* makeCell(CompleteTable& table, const char16_t* value, int column) {
    QString cellText = text(value);
    // The mark has to be looked at before it is removed: "~03/01/2019" becomes a cell with the
    // text "03/01/2019" and the artificial flag set. That flag is what lets an opening balance
    // with a made-up date be dropped while one with a printed date is kept.
    const bool madeUp = cellText.startsWith(u'~');
    if (madeUp)
        cellText.remove(0, 1);
    TextElement* cell = table.makeElement(cellText, 100, 100 * column, 20, 80);
    cell->setIsArtificial(madeUp);
    return cell;
}

// Appends to the parser, so the order of calls is the order of the tables on the statement. That
// order has an effect: a row without a date may borrow the date of the last row of the table
// before it. Call this before writeTransactions.
void addTable(PDFStatementParser& parser, const TableLayout& given) {
    parser.completeTables.push_back(std::make_unique<CompleteTable>(parser.context()));
    // The reference stays valid when further tables are added, because the vector holds pointers
    // and the table itself does not move.
    CompleteTable& table = *parser.completeTables.back();
    table.debits = given.debits;
    table.credits = given.credits;
    table.checks = given.checks;
    table.skip = given.skip;
    table.headerText = text(given.headerText);
    // Looks at the first character only, so the pointer must not be null. Without a date the table
    // keeps its own default, which stands for no period; converting an empty text would store the
    // number of an invalid date instead.
    if (*given.from)
        table.fromDate = dayNumber(given.from);
    if (*given.to)
        table.toDate = dayNumber(given.to);
    int column = 0;
    for (const char16_t* caption : given.captions)
        table.header.addText(makeCell(table, caption, column++));
    // An empty text still becomes a cell. In {"", "TEA", "-3.00"} the amount thus stays in column
    // 2, under its caption, and the row is one with an empty date rather than a shifted one.
    for (const std::vector<const char16_t*>& cells : given.rows) {
        Line* row = table.makeRow();
        // The count starts again for each row, since it ran on to the number of captions above and
        // would otherwise place the cells to the right of the header.
        column = 0;
        for (const char16_t* cell : cells)
            row->addText(makeCell(table, cell, column++));
        table.lines.push_back(row);
    }
}

QDate dateOf(const ParsedTransaction& t) {
    return DayNumber::toDate(t.date());
}

// Uses EXPECT checks throughout, so one wrong transaction reports all its differing fields at
// once. Callers must make sure the transaction exists.
void expectTransaction(const ParsedTransaction& t, const Expected& e) {
    // Both sides are compared as calendar days, which makes a failure readable and leaves the
    // stored day number out of it.
    EXPECT_EQ(dateOf(t), QDate::fromString(text(e.date), Qt::ISODate));
    EXPECT_DOUBLE_EQ(t.amount(), e.amount);
    EXPECT_EQ(t.rawMemo(), text(e.memo));
    EXPECT_EQ(t.checkNum(), text(e.check));
    EXPECT_EQ(t.transactionType(), e.type);
    EXPECT_DOUBLE_EQ(t.balance(), e.balance);
    EXPECT_EQ(t.reference2(), text(e.reference));
    // Holds for all callers, including the scenarios with a Type column: the type word shows up in
    // the memo and the numeric type, not in this text.
    EXPECT_TRUE(t.transType().isEmpty());
}

// Every dropped transaction was freed at once: the account holds exactly the output.
void expectAccountHoldsOnly(const AccountRegistry& accounts,
                            const QList<ParsedTransaction*>& transactions) {
    // The account does not exist if no transaction was ever created. The null result then counts
    // as an empty list, which is right for scenarios that expect no output.
    const ParsedAccount* account = accounts.findByLabel(QStringLiteral("Default"));
    std::vector<ParsedTransaction*> held;
    if (account)
        held.assign(account->transactions().begin(), account->transactions().end());
    // Compares pointers in order, not values. An equal copy, a dropped transaction still in the
    // account or a different order all fail here. Both sides are copied into vectors to have one
    // comparable type.
    EXPECT_EQ(held, std::vector<ParsedTransaction*>(transactions.begin(), transactions.end()));
}

// Shared base of the two suites below. They need separate classes because GoogleTest wants one
// fixture class per suite, and only one of them takes parameters.
class StatementOutputFixture : public RegionalState {};

// ---------------------------------------------------------------------------------------------
// Whole tables to transactions

struct Scenario {
    // Becomes part of the test's name, so it must be unique in the array and consist of letters,
    // digits and underscores, as GoogleTest requires of parameter names.
    const char* name;
    // Decides the signs of a table with no money-in or money-out flag. A bank or unknown statement
    // keeps them as printed; a card statement lists purchases as positive, so 45.00 becomes -45
    // and a payment of -20.00 becomes 20.
    int statementType = kBank;
    // Selects exceptions to the sign rules. Code 26 reverses a card's money-in table, so 25.00
    // gives -25 instead of 25; code 20 reverses a bank statement, so 12.00 gives -12.
    int bankCode = 0;
    // All of them go through one parser and one writeTransactions call, so state such as the
    // previous row's date carries from one to the next.
    std::vector<TableLayout> tables;
    // In output order: table by table, row by row, and from left to right within a row of repeated
    // columns. Empty means that every row has to be dropped.
    std::vector<Expected> expected;
};

// Lets GoogleTest show the scenario's name in a failure message; without a printer it would dump
// the bytes of the struct.
void PrintTo(const Scenario& c, std::ostream* os) {
    *os << c.name;
}

// Must stay above kScenarios. Both are built at run time in the order they are defined, and the
// scenarios copy this vector while they are built.
const std::vector<const char16_t*> kDateDescriptionAmount{u"Date", u"Description", u"Amount"};

// To add a case, give only the fields that differ from the defaults, in the order the structs
// declare them, as designated initialisers demand. Keep the pairs together that differ in one
// detail, for they mark the limits of a rule: an opening balance of 100.00 stays with a printed
// date and goes with a borrowed one, while a "Credit balance refund" stays even with a borrowed
// date.
const Scenario kScenarios[] = {
    // ---- Column roles
    {.name = "WithdrawalsDepositsAndBalanceColumns",
     .tables = {{.captions = {u"Date", u"Description", u"Withdrawals", u"Deposits", u"Balance"},
                 .rows = {{u"01/05/2019", u"COFFEE", u"4.50", u"", u"95.50"},
                          {u"01/06/2019", u"PAYROLL", u"", u"100.00", u"195.50"}}}},
     .expected = {{.date = u"2019-01-05", .amount = -4.5, .memo = u"COFFEE", .balance = 95.5},
                  {.date = u"2019-01-06", .amount = 100, .memo = u"PAYROLL", .balance = 195.5}}},
    {.name = "PostDateBeforeTransDateLeavesTransDateAsDate",
     .tables = {{.captions = {u"Post Date", u"Trans Date", u"Description", u"Amount"},
                 .rows = {{u"01/04/2019", u"01/02/2019", u"BOOKSHOP", u"10.00"}}}},
     .expected = {{.date = u"2019-01-02", .amount = 10, .memo = u"BOOKSHOP"}}},
    {.name = "PostDateAfterTransDateIsNotRead",
     .tables = {{.captions = {u"Trans Date", u"Post Date", u"Description", u"Amount"},
                 .rows = {{u"01/02/2019", u"01/04/2019", u"BOOKSHOP", u"10.00"}}}},
     .expected = {{.date = u"2019-01-02", .amount = 10, .memo = u"BOOKSHOP"}}},
    {.name = "LonePostingDateIsTheDate",
     .tables = {{.captions = {u"Posting Date", u"Description", u"Amount"},
                 .rows = {{u"01/04/2019", u"BOOKSHOP", u"10.00"}}}},
     .expected = {{.date = u"2019-01-04", .amount = 10, .memo = u"BOOKSHOP"}}},
    // "Debit Card No." would otherwise be the money-out column and hide the amount column.
    {.name = "PaymentBoxCaptionTakesNoRole",
     .tables = {{.captions = {u"Date", u"Description", u"Debit Card No.", u"Amount (USD)"},
                 .rows = {{u"01/15/2019", u"BOOKSHOP", u"4111", u"9.99"}}}},
     .expected = {{.date = u"2019-01-15", .amount = 9.99, .memo = u"BOOKSHOP"}}},
    // A posting caption far right of the date keeps no column, yet stays taken, and so does
    // every later caption starting with "POST".
    {.name = "DistantPostCaptionsTakeNoOtherRole",
     .tables = {{.captions = {u"Date", u"Description", u"Posted", u"Amount", u"Posting Ref"},
                 .rows = {{u"01/15/2019", u"BOOKSHOP", u"01/16/2019", u"9.99", u"R-77"}}}},
     .expected = {{.date = u"2019-01-15", .amount = 9.99, .memo = u"BOOKSHOP"}}},
    {.name = "ReferenceColumn",
     .tables = {{.captions = {u"Date", u"Description", u"Reference", u"Amount"},
                 .rows = {{u"03/02/2019", u"TRANSFER", u"REF 88", u"10.00"}}}},
     .expected =
         {{.date = u"2019-03-02", .amount = 10, .memo = u"TRANSFER", .reference = u"REF 88"}}},

    // ---- Check columns
    {.name = "CheckColumnMakesTheTableMoneyOut",
     .tables = {{.captions = {u"Date", u"Check No.", u"Amount"},
                 .rows = {{u"01/04/2019", u"1234", u"150.00"}}}},
     .expected =
         {{.date = u"2019-01-04", .amount = -150, .memo = u"Check #1234", .check = u"1234"}}},
    {.name = "CheckColumnOfMoneyInTableIsNotRead",
     .tables = {{.captions = {u"Date", u"Check", u"Description", u"Amount"},
                 .rows = {{u"01/04/2019", u"77", u"DEPOSIT", u"50.00"}},
                 .credits = true}},
     .expected = {{.date = u"2019-01-04", .amount = 50, .memo = u"DEPOSIT"}}},
    {.name = "RowColumnOfCheckRegisterHoldsTheNumber",
     .tables = {{.captions = {u"Date", u"Row", u"Amount"},
                 .rows = {{u"01/04/2019", u"101", u"20.00"}},
                 .checks = true}},
     .expected = {{.date = u"2019-01-04", .amount = -20, .memo = u"Check #101", .check = u"101"}}},
    {.name = "CheckCellWithPayee",
     .tables = {{.captions = {u"Date", u"Check", u"Amount"},
                 .rows = {{u"03/02/2019", u"1234^ RENT", u"500.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -500, .memo = u"RENT", .check = u"1234"}}},
    {.name = "CheckCellSplitsAtStarAfterCaret",
     .tables = {{.captions = {u"Date", u"Check", u"Amount"},
                 .rows = {{u"03/02/2019", u"1234^ *RENT", u"500.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -500, .memo = u"RENT", .check = u"1234"}}},
    {.name = "CheckCellWithStarOnly",
     .tables = {{.captions = {u"Date", u"Check", u"Amount"},
                 .rows = {{u"03/02/2019", u"1234*", u"500.00"}}}},
     .expected =
         {{.date = u"2019-03-02", .amount = -500, .memo = u"Check #1234", .check = u"1234"}}},
    {.name = "CheckNumberFoundInDescription",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"CHECK 567", u"-80.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -80, .memo = u"CHECK 567", .check = u"567"}}},

    // ---- Type column
    {.name = "TypeDebitWordMakesTheAmountNegative",
     .tables = {{.captions = {u"Date", u"Description", u"Type", u"Amount"},
                 .rows = {{u"03/02/2019", u"GROCER", u"DR", u"25.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -25, .memo = u"GROCER DR", .type = 1}}},
    {.name = "TypeCreditWordMakesTheAmountPositive",
     .tables = {{.captions = {u"Date", u"Description", u"Type", u"Amount"},
                 .rows = {{u"03/02/2019", u"REFUND", u"Credit", u"-25.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = 25, .memo = u"REFUND Credit", .type = 2}}},
    {.name = "OtherTypeWordOnlyJoinsTheMemo",
     .tables = {{.captions = {u"Date", u"Description", u"Type", u"Amount"},
                 .rows = {{u"03/02/2019", u"SHOP", u"POS", u"-7.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -7, .memo = u"SHOP POS"}}},

    // ---- Signs
    {.name = "CardMoneyOutTable",
     .statementType = kCard,
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"HOTEL", u"12.50"},
                          {u"03/03/2019", u"REFUND", u"3.00 CR"}},
                 .debits = true}},
     .expected = {{.date = u"2019-03-02", .amount = -12.5, .memo = u"HOTEL"},
                  {.date = u"2019-03-03", .amount = 3, .memo = u"REFUND"}}},
    {.name = "BankMoneyOutTablesOfOneSignEach",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"HOTEL", u"12.50"}},
                 .debits = true},
                {.captions = kDateDescriptionAmount,
                 .rows = {{u"03/03/2019", u"REFUND", u"3.00 CR"}},
                 .debits = true}},
     .expected = {{.date = u"2019-03-02", .amount = -12.5, .memo = u"HOTEL"},
                  {.date = u"2019-03-03", .amount = -3, .memo = u"REFUND"}}},
    // A "CR" mark is no sign of its own: the table stays a money-out table.
    {.name = "BankMoneyOutTableWithACreditMark",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"HOTEL", u"12.50"},
                          {u"03/03/2019", u"REFUND", u"3.00 CR"}},
                 .debits = true}},
     .expected = {{.date = u"2019-03-02", .amount = -12.5, .memo = u"HOTEL"},
                  {.date = u"2019-03-03", .amount = -3, .memo = u"REFUND"}}},
    // Both signs in one column make any table an all-activity table.
    {.name = "BankMoneyOutTableWithBothSignsKeepsTheSigns",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"HOTEL", u"12.50"},
                          {u"03/03/2019", u"REFUND", u"-3.00"}},
                 .debits = true}},
     .expected = {{.date = u"2019-03-02", .amount = 12.5, .memo = u"HOTEL"},
                  {.date = u"2019-03-03", .amount = -3, .memo = u"REFUND"}}},
    {.name = "BankMoneyInTableWithBothSignsKeepsTheSigns",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"DEPOSIT", u"12.50"}, {u"03/03/2019", u"FEE", u"-3.00"}},
                 .credits = true}},
     .expected = {{.date = u"2019-03-02", .amount = 12.5, .memo = u"DEPOSIT"},
                  {.date = u"2019-03-03", .amount = -3, .memo = u"FEE"}}},
    {.name = "BankMoneyInTableMakesAmountsPositive",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"DEPOSIT", u"-8.00"}},
                 .credits = true}},
     .expected = {{.date = u"2019-03-02", .amount = 8, .memo = u"DEPOSIT"}}},
    {.name = "CardAllActivityTableIsReversed",
     .statementType = kCard,
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"HOTEL", u"45.00"},
                          {u"03/03/2019", u"PAYMENT", u"-20.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -45, .memo = u"HOTEL"},
                  {.date = u"2019-03-03", .amount = 20, .memo = u"PAYMENT"}}},
    {.name = "CardMoneyInTable",
     .statementType = kCard,
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"PAYMENT", u"25.00"}},
                 .credits = true}},
     .expected = {{.date = u"2019-03-02", .amount = 25, .memo = u"PAYMENT"}}},
    {.name = "Bank26CardMoneyInTableIsReversed",
     .statementType = kCard,
     .bankCode = 26,
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"PAYMENT", u"25.00"}},
                 .credits = true}},
     .expected = {{.date = u"2019-03-02", .amount = -25, .memo = u"PAYMENT"}}},
    {.name = "Bank20BankStatementIsReversedWithItsBalance",
     .bankCode = 20,
     .tables = {{.captions = {u"Date", u"Description", u"Amount", u"Balance"},
                 .rows = {{u"03/02/2019", u"SHOP", u"12.00", u"-100.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = -12, .memo = u"SHOP", .balance = 100}}},
    {.name = "UnknownStatementKeepsTheSigns",
     .statementType = kUnknown,
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/02/2019", u"SHOP", u"5.00"}, {u"03/03/2019", u"FEE", u"-2.00"}}}},
     .expected = {{.date = u"2019-03-02", .amount = 5, .memo = u"SHOP"},
                  {.date = u"2019-03-03", .amount = -2, .memo = u"FEE"}}},

    // ---- Dates of their own, borrowed and made up
    {.name = "OpeningBalanceWithItsOwnDateIsKept",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"Opening balance", u"100.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = 100, .memo = u"Opening balance"}}},
    {.name = "OpeningBalanceWithBorrowedDateIsDropped",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"COFFEE", u"-4.00"},
                          {u"", u"Opening balance", u"100.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = -4, .memo = u"COFFEE"}}},
    {.name = "OpeningBalanceWithMadeUpDateIsDropped",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"~03/01/2019", u"Opening balance", u"100.00"}}}},
     .expected = {}},
    {.name = "CreditBalanceLineWithBorrowedDateIsKept",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"COFFEE", u"-4.00"},
                          {u"", u"Credit balance refund", u"-10.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = -4, .memo = u"COFFEE"},
                  {.date = u"2019-03-01", .amount = -10, .memo = u"Credit balance refund"}}},
    {.name = "RowWithoutDateBorrowsThePreviousRowsDateAcrossTables",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"COFFEE", u"-4.00"}}},
                {.captions = kDateDescriptionAmount, .rows = {{u"", u"TEA", u"-3.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = -4, .memo = u"COFFEE"},
                  {.date = u"2019-03-01", .amount = -3, .memo = u"TEA"}}},
    {.name = "RowWithoutAnyDateIsDropped",
     .tables = {{.captions = kDateDescriptionAmount, .rows = {{u"", u"TEA", u"-3.00"}}}},
     .expected = {}},
    {.name = "TextlessRowWithBorrowedDateIsDropped",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"COFFEE", u"-4.00"}, {u"", u"", u"-3.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = -4, .memo = u"COFFEE"}}},
    {.name = "TextlessRowWithItsOwnDateIsKept",
     .tables = {{.captions = kDateDescriptionAmount, .rows = {{u"03/01/2019", u"", u"-3.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = -3}}},

    // ---- Rows that are no transactions
    {.name = "TotalAndNilRowsAreDropped",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/05/2019", u"Total", u"50.00"}, {u"03/05/2019", u"Nil", u"1.00"}}}},
     .expected = {}},
    {.name = "ZeroAmountRowIsDropped",
     .tables = {{.captions = kDateDescriptionAmount, .rows = {{u"03/05/2019", u"NOTE", u"0.00"}}}},
     .expected = {}},
    {.name = "SummaryLineWithBothAmountsIsDropped",
     .tables = {{.captions = {u"Date", u"Description", u"Withdrawals", u"Deposits"},
                 .rows = {{u"03/05/2019", u"TOTAL OF ITEMS", u"10.00", u"30.00"},
                          {u"03/06/2019", u"SHOP", u"10.00", u"30.00"}}}},
     .expected = {{.date = u"2019-03-06", .amount = 20, .memo = u"SHOP"}}},
    {.name = "RepeatedRowOfAnUntitledTableIsDropped",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/05/2019", u"SHOP", u"-9.00"}, {u"03/05/2019", u"SHOP", u"-9.00"}}}},
     .expected = {{.date = u"2019-03-05", .amount = -9, .memo = u"SHOP"}}},
    {.name = "RepeatedRowOfASummarySectionIsDropped",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/05/2019", u"SHOP", u"-9.00"}, {u"03/05/2019", u"SHOP", u"-9.00"}},
                 .headerText = u"Summary of Automatic Deductions"}},
     .expected = {{.date = u"2019-03-05", .amount = -9, .memo = u"SHOP"}}},
    {.name = "RepeatedRowOfATitledTableIsKept",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/05/2019", u"SHOP", u"-9.00"}, {u"03/05/2019", u"SHOP", u"-9.00"}},
                 .headerText = u"ACCOUNT ACTIVITY"}},
     .expected = {{.date = u"2019-03-05", .amount = -9, .memo = u"SHOP"},
                  {.date = u"2019-03-05", .amount = -9, .memo = u"SHOP"}}},
    {.name = "RepeatedRowOfASummarySectionOfRatesIsKept",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/05/2019", u"SHOP", u"-9.00"}, {u"03/05/2019", u"SHOP", u"-9.00"}},
                 .headerText = u"SUMMARY OF YOUR RATES"}},
     .expected = {{.date = u"2019-03-05", .amount = -9, .memo = u"SHOP"},
                  {.date = u"2019-03-05", .amount = -9, .memo = u"SHOP"}}},
    {.name = "SkippedTableGivesNothing",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/05/2019", u"SHOP", u"-9.00"}},
                 .skip = true}},
     .expected = {}},

    // ---- Continuation rows
    {.name = "ContinuationRowExtendsTheMemoOnce",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"AMAZON", u"-20.00"},
                          {u"", u"MKTPLACE SEATTLE", u""},
                          {u"", u"ORDER 55", u""},
                          {u"03/02/2019", u"TEA", u"-3.00"}}}},
     .expected = {{.date = u"2019-03-01", .amount = -20, .memo = u"AMAZON MKTPLACE SEATTLE"},
                  {.date = u"2019-03-02", .amount = -3, .memo = u"TEA"}}},
    {.name = "ContinuationRowDoesNotReachIntoTheNextTable",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"03/01/2019", u"AMAZON", u"-20.00"}}},
                {.captions = kDateDescriptionAmount, .rows = {{u"", u"MKTPLACE SEATTLE", u""}}}},
     .expected = {{.date = u"2019-03-01", .amount = -20, .memo = u"AMAZON"}}},

    // ---- Statement period across a new year
    {.name = "PeriodMovesRowsIntoTheirYear",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"12/28/2019", u"SHOP", u"-9.00"}, {u"01/03/2018", u"TEA", u"-3.00"}},
                 .from = u"2018-12-01",
                 .to = u"2019-01-05"}},
     .expected = {{.date = u"2018-12-28", .amount = -9, .memo = u"SHOP"},
                  {.date = u"2019-01-03", .amount = -3, .memo = u"TEA"}}},
    {.name = "PeriodMovesLeapDayToTheLastDayOfFebruary",
     .tables = {{.captions = kDateDescriptionAmount,
                 .rows = {{u"02/29/2020", u"SHOP", u"-9.00"}},
                 .from = u"2018-12-20",
                 .to = u"2019-02-28"}},
     .expected = {{.date = u"2019-02-28", .amount = -9, .memo = u"SHOP"}}},
    {.name = "WithoutPeriodDatesStay",
     .tables = {{.captions = kDateDescriptionAmount, .rows = {{u"12/28/2019", u"SHOP", u"-9.00"}}}},
     .expected = {{.date = u"2019-12-28", .amount = -9, .memo = u"SHOP"}}},

    // ---- Repeated columns: up to three transactions a row
    {.name = "RepeatedColumnsGiveThreeTransactionsARow",
     .tables = {{.captions = {u"Date", u"Description", u"Amount", u"Date #2", u"Description #2",
                              u"Amount #2", u"Date #3", u"Description #3", u"Amount #3"},
                 .rows = {{u"01/02/2019", u"COFFEE", u"-4.00", u"01/03/2019", u"TEA", u"-3.00",
                           u"01/04/2019", u"CHECK 12", u"-9.00"},
                          {u"01/05/2019", u"BREAD", u"-2.00", u"01/06/2019", u"MILK", u"-1.00"}}}},
     .expected = {{.date = u"2019-01-02", .amount = -4, .memo = u"COFFEE"},
                  {.date = u"2019-01-03", .amount = -3, .memo = u"TEA"},
                  {.date = u"2019-01-04", .amount = -9, .memo = u"CHECK 12", .check = u"12"},
                  {.date = u"2019-01-05", .amount = -2, .memo = u"BREAD"},
                  {.date = u"2019-01-06", .amount = -1, .memo = u"MILK"}}},
    {.name = "RepeatedColumnsOfMoneyOutTableAreNegative",
     .tables = {{.captions = {u"Date", u"Description", u"Amount", u"Date #2", u"Description #2",
                              u"Amount #2"},
                 .rows = {{u"01/02/2019", u"COFFEE", u"4.00", u"01/03/2019", u"TEA", u"3.00"}},
                 .debits = true}},
     .expected = {{.date = u"2019-01-02", .amount = -4, .memo = u"COFFEE"},
                  {.date = u"2019-01-03", .amount = -3, .memo = u"TEA"}}},
    {.name = "RepeatedColumnsWithoutDateGiveNoTransaction",
     .tables = {{.captions = {u"Date", u"Description", u"Amount", u"Date #2", u"Description #2",
                              u"Amount #2"},
                 .rows = {{u"01/02/2019", u"COFFEE", u"-4.00", u"", u"TEA", u"-3.00"}}}},
     .expected = {{.date = u"2019-01-02", .amount = -4, .memo = u"COFFEE"}}},
};

class StatementOutputScenario : public StatementOutputFixture,
                                public testing::WithParamInterface<Scenario> {};

// Sets the run state, writes the tables and then checks in three steps: the number of
// transactions, each one's fields, and finally the account behind them.
TEST_P(StatementOutputScenario, WritesTheExpectedTransactions) {
    const Scenario& c = GetParam();
    m_context.run.statementType = c.statementType;
    m_context.run.bankCode = c.bankCode;
    // Declared outside the block so that the checks run after the parser and its tables are gone.
    // The transactions belong to the account and must not depend on either.
    QList<ParsedTransaction*> transactions;
    {
        PDFStatementParser parser(m_context);
        for (const TableLayout& table : c.tables)
            addTable(parser, table);
        parser.writeTransactions(transactions);
    }
    // Has to be an ASSERT: the loop indexes both lists by the same number and would run past the
    // end of the shorter expected list.
    ASSERT_EQ(transactions.size(), static_cast<qsizetype>(c.expected.size()));
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        // The check lines are shared by all transactions, so a failure needs the index to tell
        // which one it was.
        SCOPED_TRACE(testing::Message() << "transaction " << i);
        expectTransaction(*transactions[i], c.expected[static_cast<std::size_t>(i)]);
    }
    expectAccountHoldsOnly(m_context.accounts, transactions);
}

INSTANTIATE_TEST_SUITE_P(Tables, StatementOutputScenario, testing::ValuesIn(kScenarios),
                         caseName<Scenario>);

// ---------------------------------------------------------------------------------------------
// Run-wide behaviour

class StatementOutput : public StatementOutputFixture {};

// The parser is given no account, so its output has to go to the one labelled "Default", the same
// label expectAccountHoldsOnly looks up. The null check on the account comes first because the
// label is read through that pointer.
TEST_F(StatementOutput, TransactionsBelongToTheDefaultAccount) {
    PDFStatementParser parser(m_context);
    addTable(parser,
             {.captions = kDateDescriptionAmount, .rows = {{u"03/02/2019", u"SHOP", u"-5.00"}}});
    QList<ParsedTransaction*> transactions;
    parser.writeTransactions(transactions);
    ASSERT_EQ(transactions.size(), 1);
    ASSERT_NE(transactions[0]->account(), nullptr);
    EXPECT_EQ(transactions[0]->account()->accountLabel(), QStringLiteral("Default"));
    EXPECT_TRUE(transactions[0]->fileName().isEmpty());
}

// The list starts with a transaction equal to the table's first row in date, amount and memo. That
// row must be dropped as a repeat and only TEA appended, so repeats are looked for in the caller's
// list too, not just among the rows of this call.
TEST_F(StatementOutput, AppendsToTheGivenListAndSkipsWhatItAlreadyHolds) {
    double sameDay = 0;
    // Reads the date from the same text and with the same date settings as the table cell, so that
    // the two days can match. If the conversion failed, the test would compare against day 0,
    // hence the ASSERT.
    ASSERT_TRUE(DateHelper::convertDate(m_context.dates, QStringLiteral("03/02/2019"), sameDay, 0));
    // Created in the "Default" account, where the parser puts its own output. The final account
    // check therefore expects this transaction first and TEA after it.
    ParsedTransaction* earlier =
        ParsedTransaction::create(m_context.accounts, QStringLiteral("Default"), QString());
    earlier->setDate(sameDay);
    earlier->setAmount(-5);
    earlier->setRawMemo(QStringLiteral("SHOP"));
    QList<ParsedTransaction*> transactions{earlier};
    PDFStatementParser parser(m_context);
    addTable(parser,
             {.captions = kDateDescriptionAmount,
              .rows = {{u"03/02/2019", u"SHOP", u"-5.00"}, {u"03/03/2019", u"TEA", u"-2.00"}}});
    parser.writeTransactions(transactions);
    ASSERT_EQ(transactions.size(), 2);
    // The very same object must remain; replacing it with an equal new one would fail.
    EXPECT_EQ(transactions[0], earlier);
    EXPECT_EQ(transactions[1]->rawMemo(), QStringLiteral("TEA"));
    expectAccountHoldsOnly(m_context.accounts, transactions);
}

// Two parsers share the context and the list. The second one's only row has no date and must be
// dropped, although the first call ended on 03/02/2019. Within a single call that date would be
// borrowed, even across tables.
TEST_F(StatementOutput, PreviousDateDoesNotOutliveOneCall) {
    QList<ParsedTransaction*> transactions;
    PDFStatementParser first(m_context);
    addTable(first,
             {.captions = kDateDescriptionAmount, .rows = {{u"03/02/2019", u"SHOP", u"-5.00"}}});
    first.writeTransactions(transactions);
    PDFStatementParser second(m_context);
    addTable(second, {.captions = kDateDescriptionAmount, .rows = {{u"", u"TEA", u"-2.00"}}});
    second.writeTransactions(transactions);
    ASSERT_EQ(transactions.size(), 1);
    EXPECT_EQ(transactions[0]->rawMemo(), QStringLiteral("SHOP"));
    expectAccountHoldsOnly(m_context.accounts, transactions);
}

// 05/04/2019 is valid both ways: 4 May by the preferred format, 5 April by the confirmed one. The
// confirmed order has to win, so the expected day is 5 April.
TEST_F(StatementOutput, CellDatesFollowTheConfirmedDayMonthOrder) {
    DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("m/d/y"));
    DateHelper::setConfirmedDateFormat(m_context.dates, QStringLiteral("d/m/y"));
    PDFStatementParser parser(m_context);
    addTable(parser,
             {.captions = kDateDescriptionAmount, .rows = {{u"05/04/2019", u"SHOP", u"-5.00"}}});
    QList<ParsedTransaction*> transactions;
    parser.writeTransactions(transactions);
    ASSERT_EQ(transactions.size(), 1);
    EXPECT_EQ(dateOf(*transactions[0]), QDate(2019, 4, 5));
    EXPECT_EQ(DateHelper::getDateFormatIndex(m_context.dates,
                                             DateHelper::preferredDateFormat(m_context.dates)),
              1);
}

// Beyond giving no output, a skipped table must write exactly one trace line and must not cause
// the default account to be created.
TEST_F(StatementOutput, SkippedTableOnlyLeavesATrace) {
    QStringList lines;
    // Set before the parser is built. The callback writes into a local list by reference, so it
    // may only be called while this test's variables exist.
    m_context.trace = [&lines](const QString& line) { lines.append(line); };
    PDFStatementParser parser(m_context);
    addTable(parser, {.captions = kDateDescriptionAmount,
                      .rows = {{u"03/05/2019", u"SHOP", u"-9.00"}},
                      .skip = true});
    QList<ParsedTransaction*> transactions;
    parser.writeTransactions(transactions);
    // The context belongs to the fixture and outlives the local list, so the callback is removed
    // before the list goes away.
    m_context.trace = {};
    EXPECT_TRUE(transactions.isEmpty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("skip")));
    EXPECT_EQ(m_context.accounts.findByLabel(QStringLiteral("Default")), nullptr);
}

// The first row ends before the balance, which then reads as 0. The second has only a date and the
// third no cells at all; neither has an amount, so neither gives a transaction. Reading a column
// must therefore allow for a row that ends before it.
TEST_F(StatementOutput, RowsShorterThanTheHeaderLackTheirLastCells) {
    PDFStatementParser parser(m_context);
    addTable(parser, {.captions = {u"Date", u"Description", u"Amount", u"Balance"},
                      .rows = {{u"03/02/2019", u"SHOP", u"-5.00"}, {u"03/03/2019"}, {}}});
    QList<ParsedTransaction*> transactions;
    parser.writeTransactions(transactions);
    ASSERT_EQ(transactions.size(), 1);
    EXPECT_DOUBLE_EQ(transactions[0]->amount(), -5);
    EXPECT_DOUBLE_EQ(transactions[0]->balance(), 0);
    expectAccountHoldsOnly(m_context.accounts, transactions);
}

} // namespace

namespace {

// A cell assigned to a caption is read under that caption even where the row's order differs
// from the header's (captions printed over several rows sort differently from the cells).
TEST_F(StatementOutput, CellsAreReadUnderTheCaptionTheyWereAssignedTo) {
    // By position, SHOP would fall under Date and 03/02/2019 under Description. The assignments
    // below cross the first two cells over, and the result must follow them.
    PDFStatementParser parser(m_context);
    addTable(parser, {.captions = {u"Date", u"Description", u"Amount"},
                      .rows = {{u"SHOP", u"03/02/2019", u"-5.00"}}});
    // The links can only be set after addTable has built the cells, and they must be in place
    // before writeTransactions reads them.
    CompleteTable& table = *parser.completeTables.back();
    Line& row = *table.lines.front();
    // Cell 0, SHOP, goes to caption 1, Description, and cell 1, the date, to caption 0. The amount
    // is linked to its own caption as well, so that the whole row is assigned.
    row.texts[0]->headerElement = table.header.texts[1];
    row.texts[1]->headerElement = table.header.texts[0];
    row.texts[2]->headerElement = table.header.texts[2];
    QList<ParsedTransaction*> transactions;
    parser.writeTransactions(transactions);
    ASSERT_EQ(transactions.size(), 1);
    expectTransaction(*transactions[0], {.date = u"2019-03-02", .amount = -5, .memo = u"SHOP"});
}

} // namespace
