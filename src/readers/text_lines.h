#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvrik {

// Text inputs (OFX family, QIF) arrive in whatever encoding the bank used. A byte-order mark
// selects UTF-8 or UTF-16; without one the bytes are read as UTF-8 when they are valid UTF-8,
// and as Windows-1252 (the usual code page of bank downloads) otherwise.
namespace TextLines {

QString decode(const QByteArray& bytes);

// Windows-1252 bytes as text. The five bytes the code page leaves undefined keep their value.
QString decodeWindows1252(const QByteArray& bytes);

// Lines split at CR LF, LF or a lone CR; a line break at the very end adds no empty line.
QStringList split(const QString& text);

// The decoded lines of a file; nothing when it cannot be read.
std::optional<QStringList> readFile(const QString& fileName);
// The bytes of a file; nothing when it cannot be read.
std::optional<QByteArray> readBytes(const QString& fileName);

} // namespace TextLines

} // namespace kelvrik
