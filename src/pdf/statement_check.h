#pragma once

#include "page.h"
#include "source_box.h"
#include "statement_period.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvrik {

class ParsedTransaction;

// A statement prints its own proof: an opening and a closing balance. The check compares them
// with the rows read, so that a row lost or misread shows before it reaches the books. When
// unsure it says it cannot check; it never changes a row.
namespace StatementCheck {

// The balances a statement prints, each with its caption, page and place.
struct PrintedBalance {
    double amount = 0;
    QString caption;
    int page = 0;
    int top = 0;
    int left = 0;
    // The caption's and the amount's boxes (one box when the amount is printed in the caption).
    std::vector<PageBox> boxes;
};

// Which way a printed total moves the balance: money in (deposits, a card's payments) or out.
enum class Side { None, In, Out };

// A total of one kind of row ("Total Deposits and Credits $18,908.89", "Checks 3 $412.50"), with
// the side it stands on for a bank account and for a card, and the item count printed with it.
struct PrintedTotal {
    double amount = 0;
    // The caption's and the amount's boxes.
    std::vector<PageBox> boxes;
    QString caption;
    // The caption's own words, without "Total" and the like: a summary line and its section's
    // total line share it.
    QString key;
    Side bankSide = Side::None;
    Side cardSide = Side::None;
    int count = -1;
    int page = 0;
    int top = 0;
    int left = 0;
};

struct PrintedBalances {
    std::optional<PrintedBalance> opening;
    std::optional<PrintedBalance> closing;
    // Opening balances of different amounts are printed: several accounts, or no telling which.
    bool severalOpenings = false;
    // Each kind's total once, in the order found.
    std::vector<PrintedTotal> totals;
    // One kind's total printed with two amounts: several accounts, or no telling which.
    bool totalsDisagree = false;
};

enum class Outcome { CannotCheck, Balanced, Differs };

// Why a statement cannot be checked.
enum class Reason { NoBalances, SeveralAccounts };

// The words of the check's lines, in English as the command line prints them; a window puts
// its language's words in their place. Each comment names what %1, %2 … stand for.
struct Wording {
    // rows, opening balance, closing balance
    QString balanced = QStringLiteral("statement check: balanced \u2014 %1 rows, %2 \u2192 %3");
    // difference, the disagreeing side's comparison
    QString differsBy = QStringLiteral("statement check: differs by %1 \u2014 %2");
    // the disagreeing side's comparison (the balances agree)
    QString differsInTotals = QStringLiteral("statement check: differs \u2014 %1");
    // difference, opening, closing printed, closing read, rows
    QString differsInBalance = QStringLiteral(
        "statement check: differs by %1 \u2014 %2 \u2192 %3 printed, %4 read from %5 rows");
    // the reason
    QString cannotCheck = QStringLiteral("statement check: cannot check \u2014 %1");
    QString noBalances = QStringLiteral("no opening and closing balance found");
    QString severalAccounts = QStringLiteral("the statement holds several accounts");
    // the line, the number of rows dated outside the period
    QString outsidePeriod = QStringLiteral("%1; rows dated outside the statement period: %2");
    // caption, items printed, items read
    QString itemsDiffer = QStringLiteral("%1 %2 items printed, %3 read");
    // caption, amount printed, amount read
    QString amountsDiffer = QStringLiteral("%1 %2 printed, %3 read");
};

// The printed totals of one side against the rows read on it.
struct SideTotals {
    Side side = Side::None;
    // The printed captions, joined: "Withdrawals and other subtractions + Checks".
    QString caption;
    double printed = 0;
    double read = 0;
    // -1 when not every total of the side prints its item count.
    int countPrinted = -1;
    int countRead = 0;

    bool agrees() const;
    // "Checks 412.50 printed, 180.00 read" or "Deposits 5 items printed, 4 read".
    QString comparison(const Wording& words) const;
    QString comparison() const;
};

struct Result {
    Outcome outcome = Outcome::CannotCheck;
    int rows = 0;
    double opening = 0;
    double closing = 0;
    // The closing balance the rows lead to from the opening one.
    double closingRead = 0;
    // Printed closing minus the one read.
    double difference = 0;
    // Rows dated more than a few days outside the statement period (late postings are kept).
    int rowsOutsidePeriod = 0;
    // Why it cannot be checked.
    Reason reason = Reason::NoBalances;
    // The sides whose printed totals add up with the printed balances, each against the rows.
    std::vector<SideTotals> totals;

    // The first side whose totals disagree with the rows, if any.
    const SideTotals* disagreeing() const;

    // "statement check: balanced — 23 rows, 1,000.00 → 1,234.56" and its siblings, with the rows
    // dated outside the period.
    QString line(const Wording& words) const;
    QString line() const;
    QString outcomeLine(const Wording& words) const;
    // `line` with the count of rows dated outside the period, when there are any.
    QString withRowsOutsidePeriod(const QString& line, const Wording& words) const;
};

// The first opening and closing balance printed with a caption ("Beginning Balance", "Previous
// Balance", "Balance Forward", "Ending Balance", "New Balance", "Closing Balance" …) and an amount
// on its line; and every kind's total ("Deposits and other additions", "Total Checks Paid").
PrintedBalances printedBalances(const std::vector<std::unique_ptr<Page>>& pages);

// Opening + the signed rows = closing for a bank account; for a card, whose rows are signed from
// the cardholder's side (charges negative), new balance = previous balance − the rows. Rows of
// more than one account, or a balance missing: cannot check. The printed totals are compared
// side by side with the rows when they add up with the printed balances (else they are not
// understood, and left out); a side that disagrees makes the statement differ. Rows dated
// outside the period are counted whatever the outcome.
Result check(const PrintedBalances& printed, const QList<ParsedTransaction*>& rows, bool creditCard,
             const StatementPeriod& period = {});

} // namespace StatementCheck

} // namespace kelvrik
