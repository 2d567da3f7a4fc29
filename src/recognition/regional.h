#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace kelvrik {

// The regional settings the recognisers and the writer read: decimal separator, date separator,
// short date pattern and the localized month names. One process-wide instance, taken from the
// system locale at start; tests replace it so that no result depends on the machine.
struct Regional {
    QChar decimalSeparator = u'.';
    QChar dateSeparator = u'/';
    QString shortDatePattern = QStringLiteral("M/d/yyyy");
    QStringList shortMonthNames; // 12 entries, January first
    QStringList longMonthNames;  // 12 entries, January first

    // The settings of a locale as Qt describes it.
    static Regional fromLocale(const QLocale& locale);
    // US English: ".", "/", "M/d/yyyy" and the English month names.
    static Regional usEnglish();

    static const Regional& current();
    static void setCurrent(const Regional& regional);
    // Back to the system locale's settings.
    static void resetToSystem();
};

} // namespace kelvrik
