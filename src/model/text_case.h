#pragma once

#include <QString>
#include <QStringView>

namespace kelvrik {

// Upper-casing that keeps every position: each UTF-16 unit is mapped on its own, so "ß" stays
// one character. Recognisers compare positions and lengths, so they never use QString::toUpper.
QString upperKeepLength(const QString& text);
// The same, written into `out` in place of what it held (its buffer is reused when it can be).
void upperKeepLengthInto(QStringView text, QString& out);
// Only a–z become A–Z; every other character stays.
QString asciiUpper(const QString& text);

} // namespace kelvrik
