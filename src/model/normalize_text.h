#pragma once

#include <QString>

namespace kelvrik {

// Replaces the middle dot and the bullet by "-" and the left single quotation mark by "'".
// Every text setter of the transaction model stores its value through this.
QString normalizeText(const QString& text);

} // namespace kelvrik
