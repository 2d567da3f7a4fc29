// A statement's line above the preview and on the command line: the English words, and any
// other words put together in the same order.

#include "conversion_session.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using Statement = ConversionSession::CheckedStatement;
using StatementCheck::Outcome;

// Every template marked with its own letters, so that the line shows which one was used and
// where each part went.
Statement::Wording markedWording() {
    Statement::Wording words;
    // This has to be a reference: the lines below fill words.check through it, and a copy would
    // leave the returned wording with its default check templates.
    StatementCheck::Wording& check = words.check;
    check.balanced = QStringLiteral("B[%1|%2|%3]");
    check.differsBy = QStringLiteral("DB[%1|%2]");
    check.differsInTotals = QStringLiteral("DT[%1]");
    // The places run: difference, opening, printed closing, closing that was read, rows. The
    // differs_in_the_balance case shows them as DBal[100.00|100.00|1,645.90|1,545.90|2], where the
    // first 100.00 is the difference and the second the opening balance.
    check.differsInBalance = QStringLiteral("DBal[%1|%2|%3|%4|%5]");
    check.cannotCheck = QStringLiteral("CC[%1]");
    check.noBalances = QStringLiteral("NB");
    check.severalAccounts = QStringLiteral("SA");
    // Wraps whatever text comes before it. For a PDF that is the check alone, inside F, while for
    // a bank file it is the whole line.
    check.outsidePeriod = QStringLiteral("OP[%1|%2]");
    check.itemsDiffer = QStringLiteral("IM[%1|%2|%3]");
    check.amountsDiffer = QStringLiteral("AM[%1|%2|%3]");
    words.statement = QStringLiteral("F[%1|%2]");
    words.otherEngine = QStringLiteral("OE[%1|%2]");
    words.account = QStringLiteral("AC[%1|%2]");
    words.closingBalance = QStringLiteral("CB[%1|%2]");
    words.noClosingBalance = QStringLiteral("NCB[%1]");
    return words;
}

// One row of the table: the same statement with its line in English and in the marked templates.
// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct LineCase {
    const char* name;
    Statement statement;
    QString english;
    QString marked;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// The base for the PDF cases. Nothing is calculated here, so a caller that wants a difference,
// totals or a reason must set them itself, in agreement with these figures.
Statement pdf(Outcome outcome, int rows, double opening, double closing) {
    Statement statement;
    statement.fileName = QStringLiteral("s.pdf");
    statement.result.outcome = outcome;
    statement.result.rows = rows;
    statement.result.opening = opening;
    statement.result.closing = closing;
    return statement;
}

// The difference is handed in, not worked out from the amounts, so the caller keeps them in step:
// 1600 printed less 1500 read gives 100. A countPrinted of -1 goes with the line that compares
// amounts; 2 printed against 1 read, with equal amounts, goes with the line that compares items.
Statement differsInDeposits(double difference, double printed, int countPrinted) {
    Statement statement = pdf(Outcome::Differs, 2, 100, 1645.90);
    statement.result.difference = difference;
    StatementCheck::SideTotals side;
    side.side = StatementCheck::Side::In;
    side.caption = QStringLiteral("Deposits");
    side.printed = printed;
    side.read = 1500;
    side.countPrinted = countPrinted;
    side.countRead = 1;
    statement.result.totals.push_back(side);
    return statement;
}

// Leaves totals empty, so the line has no side to name and falls to the balance form. The figures
// agree: 1645.90 printed less 1545.90 read is 100.
Statement differsInBalance() {
    Statement statement = pdf(Outcome::Differs, 2, 100, 1645.90);
    statement.result.difference = 100;
    statement.result.closingRead = 1545.90;
    return statement;
}

// The zero balances and the 2 rows are only filler, as the expected lines give the reason and none
// of these figures.
Statement cannotCheck(StatementCheck::Reason reason) {
    Statement statement = pdf(Outcome::CannotCheck, 2, 0, 0);
    statement.result.reason = reason;
    return statement;
}

// Takes its statement by value, so it can wrap another builder's result and change only its own
// copy.
Statement withOutsideRows(Statement statement) {
    statement.result.rowsOutsidePeriod = 2;
    return statement;
}

Statement readByTheOtherEngine(Statement statement) {
    statement.otherEngine = QStringLiteral("MuPDF");
    return statement;
}

// The closing balance is text and is shown as given: 2354.50 gets no thousands separator, unlike
// the PDF amounts such as 1,234.56. An empty account drops the account part, an empty closing
// balance selects the noClosingBalance template, and 0 outside rows add nothing.
Statement bankFile(const QString& account, const QString& closing, int outside) {
    Statement statement;
    statement.fileName = QStringLiteral("bank.qfx");
    statement.bankFile = true;
    statement.accountID = account;
    statement.closingBalance = closing;
    statement.result.rowsOutsidePeriod = outside;
    return statement;
}

class StatementLine : public testing::TestWithParam<LineCase> {};

// The first two checks hold line() without an argument and a default Wording to the same English
// text. The third swaps in the marked templates, which shows that the parts and their order come
// from the wording passed in.
TEST_P(StatementLine, SaysTheCheckInTheWordsGiven) {
    const LineCase& c = GetParam();
    EXPECT_EQ(c.statement.line(), c.english);
    EXPECT_EQ(c.statement.line(Statement::Wording()), c.english);
    EXPECT_EQ(c.statement.line(markedWording()), c.marked);
}

// Read the marked lines from the inside out to see the order of assembly. For bank_file, AC joins
// the file name and account, CB adds the closing balance and OP adds the outside rows:
// OP[CB[AC[bank.qfx|1234]|2354.50]|1]. For other_engine, OE goes round the finished F.
INSTANTIATE_TEST_SUITE_P(
    Wording, StatementLine,
    testing::Values(
        LineCase{"balanced", pdf(Outcome::Balanced, 23, 1000, 1234.56),
                 QStringLiteral("s.pdf: statement check: balanced \u2014 23 rows, 1,000.00 "
                                "\u2192 1,234.56"),
                 QStringLiteral("F[s.pdf|B[23|1,000.00|1,234.56]]")},
        LineCase{"differs_in_a_total", differsInDeposits(100, 1600, -1),
                 QStringLiteral("s.pdf: statement check: differs by 100.00 \u2014 Deposits "
                                "1,600.00 printed, 1,500.00 read"),
                 QStringLiteral("F[s.pdf|DB[100.00|AM[Deposits|1,600.00|1,500.00]]]")},
        LineCase{"differs_in_the_items", differsInDeposits(0, 1500, 2),
                 QStringLiteral("s.pdf: statement check: differs \u2014 Deposits 2 items "
                                "printed, 1 read"),
                 QStringLiteral("F[s.pdf|DT[IM[Deposits|2|1]]]")},
        LineCase{"differs_in_the_balance", differsInBalance(),
                 QStringLiteral("s.pdf: statement check: differs by 100.00 \u2014 100.00 \u2192 "
                                "1,645.90 printed, 1,545.90 read from 2 rows"),
                 QStringLiteral("F[s.pdf|DBal[100.00|100.00|1,645.90|1,545.90|2]]")},
        LineCase{"no_balances", cannotCheck(StatementCheck::Reason::NoBalances),
                 QStringLiteral("s.pdf: statement check: cannot check \u2014 no opening and "
                                "closing balance found"),
                 QStringLiteral("F[s.pdf|CC[NB]]")},
        LineCase{"several_accounts",
                 withOutsideRows(cannotCheck(StatementCheck::Reason::SeveralAccounts)),
                 QStringLiteral("s.pdf: statement check: cannot check \u2014 the statement holds "
                                "several accounts; rows dated outside the statement period: 2"),
                 QStringLiteral("F[s.pdf|OP[CC[SA]|2]]")},
        LineCase{"other_engine", readByTheOtherEngine(pdf(Outcome::Balanced, 2, 100, 1545.90)),
                 QStringLiteral("s.pdf: statement check: balanced \u2014 2 rows, 100.00 \u2192 "
                                "1,545.90 (read with MuPDF: the chosen engine's reading did not "
                                "balance)"),
                 QStringLiteral("OE[F[s.pdf|B[2|100.00|1,545.90]]|MuPDF]")},
        LineCase{"bank_file", bankFile(QStringLiteral("1234"), QStringLiteral("2354.50"), 1),
                 QStringLiteral("bank.qfx, account 1234: closing balance 2354.50; rows dated "
                                "outside the statement period: 1"),
                 QStringLiteral("OP[CB[AC[bank.qfx|1234]|2354.50]|1]")},
        LineCase{"bank_file_without_figures", bankFile(QString(), QString(), 0),
                 QStringLiteral("bank.qfx: no closing balance given"),
                 QStringLiteral("NCB[bank.qfx]")}),
    [](const testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

// A file name holding a placeholder's mark stays as it is.
TEST(StatementLineParts, AreNotReadAsPlaceholders) {
    Statement statement = pdf(Outcome::Balanced, 2, 100, 1545.90);
    // Filling the template with one arg() call after another would break here: the name turns
    // F[%1|%2] into F[%2 off %1.pdf|%2], and the next call would put the check text in place of
    // the %1 inside the name. The parts have to go in together.
    statement.fileName = QStringLiteral("%2 off %1.pdf");
    EXPECT_EQ(statement.line(markedWording()),
              QStringLiteral("F[%2 off %1.pdf|B[2|100.00|1,545.90]]"));
}

} // namespace
