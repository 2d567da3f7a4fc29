/*
 * Builds the regional settings from a QLocale and keeps one instance behind current();
 * setCurrent() and resetToSystem() assign to that same object, so a reference obtained earlier
 * reads the new values.
 */
#include "regional.h"

namespace kelvrik {

namespace {

// Letters, quotes and spaces are passed over: dd.MM.yyyy gives ".", while a pattern such as d 'de'
// MMMM has no separator and falls back to "/".
QChar firstSeparatorOf(const QString& pattern) {
    for (const QChar c : pattern) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    }
    return u'/';
}

Regional& instance() {
    static Regional regional = Regional::fromLocale(QLocale::system());
    return regional;
}

} // namespace

Regional Regional::fromLocale(const QLocale& locale) {
    Regional r;
    const QString decimal = locale.decimalPoint();
    r.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    r.shortDatePattern = locale.dateFormat(QLocale::ShortFormat);
    r.dateSeparator = firstSeparatorOf(r.shortDatePattern);
    for (int month = 1; month <= 12; ++month) {
        r.shortMonthNames << locale.monthName(month, QLocale::ShortFormat);
        r.longMonthNames << locale.monthName(month, QLocale::LongFormat);
    }
    return r;
}

Regional Regional::usEnglish() {
    return fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

const Regional& Regional::current() {
    return instance();
}

void Regional::setCurrent(const Regional& regional) {
    instance() = regional;
}

void Regional::resetToSystem() {
    instance() = fromLocale(QLocale::system());
}

} // namespace kelvrik
