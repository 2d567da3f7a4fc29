/*
 * Writes a double as text under a pattern, rounding on decimal digits rather than in binary
 * arithmetic. The pattern is cut into sections, and the section for the value's sign is read into
 * a layout of surrounding text and digit counts. The absolute value becomes 15 decimal digits, is
 * rounded to the layout's decimals and is joined with the layout. A result made of zeros alone is
 * written again with the zero section or, failing that, the first one.
 */
#include "number_pattern.h"

#include "regional.h"

#include <QList>

#include <charconv>
#include <cmath>

namespace kelvrik {

namespace {

// The significant digits a double is read with before it is rounded to the pattern's decimals.
constexpr int kSignificantDigits = 15;

// One section of a pattern, read into what the number needs.
struct NumberLayout {
    QString prefix;
    QString suffix;
    // Counts the 0 marks before the point; a # there asks for no padding.
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// The digits of an absolute value rounded to a number of decimals. The integer part has no
// leading zeros ("" for values below 1); the fraction has exactly the number of decimals.
struct RoundedDigits {
    QString integerPart;
    QString fraction;

    // Empty parts count as zero, as the integer part of 0.00 is empty. The answer lets
    // formatNumberPattern() drop the sign of a value that rounds away.
    bool isZero() const {
        const auto allZero = [](const QString& digits) {
            for (const QChar c : digits) {
                if (c != u'0')
                    return false;
            }
            return true;
        };
        return allZero(integerPart) && allZero(fraction);
    }
};

bool isDigitCharacter(QChar c) {
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// The sections of a pattern; a ";" inside quotes belongs to the text.
QList<QStringView> splitSections(QStringView pattern) {
    // The views point into the caller's pattern, which must outlive them.
    QList<QStringView> sections;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // The quote character that opened the text must close it, so a ' between two " is plain
        // text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(pattern.mid(start, i - start));
            start = i + 1;
        }
    }
    // Appended even when empty, so the result has at least one section and sections[0] exists.
    sections.append(pattern.mid(start));
    return sections;
}

// Sorts the characters into text and digit marks in one pass. "-,0.0#" gives the prefix "-",
// thousands on, one integer digit, and one to two decimals.
NumberLayout readLayout(QStringView section) {
    NumberLayout layout;
    bool afterPoint = false;
    const auto addText = [&layout](QStringView text) {
        (layout.hasDigits ? layout.suffix : layout.prefix) += text;
    };
    qsizetype i = 0;
    while (i < section.size()) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = section.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as text; the index then passes
            // size() and the loop ends.
            const qsizetype end = close < 0 ? section.size() : close;
            addText(section.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (!isDigitCharacter(c)) {
            addText(section.mid(i, 1));
            ++i;
            continue;
        }
        layout.hasDigits = true;
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            layout.thousands = true;
        } else if (afterPoint) {
            ++layout.maxDecimals;
            if (c == u'0')
                ++layout.minDecimals;
        } else if (c == u'0') {
            ++layout.minIntegerDigits;
        }
        ++i;
    }
    return layout;
}

// Adds one unit in the last place of a digit text; false when the carry runs past the first
// digit (the caller then puts a "1" in front).
bool incrementDigits(QString& digits) {
    // "1299" becomes "1300"; "999" becomes "000" and the loop runs out, as it does for an empty
    // text.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
            continue;
        }
        digits[i] = QChar(digits[i].unicode() + 1);
        return true;
    }
    return false;
}

// Rounds on text because the double nearest 1.005 lies slightly below it. Its 15 digits are
// 100500000000000; with 2 decimals the next digit is 5, so "1" and "00" become "1" and "01".
RoundedDigits roundAbsolute(double value, int decimals) {
    char buffer[40];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                            std::chars_format::scientific, kSignificantDigits - 1);
    if (error != std::errc())
        return {QString(), QString(decimals, u'0')};
    // buffer: "d.dddddddddddddde±xx"
    QString significant = QString::fromLatin1(buffer, 1);
    significant += QString::fromLatin1(buffer + 2, kSignificantDigits - 1);
    // Skips 15 digits, the point and the e, landing on the exponent's sign. std::from_chars()
    // accepts no "+", so the sign is read separately.
    const char* exponentStart = buffer + kSignificantDigits + 2;
    int exponent = 0;
    std::from_chars(exponentStart + 1, end, exponent);
    if (*exponentStart == '-')
        exponent = -exponent;

    // The decimal point sits after exponent + 1 digits of `significant`.
    const qsizetype pointAt = qsizetype(exponent) + 1;
    QString integerPart;
    QString fraction;
    if (pointAt <= 0) {
        // 0.00123 has exponent -3, so pointAt is -2 and two zeros go before the digits 123.
        fraction = QString(-pointAt, u'0') + significant;
    } else if (pointAt >= significant.size()) {
        integerPart = significant + QString(pointAt - significant.size(), u'0');
    } else {
        integerPart = significant.left(pointAt);
        fraction = significant.mid(pointAt);
    }

    if (fraction.size() > decimals) {
        const bool roundUp = fraction[decimals] >= u'5';
        fraction.truncate(decimals);
        if (roundUp) {
            // The parts are joined so that a carry can cross the point: 9.995 with 2 decimals
            // gives "999", then "1000", cut into "10" and "00". For 0.5 with no decimals the
            // joined text is empty and the added "1" becomes the integer part.
            QString digits = integerPart + fraction;
            if (!incrementDigits(digits))
                digits.prepend(u'1');
            integerPart = digits.left(digits.size() - decimals);
            fraction = digits.right(decimals);
        }
    } else {
        fraction += QString(decimals - fraction.size(), u'0');
    }
    // Removes the 0 that a zero value has before the point; writeNumber() pads again as the layout
    // asks.
    qsizetype firstSignificant = 0;
    while (firstSignificant < integerPart.size() && integerPart[firstSignificant] == u'0')
        ++firstSignificant;
    integerPart.remove(0, firstSignificant);
    return {integerPart, fraction};
}

QString groupThousands(const QString& digits, QChar separator) {
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return result;
}

QString writeNumber(const RoundedDigits& digits, const NumberLayout& layout, QChar decimalSeparator,
                    QChar thousandsSeparator) {
    QString result = layout.prefix;
    if (layout.hasDigits) {
        // Padding comes before grouping, so 5 with ",0000" gives "0,005".
        QString integerPart = digits.integerPart;
        if (integerPart.size() < layout.minIntegerDigits)
            integerPart.prepend(QString(layout.minIntegerDigits - integerPart.size(), u'0'));
        result += layout.thousands ? groupThousands(integerPart, thousandsSeparator) : integerPart;
        QString fraction = digits.fraction;
        // 1.5 with "0.0##" arrives with the fraction "500" and keeps "5". When nothing remains,
        // the separator is left out too.
        while (fraction.size() > layout.minDecimals && fraction.endsWith(u'0'))
            fraction.chop(1);
        if (!fraction.isEmpty()) {
            result += decimalSeparator;
            result += fraction;
        }
    }
    result += layout.suffix;
    return result;
}

QString writeGeneral(double value, QChar decimalSeparator) {
    QString text = QString::number(value, 'g', kSignificantDigits);
    text.replace(u'.', decimalSeparator);
    return text;
}

} // namespace

QString formatNumberPattern(double value, const QString& pattern, QChar decimalSeparator,
                            QChar thousandsSeparator) {
    // Must come first: infinity and NaN have no exponent text for roundAbsolute() to read.
    if (!std::isfinite(value))
        value = 0.0;
    if (pattern.isEmpty())
        return writeGeneral(value, decimalSeparator);

    const QList<QStringView> sections = splitSections(pattern);
    const NumberLayout positive = readLayout(sections[0]);
    // An empty section counts as missing, so its values fall back to the first one.
    const bool hasNegativeSection = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZeroSection = sections.size() > 2 && !sections[2].isEmpty();
    const bool negative = value < 0.0;

    const NumberLayout layout = negative && hasNegativeSection ? readLayout(sections[1]) : positive;
    const RoundedDigits digits = roundAbsolute(value, layout.maxDecimals);
    // The digits are made again from 0.0 below because the section now used may have a different
    // number of decimals.
    if (digits.isZero()) {
        if (hasZeroSection) {
            const NumberLayout zero = readLayout(sections[2]);
            return writeNumber(roundAbsolute(0.0, zero.maxDecimals), zero, decimalSeparator,
                               thousandsSeparator);
        }
        return writeNumber(roundAbsolute(0.0, positive.maxDecimals), positive, decimalSeparator,
                           thousandsSeparator);
    }
    const QString text = writeNumber(digits, layout, decimalSeparator, thousandsSeparator);
    // The sign goes ahead of the prefix: -5 with "$0.00" gives "-$5.00".
    return negative && !hasNegativeSection ? QStringLiteral("-") + text : text;
}

QString formatNumberPattern(double value, const QString& pattern) {
    const QChar decimalSeparator = Regional::current().decimalSeparator;
    return formatNumberPattern(value, pattern, decimalSeparator,
                               thousandsSeparatorFor(decimalSeparator));
}

QChar thousandsSeparatorFor(QChar decimalSeparator) {
    return decimalSeparator == u',' ? QChar(u'.') : QChar(u',');
}

} // namespace kelvrik
