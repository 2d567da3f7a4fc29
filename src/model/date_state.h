#pragma once

#include "recent_answers.h"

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

    // A text read before, with the values its reading depended on and what it found: a page's
    // texts are asked about at every step of reading it.
    struct Reading {
        QString dateFormat;
        int yearToUse = 0;
        int thisYear = 0;
        int currentYear = 0;
        bool dotIsSeparator = true;
        bool isDate = false;
        double date = 0;
        // The field order the date proved (empty when it proved none).
        QString confirms;
    };
    RecentAnswers<Reading> readings{1 << 16};
};

} // namespace kelvrik
