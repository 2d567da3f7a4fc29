#pragma once

#include <QByteArray>
#include <QString>

namespace kelvrik {

// Writes bytes to a temporary file beside fileName and renames it over fileName only when every
// byte reached the disk, so a failure never leaves a half-written or truncated file behind.
bool writeFileAtomically(const QString& fileName, const QByteArray& bytes);

} // namespace kelvrik
