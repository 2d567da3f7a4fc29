#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvrik {

// Encodes `text` in the code page named `codePage` (an iconv name such as "WINDOWS-1252" or
// "UTF-8"). A character the code page lacks becomes a similar letter when there is one ("ł" →
// "l"), otherwise one "?". The result does not depend on the process locale. nullopt when the
// code page is unknown.
std::optional<QByteArray> encodeToCodePage(const QString& text, const QString& codePage);

} // namespace kelvrik
