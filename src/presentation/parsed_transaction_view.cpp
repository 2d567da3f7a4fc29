/*
 * Produces the texts of a preview row and the grid's titles from fixed tables. One table pairs a
 * column position with a title and a kind of value; header and cells are both generated from it,
 * which keeps them aligned. For a cell, the column number is checked, the matching value is read
 * from the transaction, and dates and amounts are formatted. Title texts sit in an array indexed
 * by the title enum, and a change there rebuilds both title lists.
 */
#include "parsed_transaction_view.h"

#include "date_pattern.h"
#include "day_number.h"
#include "number_pattern.h"
#include "parsed_transaction.h"

#include <array>
#include <iterator>

namespace kelvrik {

namespace {

using Title = ParsedTransactionView::Title;
using Formats = ParsedTransactionView::Formats;

// Translation key 0: the title has no key of its own (it names no column).
struct TitleText {
    Title title;
    const char16_t* text;
    int translationKey;
};

// The two assertions below check count and order, which together prove that each title has exactly
// one row and so a default text.
constexpr TitleText kTitles[] = {
    {Title::RowNumber, u"Row #", 10017},
    {Title::Date, u"Date", 10019},
    {Title::TransType, u"TransType", 10488},
    {Title::Amount, u"Amount", 10022},
    {Title::Deposit, u"Deposit", 10424},
    {Title::Withdrawal, u"Withdrawal", 10425},
    {Title::Category, u"Category", 10076},
    {Title::NamePayee, u"Name (Payee/r)", 10426},
    {Title::InvItem, u"Inv.Item", 10489},
    {Title::Memo, u"Memo", 10073},
    {Title::DocCheckNumber, u"Doc/Check #", 10062},
    {Title::AccountName, u"Account Name", 10018},
    {Title::Class, u"Class", 10490},
    {Title::Split1, u"Split 1", 10428},
    {Title::SplitCategory1, u"Split Category 1", 10491},
    {Title::Split2, u"Split 2", 10429},
    {Title::SplitCategory2, u"Split Category 2", 10492},
    {Title::Split3, u"Split 3", 10430},
    {Title::SplitCategory3, u"Split Category 3", 10493},
    {Title::Split4, u"Split 4", 10431},
    {Title::SplitCategory4, u"Split Category 4", 10494},
    {Title::Split5, u"Split 5", 10495},
    {Title::SplitCategory5, u"Split Category 5", 10496},
    {Title::Split6, u"Split 6", 10497},
    {Title::SplitCategory6, u"Split Category 6", 10498},
    {Title::Split7, u"Split 7", 10499},
    {Title::SplitCategory7, u"Split Category 7", 10500},
    {Title::Split8, u"Split 8", 10501},
    {Title::SplitCategory8, u"Split Category 8", 10502},
    {Title::Debit, u"Debit", 0},
    {Title::Credit, u"Credit", 0},
    {Title::Price, u"Price", 10080},
    {Title::Rate, u"Rate", 0},
    {Title::QuantityOfShares, u"Quantity of Shares", 10081},
    {Title::Commission, u"Commission", 10082},
    {Title::Balance, u"Balance", 10068},
};
static_assert(std::size(kTitles) == ParsedTransactionView::kTitleCount);

constexpr bool titlesInEnumOrder() {
    for (int i = 0; i < ParsedTransactionView::kTitleCount; ++i) {
        if (static_cast<int>(kTitles[i].title) != i)
            return false;
    }
    return true;
}
static_assert(titlesInEnumOrder());

// What a column shows.
enum class Cell {
    RowNumber,
    Date,
    TransType,
    Amount,
    Deposit,
    Withdrawal,
    Category,
    Payee,
    InvItem,
    Memo,
    CheckNum,
    AccountName,
    Class,
    SplitAmount,
    SplitCategory,
};

// splitPart: the 0-based number of the split part a split column shows.
struct Column {
    Title title;
    Cell cell;
    int splitPart;
};

// The position in this table is the column number that cellText() takes. Titles count splits from
// 1 and splitPart from 0, so "Split 3" reads part 2. Moving a row moves heading and value
// together.
constexpr Column kColumns[] = {
    {Title::RowNumber, Cell::RowNumber, 0},
    {Title::Date, Cell::Date, 0},
    {Title::TransType, Cell::TransType, 0},
    {Title::Amount, Cell::Amount, 0},
    {Title::Deposit, Cell::Deposit, 0},
    {Title::Withdrawal, Cell::Withdrawal, 0},
    {Title::Category, Cell::Category, 0},
    {Title::NamePayee, Cell::Payee, 0},
    {Title::InvItem, Cell::InvItem, 0},
    {Title::Memo, Cell::Memo, 0},
    {Title::DocCheckNumber, Cell::CheckNum, 0},
    {Title::AccountName, Cell::AccountName, 0},
    {Title::Class, Cell::Class, 0},
    {Title::Split1, Cell::SplitAmount, 0},
    {Title::SplitCategory1, Cell::SplitCategory, 0},
    {Title::Split2, Cell::SplitAmount, 1},
    {Title::SplitCategory2, Cell::SplitCategory, 1},
    {Title::Split3, Cell::SplitAmount, 2},
    {Title::SplitCategory3, Cell::SplitCategory, 2},
    {Title::Split4, Cell::SplitAmount, 3},
    {Title::SplitCategory4, Cell::SplitCategory, 3},
    {Title::Split5, Cell::SplitAmount, 4},
    {Title::SplitCategory5, Cell::SplitCategory, 4},
    {Title::Split6, Cell::SplitAmount, 5},
    {Title::SplitCategory6, Cell::SplitCategory, 5},
    {Title::Split7, Cell::SplitAmount, 6},
    {Title::SplitCategory7, Cell::SplitCategory, 6},
    {Title::Split8, Cell::SplitAmount, 7},
    {Title::SplitCategory8, Cell::SplitCategory, 7},
};
// Checks the count alone: reordered rows would still compile, so keep them in step with the first
// 29 titles of the enum.
static_assert(std::size(kColumns) == ParsedTransactionView::kColumnCount);

// Lists titles rather than positions; buildLists() turns them into their current texts.
constexpr Title kRightAlignedTitles[] = {
    Title::RowNumber,  Title::Debit,   Title::Credit,           Title::Amount,
    Title::Price,      Title::Rate,    Title::QuantityOfShares, Title::Commission,
    Title::Withdrawal, Title::Deposit, Title::Balance,          Title::Split1,
    Title::Split2,     Title::Split3,  Title::Split4,           Title::Split5,
    Title::Split6,     Title::Split7,  Title::Split8,
};

// The values fill Formats in field order: date, amount, price, quantity. With a decimal point,
// 1234.5 reads "1,234.50" and -1234.5 reads "-1,234.50".
Formats defaultViewFormats() {
    return {QStringLiteral("MM\"/\"DD\"/\"YYYY"), QStringLiteral(",0.00;-,0.00"),
            QStringLiteral(",0.000000;-,0.000000"), QStringLiteral(",0.000000;-,0.000000")};
}

// Without the "," in the patterns there is no grouping: 1234.5 reads "1234.50".
Formats defaultOutputFormats() {
    return {QStringLiteral("MM\"/\"DD\"/\"YYYY"), QStringLiteral("0.00;-0.00"),
            QStringLiteral("0.000000;-0.000000"), QStringLiteral("0.000000;-0.000000")};
}

// Guards the array index, since a cast can give a Title a number outside the enum.
bool isTitle(Title title) {
    const int index = static_cast<int>(title);
    return index >= 0 && index < ParsedTransactionView::kTitleCount;
}

// This overload takes its separators from the regional settings, so one pattern can give "1234.50"
// or "1234,50", in the output set too.
QString amountText(double value, const Formats& formats) {
    return formatNumberPattern(value, formats.amount);
}

// An amount column that stays empty for 0.
QString amountOrEmpty(double value, const Formats& formats) {
    // The test sees the value before rounding: 0 gives an empty cell, but 0.001 with the default
    // formats gives "0.00".
    return value == 0.0 ? QString() : amountText(value, formats);
}

// A transaction without a date shows the day numbers' day 0, as the output does.
QString dateText(double dayNumber, const Formats& formats) {
    QDate day = DayNumber::toDate(dayNumber);
    if (!day.isValid())
        day = QDate(1899, 12, 30);
    return formatDatePattern(day, formats.date);
}

QString textOfColumn(const ParsedTransaction& t, const Column& column, const Formats& formats) {
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a Cell is added.
    switch (column.cell) {
    case Cell::RowNumber:
        return QString::number(t.row());
    case Cell::Date:
        return dateText(t.date(), formats);
    case Cell::TransType:
        return t.transType();
    case Cell::Amount:
        return amountText(t.amount(), formats);
    case Cell::Deposit:
        return amountOrEmpty(t.amountIn(), formats);
    case Cell::Withdrawal:
        return amountOrEmpty(t.amountOut(), formats);
    case Cell::Category:
        return t.mappedCategory();
    case Cell::Payee:
        return t.mappedPayee();
    case Cell::InvItem:
        return t.invItem();
    case Cell::Memo:
        return t.memo();
    case Cell::CheckNum:
        return t.checkNum();
    case Cell::AccountName:
        return t.accountName();
    case Cell::Class:
        return t.rawClass();
    case Cell::SplitAmount:
        // Goes through amountText(), so a split amount of 0 reads "0.00" in the default formats
        // and is not left blank.
        return amountText(t.getSplitAmounts(column.splitPart), formats);
    case Cell::SplitCategory:
        return t.getSplitCategory(column.splitPart);
    }
    return {};
}

} // namespace

// Copying m_view into m_current works because m_view is declared earlier in the class; members are
// initialised in declaration order, not in the order written here.
ParsedTransactionView::ParsedTransactionView()
    : m_view(defaultViewFormats()), m_output(defaultOutputFormats()), m_current(m_view) {
    for (const TitleText& title : kTitles)
        m_titles[static_cast<std::size_t>(title.title)] = QString::fromUtf16(title.text);
    buildLists();
}

// Reads m_titles, so the titles must be set first. Clearing keeps the header at one entry per
// column. The list objects stay the same, so a reference taken from header() shows the new texts.
void ParsedTransactionView::buildLists() {
    m_header.clear();
    for (const Column& column : kColumns)
        m_header.append(titleText(column.title));
    m_rightColumns.clear();
    for (const Title title : kRightAlignedTitles)
        m_rightColumns.append(titleText(title));
}

// Takes the formats as a parameter, which lets cellTexts() write with a set that is not the
// current one.
QString ParsedTransactionView::cellText(const ParsedTransaction& transaction, int n,
                                        const Formats& formats) const {
    if (n < 0 || n >= kColumnCount)
        return {};
    return textOfColumn(transaction, kColumns[n], formats);
}

QString ParsedTransactionView::columnValue(const ParsedTransaction& transaction, int n) const {
    return cellText(transaction, n, m_current);
}

QStringList ParsedTransactionView::cellTexts(const ParsedTransaction& transaction,
                                             bool output) const {
    const Formats& formats = output ? m_output : m_view;
    QStringList texts;
    // The header has one entry per row of kColumns, so n stays within the valid column numbers.
    const int count = static_cast<int>(m_header.size());
    texts.reserve(count);
    for (int n = 0; n < count; ++n)
        texts.append(cellText(transaction, n, formats));
    return texts;
}

QStringList ParsedTransactionView::row(const ParsedTransaction& transaction, bool output) {
    QStringList texts;
    row(transaction, output, texts);
    return texts;
}

QStringList& ParsedTransactionView::row(const ParsedTransaction& transaction, bool output,
                                        QStringList& existingRow) {
    // Done for later columnValue() calls; cellTexts() picks its set from output itself, so the
    // texts made here do not depend on this line.
    setFormats(output);
    // Assignment replaces the whole list, so a longer earlier row leaves nothing behind.
    existingRow = cellTexts(transaction, output);
    return existingRow;
}

void ParsedTransactionView::setFormats(bool output) {
    m_current = output ? m_output : m_view;
}

QString ParsedTransactionView::titleText(Title title) const {
    return isTitle(title) ? m_titles[static_cast<std::size_t>(title)] : QString();
}

void ParsedTransactionView::setTitleText(Title title, const QString& value) {
    if (!isTitle(title))
        return;
    QString& text = m_titles[static_cast<std::size_t>(title)];
    // An unchanged text skips the rebuild of both lists.
    if (text == value)
        return;
    text = value;
    // A new language reaches the lists.
    buildLists();
}

bool ParsedTransactionView::setTitleTextForKey(int translationKey, const QString& value) {
    // Debit, Credit and Rate carry key 0; without this test, key 0 would rename Debit, the first
    // of them.
    if (translationKey == 0)
        return false;
    for (const TitleText& title : kTitles) {
        // The nonzero keys in the table are distinct, so the first match is the sole one. The
        // result is true even if the title already had this text.
        if (title.translationKey == translationKey) {
            setTitleText(title.title, value);
            return true;
        }
    }
    return false;
}

} // namespace kelvrik
