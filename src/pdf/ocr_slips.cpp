/*
 * Turns a misread text into a date or an amount, and returns nothing unless the result passes a
 * check. repaired trims the text and hands it to the pattern helpers in turn. The date helpers
 * rebuild it from the captured digits and accept it if readsInPeriod places it in the statement
 * period; the amount helper needs no period.
 */
#include "ocr_slips.h"

#include "amount_helper.h"
#include "date_helper.h"
#include "day_number.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvrik {

namespace {

// A repaired date must read, and read inside the period.
bool readsInPeriod(DateState& dates, const QString& date, const StatementPeriod& period) {
    double day = 0;
    const int year = DayNumber::toDate(period.to).year();
    return DateHelper::convertDate(dates, date, day, year) && day > 0 &&
           period.holds(period.place(day));
}

// "07107": day and month with the slash between them read as a 1.
std::optional<QString> slashReadAsOne(DateState& dates, const QString& text,
                                      const StatementPeriod& period) {
    // Any five digits with a 1 in the middle fit: "12134" gives "12/34", and it is left to the
    // period check to turn that down.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{2})1(\d{2})$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString date = m.captured(1) + u'/' + m.captured(2);
    if (!readsInPeriod(dates, date, period))
        return std::nullopt;
    return date;
}

// "21 /07", "07/ 15": blanks around a date's separator.
std::optional<QString> blanksAroundSeparator(DateState& dates, const QString& text,
                                             const StatementPeriod& period) {
    // The \2 asks for the same separator before a year, so "07 /15-24" does not match.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{1,2})\s*([/.\-])\s*(\d{1,2})(?:\s*\2\s*(\d{2,4}))?$)"));
    const QRegularExpressionMatch m = form.match(text);
    // Without a blank there is no slip to mend, so "21/07" yields nothing.
    if (!m.hasMatch() || !text.contains(u' '))
        return std::nullopt;
    QString date = m.captured(1) + m.captured(2) + m.captured(3);
    if (m.capturedLength(4) > 0)
        date += m.captured(2) + m.captured(4);
    if (!readsInPeriod(dates, date, period))
        return std::nullopt;
    return date;
}

// "1O5.00", "2l.50": letters that look like digits inside an amount with its decimals.
std::optional<QString> lettersInAmount(const QString& text) {
    // The decimals may hold O or o but not l or I, so "5.l0" is left alone.
    static const QRegularExpression form(
        QStringLiteral(R"(^-?\$?[\dOolI]{1,3}(?:,[\dOolI]{3})*[.,][\dOo]{2}-?$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString amount = text;
    amount.replace(u'O', u'0').replace(u'o', u'0').replace(u'l', u'1').replace(u'I', u'1');
    const bool hadDigit =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    // "1O5.00" passes as "105.00"; a text with nothing replaced is no slip, and "lO.OO" is turned
    // down for lack of a single real digit.
    if (amount == text || !hadDigit || !AmountHelper::isAmount(amount))
        return std::nullopt;
    return amount;
}

} // namespace

std::optional<QString> OcrSlips::repaired(DateState& dates, const QString& text,
                                          const StatementPeriod& period, bool startsRow) {
    const QString s = text.trimmed();
    // Without a known period no date can be checked, so just the amount repair is tried.
    if (period.known()) {
        if (std::optional<QString> date =
                startsRow ? slashReadAsOne(dates, s, period) : std::nullopt)
            return date;
        if (std::optional<QString> date = blanksAroundSeparator(dates, s, period))
            return date;
    }
    return lettersInAmount(s);
}

} // namespace kelvrik
