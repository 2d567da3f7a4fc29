#include "parsed_transaction_view.h"

#include "date_pattern.h"
#include "day_number.h"
#include "number_pattern.h"
#include "parsed_transaction.h"

#include <array>
#include <iterator>
#include <optional>

namespace {

using Title = ParsedTransactionView::Title;
using Formats = ParsedTransactionView::Formats;

// Translation key 0: the title has no key of its own (it names no column).
struct TitleText {
    Title title;
    const char16_t* text;
    int translationKey;
};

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
static_assert(std::size(kColumns) == ParsedTransactionView::kColumnCount);

constexpr Title kRightAlignedTitles[] = {
    Title::RowNumber,  Title::Debit,   Title::Credit,           Title::Amount,
    Title::Price,      Title::Rate,    Title::QuantityOfShares, Title::Commission,
    Title::Withdrawal, Title::Deposit, Title::Balance,          Title::Split1,
    Title::Split2,     Title::Split3,  Title::Split4,           Title::Split5,
    Title::Split6,     Title::Split7,  Title::Split8,
};

Formats defaultViewFormats() {
    return {QStringLiteral("MM\"/\"DD\"/\"YYYY"), QStringLiteral(",0.00;-,0.00"),
            QStringLiteral(",0.000000;-,0.000000"), QStringLiteral(",0.000000;-,0.000000")};
}

Formats defaultOutputFormats() {
    return {QStringLiteral("MM\"/\"DD\"/\"YYYY"), QStringLiteral("0.00;-0.00"),
            QStringLiteral("0.000000;-0.000000"), QStringLiteral("0.000000;-0.000000")};
}

struct ViewState {
    std::array<QString, ParsedTransactionView::kTitleCount> titles;
    std::optional<QStringList> header;
    std::optional<QStringList> rightColumns;
    Formats view = defaultViewFormats();
    Formats output = defaultOutputFormats();
    Formats current = view;
};

ViewState startState() {
    ViewState state;
    for (const TitleText& title : kTitles)
        state.titles[static_cast<int>(title.title)] = QString::fromUtf16(title.text);
    return state;
}

ViewState& state() {
    static ViewState viewState = startState();
    return viewState;
}

bool isTitle(Title title) {
    const int index = static_cast<int>(title);
    return index >= 0 && index < ParsedTransactionView::kTitleCount;
}

QString currentTitle(Title title) {
    return isTitle(title) ? state().titles[static_cast<int>(title)] : QString();
}

QString amountText(double value) {
    return formatNumberPattern(value, state().current.amount);
}

// An amount column that stays empty for 0.
QString amountOrEmpty(double value) {
    return value == 0.0 ? QString() : amountText(value);
}

// A transaction without a date shows the day numbers' day 0, as the output does.
QString dateText(double dayNumber) {
    QDate day = DayNumber::toDate(dayNumber);
    if (!day.isValid())
        day = QDate(1899, 12, 30);
    return formatDatePattern(day, state().current.date);
}

QString cellText(const ParsedTransaction& t, const Column& column) {
    switch (column.cell) {
    case Cell::RowNumber:
        return QString::number(t.row());
    case Cell::Date:
        return dateText(t.date());
    case Cell::TransType:
        return t.transType();
    case Cell::Amount:
        return amountText(t.amount());
    case Cell::Deposit:
        return amountOrEmpty(t.amountIn());
    case Cell::Withdrawal:
        return amountOrEmpty(t.amountOut());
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
        return amountText(t.getSplitAmounts(column.splitPart));
    case Cell::SplitCategory:
        return t.getSplitCategory(column.splitPart);
    }
    return {};
}

} // namespace

const QStringList& ParsedTransactionView::header() {
    std::optional<QStringList>& header = state().header;
    if (!header) {
        header.emplace();
        for (const Column& column : kColumns)
            header->append(currentTitle(column.title));
    }
    return *header;
}

const QStringList& ParsedTransactionView::rightColumns() {
    std::optional<QStringList>& right = state().rightColumns;
    if (!right) {
        right.emplace();
        for (const Title title : kRightAlignedTitles)
            right->append(currentTitle(title));
    }
    return *right;
}

QString ParsedTransactionView::columnValue(const ParsedTransaction& transaction, int n) {
    if (n < 0 || n >= kColumnCount)
        return {};
    return cellText(transaction, kColumns[n]);
}

QStringList ParsedTransactionView::row(const ParsedTransaction& transaction, bool output) {
    QStringList texts;
    row(transaction, output, texts);
    return texts;
}

QStringList& ParsedTransactionView::row(const ParsedTransaction& transaction, bool output,
                                        QStringList& existingRow) {
    setFormats(output);
    existingRow.clear();
    const int count = static_cast<int>(header().size());
    existingRow.reserve(count);
    for (int n = 0; n < count; ++n)
        existingRow.append(columnValue(transaction, n));
    return existingRow;
}

void ParsedTransactionView::setFormats(bool output) {
    state().current = output ? state().output : state().view;
}

void ParsedTransactionView::setViewDateFormat(const QString& value) {
    state().view.date = value;
}

void ParsedTransactionView::setViewAmountFormat(const QString& value) {
    state().view.amount = value;
}

void ParsedTransactionView::setViewPriceFormat(const QString& value) {
    state().view.price = value;
}

void ParsedTransactionView::setViewQuantityFormat(const QString& value) {
    state().view.quantity = value;
}

void ParsedTransactionView::setOutputDateFormat(const QString& value) {
    state().output.date = value;
}

void ParsedTransactionView::setOutputAmountFormat(const QString& value) {
    state().output.amount = value;
}

void ParsedTransactionView::setOutputPriceFormat(const QString& value) {
    state().output.price = value;
}

void ParsedTransactionView::setOutputQuantityFormat(const QString& value) {
    state().output.quantity = value;
}

const ParsedTransactionView::Formats& ParsedTransactionView::viewFormats() {
    return state().view;
}

const ParsedTransactionView::Formats& ParsedTransactionView::outputFormats() {
    return state().output;
}

const ParsedTransactionView::Formats& ParsedTransactionView::currentFormats() {
    return state().current;
}

QString ParsedTransactionView::titleText(Title title) {
    return currentTitle(title);
}

void ParsedTransactionView::setTitleText(Title title, const QString& value) {
    if (!isTitle(title))
        return;
    ViewState& current = state();
    QString& text = current.titles[static_cast<int>(title)];
    if (text == value)
        return;
    text = value;
    // A new language reaches the lists: they are built again at their next use.
    current.header.reset();
    current.rightColumns.reset();
}

bool ParsedTransactionView::setTitleTextForKey(int translationKey, const QString& value) {
    if (translationKey == 0)
        return false;
    for (const TitleText& title : kTitles) {
        if (title.translationKey == translationKey) {
            setTitleText(title.title, value);
            return true;
        }
    }
    return false;
}

void ParsedTransactionView::resetForTesting() {
    state() = startState();
}
