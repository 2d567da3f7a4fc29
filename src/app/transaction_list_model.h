#pragma once

#include "parsed_transaction_view.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvrik {

class ParsedTransaction;

// The preview list: one row per loaded transaction, with a check box in the first column and
// the cell texts of its transaction view, whose titles and formats the window sets. Rows hold
// the transactions without owning them.
// Sorting reorders the rows only; every row keeps the number it got at the last rebuild, and
// the conversion writes the checked rows in the order shown.
class TransactionListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // True for a row dated outside the period its statement covers; its tooltip says why.
    static constexpr int OutsidePeriodRole = Qt::UserRole + 1;
    // True for a row converted before or loaded twice; its tooltip says where.
    static constexpr int ConvertedRole = Qt::UserRole + 2;

    // The words of the rows' tooltips, English unless the window gives its language's; each
    // comment names what %1, %2 stand for.
    struct Wording {
        // the day, the output file
        QString convertedBefore = QStringLiteral("converted on %1 to %2");
        // the other input
        QString alsoLoaded = QStringLiteral("also in %1");
        QString outsidePeriod = QStringLiteral("Dated outside the statement period");
        // the period's first and last day
        QString outsideDays =
            QStringLiteral("Dated outside the statement period, %1 to %2: check the date, or "
                           "whether the row belongs to another statement");
    };
    // New words for the tooltips; the rows shown say them at once.
    void setWording(const Wording& words);

    // The column titles and the formats the cells are written with. After a change the window
    // calls retitle() or refill().
    ParsedTransactionView& view() { return m_view; }
    const ParsedTransactionView& view() const { return m_view; }

    // Rows for the transactions, in order, numbered 1, 2, 3 … and checked, but those with a
    // converted note.
    void rebuild(const QList<ParsedTransaction*>& transactions);
    // Drops every row (the transactions are not touched).
    void clear();
    // Reads every row's cells again, for example after a rule or an option changed.
    void refill();
    // The column titles changed (another language).
    void retitle();

    ParsedTransaction* transactionAt(int row) const;
    // The row showing the transaction, else -1.
    int rowOf(const ParsedTransaction* transaction) const;
    bool isChecked(int row) const;
    void setChecked(const QList<int>& rows, bool checked);
    // Turns the sign of each row's transaction round, and of its split parts.
    void changeSign(const QList<int>& rows);
    // The checked transactions in the order shown.
    QList<ParsedTransaction*> checkedTransactions() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Item {
        ParsedTransaction* transaction = nullptr;
        bool checked = true;
        // The cell texts, read when the row is first shown after a (re)fill.
        mutable std::optional<QStringList> cells;
    };

    const QStringList& cellsOf(const Item& item) const;
    void refillRow(int row);

    QString toolTipOf(const ParsedTransaction& transaction) const;

    Wording m_wording;
    ParsedTransactionView m_view;
    std::vector<Item> m_items;
    // Each transaction's row, made when first asked after a rebuild or a sort.
    mutable QHash<const ParsedTransaction*, int> m_rows;
};

} // namespace kelvrik
