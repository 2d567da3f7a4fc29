/*
 * Drives a table model over parsed transactions and checks what a view would get from it: cell
 * texts, check marks, flags, alignment and tooltips. A test adds transactions through the fixture,
 * which collects the pointers, and passes that list to rebuild to fill the rows. Columns are
 * mostly found by title, so few checks depend on a position. Sorting moves rows, while row
 * numbers, check marks and persistent indexes stay with their transactions. Changes to signs,
 * checks and wording are then read back through the model or the transactions themselves.
 */
#include "transaction_list_model.h"

#include "account_registry.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "parsed_transaction_view.h"
#include "qt_printers.h"
#include "regional.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using Title = ParsedTransactionView::Title;

class TransactionListModelTest : public testing::Test {
protected:
    // The accounts the test makes, with their transactions; they outlive the model.
    AccountRegistry m_accounts;

    // The regional settings are static and shared by all tests, so they are set anew each time and
    // no test depends on the one before it.
    void SetUp() override { Regional::setCurrent(Regional::usEnglish()); }
    void TearDown() override { m_accounts.destroyAll(); }

    // A transaction dated 2020-03-<day> with the amount and memo given.
    ParsedTransaction* add(int day, double amount, const QString& memo) {
        ParsedTransaction* t =
            ParsedTransaction::create(m_accounts, QStringLiteral("Default"), QString());
        t->setDate(DayNumber::fromDate(QDate(2020, 3, day)));
        t->setAmount(amount);
        // Both memo fields get the same text, so checks on the memo compare with exactly what the
        // test passed in.
        t->setRawMemo(memo);
        t->setMemo(memo);
        transactions.append(t);
        return t;
    }

    // Gives -1 for a title that the header does not contain.
    int column(Title title) const {
        return int(model.view().header().indexOf(model.view().titleText(title)));
    }

    QString cell(int row, Title title) const {
        return model.data(model.index(row, column(title)), Qt::DisplayRole).toString();
    }

    // Kept in the order added, which is the order in which rebuild numbers the rows from 1.
    QList<ParsedTransaction*> transactions;
    TransactionListModel model;
};

TEST_F(TransactionListModelTest, PassesTheModelConsistencyChecks) {
    // The tester listens to the model's signals and checks its consistency after each change, and
    // Fatal aborts on the first fault. That is why the steps below, which go through rebuilding,
    // sorting, sign change, checking and clearing, need no expectations of their own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    add(2, -10, QStringLiteral("B"));
    add(1, 25, QStringLiteral("A"));
    model.rebuild(transactions);
    model.sort(column(Title::Amount), Qt::DescendingOrder);
    model.changeSign({0});
    model.setChecked({1}, false);
    model.clear();
}

TEST_F(TransactionListModelTest, RebuildNumbersAndChecksEveryRow) {
    add(5, -10, QStringLiteral("first"));
    add(6, 20, QStringLiteral("second"));
    add(7, -30, QStringLiteral("third"));
    model.rebuild(transactions);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 29);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(row, Title::RowNumber), QString::number(row + 1));
        EXPECT_EQ(model.data(model.index(row, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    }
    EXPECT_EQ(cell(1, Title::Memo), QStringLiteral("second"));
    // Rebuild checks every row, so the checked list equals the input, order included.
    EXPECT_EQ(model.checkedTransactions(), transactions);
}

struct SortCase {
    const char* name;
    Title title;
    Qt::SortOrder order;
    QStringList memos; // the rows' memos after sorting
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class TransactionListSort : public TransactionListModelTest,
                            public testing::WithParamInterface<SortCase> {};

// The rows are added out of order by date, amount and memo alike, so no expected result equals the
// order of loading.
TEST_P(TransactionListSort, SortsByTheColumnsRule) {
    add(3, -5.5, QStringLiteral("beta"));  // row 1
    add(1, 100, QStringLiteral("Alpha"));  // row 2
    add(2, -250, QStringLiteral("gamma")); // row 3
    add(4, 9.99, QStringLiteral("delta")); // row 4
    model.rebuild(transactions);
    model.sort(column(GetParam().title), GetParam().order);
    QStringList memos;
    for (int row = 0; row < model.rowCount(); ++row)
        memos << model.transactionAt(row)->memo();
    EXPECT_EQ(memos, GetParam().memos);
}

// Rows that tie keep their loaded order, even when sorting downwards. Withdrawal shows it: gamma
// (250) and beta (5.50) lead, then Alpha (row 2) stands before delta (row 4), although by signed
// amount 9.99 would come before 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransactionListSort,
    testing::Values(
        SortCase{"AmountAscending",
                 Title::Amount,
                 Qt::AscendingOrder,
                 {"gamma", "beta", "delta", "Alpha"}},
        SortCase{"AmountDescending",
                 Title::Amount,
                 Qt::DescendingOrder,
                 {"Alpha", "delta", "beta", "gamma"}},
        SortCase{"Date", Title::Date, Qt::AscendingOrder, {"Alpha", "gamma", "beta", "delta"}},
        SortCase{
            "Deposit", Title::Deposit, Qt::DescendingOrder, {"Alpha", "delta", "beta", "gamma"}},
        SortCase{"Withdrawal",
                 Title::Withdrawal,
                 Qt::DescendingOrder,
                 {"gamma", "beta", "Alpha", "delta"}},
        SortCase{"RowNumberDescending",
                 Title::RowNumber,
                 Qt::DescendingOrder,
                 {"delta", "gamma", "Alpha", "beta"}},
        // Text columns sort by their cells' text, not by the numbers behind them.
        SortCase{"MemoText", Title::Memo, Qt::AscendingOrder, {"Alpha", "beta", "delta", "gamma"}}),
    [](const testing::TestParamInfo<SortCase>& row) { return std::string(row.param.name); });

TEST_F(TransactionListModelTest, SortingKeepsRowNumbersAndConvertsInTheShownOrder) {
    ParsedTransaction* a = add(1, 30, QStringLiteral("a"));
    ParsedTransaction* b = add(2, -20, QStringLiteral("b"));
    ParsedTransaction* c = add(3, 10, QStringLiteral("c"));
    model.rebuild(transactions);
    // Unchecked while it is at position 0. Sorting by amount gives b (-20), c (10), a (30), so the
    // mark must turn up at position 2, and the checked list holds b and c in the order shown, not
    // the order loaded.
    model.setChecked({0}, false); // a
    model.sort(column(Title::Amount), Qt::AscendingOrder);
    EXPECT_EQ(cell(0, Title::RowNumber), QStringLiteral("2"));
    EXPECT_EQ(cell(2, Title::RowNumber), QStringLiteral("1"));
    EXPECT_FALSE(model.isChecked(2));
    EXPECT_EQ(model.checkedTransactions(), (QList<ParsedTransaction*>{b, c}));
    // The transaction's own row is its number from loading, starting at 1, and not its present
    // position 2.
    EXPECT_EQ(a->row(), 1);
}

TEST_F(TransactionListModelTest, ASelectedRowFollowsItsTransactionWhenSorted) {
    add(1, 30, QStringLiteral("a"));
    add(2, -20, QStringLiteral("b"));
    add(3, 10, QStringLiteral("c"));
    model.rebuild(transactions);
    // Views keep their selection in persistent indexes, so sorting has to remap them. Transaction
    // a has the largest amount and moves from row 0 to row 2, with the column unchanged.
    const QPersistentModelIndex selected(model.index(0, 3));
    model.sort(column(Title::Amount), Qt::AscendingOrder);
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(selected.row(), 2);
    EXPECT_EQ(selected.column(), 3);
    EXPECT_EQ(model.transactionAt(selected.row())->memo(), QStringLiteral("a"));
}

TEST_F(TransactionListModelTest, ChangingTheSignTurnsASplitParentAndItsParts) {
    ParsedTransaction* parent = add(1, -100, QStringLiteral("split"));
    // The parts are not added to the list given to rebuild, so they have no rows of their own. The
    // sign change on row 0 can reach them only through the parent's split, where -60 and -40 make
    // up its -100.
    ParsedTransaction* part1 =
        ParsedTransaction::create(m_accounts, QStringLiteral("Default"), QString());
    ParsedTransaction* part2 =
        ParsedTransaction::create(m_accounts, QStringLiteral("Default"), QString());
    part1->setSplitPart(true);
    part2->setSplitPart(true);
    part1->setSplitAmount(-60);
    part2->setSplitAmount(-40);
    parent->split() = {part1, part2};
    model.rebuild(transactions);
    const QString before = cell(0, Title::Amount);
    model.changeSign({0});
    EXPECT_DOUBLE_EQ(parent->amount(), 100);
    EXPECT_DOUBLE_EQ(part1->splitAmount(), 60);
    EXPECT_DOUBLE_EQ(part2->splitAmount(), 40);
    // The shown text must change along with the amount, so a cell text kept from before the change
    // would fail here.
    EXPECT_NE(cell(0, Title::Amount), before);
    // A second change brings back the original signs of the parent and its part.
    model.changeSign({0});
    EXPECT_DOUBLE_EQ(parent->amount(), -100);
    EXPECT_DOUBLE_EQ(part1->splitAmount(), -60);
    parent->split().clear();
}

TEST_F(TransactionListModelTest, TheCheckBoxIsTheFirstColumnsAndUncheckingAllConvertsNothing) {
    add(1, 5, QStringLiteral("a"));
    add(2, 6, QStringLiteral("b"));
    model.rebuild(transactions);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    // The check state belongs to column 0 alone; the same role on another column is refused with
    // false.
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    // One row is unchecked through setData, as a view does it, and the other through setChecked.
    // Both must act on the same state for the list to end up empty.
    model.setChecked({1}, false);
    EXPECT_TRUE(model.checkedTransactions().isEmpty());
}

TEST_F(TransactionListModelTest, MoneyColumnsAreRightAligned) {
    add(1, 5, QStringLiteral("a"));
    model.rebuild(transactions);
    const auto alignment = [&](Title title) {
        // The mask removes the vertical alignment bits, so only left or right is compared.
        return model.data(model.index(0, column(title)), Qt::TextAlignmentRole).toInt() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(Title::Amount), int(Qt::AlignRight));
    EXPECT_EQ(alignment(Title::Memo), int(Qt::AlignLeft));
    // Titles follow their cells.
    const auto titleAlignment = [&](Title title) {
        return model.headerData(column(title), Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(titleAlignment(Title::Amount), int(Qt::AlignRight));
    EXPECT_EQ(titleAlignment(Title::Memo), int(Qt::AlignLeft));
}

} // namespace

// A row's tooltip words why it is greyed or marked in the words given, and the rows shown take
// new words at once.
TEST_F(TransactionListModelTest, RowNotesAreWordedInTheWordsGiven) {
    // This row is dated 2 March, outside the February period set below, yet its tooltip has no
    // line about that. The flag set by setOutsidePeriod decides, not a comparison of dates in the
    // model.
    ParsedTransaction* converted = add(2, -10, QStringLiteral("converted"));
    converted->setConvertedNote(
        {ConvertedNote::Kind::ConvertedBefore, QDate(2020, 4, 1), QStringLiteral("march.iif")});
    ParsedTransaction* twice = add(3, -20, QStringLiteral("twice"));
    twice->setConvertedNote({ConvertedNote::Kind::AlsoLoaded, QDate(), QStringLiteral("a.qfx")});
    // Two reasons on one row give two lines, the note about the other file first.
    twice->setOutsidePeriod(true);
    ParsedTransaction* late = add(4, -30, QStringLiteral("late"));
    late->setOutsidePeriod(true);
    // Set through late, but the tooltip of twice shows this period too, because both were created
    // under the same account name and share one account.
    late->account()->setPeriodFrom(DayNumber::fromDate(QDate(2020, 2, 1)));
    late->account()->setPeriodTo(DayNumber::fromDate(QDate(2020, 2, 29)));
    add(5, -40, QStringLiteral("plain"));
    // Of an account that does not know its period.
    ParsedTransaction* unknown = ParsedTransaction::create(ParsedAccount::create(m_accounts));
    // Flagged as outside, but its own new account has no dates to name, so the general wording
    // without a period is used.
    unknown->setOutsidePeriod(true);
    transactions.append(unknown);
    model.rebuild(transactions);
    const auto tip = [this](int row) {
        return model.data(model.index(row, 1), Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(tip(0), QStringLiteral("converted on 2020-04-01 to march.iif"));
    EXPECT_EQ(tip(4), QStringLiteral("Dated outside the statement period"));
    // A row with nothing to say returns an invalid value and not an empty text.
    EXPECT_FALSE(model.data(model.index(3, 1), Qt::ToolTipRole).isValid());

    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&changed](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         // Counts signals and not rows: one dataChanged has to cover all five rows
                         // when the wording changes.
                         changed += roles.contains(Qt::ToolTipRole) ? 1 : 0;
                     });
    // In the first pattern %1 is the date and %2 the file, in the second %1 is the file, and in
    // the last they are the first and last day of the period. The third is for accounts without a
    // period and takes no values.
    model.setWording({QStringLiteral("C[%1|%2]"), QStringLiteral("A[%1]"), QStringLiteral("O"),
                      QStringLiteral("D[%1|%2]")});
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(tip(0), QStringLiteral("C[2020-04-01|march.iif]"));
    EXPECT_EQ(tip(1), QStringLiteral("A[a.qfx]\nD[2020-02-01|2020-02-29]"));
    EXPECT_EQ(tip(2), QStringLiteral("D[2020-02-01|2020-02-29]"));
    EXPECT_EQ(tip(4), QStringLiteral("O"));
}
