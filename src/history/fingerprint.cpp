#include "fingerprint.h"

// One pass over the text: letters case-folded, each run of digits one "#", each run of blanks
// one space, none at the ends. Called for every transaction of a load, twice.
QString Fingerprint::normalisedPayee(const QString& payee) {
    QString text;
    text.reserve(payee.size());
    bool inDigits = false;
    bool blankPending = false;
    for (const QChar c : payee) {
        if (c.isSpace()) {
            blankPending = !text.isEmpty();
            inDigits = false;
            continue;
        }
        if (blankPending) {
            text += u' ';
            blankPending = false;
        }
        if (c.isDigit()) {
            if (!inDigits)
                text += u'#';
            inDigits = true;
            continue;
        }
        inDigits = false;
        text += c.toCaseFolded();
    }
    return text;
}

QString Fingerprint::of(qint64 day, qint64 cents, const QString& payee) {
    return QString::number(day) + u'|' + QString::number(cents) + u'|' + normalisedPayee(payee);
}
