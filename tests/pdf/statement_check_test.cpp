// The statement check on pages built in memory: the balances found and the outcome.

#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "statement_check.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

// Puts pieces of text on one page in memory, makes a transaction from each row amount, and
// compares the check's outcome, difference and line with what the case expects. The page goes
// through printedBalances first; its result then enters check beside the rows and the card flag.
// Two tables run through the same parameterized test, one about balances, the other about
// summaries that print totals as well. The last test passes dated rows and a period without
// balances.
struct Piece {
    const char16_t* text;
    // Pieces with the same top make one printed line, because the test also uses top as the line
    // number. A caption and its amount share it unless the case puts the amount below, as 400 and
    // 445 do.
    int top;
    int left;
    // Cases narrow this where the gap matters: "Beginning" at 100 with width 150 ends at 250, ten
    // units before "Balance" at 260, so the two words can be joined into one caption.
    int width = 300;
};

// Filled by position, so a case that sets a late field must also spell out the ones before it: the
// cases with a text in says give false for secondAccount first. Fields left off at the end keep
// their defaults.
struct CheckCase {
    const char* name;
    std::vector<Piece> pieces;
    // Signed from the holder's side on cards too: a purchase is -150.00 and a payment 50.00,
    // although the purchase raises the printed card balance.
    std::vector<double> rows;
    bool creditCard = false;
    StatementCheck::Outcome outcome;
    // The printed closing balance less the one the rows lead to. With 1,000.00 and 300.00 read,
    // 1,234.56 - 1,300.00 gives -65.44. On a card the rows count the other way: 500.00 + 150.00 -
    // 50.00 is 600.00, and 612.30 - 600.00 gives 12.30.
    double difference = 0;
    bool secondAccount = false;     // the last row belongs to another account
    const char16_t* says = nullptr; // in the check's line
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class StatementCheckOf : public PdfTest::RegionalStateWithParam<CheckCase> {};

TEST_P(StatementCheckOf, ComparesPrintedBalancesWithTheRows) {
    const CheckCase& c = GetParam();
    std::vector<std::unique_ptr<Page>> pages;
    pages.push_back(std::make_unique<Page>());
    pages.back()->number = 1;
    pages.back()->height = 3300;
    for (const Piece& piece : c.pieces) {
        TextElement* e = addText(*pages.back(), PdfTest::text(piece.text), piece.top, piece.left,
                                 40, piece.width);
        e->lineNumber = piece.top;
    }
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedAccount* other = ParsedAccount::create(m_context.accounts);
    QList<ParsedTransaction*> rows;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const bool last = i + 1 == c.rows.size();
        rows.append(ParsedTransaction::create(c.secondAccount && last ? other : account));
        rows.back()->setAmount(c.rows[i]);
    }

    const StatementCheck::Result result =
        StatementCheck::check(StatementCheck::printedBalances(pages), rows, c.creditCard);
    EXPECT_EQ(result.outcome, c.outcome) << result.line().toStdString();
    // The tolerance is a tenth of a cent: sums such as 300.00 - 65.44 are not exact in binary,
    // while a missed row differs by a cent or more.
    EXPECT_NEAR(result.difference, c.difference, 0.001) << result.line().toStdString();
    if (c.says) {
        EXPECT_TRUE(result.line().contains(PdfTest::text(c.says))) << result.line().toStdString();
    }
}

using enum StatementCheck::Outcome;

// In the first case 1,000.00 + 300.00 - 65.44 gives the printed 1,234.56. A sum that fits does not
// earn Balanced alone: 100.00 + 5.00 + 5.00 meets 110.00, yet the rows belong to two accounts, and
// 100.00 + 10.00 meets 110.00, yet a second opening balance stands on the page. The dated captions
// must not lend their year as an amount: 2,825.37 - 89.33 is 2,736.04. The average and available
// balances are passed over for 100.00 - 10.00 = 90.00.
const CheckCase kCheckCases[] = {
    {"BalancedBankStatement",
     {{u"Beginning Balance", 300, 100},
      {u"$1,000.00", 300, 900, 150},
      {u"Ending Balance", 350, 100},
      {u"$1,234.56", 350, 900, 150}},
     {300.00, -65.44},
     false,
     Balanced},
    {"ARowMissingDiffersByItsAmount",
     {{u"Beginning Balance", 300, 100},
      {u"$1,000.00", 300, 900, 150},
      {u"Ending Balance", 350, 100},
      {u"$1,234.56", 350, 900, 150}},
     {300.00},
     false,
     Differs,
     -65.44},
    {"CardPreviousAndNewBalance",
     {{u"Previous Balance $500.00", 300, 100, 600}, {u"New Balance $612.30", 350, 100, 600}},
     {-150.00, -12.30, 50.00},
     true,
     Balanced},
    {"NoBalancesCannotBeChecked", {{u"Account summary", 300, 100}}, {10.00}, false, CannotCheck},
    {"OnlyAnOpeningBalanceCannotBeChecked",
     {{u"Opening balance", 300, 100}, {u"100.00", 300, 900, 150}},
     {10.00},
     false,
     CannotCheck},
    {"RowsOfTwoAccountsCannotBeChecked",
     {{u"Beginning Balance", 300, 100},
      {u"$100.00", 300, 900, 150},
      {u"Ending Balance", 350, 100},
      {u"$110.00", 350, 900, 150}},
     {5.00, 5.00},
     false,
     CannotCheck,
     0,
     true},
    {"TwoOpeningBalancesCannotBeChecked",
     {{u"Beginning Balance", 300, 100},
      {u"$100.00", 300, 900, 150},
      {u"Ending Balance", 350, 100},
      {u"$110.00", 350, 900, 150},
      {u"Beginning Balance", 900, 100},
      {u"$2,000.00", 900, 900, 150},
      {u"Ending Balance", 950, 100},
      {u"$2,000.00", 950, 900, 150}},
     {10.00},
     false,
     CannotCheck},
    {"CaptionWordsApartAndAmountBelow",
     {{u"Beginning", 300, 100, 150},
      {u"Balance", 300, 260, 150},
      {u"$100.00", 300, 900, 150},
      {u"BALANCE THIS STATEMENT", 400, 1900, 400},
      {u"110.00", 445, 2000, 150}},
     {10.00},
     false,
     Balanced},
    {"TheYearOfADatedCaptionIsNoBalance",
     {{u"Beginning balance on June 10, 2021", 300, 100, 700},
      {u"$2,825.37", 300, 1500, 150},
      {u"Ending balance on July 9, 2021", 350, 100, 700},
      {u"$2,736.04", 350, 1500, 150}},
     {-89.33},
     false,
     Balanced},
    {"AverageAndAvailableBalancesAreNotTheStatements",
     {{u"Average ending balance", 250, 100},
      {u"$9,999.00", 250, 900, 150},
      {u"Beginning Balance", 300, 100},
      {u"$100.00", 300, 900, 150},
      {u"Available balance", 320, 100},
      {u"$5.00", 320, 900, 150},
      {u"Ending Balance", 350, 100},
      {u"$90.00", 350, 900, 150}},
     {-10.00},
     false,
     Balanced},
};

// A summary that prints the totals of each kind beside the balances: 1,000.00 + 300.00 − 65.44 =
// 1,234.56.
std::vector<Piece> summaryWith(const std::vector<Piece>& totals) {
    // These two lines stand at 300 and 350, so added totals start at 400 to keep lines of their
    // own. The balances ask for a net change of 234.56 from the rows.
    std::vector<Piece> pieces{{u"Beginning Balance", 300, 100},
                              {u"$1,000.00", 300, 900, 150},
                              {u"Ending Balance", 350, 100},
                              {u"$1,234.56", 350, 900, 150}};
    pieces.insert(pieces.end(), totals.begin(), totals.end());
    return pieces;
}

// Defined above kTotalCases because objects at namespace scope are initialized in the order of
// their definitions, and the table copies these pieces while it is built. The totals fit the
// balances: 300.00 - 65.44 is 234.56, just as 1,234.56 - 1,000.00 is.
const std::vector<Piece> kInAndOut{{u"Deposits and other additions", 400, 100, 500},
                                   {u"300.00", 400, 900, 150},
                                   {u"Withdrawals and other subtractions", 450, 100, 600},
                                   {u"-65.44", 450, 900, 150}};

// A card's summary: 500.00 − 50.00 + 150.00 + 12.30 = 612.30.
const std::vector<Piece> kCardSummary{{u"Previous Balance", 300, 100},
                                      {u"$500.00", 300, 900, 150},
                                      {u"Payments and Other Credits", 340, 100, 500},
                                      {u"-$50.00", 340, 900, 150},
                                      {u"Purchases", 380, 100},
                                      {u"+$150.00", 380, 900, 150},
                                      {u"Fees Charged", 420, 100},
                                      {u"+$12.30", 420, 900, 150},
                                      {u"New Balance", 460, 100},
                                      {u"$612.30", 460, 900, 150}};

// Totals count only when they explain the change between the balances: 300.00 - 40.00 is 260.00,
// not 234.56, so that case rests on the balances. Totals that fit can show what the balances hide:
// 250.00 - 15.44 is also 234.56, so the difference is 0, but the deposits are 50.00 short. Item
// counts work alike: two deposits printed against one row differ, though the amounts agree. The
// card's charges are taken together, 150.00 + 12.30 = 162.30.
const CheckCase kTotalCases[] = {
    {"TotalsAgreeWithTheRows", summaryWith(kInAndOut), {300.00, -65.44}, false, Balanced},
    {"AMissingRowNamesItsSide",
     summaryWith(kInAndOut),
     {300.00},
     false,
     Differs,
     -65.44,
     false,
     u"differs by 65.44 \u2014 Withdrawals and other subtractions 65.44 printed, 0.00 read"},
    // The balances agree, but a deposit of 50.00 was read as a withdrawal's refund of it: the
    // totals show it.
    {"MissesThatCancelOutDifferOnTheTotals",
     summaryWith(kInAndOut),
     {250.00, -15.44},
     false,
     Differs,
     0,
     false,
     u"differs \u2014 Deposits and other additions 300.00 printed, 250.00 read"},
    {"SectionTotalLinesAndSummaryLinesAreOneKind",
     summaryWith({{u"Deposits and other additions", 400, 100, 500},
                  {u"300.00", 400, 900, 150},
                  {u"Withdrawals and other subtractions", 450, 100, 600},
                  {u"-65.44", 450, 900, 150},
                  {u"Total deposits and other additions", 1400, 100, 600},
                  {u"$300.00", 1400, 900, 150},
                  {u"Total withdrawals and other subtractions", 2400, 100, 700},
                  {u"-$65.44", 2400, 900, 150}}),
     {300.00, -65.44},
     false,
     Balanced},
    {"AnItemCountThatDisagreesDiffers",
     summaryWith({{u"2 Deposits/Credits", 400, 100, 500},
                  {u"300.00", 400, 900, 150},
                  {u"Checks", 450, 100, 200},
                  {u"1", 450, 600, 30},
                  {u"65.44-", 450, 900, 150}}),
     {300.00, -65.44},
     false,
     Differs,
     0,
     false,
     u"differs \u2014 Deposits/Credits 2 items printed, 1 read"},
    {"ItemCountsThatAgree",
     summaryWith({{u"Deposits: 2 items totaling", 400, 100, 500},
                  {u"300.00", 400, 900, 150},
                  {u"Checks (1)", 450, 100, 200},
                  {u"65.44-", 450, 900, 150}}),
     {100.00, 200.00, -65.44},
     false,
     Balanced},
    // A total of checks alone, the other withdrawals printed nowhere: the totals do not add up
    // with the balances, are not understood, and say nothing.
    {"TotalsThatDoNotAddUpAreLeftOut",
     summaryWith({{u"Deposits and other additions", 400, 100, 500},
                  {u"300.00", 400, 900, 150},
                  {u"Checks", 450, 100, 200},
                  {u"40.00", 450, 900, 150}}),
     {300.00, -65.44},
     false,
     Balanced},
    {"OneKindWithTwoAmountsIsLeftOut",
     summaryWith({{u"Deposits", 400, 100, 300},
                  {u"300.00", 400, 900, 150},
                  {u"Total Deposits", 1400, 100, 300},
                  {u"250.00", 1400, 900, 150},
                  {u"Withdrawals", 450, 100, 300},
                  {u"65.44", 450, 900, 150}}),
     {250.00, -15.44},
     false,
     Balanced},
    {"ACardsPaymentsPurchasesAndFees", kCardSummary, {-150.00, -12.30, 50.00}, true, Balanced},
    {"ACardsMissingFeeNamesTheCharges",
     kCardSummary,
     {-150.00, 50.00},
     true,
     Differs,
     12.30,
     false,
     u"Purchases + Fees Charged 162.30 printed, 150.00 read"},
    // Words of a heading spread over several elements; a transaction's row is no total.
    {"CaptionWordsApartAndRowsAreNoTotals",
     summaryWith({{u"DEPOSITS", 400, 100, 200},
                  {u"&", 400, 320, 30},
                  {u"CREDITS", 400, 370, 200},
                  {u"300.00", 400, 900, 150},
                  {u"WITHDRAWALS", 450, 100, 300},
                  {u"65.44", 450, 900, 150},
                  {u"03/05", 500, 100, 100},
                  {u"Service fees", 500, 250, 300},
                  {u"5.00", 500, 900, 150}}),
     {300.00, -65.44},
     false,
     Balanced},
};

INSTANTIATE_TEST_SUITE_P(Totals, StatementCheckOf, testing::ValuesIn(kTotalCases),
                         PdfTest::caseName<CheckCase>);

INSTANTIATE_TEST_SUITE_P(Statements, StatementCheckOf, testing::ValuesIn(kCheckCases),
                         PdfTest::caseName<CheckCase>);

// A row dated well outside the period is counted (and said), whatever the balances say; a late
// posting a few days after it is not.
TEST(StatementCheckPeriod, CountsRowsDatedOutsideThePeriod) {
    ConversionContext context;
    const StatementPeriod july{DayNumber::fromDate(QDate(2021, 7, 1)),
                               DayNumber::fromDate(QDate(2021, 7, 31))};
    ParsedAccount* account = ParsedAccount::create(context.accounts);
    QList<ParsedTransaction*> rows;
    // 5 July lies inside the period, 3 August three days after its end and 20 August twenty days
    // after it. The count of 1 expected below is the last of them.
    for (const QDate& date : {QDate(2021, 7, 5), QDate(2021, 8, 3), QDate(2021, 8, 20)}) {
        rows.append(ParsedTransaction::create(account));
        rows.back()->setDate(DayNumber::fromDate(date));
        rows.back()->setAmount(1.00);
    }
    // The empty first argument stands for a statement without balances, so the outcome has to be
    // CannotCheck while the rows outside the period are still counted.
    const StatementCheck::Result result = StatementCheck::check({}, rows, false, july);
    EXPECT_EQ(result.rowsOutsidePeriod, 1);
    EXPECT_EQ(result.outcome, StatementCheck::Outcome::CannotCheck);
    EXPECT_TRUE(result.line().endsWith(QStringLiteral("outside the statement period: 1")))
        << result.line().toStdString();
}

} // namespace
