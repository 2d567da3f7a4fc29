#include "text_lines.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace kelvrik {

namespace TextLines {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80–0x9F.
constexpr std::array<char16_t, 32> kHighControlRange{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < static_cast<qsizetype>(mark.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kHighControlRange[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decode(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return decodeWith(QStringConverter::Utf8, view.sliced(3));
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf16BE, view.sliced(2));
    if (std::optional<QString> text = decodeStrictUtf8(view))
        return *std::move(text);
    return decodeWindows1252(bytes);
}

QStringList split(const QString& text) {
    return SourceLines(text).toStringList();
}

std::optional<QByteArray> readBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

namespace {

// The bytes read at a time while a file is taken as ASCII: enough to make each read cheap, few
// enough to stay in the processor's cache.
constexpr qint64 kPieceBytes = 256 * 1024;

bool startsWithUtf8Mark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF");
}

enum class PiecesRead { Done, Refused, Failed };

// Reads the file from its start to its end `pieceBytes` at a time, a UTF-8 byte-order mark at
// the start left out, and hands each piece to `take`; Refused as soon as `take` answers false.
template <typename Take> PiecesRead readPieces(QFile& file, qint64 pieceBytes, Take take) {
    QByteArray piece(qsizetype(pieceBytes), Qt::Uninitialized);
    bool first = true;
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0)
            return PiecesRead::Failed;
        if (read == 0)
            return PiecesRead::Done;
        QByteArrayView bytes(piece.constData(), read);
        if (first && startsWithUtf8Mark(bytes))
            bytes = bytes.sliced(3);
        first = false;
        if (!take(bytes))
            return PiecesRead::Refused;
    }
}

// Reads the file from its start as ASCII. Refused when some byte is not (the bytes read so far
// are then no use) or the file grew while it was read.
PiecesRead readAscii(QFile& file, std::optional<SourceLines>& lines) {
    const qint64 size = file.size();
    if (size > qint64(SourceLines::kMaxLength) + 3)
        return PiecesRead::Refused;
    SourceLines::AsciiReader reader(qsizetype(std::min<qint64>(size, SourceLines::kMaxLength)));
    const PiecesRead read =
        readPieces(file, std::clamp(size, qint64(1), kPieceBytes),
                   [&reader](QByteArrayView bytes) { return reader.add(bytes); });
    if (read == PiecesRead::Done)
        lines = std::move(reader).finish();
    return read;
}

// Whether every byte is ASCII; eight at a time.
bool allAscii(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    std::uint64_t seen = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= static_cast<unsigned char>(data[i]);
    return (seen & 0x8080808080808080u) == 0;
}

} // namespace

std::unique_ptr<AsciiFileLines> AsciiFileLines::open(const QString& fileName) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file->isSequential())
        return nullptr;
    if (readPieces(*file, kPieceBytes, allAscii) != PiecesRead::Done || !file->seek(0))
        return nullptr;
    return std::unique_ptr<AsciiFileLines>(new AsciiFileLines(std::move(file)));
}

AsciiFileLines::AsciiFileLines(std::unique_ptr<QFile> file) : m_file(std::move(file)) {
    if (readPiece() && startsWithUtf8Mark(QByteArrayView(m_bytes.data(), m_size)))
        m_unread = 3;
}

bool AsciiFileLines::readPiece() {
    if (m_atEnd)
        return false;
    // What is unread (part of a line) moves to the front; the buffer grows only for a line
    // longer than a piece.
    const qsizetype kept = m_size - m_unread;
    if (kept > 0)
        std::memmove(m_bytes.data(), m_bytes.data() + m_unread, std::size_t(kept));
    m_unread = 0;
    if (m_bytes.size() < std::size_t(kept + kPieceBytes))
        m_bytes.resize(std::size_t(kept + kPieceBytes));
    const qint64 read = m_file->read(m_bytes.data() + kept, kPieceBytes);
    m_size = kept + qsizetype(std::max<qint64>(read, 0));
    if (read <= 0) {
        m_atEnd = true;
        m_failed = read < 0;
        return false;
    }
    return true;
}

std::optional<QStringView> AsciiFileLines::next() {
    if (m_skipLineFeed) {
        m_skipLineFeed = false;
        if (m_unread == m_size)
            readPiece();
        if (m_unread < m_size && m_bytes[m_unread] == '\n')
            ++m_unread;
    }
    // The line ends at the first CR or LF; one that runs on past what was read waits for the
    // next piece, and the last one may end with the file.
    qsizetype end = m_unread;
    for (;;) {
        const auto* const bytes = reinterpret_cast<const unsigned char*>(m_bytes.data());
        const qsizetype size = m_size;
        while (end < size && (bytes[end] > '\r' || (bytes[end] != '\r' && bytes[end] != '\n')))
            ++end;
        if (end < size)
            break;
        const qsizetype scanned = end - m_unread;
        if (!readPiece()) {
            if (m_unread == m_size)
                return std::nullopt;
            end = m_size;
            break;
        }
        end = m_unread + scanned;
    }
    const auto* const bytes = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const qsizetype length = end - m_unread;
    m_latest ^= 1;
    QString& text = m_lines[m_latest];
    if (text.size() < length)
        text.resize(length);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < length; ++i) {
        // A byte beyond ASCII only comes from a file changed since it was checked.
        const unsigned char b = bytes[m_unread + i];
        out[i] = b >= 0x80 && b < 0xA0 ? kHighControlRange[b - 0x80] : char16_t(b);
    }
    if (end == m_size) {
        m_unread = end;
    } else if (bytes[end] == '\n') {
        m_unread = end + 1;
    } else if (end + 1 < m_size) {
        m_unread = end + (bytes[end + 1] == '\n' ? 2 : 1);
    } else {
        m_unread = end + 1;
        m_skipLineFeed = true;
    }
    return QStringView(text.constData(), length);
}

std::optional<SourceLines> readFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // A pipe cannot be read twice: its bytes are taken whole.
    if (!file.isSequential()) {
        std::optional<SourceLines> lines;
        switch (readAscii(file, lines)) {
        case PiecesRead::Done:
            return lines;
        case PiecesRead::Failed:
            return std::nullopt;
        case PiecesRead::Refused:
            break;
        }
        if (!file.seek(0))
            return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QString text = decode(bytes);
    if (std::size_t(text.size()) > SourceLines::kMaxLength)
        return std::nullopt;
    return SourceLines(std::move(text));
}

} // namespace TextLines

SourceLines::SourceLines(QString text) : m_text(std::move(text)) {
    const char16_t* const chars = reinterpret_cast<const char16_t*>(m_text.constData());
    const std::size_t n = std::size_t(m_text.size());
    Q_ASSERT(n <= kMaxLength);
    // Counted first, so that the table is made once at its size.
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < n; ++i)
        breaks += chars[i] == u'\n' || chars[i] == u'\r';
    m_lines.reserve(breaks + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = chars[i];
        if (c != u'\r' && c != u'\n')
            continue;
        m_lines.push_back({std::uint32_t(start), std::uint32_t(i - start)});
        if (c == u'\r' && i + 1 < n && chars[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        m_lines.push_back({std::uint32_t(start), std::uint32_t(n - start)});
}

SourceLines::SourceLines(const QStringList& lines) {
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size();
    m_text.reserve(length);
    m_lines.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        m_lines.push_back({std::uint32_t(m_text.size()), std::uint32_t(line.size())});
        m_text += line;
    }
}

SourceLines::AsciiReader::AsciiReader(qsizetype capacity) : m_text(capacity, Qt::Uninitialized) {
    Q_ASSERT(std::size_t(capacity) <= kMaxLength);
    // Bank files run to some twenty characters a line; a guess too low only grows the table.
    m_lines.reserve(std::size_t(capacity) / 16 + 1);
}

bool SourceLines::AsciiReader::add(QByteArrayView bytes) {
    const auto count = std::size_t(bytes.size());
    if (count > std::size_t(m_text.size()) - m_size)
        return false;
    const auto* const in = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* const text = reinterpret_cast<char16_t*>(m_text.data());
    char16_t* const out = text + m_size;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = in[i];
        out[i] = b;
        if (b > u'\r' && b < 0x80) [[likely]]
            continue;
        if (b >= 0x80)
            return false;
        if (b != u'\r' && b != u'\n')
            continue;
        const std::size_t at = m_size + i;
        // The LF of a CR LF: the CR ended the line already.
        if (b == u'\n' && at > 0 && text[at - 1] == u'\r') {
            m_lineStart = at + 1;
            continue;
        }
        m_lines.push_back({std::uint32_t(m_lineStart), std::uint32_t(at - m_lineStart)});
        m_lineStart = at + 1;
    }
    m_size += count;
    return true;
}

SourceLines SourceLines::AsciiReader::finish() && {
    if (m_lineStart < m_size)
        m_lines.push_back({std::uint32_t(m_lineStart), std::uint32_t(m_size - m_lineStart)});
    m_text.truncate(qsizetype(m_size));
    SourceLines lines;
    lines.m_text = std::move(m_text);
    lines.m_lines = std::move(m_lines);
    return lines;
}

QStringList SourceLines::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append((*this)[i].toString());
    return lines;
}

} // namespace kelvrik
