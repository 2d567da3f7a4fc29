#pragma once

#include "line.h"
#include "text_element.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvrik {

class ConversionContext;
class Page;

// One transaction table of a statement: the header row whose captions name the columns, the rows
// collected under it, and the flags that say what kind of money its section holds.
//
// Header captions are page elements (the page owns them) or made up by the table; rows and
// made-up elements (captions of a made-up header, empty cells, inherited dates) belong to the
// table and live as long as it does.
//
// A table is read for one conversion, whose context it is given: its rows follow the bank and
// kind of statement of the run and take the conversion's default year, and it traces there.
class CompleteTable {
public:
    explicit CompleteTable(ConversionContext& context) : m_context(context) {}
    ConversionContext& context() const { return m_context; }
    CompleteTable(const CompleteTable&) = delete;
    CompleteTable& operator=(const CompleteTable&) = delete;

    // Column codes of header captions.
    static constexpr int kBalanceColumn = 1;
    static constexpr int kMoneyOutColumn = 2;
    static constexpr int kMoneyInColumn = 4;
    static constexpr int kAmountColumn = 6;
    static constexpr int kDescriptionColumn = 8;
    static constexpr int kDateColumn = 16;
    static constexpr int kDescriptionWordColumn = 24;

    // ---- Header captions (table_header.cpp) ----

    // The column code of one caption with the given matcher mode (equals when fullMatch, else
    // starts with when start, else contains); 0 when it names no column.
    static int headerTextMapPrecise(const QString& s, bool fullMatch, bool start);
    // The first non-zero code of the three modes, strictest first.
    static int headerTextMap(const QString& s);
    // The codes of all header captions or-ed together.
    int headerMap() const;
    // Date, description and at least one money column.
    bool headerComplete() const { return headerMap() > 25; }
    // More than two captions.
    bool headerFound() const { return header.texts.size() > 2; }
    static bool isDateColumn(const QString& s);
    static bool isAmountColumn(const QString& s);
    // The first caption that starts with a description caption, or nullptr.
    TextElement* memoColumn() const;

    // ---- Transaction rows (transaction_lines.cpp) ----

    // Builds the row that starts at `first` (index `ifirst` of page.texts). On return `ifirst`
    // is the index of the element that ended the row, or of the last element examined.
    Line* findLine(Page& page, TextElement* first, int& ifirst);
    // Whether `first` is the leftmost element of a visual row of at least three elements (two
    // when `first` is a date).
    bool firstInLine(Page& page, TextElement* first, int ifirst) const;
    // Whether the element is a header caption or already belongs to one of the rows.
    bool inLines(const TextElement* element) const;
    // Assigns the row's elements to the header's columns, one cell per caption.
    void adjustLineToHeader(Line& line);
    // Makes up a header from a data row.
    void artificialHeader(Line& line);
    void addDateToHeader(Line& line);
    void addAmountToHeader(Line& line);

    // ---- Ownership of made-up things ----

    // A new element owned by the table.
    TextElement* makeElement(const QString& value, int top, int left, int height, int width);
    // A new, empty row owned by the table (not yet in `lines`).
    Line* makeRow();

    bool reversed = false;
    bool debits = false;
    bool credits = false;
    bool skip = false;
    bool checks = false;
    bool alltransactions = false;
    QString lastDate;
    bool isHeaderArtificial = false;
    // The statement period when it runs across a new year; both 0 otherwise.
    double fromDate = 0;
    double toDate = 0;
    // The key of the account the table's rows belong to (StatementAccounts); empty: not printed.
    QString accountNumber;
    // The section title that preceded the table.
    QString headerText;
    Line header;
    // Money-out and money-in captions kept from an incomplete header; not owned.
    TextElement* debitColumn = nullptr;
    TextElement* creditColumn = nullptr;
    // The rows collected under the header, in page order (owned through makeRow()).
    std::vector<Line*> lines;
    bool hasNegatives = false;
    bool hasPositives = false;

private:
    ConversionContext& m_context;
    std::vector<std::unique_ptr<TextElement>> m_madeUpElements;
    std::vector<std::unique_ptr<Line>> m_rows;
};

} // namespace kelvrik
