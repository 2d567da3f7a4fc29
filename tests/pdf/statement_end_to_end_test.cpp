// Whole statements written as PDF files by the test, read with both engines: the exact
// transactions must come out.

#include "conversion_context.h"
#include "date_helper.h"
#include "day_number.h"
#include "mini_pdf.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "pdf_extractor.h"
#include "pdf_statement_parser.h"
#include "qt_printers.h"
#include "regional.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace kelvrik;

namespace {

// Writes made-up bank and card statements as PDF files, reads them with both engines and compares
// the transactions one by one, in order. A builder returns the placed texts of its pages together
// with the transactions they must give; cases() pairs it with the two engines, and toPdf draws the
// texts. The test then parses the written file and extracts its pages once more, so that the place
// recorded for an amount can be held against the raw text. The fixture has to set region, year and
// clock before anything is read.
struct Text {
    double x;
    // Grows upwards, as PDF coordinates do: the builders start near 760 and go down.
    double y;
    const char* text;
};

// Amounts are signed from the holder's side, on cards too: a purchase is negative, a payment to
// the card positive.
struct Transaction {
    const char* date; // ISO
    double amount;
    // A part of the memo (empty: not checked).
    const char* memo;
    // The key of the account it belongs to (nullptr: not checked).
    const char* account = nullptr;
    // The memo is exactly `memo`.
    bool wholeMemo = false;
};

struct Statement {
    // Becomes part of the test's name, so it must be unique among the builders and made of
    // letters, digits or underscores.
    const char* name;
    int year; // "Set year if missing:"; 0: left alone, as for a download
    std::vector<std::vector<Text>> pages;
    // Listed in the order of reading, not by date, because the test compares by position: in
    // bankWithSections the deposit of 16 March comes before the check of 5 March.
    std::vector<Transaction> expected;
};

// A row of cells at one height.
std::vector<Text> row(double y, std::initializer_list<std::pair<double, const char*>> cells) {
    std::vector<Text> texts;
    for (const auto& [x, text] : cells)
        texts.push_back({x, y, text});
    return texts;
}

void append(std::vector<Text>& page, const std::vector<Text>& texts) {
    page.insert(page.end(), texts.begin(), texts.end());
}

// Columns of the tables below, in points.
constexpr double kDate = 50;
constexpr double kDescription = 110;
constexpr double kAmount = 430;

// The amounts carry no sign, so the section titles have to give it: rows under DEPOSITS AND
// ADDITIONS are positive, those under CHECKS PAID and WITHDRAWALS negative. The totals that close
// the sections, 3,000.00, 225.25 and 254.10, are the sums of their rows and must not come out as
// transactions.
Statement bankWithSections() {
    std::vector<Text> page;
    append(page, row(750, {{50, "Springfield Savings Bank"}}));
    append(page, row(735, {{50, "Checking account statement"}}));
    append(page, row(720, {{50, "Statement period 03/01/2020 through 03/31/2020"}}));
    append(page, row(680, {{50, "DEPOSITS AND ADDITIONS"}}));
    append(page, row(665, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    append(
        page,
        row(650, {{kDate, "03/02"}, {kDescription, "Payroll ACME CORP"}, {kAmount, "1,500.00"}}));
    append(
        page,
        row(636, {{kDate, "03/16"}, {kDescription, "Payroll ACME CORP"}, {kAmount, "1,500.00"}}));
    append(page,
           row(620, {{kDescription, "Total Deposits and Additions"}, {kAmount, "$3,000.00"}}));
    append(page, row(590, {{50, "CHECKS PAID"}}));
    // The columns change their meaning here: the number stands where the other tables have the
    // date. A reader that kept the columns of the section above would look for a date in 1021;
    // instead it has to end up in the memo as Check #1021.
    append(page, row(575, {{kDate, "NUMBER"}, {kDescription, "DATE PAID"}, {kAmount, "AMOUNT"}}));
    append(page, row(560, {{kDate, "1021"}, {kDescription, "03/05"}, {kAmount, "150.00"}}));
    append(page, row(546, {{kDate, "1022"}, {kDescription, "03/12"}, {kAmount, "75.25"}}));
    append(page, row(530, {{kDescription, "Total Checks Paid"}, {kAmount, "$225.25"}}));
    append(page, row(500, {{50, "WITHDRAWALS"}}));
    append(page, row(485, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    append(page, row(470, {{kDate, "03/07"},
                           {kDescription, "Card purchase CORNER GROCER"},
                           {kAmount, "54.10"}}));
    append(page, row(456, {{kDate, "03/20"},
                           {kDescription, "Online transfer to savings"},
                           {kAmount, "200.00"}}));
    append(page, row(440, {{kDescription, "Total Withdrawals"}, {kAmount, "$254.10"}}));
    return {"BankWithSections",
            2020,
            {page},
            {{"2020-03-02", 1500.00, "Payroll ACME CORP"},
             {"2020-03-16", 1500.00, "Payroll ACME CORP"},
             {"2020-03-05", -150.00, "Check #1021"},
             {"2020-03-12", -75.25, "Check #1022"},
             {"2020-03-07", -54.10, "CORNER GROCER"},
             {"2020-03-20", -200.00, "transfer to savings"}}};
}

// The card prints purchases without a sign and the payment as -250.00. The reader has to turn both
// round, so 4.50 becomes -4.50 and -250.00 becomes 250.00.
Statement creditCardSignedAmounts() {
    std::vector<Text> page;
    append(page, row(750, {{50, "Example Rewards Credit Card"}}));
    append(page, row(735, {{50, "Statement closing 04/05/2021"}}));
    append(page, row(690, {{50, "TRANSACTIONS"}}));
    append(page,
           row(675, {{kDate, "Trans Date"}, {kDescription, "Description"}, {kAmount, "Amount"}}));
    append(page,
           row(660,
               {{kDate, "03/08"}, {kDescription, "COFFEE HOUSE PORTLAND OR"}, {kAmount, "4.50"}}));
    append(page,
           row(646, {{kDate, "03/12"}, {kDescription, "PAYMENT THANK YOU"}, {kAmount, "-250.00"}}));
    append(page,
           row(632,
               {{kDate, "03/21"}, {kDescription, "BOOK STORE 1123 SALEM OR"}, {kAmount, "31.99"}}));
    return {"CreditCardSignedAmounts",
            2021,
            {page},
            {{"2021-03-08", -4.50, "COFFEE HOUSE"},
             {"2021-03-12", 250.00, "PAYMENT THANK YOU"},
             {"2021-03-21", -31.99, "BOOK STORE"}}};
}

// The column gives the sign: 45.00 at 340 belongs to Withdrawals at 330, 1,200.00 at 415 to
// Deposits at 410. What stands at 495 is the running balance and must not be taken for the amount;
// it follows the rows, 955.00 + 1,200.00 = 2,155.00.
Statement separateColumnsWrapped() {
    std::vector<Text> page;
    append(page, row(750, {{50, "Riverside Credit Union"}}));
    append(page, row(735, {{50, "Everyday Checking"}}));
    append(page, row(690, {{50, "Date"},
                           {100, "Description"},
                           {330, "Withdrawals"},
                           {410, "Deposits"},
                           {490, "Balance"}}));
    append(
        page,
        row(675,
            {{50, "05/03"}, {100, "POS PURCHASE GREEN GROCERY"}, {340, "45.00"}, {495, "955.00"}}));
    // Without date or amount, this line continues the description above it. The expected memo is
    // taken from such a line, so the case fails if it is dropped.
    append(page, row(664, {{100, "STORE 123 SPRINGFIELD"}}));
    append(
        page,
        row(650,
            {{50, "05/05"}, {100, "DIRECT DEPOSIT ACME"}, {415, "1,200.00"}, {495, "2,155.00"}}));
    append(page, row(639, {{100, "PAYROLL MAY"}}));
    append(page,
           row(625, {{50, "05/09"}, {100, "ATM WITHDRAWAL"}, {340, "60.00"}, {495, "2,095.00"}}));
    return {"SeparateColumnsWrapped",
            2022,
            {page},
            {{"2022-05-03", -45.00, "STORE 123 SPRINGFIELD"},
             {"2022-05-05", 1200.00, "PAYROLL MAY"},
             {"2022-05-09", -60.00, "ATM WITHDRAWAL"}}};
}

// The year set is 2020, yet the December rows must come out in 2019: the period runs from
// 12/15/2019 to 01/14/2020, and 20 December falls inside it only in 2019, 5 January only in 2020.
Statement periodAcrossNewYear() {
    std::vector<Text> page;
    append(page, row(750, {{50, "Lakeside Bank"}}));
    append(page, row(735, {{50, "Checking statement"}}));
    append(page,
           row(720,
               {{50, "Statement period"}, {150, "12/15/2019"}, {210, "to"}, {230, "01/14/2020"}}));
    append(page, row(680, {{kDate, "DATE"},
                           {kDescription, "DESCRIPTION"},
                           {kAmount, "AMOUNT"},
                           {500, "BALANCE"}}));
    append(page, row(665, {{kDate, "12/20"},
                           {kDescription, "Holiday market"},
                           {kAmount, "-80.00"},
                           {500, "920.00"}}));
    append(page, row(651, {{kDate, "12/31"},
                           {kDescription, "Interest paid"},
                           {kAmount, "1.25"},
                           {500, "921.25"}}));
    append(page, row(637, {{kDate, "01/05"},
                           {kDescription, "Rent January"},
                           {kAmount, "-700.00"},
                           {500, "221.25"}}));
    return {"PeriodAcrossNewYear",
            2020,
            {page},
            {{"2019-12-20", -80.00, "Holiday market"},
             {"2019-12-31", 1.25, "Interest paid"},
             {"2020-01-05", -700.00, "Rent January"}}};
}

// Sections without column captions, each closed by its total; the next title stands right under
// the total's amount.
Statement sectionsUnderTotals() {
    // With no captions to go by, a row is known by its date on the left and its amount on the
    // right. The titles set the sign, and WITHDRAWALS has to be seen as a title although it
    // follows right after a total; otherwise 250.00 and 343.71 would count as deposits.
    std::vector<Text> page;
    append(page, row(750, {{50, "Lakeside Bank"}}));
    append(page, row(735, {{50, "Business checking"}}));
    append(page, row(690, {{247, "DEPOSITS & CREDITS"}}));
    append(page, row(675, {{kDate, "12/02"}, {95, "Merchant deposit"}, {530, "107.14"}}));
    append(page, row(661, {{kDate, "12/03"}, {95, "Card settlement"}, {535, "17.99"}}));
    append(page, row(640, {{367, "Total Deposits & Credits"}, {508, "$125.13"}}));
    append(page, row(610, {{264, "WITHDRAWALS"}}));
    append(page, row(595, {{kDate, "12/02"}, {95, "Payroll service"}, {530, "250.00"}}));
    append(page, row(581, {{kDate, "12/04"}, {95, "Supplies"}, {530, "343.71"}}));
    append(page, row(560, {{367, "Total Withdrawals"}, {508, "$593.71"}}));
    return {"SectionsUnderTotals",
            2024,
            {page},
            {{"2024-12-02", 107.14, "Merchant deposit"},
             {"2024-12-03", 17.99, "Card settlement"},
             {"2024-12-02", -250.00, "Payroll service"},
             {"2024-12-04", -343.71, "Supplies"}}};
}

// Checks listed in three column groups side by side, with marks after numbers that follow a gap
// in the sequence: every check is a transaction of its own.
Statement checkGridInThreeGroups() {
    // One printed line holds up to three checks, and they are expected across the line before the
    // next one: 1001, 1004, 1006, then 1002 and 1005. Their amounts add up to the printed total of
    // 547.59, which is itself no check.
    std::vector<Text> page;
    append(page, row(750, {{50, "Lakeside Bank"}}));
    append(page, row(735, {{50, "Business checking"}}));
    append(page, row(690, {{50, "CHECKS"}}));
    append(page, row(675, {{50, "Number"},
                           {110, "Date"},
                           {170, "Amount"},
                           {230, "Number"},
                           {290, "Date"},
                           {350, "Amount"},
                           {410, "Number"},
                           {470, "Date"},
                           {530, "Amount"}}));
    append(page, row(660, {{50, "1001"},
                           {110, "05/02"},
                           {170, "120.00"},
                           {230, "1004*"},
                           {290, "05/09"},
                           {350, "75.50"},
                           {410, "1006"},
                           {470, "05/15"},
                           {530, "9.99"}}));
    append(page, row(646, {{50, "1002"},
                           {110, "05/03"},
                           {170, "42.10"},
                           {230, "1005"},
                           {290, "05/11"},
                           {350, "300.00"}}));
    append(page, row(625, {{50, "Total Checks"}, {530, "$547.59"}}));
    return {"CheckGridInThreeGroups",
            2023,
            {page},
            {{"2023-05-02", -120.00, "Check #1001"},
             {"2023-05-09", -75.50, "Check #1004"},
             {"2023-05-15", -9.99, "Check #1006"},
             {"2023-05-03", -42.10, "Check #1002"},
             {"2023-05-11", -300.00, "Check #1005"}}};
}

// An account summary above the table, a fee box beside it, and the period heading of the next
// page under the still open table: none of them is a transaction.
Statement summaryBoxesAndPageHeadings() {
    // No year is set; it comes from the heading at the top of both pages. The summary agrees with
    // the rows: 2,000.00 + 310.00 is 2,310.00, 400.00 + 12.60 is 412.60, and 1,000.00 + 2,310.00 -
    // 412.60 is 2,897.40. Its lines would count the same money twice if they were read as rows.
    std::vector<std::vector<Text>> pages(2);
    for (std::vector<Text>& page : pages)
        append(page, row(760, {{330, "March 1, 2022 through March 31, 2022"}}));
    append(pages[0], row(740, {{50, "Lakeside Bank"}}));
    append(pages[0], row(710, {{50, "ACCOUNT SUMMARY"}}));
    append(pages[0], row(696, {{50, "Beginning Balance"}, {250, "$1,000.00"}}));
    append(pages[0], row(682, {{50, "3 Deposits/Credits"}, {250, "$2,310.00"}}));
    append(pages[0], row(668, {{50, "2 Withdrawals/Debits"}, {250, "$412.60"}}));
    // A date and an amount on one line, but the date stands inside the caption and not in a date
    // column, so this is a balance.
    append(pages[0], row(654, {{50, "Closing balance as of 3/31"}, {250, "$2,897.40"}}));
    append(pages[0], row(620, {{50, "TRANSACTION DETAIL"}}));
    append(pages[0], row(605, {{kDate, "DATE"},
                               {kDescription, "DESCRIPTION"},
                               {kAmount, "AMOUNT"},
                               {500, "BALANCE"}}));
    append(pages[0], row(590, {{kDate, "03/02"},
                               {kDescription, "Payroll ACME"},
                               {kAmount, "2,000.00"},
                               {500, "3,000.00"}}));
    append(pages[0], row(576, {{kDate, "03/07"},
                               {kDescription, "Rent March"},
                               {kAmount, "-400.00"},
                               {500, "2,600.00"}}));
    // The amount stands at 500, in line with the balance column of the open table, but the line
    // has no date.
    append(pages[0], row(520, {{330, "Monthly maintenance fee"}, {500, "$12.00"}}));
    append(pages[0], row(506, {{330, "Average ledger balance"}, {500, "$1,500.00"}}));
    // The second page repeats no captions, so the columns found on the first one must still hold
    // here: 310.00 is the amount and 2,910.00 the balance.
    append(pages[1], row(720, {{kDate, "03/15"},
                               {kDescription, "Card refund"},
                               {kAmount, "310.00"},
                               {500, "2,910.00"}}));
    append(pages[1], row(706, {{kDate, "03/31"},
                               {kDescription, "Service fee"},
                               {kAmount, "-12.60"},
                               {500, "2,897.40"}}));
    append(pages[1], row(680, {{kDescription, "Ending balance"}, {500, "2,897.40"}}));
    return {"SummaryBoxesAndPageHeadings",
            0,
            pages,
            {{"2022-03-02", 2000.00, "Payroll ACME"},
             {"2022-03-07", -400.00, "Rent March"},
             {"2022-03-15", 310.00, "Card refund"},
             {"2022-03-31", -12.60, "Service fee"}}};
}

// A total under the rows has no date of its own and is no transaction; a shop whose name starts
// with the same word, on a dated row, is one.
Statement totalLineUnderTheRows() {
    // The word TOTAL cannot decide alone: TOTAL WINE & MORE has a date and stays, TOTAL AMOUNT DUE
    // has none and goes. Its 49.20 is the sum of the rows, 45.00 + 4.20.
    std::vector<Text> page;
    append(page, row(750, {{50, "Example Rewards Credit Card"}}));
    append(page, row(690, {{50, "TRANSACTIONS"}}));
    append(page,
           row(675, {{kDate, "Trans Date"}, {kDescription, "Description"}, {kAmount, "Amount"}}));
    append(page,
           row(660, {{kDate, "07/03"}, {kDescription, "TOTAL WINE & MORE"}, {kAmount, "45.00"}}));
    append(page, row(646, {{kDate, "07/05"}, {kDescription, "CORNER COFFEE"}, {kAmount, "4.20"}}));
    append(page, row(630, {{kDescription, "TOTAL AMOUNT DUE"}, {kAmount, "49.20"}}));
    return {"TotalLineUnderTheRows",
            2023,
            {page},
            {{"2023-07-03", -45.00, "TOTAL WINE"}, {"2023-07-05", -4.20, "CORNER COFFEE"}}};
}

// A checking and a savings account in one statement, each with its number and its own table; a
// row that names another account number is no switch.
Statement checkingAndSavings() {
    // The masked number above a table gives its rows their account, keyed by the last four digits.
    // Both accounts have a row of 100.00 on 9 April with opposite signs; they are the two ends of
    // one transfer and must both be kept.
    std::vector<Text> page;
    append(page,
           row(760, {{50, "Lakeside Bank"}, {330, "Statement period 04/01/2022 - 04/30/2022"}}));
    append(page, row(720, {{50, "CHECKING ACCOUNT"}, {330, "Account Number: XXXXXX1111"}}));
    append(page, row(690, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    append(page, row(675, {{kDate, "04/04"}, {kDescription, "Payroll ACME"}, {kAmount, "900.00"}}));
    // This line stands inside the table, so the 2222 in its description must not move it to the
    // savings account; it stays with 1111.
    append(page, row(661, {{kDate, "04/09"},
                           {kDescription, "Transfer to account no. 2222"},
                           {kAmount, "-100.00"}}));
    append(page, row(620, {{50, "SAVINGS ACCOUNT"}, {330, "Account Number: XXXXXX2222"}}));
    append(page, row(590, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    append(page,
           row(575,
               {{kDate, "04/09"}, {kDescription, "Transfer from checking"}, {kAmount, "100.00"}}));
    append(page, row(561, {{kDate, "04/30"}, {kDescription, "Interest paid"}, {kAmount, "0.35"}}));
    return {"CheckingAndSavings",
            0,
            {page},
            {{"2022-04-04", 900.00, "Payroll ACME", "1111"},
             {"2022-04-09", -100.00, "Transfer to account", "1111"},
             {"2022-04-09", 100.00, "Transfer from checking", "2222"},
             {"2022-04-30", 0.35, "Interest paid", "2222"}}};
}

// A card statement with payments and purchases in sections of their own, unsigned amounts, a
// transaction and a posting date on every row.
Statement cardSectionsWithTwoDates() {
    // The transaction date is expected, not the posting date beside it: GROCERY MART comes out on
    // 6 January, not on 8 January. PAYMENTS AND OTHER CREDITS makes 500.00 positive, and PURCHASES
    // makes 82.15 and 41.00 negative. The closing date supplies the year 2024.
    std::vector<Text> page;
    append(page, row(760, {{50, "Example Bank Platinum Card"}}));
    append(page, row(745, {{50, "Statement Closing Date 02/05/2024"}}));
    append(page, row(700, {{50, "PAYMENTS AND OTHER CREDITS"}}));
    append(
        page,
        row(685, {{50, "Trans Date"}, {100, "Post Date"}, {160, "Description"}, {460, "Amount"}}));
    append(page,
           row(670, {{50, "01/12"}, {100, "01/12"}, {160, "PAYMENT THANK YOU"}, {460, "500.00"}}));
    append(page, row(650, {{50, "PURCHASES"}}));
    append(
        page,
        row(635, {{50, "Trans Date"}, {100, "Post Date"}, {160, "Description"}, {460, "Amount"}}));
    append(page,
           row(620, {{50, "01/06"}, {100, "01/08"}, {160, "GROCERY MART 22"}, {460, "82.15"}}));
    append(page, row(606, {{50, "01/29"}, {100, "01/30"}, {160, "FUEL STOP 7"}, {460, "41.00"}}));
    return {"CardSectionsWithTwoDates",
            0,
            {page},
            {{"2024-01-12", 500.00, "PAYMENT THANK YOU"},
             {"2024-01-06", -82.15, "GROCERY MART"},
             {"2024-01-29", -41.00, "FUEL STOP"}}};
}

// Debit and credit columns with a running balance marked CR, dates in day-month-year words.
Statement debitCreditBalanceColumns() {
    // CR belongs to the balance alone and says nothing about the row: the rent is followed by
    // 1,900.00 CR and is still -1,200.00, because its amount stands in the Debit column. The
    // balance shows the same, 3,100.00 - 1,200.00 = 1,900.00.
    std::vector<Text> page;
    append(page, row(760, {{50, "Harbour Bank"}}));
    append(page, row(745, {{50, "Statement period 1 Jul 2023 to 31 Jul 2023"}}));
    append(page, row(700, {{50, "Date"},
                           {110, "Transaction details"},
                           {330, "Debit"},
                           {400, "Credit"},
                           {480, "Balance"}}));
    append(
        page,
        row(685,
            {{50, "03 Jul"}, {110, "Salary ACME PTY"}, {400, "2,500.00"}, {480, "3,100.00 CR"}}));
    append(
        page,
        row(671, {{50, "10 Jul"}, {110, "Rent payment"}, {330, "1,200.00"}, {480, "1,900.00 CR"}}));
    append(page,
           row(657, {{50, "28 Jul"}, {110, "Account fee"}, {330, "5.00"}, {480, "1,895.00 CR"}}));
    return {"DebitCreditBalanceColumns",
            0,
            {page},
            {{"2023-07-03", 2500.00, "Salary ACME"},
             {"2023-07-10", -1200.00, "Rent payment"},
             {"2023-07-28", -5.00, "Account fee"}}};
}

// A statement written the continental way: day.month dates, decimal commas, a signed column.
Statement decimalCommaStatement() {
    // The fixture sets US English, so the form of numbers and dates has to be learned from the
    // page. 2.500,00 must be read as 2500.00, and 03.07. as 3 July rather than 7 March; 28.07. and
    // the period's 31.07.2023 can only have the day first.
    std::vector<Text> page;
    append(page, row(760, {{50, "Stadtbank"}}));
    append(page, row(745, {{50, "Zeitraum 01.07.2023 - 31.07.2023"}}));
    append(page, row(700, {{50, "Datum"}, {110, "Buchungstext"}, {450, "Betrag"}}));
    append(page, row(685, {{50, "03.07."}, {110, "Gehalt ACME GmbH"}, {450, "2.500,00"}}));
    append(page, row(671, {{50, "10.07."}, {110, "Miete Juli"}, {450, "-1.200,00"}}));
    append(page, row(657, {{50, "28.07."}, {110, "Kontogebuehr"}, {450, "-45,10"}}));
    return {"DecimalCommaStatement",
            0,
            {page},
            {{"2023-07-03", 2500.00, "Gehalt ACME"},
             {"2023-07-10", -1200.00, "Miete Juli"},
             {"2023-07-28", -45.10, "Kontogebuehr"}}};
}

// A text layer made by OCR: a slash read as 1 in a date, blanks around a separator, a letter O
// in an amount. A five-digit number whose repair falls outside the period is left alone.
Statement ocrSlips() {
    std::vector<Text> page;
    append(page, row(760, {{50, "Lakeside Bank"}}));
    append(page, row(745, {{50, "Statement period 07/01/2021 - 07/31/2021"}}));
    append(page, row(700, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    // 07107 becomes 07/07 once the 1 in the middle is taken for a slash, and 7 July lies inside
    // the period.
    append(page, row(685, {{kDate, "07107"}, {kDescription, "Grocery"}, {kAmount, "-42.10"}}));
    append(page,
           row(671, {{kDate, "07 /21"}, {kDescription, "Payroll ACME"}, {kAmount, "1O5.00"}}));
    // Repaired in the same way, 12115 would be 12/15, a day far from this July, so it stays part
    // of the memo.
    append(
        page,
        row(657, {{kDate, "07/28"}, {kDescription, "Order 12115 shipped"}, {kAmount, "-12.00"}}));
    return {"OcrSlips",
            0,
            {page},
            {{"2021-07-07", -42.10, "Grocery"},
             {"2021-07-21", 105.00, "Payroll ACME"},
             {"2021-07-28", -12.00, "Order 12115"}}};
}

// Statements read without a year set: the year comes from what they print.

Statement cardStatementDateWithYearInProse() {
    // The two rows need different years. 01/03 lies shortly before the statement date of January
    // 8, 2016; 12/20 of 2016 would lie after it, so that row belongs to 2015.
    std::vector<Text> page;
    append(page, row(750, {{50, "Example Rewards Credit Card"}}));
    append(page, row(735, {{50, "Statement Date: January 8, 2016"}}));
    append(page, row(690, {{50, "TRANSACTIONS"}}));
    append(page,
           row(675, {{kDate, "Trans Date"}, {kDescription, "Description"}, {kAmount, "Amount"}}));
    append(page,
           row(660,
               {{kDate, "12/20"}, {kDescription, "HOLIDAY MARKET SALEM OR"}, {kAmount, "42.00"}}));
    append(page,
           row(646,
               {{kDate, "01/03"}, {kDescription, "BOOK STORE 1123 SALEM OR"}, {kAmount, "18.50"}}));
    // A bare year in a sentence, which must not outweigh the statement date: taken for the whole
    // statement, 2015 would put the January row a year too early. The line is no transaction
    // either.
    append(page, row(400, {{50, "Total interest paid in 2015 $12.00"}}));
    return {"CardStatementDateWithYearInProse",
            0,
            {page},
            {{"2015-12-20", -42.00, "HOLIDAY MARKET"}, {"2016-01-03", -18.50, "BOOK STORE"}}};
}

// 29 February does not exist in the clock's 2026, so the last row has a valid date only if the
// year is taken from the period.
Statement leapDayPeriod() {
    std::vector<Text> page;
    append(page, row(750, {{50, "Lakeside Bank"}}));
    append(page, row(735, {{50, "Statement period 02/01/2020 - 02/29/2020"}}));
    append(page, row(680, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    append(page, row(665, {{kDate, "02/03"}, {kDescription, "Grocery"}, {kAmount, "-30.00"}}));
    append(page, row(651, {{kDate, "02/29"}, {kDescription, "Interest paid"}, {kAmount, "0.42"}}));
    return {"LeapDayPeriod",
            0,
            {page},
            {{"2020-02-03", -30.00, "Grocery"}, {"2020-02-29", 0.42, "Interest paid"}}};
}

// The dated heading is the one place where a year is printed. Both rows, 2 and 14 March, lie
// before its 15 March and take 2018 from it, not 2026 from the clock.
Statement longDateHeadingOnEveryPage() {
    std::vector<std::vector<Text>> pages;
    for (const char* page : {"Page 1 of 2", "Page 2 of 2"}) {
        std::vector<Text> texts;
        append(texts, row(760, {{50, "Thursday, March 15th, 2018"}, {450, page}}));
        pages.push_back(texts);
    }
    append(pages[0], row(720, {{50, "Riverside Credit Union"}}));
    append(pages[0],
           row(680, {{kDate, "DATE"}, {kDescription, "DESCRIPTION"}, {kAmount, "AMOUNT"}}));
    append(pages[0],
           row(665, {{kDate, "03/02"}, {kDescription, "Payroll ACME"}, {kAmount, "900.00"}}));
    append(pages[0],
           row(651, {{kDate, "03/14"}, {kDescription, "Rent March"}, {kAmount, "-700.00"}}));
    return {"LongDateHeadingOnEveryPage",
            0,
            pages,
            {{"2018-03-02", 900.00, "Payroll ACME"}, {"2018-03-14", -700.00, "Rent March"}}};
}

// No period anywhere: a four-digit check number beside the first column is no year, so the
// rows stay in the clock's year.
Statement checkNumberIsNoYear() {
    std::vector<Text> page;
    append(page, row(750, {{50, "Lakeside Bank"}}));
    append(page, row(690, {{50, "CHECKS PAID"}}));
    append(page, row(675, {{kDate, "NUMBER"}, {kDescription, "DATE PAID"}, {kAmount, "AMOUNT"}}));
    append(page, row(660, {{kDate, "2043"}, {kDescription, "03/05"}, {kAmount, "150.00"}}));
    append(page, row(646, {{kDate, "2044"}, {kDescription, "03/12"}, {kAmount, "75.25"}}));
    // The year here repeats kTodayYear and has to change with it. Had 2043 been taken for a year,
    // the first date would be off by seventeen years.
    return {"CheckNumberIsNoYear",
            0,
            {page},
            {{"2026-03-05", -150.00, "Check #2043"}, {"2026-03-12", -75.25, "Check #2044"}}};
}

// A table whose last row stands right above the next table's captions, in another order: the
// captions are the next table's header, not the row's description.
Statement captionsOfTheNextTable() {
    // The two tables put amount and description in opposite order: 56.17 stands at 110, where the
    // first table has its description. The new captions must replace the columns in use before the
    // row under them is read.
    std::vector<Text> page;
    append(page, row(740, {{kDate, "Statement period 11-01-2024 through 11-29-2024"}}));
    append(page, row(700, {{kDate, "DATE"}, {kDescription, "TRANSACTION"}, {kAmount, "AMOUNT"}}));
    append(page,
           row(685, {{kDate, "11-01"}, {kDescription, "TELLER DEPOSIT"}, {kAmount, "700.00"}}));
    // Fourteen points below the last row, as close as a further line of it could be, so these
    // words might be joined to TELLER DEPOSIT. The exact memo expected below would then fail,
    // where a partial one would still pass.
    append(page, row(671, {{kDate, "DATE"}, {110, "AMOUNT"}, {200, "TRANSACTION DESCRIPTION"}}));
    append(page, row(657, {{kDate, "11-04"}, {110, "56.17"}, {200, "CARD REFUND"}}));
    return {"CaptionsOfTheNextTable",
            0,
            {page},
            {{"2024-11-01", 700.00, "TELLER DEPOSIT", nullptr, true},
             {"2024-11-04", 56.17, "CARD REFUND", nullptr, true}}};
}

// The clock's year while the statements above are read.
constexpr int kTodayYear = 2026;

QByteArray toPdf(const Statement& statement) {
    std::vector<MiniPdf::Page> pages;
    for (const std::vector<Text>& texts : statement.pages) {
        MiniPdf::Page page;
        for (const Text& t : texts)
            page.content += MiniPdf::text(t.x, t.y, t.text, 9);
        pages.push_back(page);
    }
    return MiniPdf::document(pages);
}

struct Case {
    Statement statement;
    int engine;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.statement.name << "/" << c.engine;
}

// GoogleTest wants unique names of letters, digits and underscores, so the slash that PrintTo
// writes cannot be used here. The engine keeps the two runs of a statement apart, as in
// LeapDayPeriodPoppler and LeapDayPeriodMuPDF.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.statement.name) + (info.param.engine == 0 ? "Poppler" : "MuPDF");
}

// A builder is tested only if it is listed here. It is called anew for each engine, so the two
// cases share no Statement.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (Statement (*make)() :
         {bankWithSections, creditCardSignedAmounts, separateColumnsWrapped, periodAcrossNewYear,
          cardStatementDateWithYearInProse, leapDayPeriod, longDateHeadingOnEveryPage,
          checkNumberIsNoYear, sectionsUnderTotals, checkGridInThreeGroups,
          summaryBoxesAndPageHeadings, totalLineUnderTheRows, checkingAndSavings,
          cardSectionsWithTwoDates, debitCreditBalanceColumns, decimalCommaStatement, ocrSlips,
          captionsOfTheNextTable}) {
        for (int engine : {0, 1})
            all.push_back({make(), engine});
    }
    return all;
}

// A row keeps where it was read: its amount's box stands over a text of its page that reads as
// that amount (unless it reads as no amount before the reader repairs it), and every box lies on
// a page of the statement.
void expectAmountBoxOverItsText(const ParsedTransaction& t,
                                const std::vector<std::unique_ptr<Page>>& pages) {
    // Stays false when the transaction has no box for its amount at all, so a row without a
    // recorded place fails too.
    bool amountFound = false;
    for (const SourceBox& source : t.sourceBoxes()) {
        const PageBox& box = source.box;
        // Checked first because the page number, counted from 1, becomes an index below. A failed
        // ASSERT leaves only this function; the test goes on with the next row.
        ASSERT_GE(box.page, 1);
        ASSERT_LE(box.page, int(pages.size()));
        const Page& page = *pages[std::size_t(box.page - 1)];
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.left + box.width, page.width);
        EXPECT_LE(box.top + box.height, page.height);
        if (source.part != SourceBox::Part::Amount)
            continue;
        // A text misprinted by a scan ("1O5.00") reads as the amount only once repaired.
        for (const std::unique_ptr<TextElement>& e : page.texts) {
            // The corner has to match exactly, which relies on the same engine placing the text
            // alike when it reads the file again. Signs are ignored, as a check printed 150.00
            // comes out as -150.00, and less than half a cent is allowed for rounding. A text that
            // is no amount is accepted by its place alone.
            if (e->top == box.top && e->left == box.left &&
                (!e->isAmount() ||
                 std::fabs(std::fabs(e->amountValue()) - std::fabs(t.amount())) < 0.005))
                amountFound = true;
        }
    }
    EXPECT_TRUE(amountFound) << "no amount box over " << t.amount();
}

// Each statement is read in a conversion context of its own, with the statement's year when it
// gives one.
class StatementEndToEnd : public ::testing::TestWithParam<Case> {
protected:
    // GoogleTest makes a new fixture for each case, so a year set in m_context for one statement
    // does not reach the next. Region and clock are set without a context, so they are set anew
    // each time.
    StatementEndToEnd() {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setTodayYearForTesting(kTodayYear);
        const Statement& statement = GetParam().statement;
        // With year 0 neither call is made, and the reader has to find the year in the statement
        // or fall back on the clock.
        if (statement.year > 0) {
            DateHelper::setCurrentYear(m_context.dates, statement.year);
            DateHelper::setDefaultYear(m_context.dates, statement.year);
        }
    }
    ~StatementEndToEnd() override { DateHelper::setTodayYearForTesting(0); }

    ConversionContext m_context;
};

TEST_P(StatementEndToEnd, ReadsTheExactTransactions) {
    const Statement& statement = GetParam().statement;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(MiniPdf::writeFile(file, toPdf(statement)));

    QList<ParsedTransaction*> found;
    PDFStatementParser parser(m_context, GetParam().engine);
    ASSERT_TRUE(parser.parse(file, found, [] { return std::optional<QString>(); }));

    // The pages as the engine's text comes out, before the reader's walk.
    const std::vector<std::unique_ptr<Page>> pages =
        PDFExtractor(GetParam().engine).process(m_context, file, [] {
            return std::optional<QString>();
        });
    QStringList read;
    for (const ParsedTransaction* t : found)
        read << DayNumber::toDate(t->date()).toString(Qt::ISODate) + u' ' +
                    QString::number(t->amount(), 'f', 2) + u' ' + t->rawMemo();
    // Has to stop the test on a mismatch, since the loop indexes found by the positions of
    // expected.
    ASSERT_EQ(found.size(), qsizetype(statement.expected.size())) << read.join(u'\n').toStdString();
    for (std::size_t i = 0; i < statement.expected.size(); ++i) {
        const Transaction& want = statement.expected[i];
        const ParsedTransaction& got = *found[qsizetype(i)];
        SCOPED_TRACE(want.date);
        EXPECT_EQ(DayNumber::toDate(got.date()), QDate::fromString(want.date, Qt::ISODate));
        EXPECT_NEAR(got.amount(), want.amount, 0.001);
        if (want.wholeMemo) {
            EXPECT_EQ(got.rawMemo(), QString::fromUtf8(want.memo));
        }
        EXPECT_TRUE(got.rawMemo().contains(QString::fromUtf8(want.memo)))
            << got.rawMemo().toStdString();
        if (want.account) {
            // Ends the test before a missing account would be dereferenced below.
            ASSERT_NE(got.account(), nullptr);
            EXPECT_EQ(got.account()->accountID(), QString::fromUtf8(want.account));
        }
        expectAmountBoxOverItsText(got, pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, StatementEndToEnd, ::testing::ValuesIn(cases()), caseName);

} // namespace
