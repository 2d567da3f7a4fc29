/*
 * Walks a date pattern from left to right and builds the text as it goes. Each step consumes a
 * quoted stretch, one plain character or a whole run of the same pattern letter, and the length of
 * the run picks the form of the day, month or year. Names come from the C locale, so the system's
 * language does not change them.
 */
#include "date_pattern.h"

#include <QLocale>

namespace kelvrik {

namespace {

QString padded(int value, int width) {
    // The sign must stay in front of the zeros: -5 in width 4 gives "-005", where right-justifying
    // would give "00-5".
    if (value < 0)
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    return QString::number(value).rightJustified(width, u'0');
}

QString dayText(QDate date, qsizetype count) {
    switch (count) {
    case 1:
        return QString::number(date.day());
    case 2:
        return padded(date.day(), 2);
    case 3:
        return QLocale::c().dayName(date.dayOfWeek(), QLocale::ShortFormat);
    default:
        return QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
    }
}

QString monthText(QDate date, qsizetype count) {
    switch (count) {
    case 1:
        return QString::number(date.month());
    case 2:
        return padded(date.month(), 2);
    case 3:
        return QLocale::c().monthName(date.month(), QLocale::ShortFormat);
    default:
        return QLocale::c().monthName(date.month(), QLocale::LongFormat);
    }
}

QString yearText(QDate date, qsizetype count) {
    const int year = date.year();
    // Adding 100 and taking the remainder again keeps negative years within 0 to 99: -5 gives 95,
    // and 2024 still gives 24.
    if (count <= 2)
        return padded(((year % 100) + 100) % 100, 2);
    return padded(year, 4);
}

} // namespace

QString formatDatePattern(QDate date, const QString& pattern) {
    QString result;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern; i then lands past the size, which
            // ends the loop.
            const qsizetype end = close < 0 ? pattern.size() : close;
            result += QStringView(pattern).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar letter = c.toUpper();
        if (letter != u'D' && letter != u'M' && letter != u'Y') {
            result += c;
            ++i;
            continue;
        }
        qsizetype count = 1;
        while (i + count < pattern.size() && pattern[i + count].toUpper() == letter)
            ++count;
        if (letter == u'D')
            result += dayText(date, count);
        else if (letter == u'M')
            result += monthText(date, count);
        else
            result += yearText(date, count);
        i += count;
    }
    return result;
}

} // namespace kelvrik
