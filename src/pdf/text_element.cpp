#include "text_element.h"

#include "amount_helper.h"
#include "date_helper.h"
#include "line.h"
#include "match_helper.h"
#include "recognition_text.h"
#include "statement_vocabulary.h"

#include <algorithm>

namespace kelvrik {

namespace {

// "1,234.56", "12.50": the dot separates the decimals. In "2.500,00" it only groups thousands, and
// such an amount says nothing against dotted dates ("03.07.2023") on the same statement.
bool dotIsDecimalPoint(const QString& s) {
    const qsizetype dot = s.lastIndexOf(u'.');
    return dot >= 0 && dot > s.lastIndexOf(u',');
}

// Longest prefix that extractDate and extractAmount look at.
constexpr qsizetype kMaxPrefixLength = 20;

bool hasTwoDots(const QString& s) {
    const qsizetype firstDot = s.indexOf(u'.');
    return firstDot >= 0 && s.indexOf(u'.', firstDot + 1) >= 0;
}

// Lengths of compact dates such as "DEC31", "31DEC18" or "31DEC2018".
bool hasCompactDateLength(const QString& s) {
    return s.size() == 5 || s.size() == 7 || s.size() == 9;
}

// Every date and every amount holds a digit; words (most of a statement) are ruled out before
// the costly readings.
bool hasDigit(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// The date shape test beyond DateHelper: a date text needs a separator, two dots or a compact
// length without decimal marks, and never a currency sign.
bool readsAsDate(DateState& dates, const QString& s) {
    if (!hasDigit(s) || !DateHelper::isDate(dates, s) || s.contains(u'$'))
        return false;
    return hasTwoDots(s) || s.contains(u'/') || s.contains(u'-') || s.contains(u' ') ||
           (hasCompactDateLength(s) && !s.contains(u',') && !s.contains(u'.'));
}

// An amount, or an amount after one leading character such as an opening parenthesis.
bool readsAsAmount(const QString& s) {
    return hasDigit(s) && (AmountHelper::isAmount(s) || AmountHelper::isAmount(s.mid(1)));
}

// Whether up to two characters after the first separator read as an integer of at least 0.
bool hasDecimalsAfter(const QString& s, QChar separator) {
    const qsizetype found = s.indexOf(separator);
    if (found < 0)
        return false;
    const std::optional<int> decimals =
        RecognitionText::toInteger(QStringView(s).mid(found + 1, 2));
    return decimals && *decimals >= 0;
}

bool acceptsDate(DateState& dates, const QString& s) {
    return hasDigit(s) && TextElement::checkIfDate(dates, s);
}

bool acceptsAmount(DateState&, const QString& s) {
    return hasDigit(s) && AmountHelper::isAmount(s);
}

} // namespace

TextElement::TextElement(DateState& dates, const QString& value) : m_dates(&dates) {
    setValue(value);
}

TextElement::TextElement(DateState& dates, const QString& value, int boxTop, int boxLeft,
                         int boxHeight, int boxWidth)
    : TextElement(dates, value) {
    top = boxTop;
    left = boxLeft;
    height = boxHeight;
    width = boxWidth;
}

void TextElement::setValue(const QString& value) {
    const QString s = RecognitionText::trimBlanks(value);
    const bool hasDot = s.contains(u'.');
    if (MatchHelper::match(s, StatementVocabulary::nilAmountWords(), true, false)) {
        m_elementType = TextElementType::Number;
    } else if (readsAsDate(*m_dates, s)) {
        m_elementType = TextElementType::Date;
        if (s.contains(u'/'))
            DateHelper::considerDotAsSeparator(*m_dates, false);
    } else if (readsAsAmount(s)) {
        m_elementType = TextElementType::Number;
        if (hasDot && DateHelper::isDotConsideredAsSeparator(*m_dates) && dotIsDecimalPoint(s))
            DateHelper::considerDotAsSeparator(*m_dates, false);
    } else {
        m_elementType = TextElementType::Text;
    }
    m_value = s;
    m_isAmount.reset();
}

bool TextElement::isAmount() const {
    if (!m_isAmount)
        m_isAmount = checkIfAmount(m_value);
    return *m_isAmount;
}

int TextElement::middle() const {
    return top + std::max(height / 2 - 1, 0);
}

int TextElement::hMiddle() const {
    return left + std::max(width / 2 - 1, 0);
}

double TextElement::amountValue() const {
    return AmountHelper::strToAmount(m_value);
}

double TextElement::dateValue() const {
    double date = 0;
    if (!DateHelper::convertDate(*m_dates, m_value, date, m_year))
        return 0;
    return date;
}

bool TextElement::isWholeNumber() const {
    if (m_elementType == TextElementType::Number && !m_value.contains(u'.') &&
        !m_value.contains(u',') && m_value.size() < 6)
        return true;
    return checkIfNumber(m_value);
}

int TextElement::map() const {
    switch (m_elementType) {
    case TextElementType::Text:
        return 1;
    case TextElementType::Number:
        return isAmount() ? 2 : 1;
    case TextElementType::Date:
        return 4;
    case TextElementType::Null:
        break;
    }
    return 0;
}

QString TextElement::elementTypeAsString() const {
    switch (m_elementType) {
    case TextElementType::Date:
        return QStringLiteral("date");
    case TextElementType::Number:
        return QStringLiteral("number");
    case TextElementType::Text:
    case TextElementType::Null:
        break;
    }
    return QStringLiteral("text");
}

bool TextElement::checkIfAmount(const QString& s) {
    if (!hasDigit(s) || !AmountHelper::isAmount(s))
        return false;
    return hasDecimalsAfter(s, u'.') || hasDecimalsAfter(s, u',');
}

bool TextElement::checkIfDate(DateState& dates, const QString& s) {
    return hasDigit(s) && DateHelper::isDate(dates, s, false);
}

bool TextElement::checkIfNumber(const QString& s) {
    QString digits = s;
    digits.remove(u'^');
    digits.remove(u'*');
    const std::optional<int> number =
        RecognitionText::toInteger(RecognitionText::trimBlanks(digits));
    return number && *number > 0;
}

bool TextElement::extractPrefix(bool (*accepts)(DateState&, const QString&), QString& prefix,
                                QString& rest) const {
    const qsizetype n = std::min(m_value.size(), kMaxPrefixLength);
    // i counts characters from 1: the space at i ends a prefix of i - 1 characters.
    for (qsizetype i = n; i >= 2; --i) {
        if (m_value[i - 1] != u' ')
            continue;
        const QString candidate = m_value.left(i - 1);
        if (accepts(*m_dates, candidate)) {
            prefix = candidate;
            rest = RecognitionText::trimBlanks(QStringView(m_value).mid(i));
            return true;
        }
    }
    return false;
}

bool TextElement::extractDate(QString& date, QString& memo) const {
    return extractPrefix(acceptsDate, date, memo);
}

bool TextElement::extractAmount(QString& amount, QString& memo) const {
    return extractPrefix(acceptsAmount, amount, memo);
}

bool TextElement::startsWithDate() const {
    QString date;
    QString memo;
    return extractDate(date, memo);
}

bool TextElement::fitsElementVertically(const TextElement& other) const {
    return right() >= other.left && other.right() >= left;
}

bool TextElement::fitsLineHorizontally(const Line& line) const {
    return bottom() >= line.top && line.bottom >= top;
}

bool TextElement::fitsLineVertically(const Line& header) const {
    return right() >= header.left && header.right >= left;
}

bool TextElement::fitsMemoColumn(const TextElement* memoColumn) const {
    return memoColumn != nullptr && fitsElementVertically(*memoColumn);
}

bool TextElement::underLine(const Line& line) const {
    return right() > line.left && left < line.right && hMiddle() > line.left;
}

} // namespace kelvrik
