#include "fingerprint.h"

#include <QRegularExpression>

QString Fingerprint::normalisedPayee(const QString& payee) {
    static const QRegularExpression digits(QStringLiteral(R"(\d+)"));
    QString text = payee.toCaseFolded();
    text.replace(digits, QStringLiteral("#"));
    return text.simplified();
}

QString Fingerprint::of(qint64 day, qint64 cents, const QString& payee) {
    return QStringLiteral("%1|%2|%3").arg(day).arg(cents).arg(normalisedPayee(payee));
}
