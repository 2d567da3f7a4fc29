#pragma once

#include "date_state.h"
#include "raw_page.h"

#include <QString>

#include <optional>

namespace kelvrik {

// A rectangle as a PDF engine reports it, in PDF points with y growing upwards.
using PDFRect = RawRect;

enum class TextElementType { Null, Text, Number, Date };

class Line;

// One positioned piece of text of a PDF page. Setting its value trims the text and types it as
// text, number or date. Boxes are in page pixels (300 dots per inch, origin top left, y growing
// downwards) and inclusive: right() is the last pixel column, bottom() the last pixel row.
//
// An element is read with the date state of the conversion that read its page, given when it is
// made: its dates follow the orders and years that conversion learned, and typing it teaches
// that conversion about dots.
class TextElement {
public:
    TextElement(DateState& dates, const QString& value);
    TextElement(DateState& dates, const QString& value, int top, int left, int height, int width);

    // The date state the element is read with; elements made from this one share it.
    DateState& dates() const { return *m_dates; }

    const QString& value() const { return m_value; }
    // Stores the trimmed text and types it. Typing may tell the date state to stop reading "."
    // as a date separator (once a "/" date or a decimal number with a dot has been seen).
    void setValue(const QString& value);

    // The year given to a date written without one; 0 uses the date state's default year.
    int year() const { return m_year; }
    void setYear(int year) { m_year = year; }
    // Made up by the table reader (an empty cell, a synthetic header word), not read from a page.
    bool isArtificial() const { return m_isArtificial; }
    void setIsArtificial(bool value) { m_isArtificial = value; }

    TextElementType elementType() const { return m_elementType; }

    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
    int middle() const;
    int hMiddle() const;

    // The text read leniently as an amount (0 when it is none).
    double amountValue() const;
    // The text converted as a date with year() for a date without year; 0 when it is none.
    double dateValue() const;
    const QString& outputValue() const { return m_value; }

    bool isText() const { return m_elementType == TextElementType::Text; }
    bool isDate() const { return m_elementType == TextElementType::Date; }
    bool isAmount() const;
    // A number without decimals, or a text that reads as a positive integer once "^" and "*"
    // are dropped (a check or reference number).
    bool isWholeNumber() const;
    // The element's type as a bit: 1 text (or a number that is no amount), 2 amount, 4 date.
    int map() const;
    QString elementTypeAsString() const;

    // An amount with decimals after its first "." or ",": 12.50, 12.5 and 1,234 pass; 1200 and
    // 12. do not.
    static bool checkIfAmount(const QString& s);
    static bool checkIfDate(DateState& dates, const QString& s);
    // A positive 32-bit integer once "^" and "*" are dropped.
    static bool checkIfNumber(const QString& s);

    // A date at the start of the text (within its first 20 characters) followed by a space:
    // the longest such date goes to date, the trimmed rest to memo.
    bool extractDate(QString& date, QString& memo) const;
    // The same with an amount at the start.
    bool extractAmount(QString& amount, QString& memo) const;
    bool startsWithDate() const;

    // Horizontal overlap with another element (the two stand in one column).
    bool fitsElementVertically(const TextElement& other) const;
    // Vertical overlap with a line (the element stands on that row).
    bool fitsLineHorizontally(const Line& line) const;
    // Horizontal overlap with a line (the element stands under or over it).
    bool fitsLineVertically(const Line& header) const;
    // Horizontal overlap with a table's description column caption; false without one. The
    // caller passes the table's memo column (or nullptr).
    bool fitsMemoColumn(const TextElement* memoColumn) const;
    // The element lies under the line: it overlaps the line horizontally and its horizontal
    // middle lies right of the line's left edge.
    bool underLine(const Line& line) const;

    int top = 0;
    int height = 0;
    int left = 0;
    int width = 0;
    // The header caption whose column this element was assigned to; not owned.
    TextElement* headerElement = nullptr;
    // The visual line of the page the element was found on, from 1; 0 when not set.
    int lineNumber = 0;
    // The page the element stands on, from 1; 0 when not set.
    int page = 0;
    // The engine's rectangle of a raw piece; zero for joined and made-up elements.
    PDFRect originalRect;

private:
    bool extractPrefix(bool (*accepts)(DateState&, const QString&), QString& prefix,
                       QString& rest) const;

    DateState* m_dates;
    QString m_value;
    int m_year = 0;
    bool m_isArtificial = false;
    TextElementType m_elementType = TextElementType::Null;
    // isAmount() of the current value, once asked: the rules ask it many times per element.
    mutable std::optional<bool> m_isAmount;
};

} // namespace kelvrik
