#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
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

// Lines handed out one after another, for readers that never look back.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line, or nothing after the last. Its text stays valid while the line after it is
    // read; it may not after that.
    virtual std::optional<QStringView> next() = 0;
};

// A source's lines as a reader takes them, one at a time, with a look at the next one first. A
// line is read from the source only once it is asked for, so the line taken last stays valid
// while the next one is looked at.
class LineCursor {
public:
    explicit LineCursor(LineSource& source) : m_source(source) {}

    bool linesRemain() const {
        fetch();
        return m_hasNext;
    }
    // The next line; only while lines remain.
    QStringView peek() const {
        fetch();
        return m_next;
    }
    QStringView take() {
        const QStringView line = peek();
        m_fetched = false;
        return line;
    }

private:
    void fetch() const {
        if (!m_fetched) {
            const std::optional<QStringView> line = m_source.next();
            m_hasNext = line.has_value();
            m_next = line.value_or(QStringView());
            m_fetched = true;
        }
    }

    LineSource& m_source;
    mutable QStringView m_next;
    mutable bool m_hasNext = false;
    mutable bool m_fetched = false;
};

// The lines of a SourceLines in order; their texts live as long as the SourceLines does.
class SourceLinesFeed final : public LineSource {
public:
    explicit SourceLinesFeed(const SourceLines& lines) : m_lines(lines) {}
    std::optional<QStringView> next() override {
        if (m_next >= m_lines.size())
            return std::nullopt;
        return m_lines[m_next++];
    }

private:
    const SourceLines& m_lines;
    qsizetype m_next = 0;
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
// The lines of a file of ASCII text (after a UTF-8 byte-order mark, if any), read a piece at a
// time as they are asked for: the file's text is never whole in memory. They are the lines
// readFile() gives. failed() tells, once the lines have run out, whether a read failed on the
// way; the lines before the failure were handed out.
class AsciiFileLines final : public LineSource {
public:
    // Null when the file cannot be opened or holds a byte beyond ASCII (it reads it once to
    // tell); such a file is for readFile().
    static std::unique_ptr<AsciiFileLines> open(const QString& fileName);

    std::optional<QStringView> next() override;
    bool failed() const { return m_failed; }

private:
    explicit AsciiFileLines(std::unique_ptr<QFile> file);
    // Reads the next piece after what is still unread; false at the end or on a failure.
    bool readPiece();

    std::unique_ptr<QFile> m_file;
    std::vector<char> m_bytes; // the first m_size read; from m_unread on not handed out yet
    qsizetype m_size = 0;
    qsizetype m_unread = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_skipLineFeed = false; // the last line ended with a CR at the end of a piece
    // The last two lines handed out, each in its own text.
    std::array<QString, 2> m_lines;
    std::size_t m_latest = 0;
};

// The bytes of a file; nothing when it cannot be read.
std::optional<QByteArray> readBytes(const QString& fileName);

} // namespace TextLines

} // namespace kelvrik
