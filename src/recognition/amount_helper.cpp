#include "amount_helper.h"

#include "recent_answers.h"
#include "recognition_text.h"
#include "regional.h"
#include "text_case.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string>

namespace kelvrik {

namespace {

// Currency marks and noise removed from amounts, in this order. "â‚¬" is the euro sign's UTF-8
// bytes read as Windows-1252; "Â", "¨" and "¤" are what is left of other signs read that way.
constexpr auto removedMarks = std::to_array<QStringView>({
    u"--",  u"+", u"#", u"(", u")", u"US$", u"USD", u"GBP", u"EUR", u"AED",
    u"â‚¬", u"$", u"€", u"£", u"¥", u"Â",   u"¨",   u"¤",   u"POS",
});

// Marks that stand for a minus sign: "¯$", "_$", and U+0096, the Windows-1252 en dash read as
// Latin-1.
constexpr auto minusMarks = std::to_array<QStringView>({u"¯$", u"_$", u"\u0096"});

// Removed after the debit and credit markers have been read.
constexpr auto leftoverMarks = std::to_array<QStringView>({u"R", u"KT", u"\u00A0", u"'"});

using RecognitionText::CharacterSet;

// The characters of each mark, for skipping the marks a text cannot hold.
constexpr auto removedMarkHolds = CharacterSet::ofEach(removedMarks);
constexpr auto minusMarkHolds = CharacterSet::ofEach(minusMarks);
constexpr auto leftoverMarkHolds = CharacterSet::ofEach(leftoverMarks);

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Trims blanks and control characters up to U+0020. C1 controls stay on purpose: U+0096 is a
// minus sign that a later step reads.
using RecognitionText::trimBlanks;

// The character n places from the end (1 = last), or a null character when the text is shorter.
QChar charFromEnd(const QString& text, qsizetype n) {
    return text.size() >= n ? text[text.size() - n] : QChar();
}

QString replaceAll(QString text, QStringView what, QStringView with) {
    RecognitionText::replaceAllIn(text, what, with);
    return text;
}

QString removeAll(const QString& text, QStringView what) {
    return replaceAll(text, what, u"");
}

QString replaceFirst(QString text, QStringView what, QStringView with) {
    RecognitionText::replaceFirstIn(text, what, with);
    return text;
}

QString replaceFirstWithMinus(const QString& text, QStringView what) {
    return replaceFirst(text, what, u"-");
}

// --- Clean-up steps ---

QString trimAndUpperCase(const QString& text) {
    return asciiUpper(trimBlanks(text));
}

QString bracketsToMinus(const QString& text) {
    if (!text.contains(u'(') || !text.contains(u')'))
        return text;
    return u'-' + replaceFirst(replaceFirst(text, u")", u""), u"(", u"");
}

QString minusMarksToMinus(const QString& text) {
    QString result = text;
    auto held = CharacterSet::of(result);
    for (std::size_t i = 0; i < minusMarks.size(); ++i) {
        if (!held.mayHold(minusMarkHolds[i]))
            continue;
        result = replaceAll(result, minusMarks[i], u"-");
        held.add(u"-");
    }
    return result;
}

// Removing marks leaves no character the text did not hold: one set serves the whole list.
QString removeMarks(const QString& text, std::span<const QStringView> marks,
                    std::span<const CharacterSet> holds) {
    QString result = text;
    const auto held = CharacterSet::of(result);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (held.mayHold(holds[i]))
            result = removeAll(result, marks[i]);
    }
    return result;
}

QString removeCurrencyMarks(const QString& text) {
    return removeMarks(text, removedMarks, removedMarkHolds);
}

QString debitCreditSuffixesToSign(const QString& text) {
    QString result = text;
    if (result.endsWith(u" DR"))
        result = replaceAll(result, u" DR", u"-");
    if (result.endsWith(u"OD"))
        result = replaceAll(result, u"OD", u"-");
    if (result.endsWith(u" D"))
        result = replaceAll(result, u" D", u"-");
    if (result.endsWith(u'D')) {
        result.chop(1);
        result.prepend(u'-');
    }
    if (result.endsWith(u'C'))
        result.chop(1);
    return result;
}

// Both "CR" and "DB" make the amount negative.
QString creditDebitMarkersToMinus(const QString& text) {
    QString result = replaceFirstWithMinus(text, u" CR");
    result = replaceFirstWithMinus(result, u"CR ");
    if (result.endsWith(u"CR"))
        result = replaceFirstWithMinus(result, u"CR");
    if (result.endsWith(u"DB"))
        result = replaceFirstWithMinus(result, u"DB");
    return result;
}

QString removeLeftoverMarks(const QString& text) {
    return removeMarks(text, leftoverMarks, leftoverMarkHolds);
}

// "1.234,56": a comma with two digits after it separates the decimals, so dots group thousands.
QString decimalCommaToDot(const QString& text) {
    if (charFromEnd(text, 3) != u',')
        return text;
    QString whole = text.first(text.size() - 3);
    QString decimals = text.last(2);
    return whole.remove(u'.') + u'.' + decimals.remove(u'.');
}

// --- Parsing steps ---

// "1.234.56": a dot before the decimals that is no thousands grouping of a comma amount.
bool hasSeveralDots(const QString& text) {
    const qsizetype lastDot = text.size() - 3;
    if (charFromEnd(text, 3) != u'.')
        return false;
    const qsizetype firstComma = text.indexOf(u',');
    return firstComma < lastDot && text.indexOf(u'.') < lastDot;
}

QString trailingMinusToFront(const QString& text) {
    if (text.size() < 1 || text.size() >= AmountHelper::maxTextLength || !text.endsWith(u'-'))
        return text;
    return u'-' + text.chopped(1);
}

bool canStartNumber(QChar c) {
    return c == u'+' || c == u',' || c == u'-' || c == u'.' || isAsciiDigit(c);
}

QString dropLeadingNonNumber(const QString& text) {
    qsizetype begin = 0;
    while (begin < text.size() && !canStartNumber(text[begin]))
        ++begin;
    return text.mid(begin);
}

// Leaves at most one ".", the decimal separator, and no grouping. The first rule whose
// condition holds applies; positions are those of the first occurrence.
QString decideSeparators(const QString& text) {
    QString result = text;
    const qsizetype dot = result.indexOf(u'.');
    const qsizetype comma = result.indexOf(u',');
    const qsizetype space = result.indexOf(u' ');
    const qsizetype afterComma = comma >= 0 ? result.size() - comma - 1 : -1;
    if (dot >= 0 && comma >= 0 && comma < dot)
        return result.remove(u',');
    if (dot >= 0 && comma >= 0 && dot < comma)
        return result.remove(u'.').replace(u',', u'.');
    if (space >= 0 && comma >= 0 && space < comma)
        return result.remove(u' ').replace(u',', u'.');
    if (comma >= 0 && dot < 0 && (afterComma == 1 || afterComma == 2 || afterComma == 4))
        return result.replace(u',', u'.');
    return result;
}

// A comma followed by three digits is still here and groups thousands only where the decimal
// separator is not a comma.
QString adaptToDecimalSeparator(const QString& text, QChar separator) {
    QString result = text;
    if (separator != u' ')
        result.remove(u' ');
    if (separator != u',')
        result.remove(u',');
    if (separator != u'.') {
        const qsizetype dot = result.indexOf(u'.');
        if (dot >= 0)
            result[dot] = separator;
    }
    return result;
}

bool canEndNumber(QChar c, QChar separator) {
    return c == u'-' || isAsciiDigit(c) || c == u'E' || c == u'e' || c == separator;
}

QString dropTrailingNonNumber(const QString& text, QChar separator) {
    qsizetype end = text.size();
    while (end > 0 && !canEndNumber(text[end - 1], separator))
        --end;
    return text.first(end);
}

bool isEmptyOrExponent(const QString& text, QChar separator) {
    return text.isEmpty() || text == QString(separator) || text.contains(u'E') ||
           text.contains(u'e');
}

// An optional sign, digits and at most one decimal separator, nothing else. The checked shape is
// handed to from_chars, which reads the same way on every machine.
bool readDecimal(const QString& text, QChar separator, double& value) {
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        if (text[0] == u'-')
            ascii += '-';
        ++i;
    }
    bool hasDigit = false;
    bool hasSeparator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            hasDigit = true;
            ascii += static_cast<char>(c.unicode());
        } else if (c == separator && !hasSeparator) {
            hasSeparator = true;
            ascii += '.';
        } else {
            return false;
        }
    }
    if (!hasDigit)
        return false;
    double result = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return false;
    value = result;
    return true;
}

bool parseCleaned(QString text, bool strict, double& value) {
    const QChar separator = Regional::current().decimalSeparator;
    if (hasSeveralDots(text))
        return false;
    text = trailingMinusToFront(text);
    if (!strict)
        text = dropLeadingNonNumber(text);
    text = trimBlanks(text);
    text = decideSeparators(text);
    text = adaptToDecimalSeparator(text, separator);
    if (!strict)
        text = dropTrailingNonNumber(text, separator);
    if (isEmptyOrExponent(text, separator))
        return false;
    double number = 0;
    if (!readDecimal(text, separator, number) || number > AmountHelper::maxAmount)
        return false;
    value = number;
    return true;
}

} // namespace

QString AmountHelper::cleanAmountText(const QString& text) {
    QString result = trimAndUpperCase(text);
    result = bracketsToMinus(result);
    result = minusMarksToMinus(result);
    result = removeCurrencyMarks(result);
    result = debitCreditSuffixesToSign(result);
    result = creditDebitMarkersToMinus(result);
    result = removeLeftoverMarks(result);
    return decimalCommaToDot(result);
}

namespace {

// An amount read before: what it read as under a decimal separator.
struct ReadAmount {
    QChar separator;
    bool ok = false;
    double value = 0;
};

// Texts remembered per thread, in each half of the memory.
constexpr qsizetype kRememberedAmounts = 1 << 16;

// "-1234.56": an optional minus, digits and at most one dot with digits after it. Every clean-up
// and separator rule leaves such a text as it is (the decimal separator only renames its dot),
// so it reads straight as a number; bank files are made of them.
std::optional<double> plainDecimal(const QString& text) {
    std::array<char, AmountHelper::maxTextLength + 1> ascii{};
    qsizetype i = 0;
    if (!text.isEmpty() && text[0] == u'-')
        ascii[i++] = '-';
    const qsizetype digitsFrom = i;
    qsizetype dot = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && dot < 0 && i > digitsFrom)
            dot = i;
        else if (!isAsciiDigit(c))
            return std::nullopt;
        ascii[static_cast<std::size_t>(i)] = static_cast<char>(c.unicode());
    }
    if (i == digitsFrom || dot == i - 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(ascii.data(), ascii.data() + i, value, std::chars_format::fixed);
    if (error != std::errc() || end != ascii.data() + i)
        return std::nullopt;
    return value;
}

} // namespace

bool AmountHelper::parseAmount(const QString& text, double& value, bool strict) {
    value = 0;
    // The clean-up adds no digit, and an amount without one is refused in the end.
    if (text.size() > maxTextLength || std::none_of(text.begin(), text.end(), isAsciiDigit))
        return false;
    if (const std::optional<double> plain = plainDecimal(text)) {
        if (*plain > maxAmount)
            return false;
        value = *plain;
        return true;
    }
    // The answer depends on the text, the strictness and the regional decimal separator alone;
    // a page's texts are asked about at every step of its reading, so answers are remembered
    // (per thread: conversions run side by side).
    thread_local RecentAnswers<ReadAmount> strictAnswers(kRememberedAmounts);
    thread_local RecentAnswers<ReadAmount> looseAnswers(kRememberedAmounts);
    RecentAnswers<ReadAmount>& answers = strict ? strictAnswers : looseAnswers;
    const QChar separator = Regional::current().decimalSeparator;
    const ReadAmount* known = answers.find(text);
    if (!known || known->separator != separator) {
        ReadAmount read;
        read.separator = separator;
        read.ok = parseCleaned(cleanAmountText(text), strict, read.value);
        known = &answers.keep(text, read);
    }
    if (known->ok)
        value = known->value;
    return known->ok;
}

double AmountHelper::strToAmount(const QString& text) {
    double value = 0;
    parseAmount(text, value, false);
    return value;
}

bool AmountHelper::isAmount(const QString& text) {
    if (text.isEmpty())
        return false;
    double value = 0;
    return parseAmount(text, value, true);
}

} // namespace kelvrik
