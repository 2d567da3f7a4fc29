#pragma once

#include <QString>

namespace kelvrik {

// The program's version, followed by "-" and the first line of "origin.txt" when that file lies
// in programFolder.
QString versionText(const QString& programFolder);

} // namespace kelvrik
