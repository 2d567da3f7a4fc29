#pragma once

#include <QString>

namespace kelvrik {

// What tells a transaction from another when the bank gives it no id: its day, its amount in
// cents and its payee, with blanks, runs of digits and letter case made alike ("POS 1234 COFFEE
// SHOP" and "pos 98 Coffee  shop" are the same payee: card numbers and terminal numbers change).
namespace Fingerprint {

QString normalisedPayee(const QString& payee);
// "<day>|<cents>|<payee>".
QString of(qint64 day, qint64 cents, const QString& payee);
// True when the fingerprint was made for that day and amount.
bool isOf(const QString& fingerprint, qint64 day, qint64 cents);

} // namespace Fingerprint

} // namespace kelvrik
