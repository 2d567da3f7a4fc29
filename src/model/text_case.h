#pragma once

#include <QString>

namespace kelvrik {

// Upper-casing that keeps every position: each UTF-16 unit is mapped on its own, so "ß" stays
// one character. Recognisers compare positions and lengths, so they never use QString::toUpper.
QString upperKeepLength(const QString& text);
// Only a–z become A–Z; every other character stays.
QString asciiUpper(const QString& text);

} // namespace kelvrik
