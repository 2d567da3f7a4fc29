#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace kelvrik {

class ParsedTransaction;

// Turns a transaction into the texts of one row of the preview grid.
//
// A view holds the grid's column titles (in column order), the titles whose cells are
// right-aligned, and the date and number formats values are written with: the settings of one
// preview, which the window's preview list owns. It keeps no state per transaction.
//
// Formats come in two sets: the view set for the preview and the output set for files. One set
// at a time is current; row() makes the set it is asked for current, and a columnValue() call
// of its own uses whichever set the last row() or setFormats() chose. A format setter changes
// only its set; the current formats follow at the next setFormats().
//
// The titles are replaceable texts (the translation of the main window sets them); the column
// list and the right-aligned list follow them.
class ParsedTransactionView {
public:
    // Every text that can appear as a title; the first 29 are the columns, in column order.
    enum class Title {
        RowNumber,
        Date,
        TransType,
        Amount,
        Deposit,
        Withdrawal,
        Category,
        NamePayee,
        InvItem,
        Memo,
        DocCheckNumber,
        AccountName,
        Class,
        Split1,
        SplitCategory1,
        Split2,
        SplitCategory2,
        Split3,
        SplitCategory3,
        Split4,
        SplitCategory4,
        Split5,
        SplitCategory5,
        Split6,
        SplitCategory6,
        Split7,
        SplitCategory7,
        Split8,
        SplitCategory8,
        // Titles only the right-aligned list holds.
        Debit,
        Credit,
        Price,
        Rate,
        QuantityOfShares,
        Commission,
        Balance,
    };
    static constexpr int kTitleCount = static_cast<int>(Title::Balance) + 1;
    static constexpr int kColumnCount = 29;

    // One set of formats: a normalised date pattern (see formatDatePattern()) and three number
    // patterns (see formatNumberPattern()).
    struct Formats {
        QString date;
        QString amount;
        QString price;
        QString quantity;

        bool operator==(const Formats&) const = default;
    };

    // Default titles and formats, the view set current.
    ParsedTransactionView();

    // The column titles in column order.
    const QStringList& header() const { return m_header; }
    // The titles whose cells are right-aligned. Some of them name no column.
    const QStringList& rightColumns() const { return m_rightColumns; }

    // The text of column n (0-based) for the transaction, written with the current formats;
    // empty for an n that is no column.
    QString columnValue(const ParsedTransaction& transaction, int n) const;
    // The text of every column in column order, written with the output set (output true) or
    // the view set; the current set stays as it is.
    QStringList cellTexts(const ParsedTransaction& transaction, bool output) const;
    // Makes the output set (output true) or the view set current, then returns the text of
    // every column in column order.
    QStringList row(const ParsedTransaction& transaction, bool output);
    // The same, written into existingRow (cleared first), which is returned.
    QStringList& row(const ParsedTransaction& transaction, bool output, QStringList& existingRow);

    // Copies the output set (output true) or the view set into the current formats.
    void setFormats(bool output);

    void setViewDateFormat(const QString& value) { m_view.date = value; }
    void setViewAmountFormat(const QString& value) { m_view.amount = value; }
    void setViewPriceFormat(const QString& value) { m_view.price = value; }
    void setViewQuantityFormat(const QString& value) { m_view.quantity = value; }
    void setOutputDateFormat(const QString& value) { m_output.date = value; }
    void setOutputAmountFormat(const QString& value) { m_output.amount = value; }
    void setOutputPriceFormat(const QString& value) { m_output.price = value; }
    void setOutputQuantityFormat(const QString& value) { m_output.quantity = value; }
    const Formats& viewFormats() const { return m_view; }
    const Formats& outputFormats() const { return m_output; }
    const Formats& currentFormats() const { return m_current; }

    // The replaceable text of a title (a translation sets it; the lists follow).
    QString titleText(Title title) const;
    void setTitleText(Title title, const QString& value);
    // Sets the title that the main window's translation key names (10017 "Row #", 10019
    // "Date", ...); false when the key names no title.
    bool setTitleTextForKey(int translationKey, const QString& value);

private:
    // The text of column n written with `formats`.
    QString cellText(const ParsedTransaction& transaction, int n, const Formats& formats) const;
    void buildLists();

    std::array<QString, kTitleCount> m_titles;
    QStringList m_header;
    QStringList m_rightColumns;
    Formats m_view;
    Formats m_output;
    Formats m_current;
};

} // namespace kelvrik
