#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <iconv.h>

#include <optional>

namespace kelvrik {

// Encodes `text` in the code page named `codePage` (an iconv name such as "WINDOWS-1252" or
// "UTF-8"). A character the code page lacks becomes a similar letter when there is one ("ł" →
// "l"), otherwise one "?". The result does not depend on the process locale. nullopt when the
// code page is unknown.
std::optional<QByteArray> encodeToCodePage(const QString& text, const QString& codePage);

// Encodes text piece by piece onto the end of one byte array, with the same result as
// encodeToCodePage() of the pieces joined. Each piece must end between two characters.
class CodePageEncoder {
public:
    explicit CodePageEncoder(const QString& codePage);
    ~CodePageEncoder();
    CodePageEncoder(const CodePageEncoder&) = delete;
    CodePageEncoder& operator=(const CodePageEncoder&) = delete;

    // False when the code page is unknown.
    bool isOpen() const;
    // Appends the bytes of `text`; false when the code page is unknown or iconv failed.
    bool append(QStringView text, QByteArray& out);
    // Appends what ends the text (the closing shift sequence of code pages that have one).
    bool finish(QByteArray& out);

private:
    static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

    bool convert(const QByteArray* input, QByteArray& out);
    bool keepsAsciiAsItIs(const QString& codePage);
    static bool isAscii(QStringView text);

    bool m_utf8;
    iconv_t m_cd = kClosed;
    bool m_asciiAsItIs = false;
};

} // namespace kelvrik
