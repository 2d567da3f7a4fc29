#include "fingerprint.h"

#include <QVarLengthArray>

#include <charconv>

namespace kelvrik {

namespace {

// One pass over the payee into `out` (room for payee.size() characters): letters case-folded,
// each run of digits one "#", each run of blanks one space, none at the ends. Returns the end.
QChar* normalise(const QString& payee, QChar* const out) {
    QChar* end = out;
    bool inDigits = false;
    bool blankPending = false;
    for (const QChar c : payee) {
        const char16_t u = c.unicode();
        // Statements are mostly ASCII: its letters, digits and blanks need no tables.
        const bool ascii = u < 0x80;
        if (ascii ? (u == u' ' || (u >= u'\t' && u <= u'\r')) : c.isSpace()) {
            blankPending = end != out;
            inDigits = false;
            continue;
        }
        if (blankPending) {
            *end++ = u' ';
            blankPending = false;
        }
        if (ascii ? (u >= u'0' && u <= u'9') : c.isDigit()) {
            if (!inDigits)
                *end++ = u'#';
            inDigits = true;
            continue;
        }
        inDigits = false;
        if (!ascii)
            *end++ = c.toCaseFolded();
        else if (u >= u'A' && u <= u'Z')
            *end++ = QChar(char16_t(u + (u'a' - u'A')));
        else
            *end++ = c;
    }
    return end;
}

QChar* number(qint64 value, QChar* out) {
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* d = digits; d != end; ++d)
        *out++ = QLatin1Char(*d);
    return out;
}

} // namespace

QString Fingerprint::normalisedPayee(const QString& payee) {
    QString text(payee.size(), Qt::Uninitialized);
    text.truncate(normalise(payee, text.data()) - text.constData());
    return text;
}

// Called for every transaction of a load and of every conversion: one allocation each, of the
// text's own size (a load's fingerprints are kept until it is written), after a scratch buffer.
QString Fingerprint::of(qint64 day, qint64 cents, const QString& payee) {
    // Two numbers of at most 20 characters each and their bars.
    QVarLengthArray<QChar, 256> text(payee.size() + 42);
    QChar* end = number(day, text.data());
    *end++ = u'|';
    end = number(cents, end);
    *end++ = u'|';
    end = normalise(payee, end);
    return QString(text.constData(), end - text.constData());
}

bool Fingerprint::isOf(const QString& fingerprint, qint64 day, qint64 cents) {
    QChar prefix[42];
    QChar* end = number(day, prefix);
    *end++ = u'|';
    end = number(cents, end);
    *end++ = u'|';
    return fingerprint.startsWith(QStringView(prefix, end - prefix));
}

} // namespace kelvrik
