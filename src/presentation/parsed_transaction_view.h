#pragma once

#include <QString>
#include <QStringList>

class ParsedTransaction;

// Turns a transaction into the texts of one row of the preview grid.
//
// The view owns the grid's column titles (in column order), the titles whose cells are
// right-aligned, and the date and number formats values are written with. It keeps no state
// per transaction: everything is process-wide and belongs to the main thread.
//
// Formats come in two sets: the view set for the preview and the output set for files. One set
// at a time is current; row() makes the set it is asked for current, and a columnValue() call
// of its own uses whichever set the last row() or setFormats() chose. A format setter changes
// only its set; the current formats follow at the next setFormats().
//
// The titles are replaceable texts (the translation of the main window sets them). The column
// list and the right-aligned list take them as they are when each list is first asked for, and
// keep those texts for the rest of the run.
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

    // The column titles in column order, built on first use and again after a title changed.
    static const QStringList& header();
    // The titles whose cells are right-aligned, built like header(). Some of them name no column.
    static const QStringList& rightColumns();

    // The text of column n (0-based) for the transaction, written with the current formats;
    // empty for an n that is no column.
    static QString columnValue(const ParsedTransaction& transaction, int n);
    // Makes the output set (output true) or the view set current, then returns the text of
    // every column in column order.
    static QStringList row(const ParsedTransaction& transaction, bool output);
    // The same, written into existingRow (cleared first), which is returned.
    static QStringList& row(const ParsedTransaction& transaction, bool output,
                            QStringList& existingRow);

    // Copies the output set (output true) or the view set into the current formats.
    static void setFormats(bool output);

    static void setViewDateFormat(const QString& value);
    static void setViewAmountFormat(const QString& value);
    static void setViewPriceFormat(const QString& value);
    static void setViewQuantityFormat(const QString& value);
    static void setOutputDateFormat(const QString& value);
    static void setOutputAmountFormat(const QString& value);
    static void setOutputPriceFormat(const QString& value);
    static void setOutputQuantityFormat(const QString& value);
    static const Formats& viewFormats();
    static const Formats& outputFormats();
    static const Formats& currentFormats();

    // The replaceable text of a title (a translation sets it; the lists follow).
    static QString titleText(Title title);
    static void setTitleText(Title title, const QString& value);
    // Sets the title that the main window's translation key names (10017 "Row #", 10019
    // "Date", ...); false when the key names no title.
    static bool setTitleTextForKey(int translationKey, const QString& value);

    // The start-up state: default titles and formats, the view set current, and both lists
    // built afresh at their next use. Only tests need it; the program never rebuilds the lists.
    static void resetForTesting();
};
