/*
 * Shows parsed transactions as a flat table with a check box in the first column and the columns
 * of m_view's header. rebuild fills m_items; each item holds a transaction pointer, its check mark
 * and its cell texts, which cellsOf makes when first needed and refill or refillRow drops when
 * they are out of date. sort rearranges the items and moves the persistent indexes with them.
 * m_rows maps a transaction back to its row; rowOf builds it on demand, so whatever reorders or
 * replaces m_items must clear it. The pointers are used on every read, so the transactions must
 * outlive their rows.
 */
#include "transaction_list_model.h"

#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "parsed_transaction_view.h"

#include <QCollator>
#include <QDate>

#include <algorithm>
#include <functional>

namespace kelvrik {

namespace {

using Title = ParsedTransactionView::Title;

// Gives -1, 0 or 1. Converting the difference itself to int would turn 0.4 into 0 and make two
// different amounts look equal.
int signOf(double difference) {
    return (difference > 0) - (difference < 0);
}

// The numeric value a column sorts by, or nothing for a column sorted by its text.
std::function<double(const ParsedTransaction&)> numericKey(const ParsedTransactionView& view,
                                                           const QString& title) {
    // Columns are recognised by their title, not their position, so the test holds wherever the
    // header places them.
    if (title == view.titleText(Title::RowNumber))
        return [](const ParsedTransaction& t) { return double(t.row()); };
    if (title == view.titleText(Title::Date))
        return [](const ParsedTransaction& t) { return t.date(); };
    if (title == view.titleText(Title::Amount))
        return [](const ParsedTransaction& t) { return t.amount(); };
    if (title == view.titleText(Title::Deposit))
        return [](const ParsedTransaction& t) { return t.amountIn(); };
    if (title == view.titleText(Title::Withdrawal))
        return [](const ParsedTransaction& t) { return t.amountOut(); };
    // The empty function tests as false, which is how sort knows to compare texts.
    return {};
}

} // namespace

void TransactionListModel::setWording(const Wording& words) {
    m_wording = words;
    // Without rows there is no valid last index to report. Only the tool tips use the wording, so
    // the cached cells stay.
    if (!m_items.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ToolTipRole});
}

// Where a row converted before went, or which other input holds it; and why a row is marked:
// the days its statement covers.
QString TransactionListModel::toolTipOf(const ParsedTransaction& t) const {
    const auto day = [](double dayNumber) {
        return DayNumber::toDate(dayNumber).toString(Qt::ISODate);
    };
    QStringList notes;
    const ConvertedNote& note = t.convertedNote();
    // Both values go into one arg call, so a "%1" inside the file name is not taken for a
    // placeholder.
    if (note.kind == ConvertedNote::Kind::ConvertedBefore)
        notes << m_wording.convertedBefore.arg(note.day.toString(Qt::ISODate), note.file);
    else if (note.kind == ConvertedNote::Kind::AlsoLoaded)
        notes << m_wording.alsoLoaded.arg(note.file);
    if (t.outsidePeriod()) {
        const ParsedAccount* account = t.account();
        // Without an account or a positive end day there are no days to name, so the general
        // wording is used.
        if (!account || account->periodTo() <= 0)
            notes << m_wording.outsidePeriod;
        else
            notes << m_wording.outsideDays.arg(day(account->periodFrom()),
                                               day(account->periodTo()));
    }
    return notes.join(u'\n');
}

// The reset makes views drop their indexes and selection, and earlier check marks are lost because
// every item is made anew.
void TransactionListModel::rebuild(const QList<ParsedTransaction*>& transactions) {
    beginResetModel();
    m_items.clear();
    m_rows.clear();
    m_items.reserve(std::size_t(transactions.size()));
    for (ParsedTransaction* transaction : transactions) {
        // Numbers start at 1, as m_items is still empty for the first transaction. sort does not
        // renumber, so ordering by the row number column brings back the order given here.
        transaction->setRow(int(m_items.size()) + 1);
        // A row converted before, or loaded twice, starts unchecked.
        m_items.push_back({transaction, transaction->convertedNote().isEmpty(), std::nullopt});
    }
    endResetModel();
}

void TransactionListModel::clear() {
    beginResetModel();
    m_items.clear();
    m_rows.clear();
    endResetModel();
}

// For cells whose texts changed under the same columns: it reports changed data only, not a
// different number of columns.
void TransactionListModel::refill() {
    for (Item& item : m_items)
        item.cells.reset();
    if (!m_items.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The row must exist, as there is no range check; changeSign only passes rows that transactionAt
// has accepted.
void TransactionListModel::refillRow(int row) {
    m_items[std::size_t(row)].cells.reset();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Nothing needs refreshing first, since headerData reads the titles from m_view at each call.
void TransactionListModel::retitle() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

ParsedTransaction* TransactionListModel::transactionAt(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_items[std::size_t(row)].transaction;
}

int TransactionListModel::rowOf(const ParsedTransaction* transaction) const {
    // An empty map means "not built yet". One pass fills it, and later lookups need no search
    // through the rows.
    if (m_rows.isEmpty()) {
        m_rows.reserve(qsizetype(m_items.size()));
        for (std::size_t row = 0; row < m_items.size(); ++row)
            m_rows.insert(m_items[row].transaction, int(row));
    }
    // -1 stands for a transaction that is not in the table.
    return m_rows.value(transaction, -1);
}

bool TransactionListModel::isChecked(int row) const {
    return row >= 0 && row < rowCount() && m_items[std::size_t(row)].checked;
}

// Rows out of range are skipped. The signal covers just the first column and the check state, so
// views need not redraw the other cells.
void TransactionListModel::setChecked(const QList<int>& rows, bool checked) {
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        m_items[std::size_t(row)].checked = checked;
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    }
}

// The parts of a split change sign with the total, so they still add up: -100 split into -60 and
// -40 becomes 100 with 60 and 40. A row listed twice is flipped twice and ends as it began.
void TransactionListModel::changeSign(const QList<int>& rows) {
    for (int row : rows) {
        ParsedTransaction* transaction = transactionAt(row);
        if (!transaction)
            continue;
        transaction->setAmount(-transaction->amount());
        for (ParsedTransaction* part : transaction->split())
            part->setSplitAmount(-part->splitAmount());
        // The cached texts still show the old amount. The row keeps its place even if the table
        // was sorted by amount.
        refillRow(row);
    }
}

// The result follows the current order of the table, so it changes with sorting.
QList<ParsedTransaction*> TransactionListModel::checkedTransactions() const {
    QList<ParsedTransaction*> checked;
    for (const Item& item : m_items) {
        if (item.checked)
            checked.append(item.transaction);
    }
    return checked;
}

// A valid parent is a cell, and cells have no children in a flat table.
int TransactionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

int TransactionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_view.header().size());
}

// Fills the cache from a const method, so texts are made only for rows that are actually shown.
// The reference holds until the item's cells are reset or the item is moved.
const QStringList& TransactionListModel::cellsOf(const Item& item) const {
    if (!item.cells)
        item.cells = m_view.cellTexts(*item.transaction, false);
    return *item.cells;
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Item& item = m_items[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // value() gives an empty text when a row has fewer cells than the header has titles.
        return cellsOf(item).value(index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return item.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case OutsidePeriodRole:
        return item.transaction->outsidePeriod();
    case ConvertedRole:
        return !item.transaction->convertedNote().isEmpty();
    case Qt::ToolTipRole: {
        const QString tip = toolTipOf(*item.transaction);
        // An invalid QVariant tells the view that there is no tip.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::TextAlignmentRole: {
        const QString& title = m_view.header().at(index.column());
        if (m_view.rightColumns().contains(title))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

// The check box is the only thing that can be edited. setChecked sends the change signal, and a
// partly checked value counts as unchecked.
bool TransactionListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole ||
        index.row() >= rowCount())
        return false;
    setChecked({index.row()}, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TransactionListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // This must agree with data(), which reports a check state for the first column only.
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TransactionListModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const QString& title = m_view.header().at(section);
    if (role == Qt::DisplayRole)
        return title;
    // A title sits on the side of its cells: a wide text column would otherwise centre its
    // title out of sight.
    if (role == Qt::TextAlignmentRole)
        return m_view.rightColumns().contains(title) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                     : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Works out the new order on row numbers first and moves the items afterwards. A column out of
// range, such as -1 for "no sorting", leaves the order as it is.
void TransactionListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    // Views save their state on this signal, so it has to come before any item moves.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // The sort keys are read once per row: a number for the numeric columns, else the cell.
    const auto numeric = numericKey(m_view, m_view.header().at(column));
    std::vector<double> numbers;
    QStringList texts;
    if (numeric) {
        numbers.reserve(m_items.size());
        for (const Item& item : m_items)
            numbers.push_back(numeric(*item.transaction));
    } else {
        m_view.setFormats(false);
        texts.reserve(qsizetype(m_items.size()));
        for (const Item& item : m_items)
            texts.append(m_view.columnValue(*item.transaction, column));
    }
    const int direction = order == Qt::AscendingOrder ? 1 : -1;
    // The user's language orders the texts (Qt's shared default collator is never freed).
    const QCollator collator;
    const auto compare = [&](std::size_t a, std::size_t b) {
        if (numeric)
            return signOf(numbers[a] - numbers[b]);
        return signOf(collator.compare(texts[qsizetype(a)], texts[qsizetype(b)]));
    };
    std::vector<std::size_t> newOrder(m_items.size());
    for (std::size_t i = 0; i < newOrder.size(); ++i)
        newOrder[i] = i;
    // The direction is applied to the comparison instead of reversing the result, so equal rows
    // keep their previous order both ways. Sorting by date and then by amount leaves equal amounts
    // in date order.
    std::stable_sort(newOrder.begin(), newOrder.end(),
                     [&](std::size_t a, std::size_t b) { return compare(a, b) * direction < 0; });

    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    // newRowOf is the inverse of newOrder: if newOrder is 2, 0, 1, old row 2 comes first and
    // newRowOf is 1, 2, 0.
    std::vector<int> newRowOf(m_items.size());
    for (std::size_t row = 0; row < newOrder.size(); ++row) {
        newRowOf[newOrder[row]] = int(row);
        // Moving the whole item takes its check mark and cached texts along.
        sorted.push_back(std::move(m_items[newOrder[row]]));
    }
    m_items = std::move(sorted);
    m_rows.clear();

    // Selections and the current item follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // after must match before entry by entry, because the two lists are paired by position.
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[std::size_t(old.row())], old.column()));
    // The indexes are changed before layoutChanged, as views look up their saved rows when that
    // signal arrives.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kelvrik
