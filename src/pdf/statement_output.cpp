/*
 * Turns the completed tables of a statement into transactions. For each table the header captions
 * are matched to column roles, the sign rules are settled from bank, statement type and printed
 * amounts, and then the rows are read cell by cell. A row yields one transaction and up to two
 * more from repeated columns; balance lines, totals and repeats are filtered out before the rest
 * is finished and appended. The last date read is carried from row to row and across tables, so
 * tables and rows must be handled in order. Rejected transactions are freed here, kept ones pass
 * to the output list.
 */
#include "pdf_statement_parser.h"

#include "account_registry.h"
#include "amount_helper.h"
#include "conversion_context.h"
#include "date_helper.h"
#include "date_pattern.h"
#include "day_number.h"
#include "match_helper.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "parser_commons.h"
#include "similar_transactions.h"
#include "statement_rules.h"
#include "statement_run_state.h"
#include "statement_vocabulary.h"
#include "text_case.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>

namespace kelvrik {

namespace {

using namespace StatementRules;

using namespace StatementVocabulary;

// ---- Words of the output stage ----------------------------------------------------------------

// Captions of the payment box of a card statement: they name no column of the table.
const QString& paymentBoxCaptions() {
    static const QString list = QStringLiteral(
        R"("Debit Card No.","vreemde valuta","in euro's","PAYMENT METHOD","PAYMENT DUE DATE")");
    return list;
}

// Compared with the start of a caption only, so "POST DATE" and "POSTED" both count as posting
// dates.
const QString& postingDateStarts() {
    static const QString list = QStringLiteral(R"("POST","EFF DATE")");
    return list;
}

// The number column of a check register without a check caption.
const QString& checkRowCaption() {
    static const QString list = QStringLiteral(R"("ROW")");
    return list;
}

// A type cell has to equal one of these words as a whole; it then makes the amount negative in
// applyTransactionType, whatever sign was read before.
const QString& debitTypeWords() {
    static const QString list =
        QStringLiteral(R"("DIRECT DEBIT","DEBIT","DR","DB","D","0","AF","DŽBITO","D_BITO",)"
                       R"("DBITO","DÉBITO")");
    return list;
}

const QString& creditTypeWords() {
    static const QString list = QStringLiteral(
        R"("CREDIT","CR","KREDIT","C","1","BIJ","CRŽDITO","CR_DITO","CRDITO","CRÉDITO")");
    return list;
}

// Summary-looking lines that still are transactions.
const QString& balanceTransactionWords() {
    static const QString list = QStringLiteral(R"("CREDIT BALANCE","DEBIT BALANCE","SERVICE")");
    return list;
}

// Compared with the whole memo and check text, so "TOTAL" alone is dropped even on a row with its
// own date, while a longer text containing it is not dropped by this list.
const QString& nonTransactionTexts() {
    static const QString list = QStringLiteral(R"("NIL","TOTAL","LESSTHAN")");
    return list;
}

// Summary sections whose rows are still worth reading in full.
const QString& summarySectionExceptions() {
    static const QString list = QStringLiteral(R"("RATES","TRANSIT")");
    return list;
}

bool isCreditCardStatement(const StatementRunState& run) {
    return run.statementType == StatementRun::kCreditCard;
}

bool isBankAccountStatement(const StatementRunState& run) {
    return run.statementType == StatementRun::kBankAccount;
}

QString formatAmount(double value) {
    return QString::number(value, 'f', 2);
}

// ---- Transactions -----------------------------------------------------------------------------

struct DestroyTransaction {
    // Transactions come from ParsedTransaction::create and have to go back through destroy, which
    // is why the pointer below carries this deleter instead of using plain delete.
    void operator()(ParsedTransaction* transaction) const {
        ParsedTransaction::destroy(transaction);
    }
};

// A transaction not yet handed to the output list; one that is never handed over is freed.
using PendingTransaction = std::unique_ptr<ParsedTransaction, DestroyTransaction>;

// A table's rows go to the account of its number; without one, to the default account.
PendingTransaction newTransaction(const CompleteTable& table) {
    AccountRegistry& accounts = table.context().accounts;
    if (table.accountNumber.isEmpty())
        return PendingTransaction(ParsedTransaction::create(
            accounts, ParsedAccount::getAccountLabel(QString(), QString(), QString()), QString()));
    ParsedAccount* account = accounts.findByLabel(table.accountNumber);
    if (!account) {
        account = ParsedAccount::create(accounts, QString());
        account->setAccountID(table.accountNumber);
    }
    return PendingTransaction(ParsedTransaction::create(account));
}

// ---- Column roles -----------------------------------------------------------------------------

enum class Role {
    Date,
    PostingDate,
    Credit,
    Debit,
    Amount,
    Check,
    Description,
    Type,
    Balance,
    Reference,
    Currency,
};
// Counts on Currency being the last role. A role added after it would index past the end of
// ColumnSet's array.
constexpr std::size_t kRoleCount = static_cast<std::size_t>(Role::Currency) + 1;

// Header positions of the roles of one transaction of a row; -1 for a role without a column.
class ColumnSet {
public:
    // Zero is a valid column, so the array has to be filled with -1; otherwise a fresh set would
    // claim column 0 for each role.
    ColumnSet() { m_index.fill(-1); }
    int operator[](Role role) const { return m_index[static_cast<std::size_t>(role)]; }
    int& operator[](Role role) { return m_index[static_cast<std::size_t>(role)]; }
    bool has(Role role) const { return (*this)[role] >= 0; }

private:
    std::array<int, kRoleCount> m_index{};
};

// A row can hold up to three transactions when the header repeats its captions further right.
struct TableColumns {
    ColumnSet first;
    ColumnSet second;
    ColumnSet third;
};

using KeywordList = const QString& (*)();

// How captions are compared in one round of the lookup, and which date captions that round uses.
// With both flags off the comparison is at its loosest.
struct MatchPass {
    bool exact;
    bool startsWith;
    KeywordList dateCaptions;
};

// Strictest first, so that a caption goes to the role it names most precisely.
constexpr MatchPass kPasses[] = {
    {true, false, &dateCaptions},
    {false, true, &shortDateCaptions},
    {false, false, &exactDateCaptions},
};

// Has no date captions, so it may only go straight to CaptionLookup::take with a list of its own.
// In lookUpRole a role without keywords would call the null pointer.
constexpr MatchPass kStartsWithPass{false, true, nullptr};

// Tested at the moment a role is looked up, against what the set holds by then. WithoutMoneyInOut
// therefore needs Credit and Debit to stand before Amount in the list, and an amount column found
// in an earlier pass stays when a later pass finds a credit or debit caption.
enum class Condition { Always, WithoutMoneyInOut, InCheckTable };

// One step of a lookup list. The order of a list matters, because a caption taken by one role is
// gone for the roles after it.
struct RoleLookup {
    Role role;
    // nullptr: the pass's date captions.
    KeywordList keywords;
    Condition condition = Condition::Always;
};

constexpr RoleLookup kDateLookup{Role::Date, nullptr};

// The first set after its date and posting date.
constexpr RoleLookup kFirstSetRoles[] = {
    {Role::Credit, &creditCaptions},
    {Role::Debit, &debitCaptions},
    {Role::Amount, &amountCaptions, Condition::WithoutMoneyInOut},
    {Role::Check, &checkCaptions},
    {Role::Check, &checkRowCaption, Condition::InCheckTable},
    {Role::Description, &descriptionCaptions},
    {Role::Type, &typeCaptions},
    {Role::Balance, &balanceCaptions},
    {Role::Reference, &referenceCaptions},
    {Role::Currency, &currencyCaptions},
};

// Repeated sets have no credit or debit role; their money comes from an amount column alone.
constexpr RoleLookup kSecondSetRoles[] = {
    kDateLookup,
    {Role::Check, &checkCaptions},
    {Role::Reference, &referenceCaptions},
    {Role::Description, &descriptionCaptions},
    {Role::Type, &typeCaptions},
    {Role::Amount, &amountCaptions},
    {Role::Balance, &balanceCaptions},
};

constexpr RoleLookup kThirdSetRoles[] = {
    kDateLookup,
    {Role::Check, &checkCaptions},
    {Role::Description, &descriptionCaptions},
    {Role::Type, &typeCaptions},
    {Role::Amount, &amountCaptions},
    {Role::Reference, &referenceCaptions},
};

// The header's captions and the ones already given a role; each caption serves one role.
class CaptionLookup {
public:
    // A missing caption is entered as an empty title, not left out, so that positions in the
    // titles stay equal to positions in the table's header, which columnOf returns.
    explicit CaptionLookup(const CompleteTable& table) : m_isCheckTable(table.checks) {
        for (const TextElement* caption : table.header.texts)
            m_titles.append(caption ? caption->value() : QString());
    }

    // Position of the first free caption that matches, now taken; -1 when none.
    int take(const QString& keywords, const MatchPass& pass) {
        // The match is recorded in m_taken, which lives as long as the lookup, so a caption taken
        // in the exact pass is not offered again in the looser ones.
        return MatchHelper::matchList(m_titles, keywords, pass.exact, pass.startsWith, QString(),
                                      &m_taken);
    }

    const QString& title(int index) const { return m_titles[index]; }
    bool isCheckTable() const { return m_isCheckTable; }

private:
    QStringList m_titles;
    QStringList m_taken;
    bool m_isCheckTable;
};

// Decides from the set being filled and the table's check flag as it was when the lookup was
// built. applyCheckColumn sets that flag later, so it has no effect on the same table's lookup.
bool conditionHolds(Condition condition, const ColumnSet& set, const CaptionLookup& lookup) {
    switch (condition) {
    case Condition::Always:
        return true;
    case Condition::WithoutMoneyInOut:
        return !set.has(Role::Credit) && !set.has(Role::Debit);
    case Condition::InCheckTable:
        return lookup.isCheckTable();
    }
    return false;
}

void lookUpRole(CaptionLookup& lookup, const MatchPass& pass, const RoleLookup& role,
                ColumnSet& set) {
    // A role found in a stricter pass keeps its column and takes no second caption. This also lets
    // Check stand twice in the first list: the "ROW" caption is tried only when the check captions
    // found nothing.
    if (set.has(role.role) || !conditionHolds(role.condition, set, lookup))
        return;
    const KeywordList keywords = role.keywords ? role.keywords : pass.dateCaptions;
    set[role.role] = lookup.take(keywords(), pass);
}

void lookUpRoles(CaptionLookup& lookup, const MatchPass& pass, std::span<const RoleLookup> roles,
                 ColumnSet& set) {
    for (const RoleLookup& role : roles)
        lookUpRole(lookup, pass, role, set);
}

void takeOutPaymentBoxCaption(CaptionLookup& lookup, const MatchPass& pass) {
    // The position is dropped on purpose: taking the caption is enough to keep the roles from
    // getting it. One such caption is removed in each pass.
    lookup.take(paymentBoxCaptions(), pass);
}

// Keeps a posting-date column away from the date. A date caption that is the posting date
// hands the date role on to the next date caption, if there is one.
void lookUpPostingDate(CaptionLookup& lookup, const MatchPass& pass, ColumnSet& set) {
    // Needs the date role, so it has to run after the date lookup. readCell has no branch for the
    // posting date, which means that giving a column this role keeps its cells out of the
    // transaction.
    if (set.has(Role::PostingDate) || !set.has(Role::Date))
        return;
    // With "POST DATE" at 0 and a second date caption at 1, the date role moves from 0 to 1. If no
    // other date caption is free, the posting date goes back to being the date, so the rows are
    // not left undated.
    if (startsWith(lookup.title(set[Role::Date]), postingDateStarts())) {
        set[Role::PostingDate] = set[Role::Date];
        set[Role::Date] = lookup.take(pass.dateCaptions(), pass);
        if (!set.has(Role::Date)) {
            set[Role::Date] = set[Role::PostingDate];
            set[Role::PostingDate] = -1;
        }
        return;
    }
    const int posting = lookup.take(postingDateStarts(), kStartsWithPass);
    // Accepted left of the date or directly right of it: with the date at 0, a posting date at 1
    // counts and one at 4 does not. The caption at 4 stays taken all the same.
    if (posting >= 0 && posting <= set[Role::Date] + 1)
        set[Role::PostingDate] = posting;
}

// A first set with a date and nothing but credit, debit or balance columns does not qualify, so no
// further sets are searched for such a header.
bool looksForRepeatedColumns(const ColumnSet& first) {
    return first.has(Role::Date) &&
           (first.has(Role::Description) || first.has(Role::Type) || first.has(Role::Check) ||
            first.has(Role::Amount) || first.has(Role::Reference));
}

// The first set goes before the second and the second before the third, since each lookup takes
// the leftmost free match. If the captions date, description and amount stand three times in a
// row, the sets get columns 0 to 2, 3 to 5 and 6 to 8.
void lookUpPass(CaptionLookup& lookup, const MatchPass& pass, TableColumns& columns) {
    takeOutPaymentBoxCaption(lookup, pass);
    lookUpRole(lookup, pass, kDateLookup, columns.first);
    lookUpPostingDate(lookup, pass, columns.first);
    lookUpRoles(lookup, pass, kFirstSetRoles, columns.first);
    if (looksForRepeatedColumns(columns.first)) {
        lookUpRoles(lookup, pass, kSecondSetRoles, columns.second);
        lookUpRoles(lookup, pass, kThirdSetRoles, columns.third);
    }
}

TableColumns findColumnRoles(const CompleteTable& table) {
    // One lookup serves all passes, so captions taken early stay taken. A set left incomplete by
    // one pass is filled up by the next.
    CaptionLookup lookup(table);
    TableColumns columns;
    for (const MatchPass& pass : kPasses)
        lookUpPass(lookup, pass, columns);
    return columns;
}

// ---- Table flags ------------------------------------------------------------------------------

// The column of a row's cell: the caption it was assigned to, or its position when it has
// none. Cells made for a header whose captions span several rows can sort into another order
// than their captions, so the assignment is what counts.
int columnOf(const CompleteTable& table, const TextElement& cell, std::size_t position) {
    // An assigned caption that is not in this table's header falls back to the position as well.
    if (cell.headerElement) {
        const auto& captions = table.header.texts;
        const auto found = std::find(captions.begin(), captions.end(), cell.headerElement);
        if (found != captions.end())
            return static_cast<int>(found - captions.begin());
    }
    return static_cast<int>(position);
}

const TextElement* cellAt(const CompleteTable& table, const Line& row, int index) {
    // A role without a column arrives here as -1 and gives no cell, so callers need not check the
    // set first.
    if (index < 0)
        return nullptr;
    for (std::size_t j = 0; j < row.texts.size(); ++j) {
        if (row.texts[j] && columnOf(table, *row.texts[j], j) == index)
            return row.texts[j];
    }
    return nullptr;
}

// Has to run before the check column is handled, because a table still marked as credits loses its
// check column there.
void applyBankSignRules(CompleteTable& table) {
    const StatementRunState& run = table.context().run;
    if (run.bankCode == 20 && isBankAccountStatement(run))
        table.reversed = true;
    if (run.bankCode == 26 && isCreditCardStatement(run))
        table.credits = false;
}

// A table whose amounts carry both signs lists all activity, whatever its section said.
void surveySigns(CompleteTable& table, const ColumnSet& columns) {
    // Amounts of 12.00 and -5.00 in one column set both flags, and the section's debit or credit
    // mark is cleared, so the signs are no longer forced by it. A zero counts for neither side.
    // Without an amount column no cell is found and the flags stay as they were.
    for (const Line* row : table.lines) {
        const TextElement* cell = row ? cellAt(table, *row, columns[Role::Amount]) : nullptr;
        // An amount marked "CR" is a credit in a table of unsigned amounts, not a sign of its
        // own: it leaves the table's money flags alone.
        if (!cell || !cell->isAmount() || upperKeepLength(cell->value()).contains(u"CR"))
            continue;
        const double amount = AmountHelper::strToAmount(cell->value());
        if (amount < 0)
            table.hasNegatives = true;
        else if (amount > 0)
            table.hasPositives = true;
    }
    if (table.hasNegatives && table.hasPositives) {
        table.credits = false;
        table.debits = false;
    }
}

// Card statements print charges as positive numbers.
void reverseCreditCardTable(CompleteTable& table) {
    // For a card table with neither debits nor credits set, signedAmount then turns a charge of
    // 25.00 into -25.00 and a payment of -100.00 into 100.00. Balances are turned as well.
    if (isCreditCardStatement(table.context().run))
        table.reversed = true;
}

void applyCheckColumn(CompleteTable& table, ColumnSet& columns) {
    if (!columns.has(Role::Check))
        return;
    // Giving up the role makes readCell pass over the column's cells, so their numbers never
    // become check numbers.
    if (table.credits) {
        columns[Role::Check] = -1;
        return;
    }
    // Checks are money out, so the amounts of this table are read as debits. This comes after
    // surveySigns, which would otherwise clear the mark again in a table with both signs.
    table.debits = true;
    table.checks = true;
}

// ---- Cells of the first transaction -----------------------------------------------------------

struct RowReading {
    PendingTransaction transaction;
    // The row's date is borrowed from the row before or made up.
    bool dateBorrowed = false;
};

// Looks for the letters anywhere in the text and in either case, so "5.00 cr" counts.
bool hasCreditMarker(const QString& text) {
    return upperKeepLength(text).contains(QStringLiteral("CR"));
}

// The sign an amount-column cell gets from the statement type and the table's section.
double signedAmount(const CompleteTable& table, const QString& text) {
    const double x = AmountHelper::strToAmount(text);
    const bool creditCard = isCreditCardStatement(table.context().run);
    // The card cases must come before the reversed one, because each card table is reversed.
    // Otherwise -25.00 in a card's debit table would turn into 25.00; here it stays -25.00, and
    // "25.00 CR" gives 25.00.
    if (creditCard && table.debits)
        return hasCreditMarker(text) ? std::fabs(x) : -std::fabs(x);
    if (creditCard && table.credits)
        return std::fabs(x);
    if (table.reversed)
        return -x;
    // Outside card statements an amount marked CR in a debit table skips this rule and keeps the
    // sign it was read with.
    if (table.debits && !hasCreditMarker(text))
        return -std::fabs(x);
    // A credit table prints money in, so -30.00 becomes 30.00 here, while positive amounts fall
    // through unchanged.
    if (table.credits && x < 0)
        return std::fabs(x);
    return x;
}

// What the rows' dates are read with: the last date read (rows without a date of their own
// take it, also across tables) and the statement period.
struct RowDates {
    // Stays 0 until the first date is read. Rows before that get no date and are dropped.
    double previous = 0;
    StatementPeriod period;
};

bool printedWithYear(DateState& dates, const QString& text) {
    // Only the success of the conversion matters; the converted date is thrown away.
    double date = 0;
    return DateHelper::convertDate(dates, text, date, -1);
}

// A date printed without a year takes the year that puts it inside the statement period.
double placedDate(ConversionContext& context, const TextElement& cell, double date,
                  const StatementPeriod& period) {
    // Left as read when there is no date, no known period, or a year in the text: a printed year
    // outranks the period.
    if (date <= 0 || !period.known() || printedWithYear(context.dates, cell.value()))
        return date;
    const double placed = period.place(date);
    // A date that still falls outside is only traced, and the row keeps it.
    if (tracing(context) && !period.holds(placed))
        trace(context, QStringLiteral("date outside the statement period:") + cell.value());
    return placed;
}

// Sets the row's date and remembers it for the rows below. After a row of 5 March, a row with an
// empty date cell also gets 5 March but is marked as borrowed, which later lets the filters drop
// it when it turns out to be a balance, a total or a line without text.
void readDate(ConversionContext& context, const TextElement& cell, RowReading& row,
              RowDates& dates) {
    ParsedTransaction& t = *row.transaction;
    const double date = placedDate(context, cell, cell.dateValue(), dates.period);
    // A row that already has a date is not overwritten by a further cell without one.
    if (date <= 0 && t.date() == 0) {
        t.setDate(dates.previous);
        row.dateBorrowed = true;
    } else if (date > 0) {
        t.setDate(date);
        dates.previous = date;
        // A date in a made-up cell is used and carried on, yet it counts as borrowed because the
        // statement did not print it on this row.
        row.dateBorrowed = cell.isArtificial();
    }
    if (tracing(context))
        trace(context,
              QStringLiteral("Date:") + cell.value() + QStringLiteral("::") +
                  formatDatePattern(DayNumber::toDate(t.date()), QStringLiteral("YYYY/MMM/DD")));
}

// The column tells the direction, so the printed sign is removed: "12.50" and "-12.50" both read
// as 12.50 out.
void readAmountOut(const ConversionContext& context, const TextElement& cell,
                   ParsedTransaction& t) {
    t.setAmountOut(std::fabs(AmountHelper::strToAmount(cell.value())));
    if (tracing(context))
        trace(context, QStringLiteral("Amount Out:") + cell.value() + QStringLiteral("::") +
                           formatAmount(t.amountOut()));
}

void readAmountIn(const ConversionContext& context, const TextElement& cell, ParsedTransaction& t) {
    t.setAmountIn(std::fabs(AmountHelper::strToAmount(cell.value())));
    if (tracing(context))
        trace(context, QStringLiteral("Amount In:") + cell.value() + QStringLiteral("::") +
                           formatAmount(t.amountIn()));
}

void readAmount(const ConversionContext& context, const CompleteTable& table,
                const TextElement& cell, ParsedTransaction& t) {
    const double amount = signedAmount(table, cell.value());
    t.setAmount(amount);
    if (tracing(context))
        trace(context, QStringLiteral("Amount:") + cell.value() + QStringLiteral("::") +
                           formatAmount(amount));
}

// Pieces are joined in the order the cells are read; the first one goes in without a leading
// blank.
void appendToMemo(ParsedTransaction& t, const QString& text) {
    t.setRawMemo(t.rawMemo().isEmpty() ? text : t.rawMemo() + u' ' + text);
}

// A check cell may carry the payee after a "^" (or a "*" after the "^"): "1234^ RENT".
void readCheck(const ConversionContext& context, const TextElement& cell, ParsedTransaction& t) {
    const QString& text = cell.value();
    // In "1234^ RENT" the split is at 4, which gives the number text "1234" and the memo "RENT".
    // In "1234^* RENT" it moves to the star at 5, so the star stays out of the memo and the "^"
    // goes to cleanCheckNumber with the number. A star without a "^" splits nothing.
    qsizetype split = text.indexOf(u'^');
    const qsizetype star = text.indexOf(u'*');
    if (split >= 0 && split < star)
        split = star;
    if (split < 0) {
        t.setCheckNum(ParserCommons::cleanCheckNumber(text));
    } else {
        appendToMemo(t, text.mid(split + 1).trimmed());
        t.setCheckNum(ParserCommons::cleanCheckNumber(text.left(split)));
    }
    if (tracing(context))
        trace(context,
              QStringLiteral("=Check:") + t.checkNum() + QStringLiteral("-Memo:") + t.rawMemo());
}

// A number already found is not replaced. The search covers the memo as read so far, so it is
// repeated when more cells have been read.
void findCheckNumberInMemo(ParsedTransaction& t) {
    if (t.checkNum().isEmpty())
        t.setCheckNum(ParserCommons::findCheckNumber(t.rawMemo()));
}

// Adds to the memo instead of replacing it, because a payee from the check cell may already stand
// there.
void readDescription(ConversionContext& context, const TextElement& cell, ParsedTransaction& t) {
    appendToMemo(t, ParserCommons::stripPaymentPhrases(context.dates, cell.value()));
    findCheckNumberInMemo(t);
    if (tracing(context))
        trace(context,
              QStringLiteral("=Memo:") + t.rawMemo() + QStringLiteral("-Check:") + t.checkNum());
}

void readReference(const ConversionContext& context, const TextElement& cell,
                   ParsedTransaction& t) {
    t.setReference2(cell.value());
    findCheckNumberInMemo(t);
    if (tracing(context))
        trace(context, QStringLiteral("Reference/Check:") + t.reference2() + u'/' + t.checkNum());
}

void readType(const ConversionContext& context, const TextElement& cell, ParsedTransaction& t) {
    const QString& text = cell.value();
    if (text.isEmpty())
        return;
    // The type is only noted here, since the amount may stand in a cell further right.
    // applyTransactionType sets the sign once the row is complete. The text itself is kept too and
    // ends up in the memo.
    if (equals(text, debitTypeWords()))
        t.setTransactionType(1);
    else if (equals(text, creditTypeWords()))
        t.setTransactionType(2);
    t.setTransType(text);
    if (tracing(context))
        trace(context, QStringLiteral("Memo1:") + text);
}

void readBalance(const CompleteTable& table, const TextElement& cell, ParsedTransaction& t) {
    const double balance = AmountHelper::strToAmount(cell.value());
    // Follows the table's reversal so that balance and amounts keep the same sense.
    t.setBalance(table.reversed ? -balance : balance);
}

// The row keeps the box of a cell it was read from; made-up cells have none.
void keepBox(const TextElement& cell, ParsedTransaction& t, SourceBox::Part part) {
    // An amount box kept here also marks the money column in which StatementMarking searches for
    // amounts no row took.
    if (cell.isArtificial() || cell.page <= 0 || cell.width <= 0 || cell.value().isEmpty())
        return;
    t.addSourceBox({{cell.page, cell.top, cell.left, cell.width, cell.height}, part});
}

// The first role of the list that the cell's column plays and whose content fits decides.
void readCell(const CompleteTable& table, const ColumnSet& columns, int j, const TextElement& cell,
              RowReading& row, RowDates& dates) {
    using Part = SourceBox::Part;
    ConversionContext& context = table.context();
    ParsedTransaction& t = *row.transaction;
    // A role without a column is -1 and never equals the cell's column. A money column is read
    // only when the cell holds an amount; other text in it is passed over, because its caption
    // serves no second role.
    if (j == columns[Role::Date]) {
        readDate(context, cell, row, dates);
        keepBox(cell, t, Part::Date);
    } else if (j == columns[Role::Debit] && cell.isAmount()) {
        readAmountOut(context, cell, t);
        keepBox(cell, t, Part::Amount);
    } else if (j == columns[Role::Credit] && cell.isAmount()) {
        readAmountIn(context, cell, t);
        keepBox(cell, t, Part::Amount);
    } else if (j == columns[Role::Amount] && cell.isAmount()) {
        readAmount(context, table, cell, t);
        keepBox(cell, t, Part::Amount);
    } else if (j == columns[Role::Check]) {
        readCheck(context, cell, t);
        keepBox(cell, t, Part::Description);
    } else if (j == columns[Role::Description]) {
        readDescription(context, cell, t);
        keepBox(cell, t, Part::Description);
    } else if (j == columns[Role::Reference]) {
        readReference(context, cell, t);
        keepBox(cell, t, Part::Description);
    } else if (j == columns[Role::Type]) {
        readType(context, cell, t);
        keepBox(cell, t, Part::Description);
    } else if (j == columns[Role::Balance]) {
        readBalance(table, cell, t);
    }
}

// ---- Transactions of repeated columns ---------------------------------------------------------

// The repeated set reads a transaction when its date, amount and one text column all stand
// right of `lastColumnBefore`.
bool readsRepeatedTransaction(const ColumnSet& set, int lastColumnBefore) {
    // Roles without a column are -1 and fail the comparison. With a bound of 2, a set at columns
    // 3, 4 and 5 qualifies, while one whose date stands at 2 does not.
    const auto right = [&](Role role) { return set[role] > lastColumnBefore; };
    return right(Role::Date) && right(Role::Amount) &&
           (right(Role::Check) || right(Role::Description) || right(Role::Type) ||
            right(Role::Reference));
}

// Reads one cell into a transaction of a repeated set. It is simpler than readCell: dates are not
// borrowed from the row above, and texts replace what was there instead of being appended.
void readRepeatedCell(const CompleteTable& table, const ColumnSet& set, int j,
                      const TextElement& cell, ParsedTransaction& t, const QString& referenceTrace,
                      const StatementPeriod& period) {
    if (j == set[Role::Date]) {
        double date = 0;
        // On failure the date is not set, and writeRepeatedTransaction drops a transaction whose
        // date is 0.
        if (DateHelper::convertDate(table.context().dates, cell.value(), date, 0))
            t.setDate(placedDate(table.context(), cell, date, period));
        keepBox(cell, t, SourceBox::Part::Date);
        return;
    }
    if (j == set[Role::Amount]) {
        const double amount = AmountHelper::strToAmount(cell.value());
        // Only the debit mark changes the sign: 40.00 becomes -40.00 in a debit table, and
        // otherwise the amount stays as read.
        t.setAmount(table.debits ? -std::fabs(amount) : amount);
        keepBox(cell, t, SourceBox::Part::Amount);
        return;
    }
    if (j == set[Role::Check] || j == set[Role::Description] || j == set[Role::Reference] ||
        j == set[Role::Type])
        keepBox(cell, t, SourceBox::Part::Description);
    if (j == set[Role::Check]) {
        t.setCheckNum(ParserCommons::cleanCheckNumber(cell.value()));
    } else if (j == set[Role::Description]) {
        t.setRawMemo(cell.value());
        findCheckNumberInMemo(t);
    } else if (j == set[Role::Reference]) {
        t.setReference2(cell.value());
        if (tracing(table.context()))
            trace(table.context(), referenceTrace + cell.value());
    } else if (j == set[Role::Type]) {
        t.setTransType(cell.value());
    }
}

// ---- Keeping or dropping ----------------------------------------------------------------------

QString memoAndCheck(const ParsedTransaction& t) {
    return t.rawMemo() + t.checkNum();
}

// The second list wins: a line with "CREDIT BALANCE" is no summary line even if a summary title
// also matches.
bool isSummaryLine(const QString& s) {
    return contains(s, summaryLineTitles()) && !contains(s, balanceTransactionWords());
}

bool hasMoneyColumn(const ColumnSet& columns) {
    return columns.has(Role::Amount) || columns.has(Role::Debit) || columns.has(Role::Credit);
}

// Opening and closing balance lines carry no date of their own.
bool isBalanceLineWithoutOwnDate(const QString& s, const RowReading& row,
                                 const ColumnSet& columns) {
    return isSummaryLine(s) && row.dateBorrowed && hasMoneyColumn(columns);
}

// "Total service fees", "TOTAL AMOUNT DUE", "Subtotal": a line that adds up the rows above it
// and has no date of its own.
bool isTotalLineWithoutOwnDate(const QString& s, const RowReading& row) {
    // The word has to begin the text and end there or in an "s": "Sub-total", "sub total" and
    // "Totals" match, "Totally" does not. A purchase whose text begins with "Total" is kept by
    // this test when it has its own date.
    static const QRegularExpression total(QStringLiteral(R"(^\s*(sub-?\s?)?totals?\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return row.dateBorrowed && total.match(s).hasMatch();
}

bool isNonTransactionText(const QString& s) {
    return equals(s, nonTransactionTexts());
}

bool isTextlessWithBorrowedDate(const QString& s, const RowReading& row) {
    return row.dateBorrowed && s.isEmpty();
}

// Repeats are looked for where a table has no section title or stands in a summary section outside
// the exceptions. In other sections two equal purchases on one day both stay.
bool repeatsEarlierTransaction(const CompleteTable& table, const ParsedTransaction& t,
                               SimilarTransactions& earlier) {
    const QString& section = table.headerText;
    const bool checksRepeats =
        section.isEmpty() || (startsWith(section, summarySectionTitles()) &&
                              !contains(section, summarySectionExceptions()));
    return checksRepeats && earlier.holdsSimilar(t);
}

bool hasNoDate(const ParsedTransaction& t) {
    return t.date() == 0;
}

// A real transaction moves money one way, so a summary title with both sides filled is a line of
// totals, even when it has its own date.
bool isSummaryWithBothAmounts(const QString& s, const ParsedTransaction& t) {
    return isSummaryLine(s) && t.amountIn() != 0 && t.amountOut() != 0;
}

// Judges the row before it is finished, while the type text is still apart from the memo. A zero
// amount ends the test at once, which covers rows that only continue a description, and the
// comparison with earlier transactions runs only for rows that passed the text tests.
bool keepsTransaction(const CompleteTable& table, const ColumnSet& columns, const RowReading& row,
                      SimilarTransactions& earlier) {
    const ParsedTransaction& t = *row.transaction;
    if (t.amount() == 0)
        return false;
    const QString s = memoAndCheck(t);
    return !isBalanceLineWithoutOwnDate(s, row, columns) && !isTotalLineWithoutOwnDate(s, row) &&
           !isNonTransactionText(s) && !isTextlessWithBorrowedDate(s, row) &&
           !repeatsEarlierTransaction(table, t, earlier) && !hasNoDate(t) &&
           !isSummaryWithBothAmounts(s, t);
}

// ---- Finishing a kept transaction -------------------------------------------------------------

void applyTransactionType(ParsedTransaction& t) {
    // A type word outranks the sign taken from table or cell: 40.00 with "DR" becomes -40.00 and
    // -40.00 with "CR" becomes 40.00. Other types leave the amount alone.
    if (t.transactionType() == 1)
        t.setAmount(-std::fabs(t.amount()));
    else if (t.transactionType() == 2)
        t.setAmount(std::fabs(t.amount()));
}

void moveTransTypeIntoMemo(ParsedTransaction& t) {
    if (t.transType().isEmpty())
        return;
    // Trimming removes the blank in front when the memo was empty. The type is cleared afterwards,
    // as its text now lives in the memo.
    t.setRawMemo((t.rawMemo() + u' ' + t.transType()).trimmed());
    t.setTransType(QString());
}

// The same day and month in `year`; 29 February becomes 28 February in a year without it.
double inYear(double date, int year) {
    // For 29 February 2024 moved to 2023 the month has 28 days, so the day becomes 28. The
    // fraction of the day number is added back, so a time of day survives the move.
    const QDate day = DayNumber::toDate(date);
    const int lastDay = QDate(year, day.month(), 1).daysInMonth();
    const QDate moved(year, day.month(), std::min(day.day(), lastDay));
    return DayNumber::fromDate(moved) + (date - std::floor(date));
}

// Rows of a period that runs across a new year print no year: the month decides which of the
// period's two years the row belongs to.
void moveIntoStatementPeriod(const CompleteTable& table, ParsedTransaction& t) {
    // Needs both ends of the period; with one missing the date stays as it is. Transactions of
    // repeated columns do not come through here and keep the year placedDate gave them.
    if (table.fromDate <= 0 || table.toDate <= 0)
        return;
    const QDate from = DayNumber::toDate(table.fromDate);
    const QDate to = DayNumber::toDate(table.toDate);
    const QDate date = DayNumber::toDate(t.date());
    if (!from.isValid() || !to.isValid() || !date.isValid())
        return;
    // For a period from 15 December 2023 to 14 January 2024, a row of 30 December passes this test
    // (12 >= 12) and gets 2023, then fails the next one (1 >= 12). A row of 5 January fails here
    // and gets 2024 below. When both tests hold, the later year wins; when neither does, the date
    // is untouched.
    if (date.month() >= from.month())
        t.setDate(inYear(t.date(), from.year()));
    if (to.month() >= date.month())
        t.setDate(inYear(t.date(), to.year()));
}

void useCheckNumberAsMemo(ParsedTransaction& t) {
    if (t.rawMemo().isEmpty() && !t.checkNum().isEmpty())
        t.setRawMemo(QStringLiteral("Check #") + t.checkNum());
}

// The type text has to move into the memo before the check number is considered, or a row with
// only a type and a check number would get "Check #" in front of its type.
void finishTransaction(const CompleteTable& table, ParsedTransaction& t) {
    applyTransactionType(t);
    moveTransTypeIntoMemo(t);
    moveIntoStatementPeriod(table, t);
    useCheckNumberAsMemo(t);
}

// ---- Rows and tables --------------------------------------------------------------------------

// A row with a memo but no money continues the description of the transaction above it.
void extendContinuedMemo(ParsedTransaction* kept, const ParsedTransaction& t) {
    // The date may be a borrowed one. Since writeRow clears the kept pointer after a row without
    // money, only the row directly below a kept transaction can extend it.
    if (kept && t.amount() == 0 && t.date() > 0 && !t.rawMemo().isEmpty())
        kept->setRawMemo(kept->rawMemo() + u' ' + t.rawMemo());
}

void writeRepeatedTransaction(PendingTransaction transaction,
                              QList<ParsedTransaction*>& transactions) {
    // Returning early frees the transaction, which this function owns by then. The filters for
    // totals and repeats are not applied to repeated columns; an amount and a date are all that is
    // required.
    if (!transaction || transaction->amount() == 0 || transaction->date() == 0)
        return;
    moveTransTypeIntoMemo(*transaction);
    useCheckNumberAsMemo(*transaction);
    transactions.append(transaction.release());
}

// Writes the tables into one list and carries the state between them: the last date read and the
// earlier transactions that repeats are compared with. One writer must therefore serve all tables
// of a statement.
class TransactionWriter {
public:
    TransactionWriter(ConversionContext& context, QList<ParsedTransaction*>& transactions,
                      const StatementPeriod& period)
        : m_context(context), m_transactions(transactions), m_earlier(transactions) {
        m_dates.period = period;
    }

    void writeTable(CompleteTable& table) {
        if (table.skip) {
            trace(m_context, QStringLiteral("skip"));
            return;
        }
        // The table's flags have to be final before the first row is read, because signedAmount
        // and readBalance depend on them. The survey needs the amount column, so the roles are
        // looked up before it.
        applyBankSignRules(table);
        TableColumns columns = findColumnRoles(table);
        surveySigns(table, columns.first);
        reverseCreditCardTable(table);
        applyCheckColumn(table, columns.first);
        // Starts empty for each table, so a memo line at the top of a table cannot extend the last
        // transaction of the table before.
        ParsedTransaction* kept = nullptr;
        for (const Line* row : table.lines) {
            if (row)
                writeRow(table, columns, *row, kept);
        }
    }

private:
    // Reads one row into as many as three transactions and sends each to the list or frees it. The
    // kept pointer tells the next row which transaction it may continue; it points to a
    // transaction that the list already holds.
    void writeRow(const CompleteTable& table, const TableColumns& columns, const Line& line,
                  ParsedTransaction*& kept) {
        trace(m_context, QStringLiteral("line==================================="));
        RowReading row{newTransaction(table)};
        PendingTransaction second;
        PendingTransaction third;
        for (std::size_t j = 0; j < line.texts.size(); ++j) {
            const TextElement* cell = line.texts[j];
            // Checked inside the loop, so a row without cells creates no extra transactions, and
            // before the null test, so an empty first cell does not suppress them. The bounds 2
            // and 5 leave room for one and two sets of at least three columns to the left.
            if (j == 0 && readsRepeatedTransaction(columns.second, 2))
                second = newTransaction(table);
            if (j == 0 && readsRepeatedTransaction(columns.third, 5))
                third = newTransaction(table);
            if (!cell)
                continue;
            const int column = columnOf(table, *cell, j);
            // The cell is offered to each set in turn. As a caption serves one role, at most one
            // of them finds its column.
            readCell(table, columns.first, column, *cell, row, m_dates);
            if (second)
                readRepeatedCell(table, columns.second, column, *cell, *second,
                                 QStringLiteral("Reference2:"), m_dates.period);
            if (third)
                readRepeatedCell(table, columns.third, column, *cell, *third,
                                 QStringLiteral("Reference3:"), m_dates.period);
        }
        // Has to come before the decision below, which replaces the pointer to the transaction
        // above.
        extendContinuedMemo(kept, *row.transaction);
        if (keepsTransaction(table, columns.first, row, m_earlier)) {
            finishTransaction(table, *row.transaction);
            // From here on the list holds the transaction, and this pointer only serves to extend
            // its memo.
            kept = row.transaction.release();
            m_transactions.append(kept);
        } else {
            trace(m_context, QStringLiteral("pt.free!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
            row.transaction.reset();
            kept = nullptr;
        }
        // Written even when the row's first transaction was dropped, and placed behind it in the
        // list when it was kept.
        writeRepeatedTransaction(std::move(second), m_transactions);
        writeRepeatedTransaction(std::move(third), m_transactions);
    }

    ConversionContext& m_context;
    QList<ParsedTransaction*>& m_transactions;
    SimilarTransactions m_earlier;
    RowDates m_dates;
};

// Cell dates are converted only now, so they follow the day/month order the statement proved.
void adoptConfirmedDateFormat(DateState& dates) {
    if (DateHelper::rescanNeeded(dates))
        DateHelper::setConfirmedAsPreferredDateFormat(dates);
}

} // namespace

// Appends to the given list, whose present content also counts when repeats are looked for. The
// date format has to be settled before the first table, since the year check and the repeated
// columns convert cell text while rows are read. Tables run in their stored order, because a row
// without a date may take it from the table before.
void PDFStatementParser::writeTransactions(QList<ParsedTransaction*>& transactions) {
    adoptConfirmedDateFormat(m_context.dates);
    TransactionWriter writer(m_context, transactions, statementPeriod);
    for (const std::unique_ptr<CompleteTable>& table : completeTables) {
        if (table)
            writer.writeTable(*table);
    }
}

} // namespace kelvrik
