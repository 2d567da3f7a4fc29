#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvrik {

// The decoded text of a file and where each of its lines lies in it: the lines are views into
// the one text, so a file of a million lines costs its text and a small table, not a million
// strings.
class SourceLines {
    struct Span {
        std::uint32_t start;
        std::uint32_t length;
    };

public:
    // The longest text the table can point into.
    static constexpr std::size_t kMaxLength = 0xFFFFFFFFu;

    SourceLines() = default;
    // Splits `text` (at most kMaxLength characters) at CR LF, LF or a lone CR; a line break at the
    // very end adds no empty line.
    explicit SourceLines(QString text);
    // Lines given one by one, each kept exactly as it is (at most kMaxLength characters in all);
    // not explicit, so that a list of lines can be handed to a reader as it is.
    SourceLines(const QStringList& lines);

    qsizetype size() const { return qsizetype(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    QStringView operator[](qsizetype index) const {
        const Span& span = m_lines[std::size_t(index)];
        return QStringView(m_text).sliced(span.start, span.length);
    }
    QStringList toStringList() const;

    // Builds the lines of an ASCII text as its bytes come in, in pieces of any size: each byte
    // becomes its character and the line breaks are noted on the way, so the text is read once
    // and no copy of the whole file's bytes is made. The lines are those the text would give.
    class AsciiReader {
    public:
        // `capacity`: the most bytes that will be added (at most kMaxLength).
        explicit AsciiReader(qsizetype capacity);
        // False, and nothing more may be added, when a byte is not ASCII or the bytes would pass
        // the capacity.
        bool add(QByteArrayView bytes);
        SourceLines finish() &&;

    private:
        QString m_text;
        std::vector<Span> m_lines;
        std::size_t m_size = 0;
        std::size_t m_lineStart = 0;
    };

private:
    QString m_text;
    std::vector<Span> m_lines;
};

// Text inputs (OFX family, QIF) arrive in whatever encoding the bank used. A byte-order mark
// selects UTF-8 or UTF-16; without one the bytes are read as UTF-8 when they are valid UTF-8,
// and as Windows-1252 (the usual code page of bank downloads) otherwise.
namespace TextLines {

QString decode(const QByteArray& bytes);

// Windows-1252 bytes as text. The five bytes the code page leaves undefined keep their value.
QString decodeWindows1252(const QByteArray& bytes);

// Lines split at CR LF, LF or a lone CR; a line break at the very end adds no empty line.
QStringList split(const QString& text);

// The decoded lines of a file; nothing when it cannot be read (or holds 4 G characters or more).
std::optional<SourceLines> readFile(const QString& fileName);
// The bytes of a file; nothing when it cannot be read.
std::optional<QByteArray> readBytes(const QString& fileName);

} // namespace TextLines

} // namespace kelvrik
