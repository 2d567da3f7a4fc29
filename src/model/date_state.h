#pragma once

#include <QString>
#include <QStringList>

namespace kelvrik {

// What date reading has learned in one conversion: the field order the caller prefers and the
// one the file proved, the years that complete short dates, and whether dots separate fields.
// The date helper fills it from the clock and the regional settings on first use.
struct DateState {
    bool started = false;
    QString preferred;
    QString confirmed;
    bool dotIsSeparator = true;
    int currentYear = 0;
    int defaultYear = 0;
    QStringList separators;
    bool separatorsBuilt = false;
};

} // namespace kelvrik
