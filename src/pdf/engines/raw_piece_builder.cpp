/*
 * Converts the text an engine reports, in PDF points, into RawPiece boxes in page pixels. A run
 * goes through pieceFromRun and can then be cut by splitAtWideGaps; loose words are joined by
 * joinPhrases, and each phrase can become a piece through pieceFromBlock. Run rectangles and block
 * corners have y growing upwards and are subtracted from the page height, while WordBox has y
 * growing downwards. The functions keep no state between calls.
 */
#include "raw_piece_builder.h"

#include <algorithm>
#include <cmath>

namespace kelvrik {

namespace RawPieceBuilder {

namespace {

// Coordinates beyond this many pixels come only from broken files; clamping them keeps the
// integer arithmetic of later steps in range.
constexpr double kPixelLimit = 100'000'000.0;

constexpr qsizetype kLongestBlock = 1000;

int clampToPixels(double pixels) {
    // std::clamp would let NaN through, and converting that to int is undefined. Infinities end at
    // the limit, which leaves room in an int for subtracting two such values.
    if (std::isnan(pixels))
        return 0;
    return static_cast<int>(std::clamp(pixels, -kPixelLimit, kPixelLimit));
}

bool isBlank(const QString& text) {
    return replaceNoBreakSpaces(text).trimmed().isEmpty();
}

bool holdsBlankOrLineBreak(const QString& text) {
    return text.contains(u' ') || text.contains(u'\r') || text.contains(u'\n');
}

// One is added for the started pixel, so a span of 49.8 pixels is 50 wide; a reversed span still
// gets width 1.
int widthInPixels(double left, double right) {
    return std::max(truncToPixels(right - left) + 1, 1);
}

// A piece being collected while walking a run's characters.
class GapPiece {
public:
    explicit GapPiece(const RunChar& first) { add(first); }

    void add(const RunChar& c) {
        m_text += c.text;
        // A blank adds its text but leaves the edges alone, so trailing blanks neither widen the
        // box nor shorten the gap to the next character.
        if (isBlank(c.text))
            return;
        if (m_visible == 0)
            m_left = c.box.left;
        m_right = c.box.right;
        ++m_visible;
    }

    // True when c lies further right of this piece than the run is tall.
    bool isEndedBy(const RunChar& c, int runHeight) const {
        // A single visible character, such as a bullet, stays with what follows however wide the
        // gap.
        return m_visible >= 2 && truncToPixels(c.box.left - m_right) > runHeight;
    }

    void appendTo(std::vector<RawPiece>& pieces, const RawPiece& run) const {
        const QString text = replaceNoBreakSpaces(m_text).trimmed();
        if (text.isEmpty())
            return;
        RawPiece piece;
        piece.text = text;
        piece.top = run.top;
        piece.height = run.height;
        piece.left = truncToPixels(m_left);
        piece.width = widthInPixels(m_left, m_right);
        piece.originalRect = {run.originalRect.top, m_left, run.originalRect.bottom, m_right};
        pieces.push_back(piece);
    }

private:
    QString m_text;
    double m_left = 0;
    double m_right = 0;
    int m_visible = 0;
};

// The overlap must reach half the smaller height: spans 0 to 10 and 6 to 14 overlap by 4 of 8,
// just enough. A box without height joins nothing.
bool onOneLine(const WordBox& a, const WordBox& b) {
    const double overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const double smaller = std::min(a.bottom - a.top, b.bottom - b.top);
    return smaller > 0 && overlap >= smaller / 2;
}

// The text between a word and the next one of its phrase, or nothing when the next word starts
// a new phrase. A gap narrower than kBlankGap heights is kerning, not a blank.
std::optional<QString> phraseSeparator(const WordBox& word, const WordBox& next) {
    constexpr double kBlankGap = 0.15;
    if (word.rotation != 0 || next.rotation != 0 || !onOneLine(word, next))
        return std::nullopt;
    const double height = word.bottom - word.top;
    const double gap = next.left - word.right;
    const bool blank = gap >= height * kBlankGap;
    // After a word 10 high with the space flag, gaps from -1 to 10 join, with a blank inserted
    // from 1.5 on. Without the flag, gaps from 1.5 to 5 join, and a closer word starts a new
    // phrase.
    const bool joins =
        word.spaceAfter ? gap >= -height / 10 && gap <= height : blank && gap <= height / 2;
    if (!joins)
        return std::nullopt;
    return blank ? QStringLiteral(" ") : QString();
}

} // namespace

int roundToPixels(double points) {
    const double pixels = points * kPixelsPerPoint;
    if (std::isnan(pixels))
        return 0;
    return clampToPixels(std::nearbyint(pixels));
}

int truncToPixels(double points) {
    return truncPixels(points * kPixelsPerPoint);
}

int truncPixels(double pixels) {
    return clampToPixels(std::trunc(pixels));
}

QString replaceNoBreakSpaces(QString text) {
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0xC2A0), u' ');
    return text;
}

std::optional<RawPiece> pieceFromRun(const TextRun& run, int pageHeight) {
    const QString text = replaceNoBreakSpaces(run.text);
    if (isBlank(text))
        return std::nullopt;
    RawPiece piece;
    piece.text = text;
    // On a page 3300 pixels high, a top 3000.6 pixels above the bottom edge becomes 300 from the
    // upper edge.
    piece.top = pageHeight - truncToPixels(run.rect.top);
    piece.left = truncToPixels(run.rect.left);
    piece.height = std::max(truncToPixels(run.rect.top - run.rect.bottom) + 1, 1);
    piece.width = widthInPixels(run.rect.left, run.rect.right);
    piece.originalRect = run.rect;
    return piece;
}

void sortByPosition(std::vector<RawPiece>& pieces) {
    // Tops are compared exactly, so a piece one pixel higher comes first even when it lies further
    // right. Pieces at equal positions keep the engine's order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const RawPiece& a, const RawPiece& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
}

std::vector<RawPiece> splitAtWideGaps(const RawPiece& piece, const std::vector<RunChar>& chars) {
    // Without a blank or line break the run stays whole, however its characters are spaced.
    if (!holdsBlankOrLineBreak(piece.text) || chars.empty())
        return {piece};
    std::vector<RawPiece> pieces;
    std::optional<GapPiece> current;
    for (const RunChar& c : chars) {
        // The first character starting right of the run's rectangle ends the walk, and the rest
        // are left out. If that is the very first one, the piece is returned unsplit.
        if (c.box.left > piece.originalRect.right)
            break;
        if (!current) {
            current.emplace(c);
        } else if (current->isEndedBy(c, piece.height)) {
            current->appendTo(pieces, piece);
            current.emplace(c);
        } else {
            current->add(c);
        }
    }
    if (!current)
        return {piece};
    current->appendTo(pieces, piece);
    return pieces;
}

std::optional<RawPiece> pieceFromBlock(const QString& text, const BlockCorners& corners,
                                       int pageWidth, int pageHeight) {
    // Unlike pieceFromRun, this trims the text, so the length limit and the height estimate below
    // count no outer blanks.
    const QString value = replaceNoBreakSpaces(text).trimmed();
    if (value.isEmpty() || value.size() > kLongestBlock)
        return std::nullopt;
    const auto scaled = [](double points) { return std::abs(points) * kPixelsPerPoint; };
    const double x1 = scaled(corners.x1), y1 = scaled(corners.y1);
    const double x2 = scaled(corners.x2), y2 = scaled(corners.y2);
    const double x3 = scaled(corners.x3), y3 = scaled(corners.y3);
    const double x4 = scaled(corners.x4), y4 = scaled(corners.y4);

    const double left = std::min(x1, x4);
    double right = std::max(x2, x3);
    if (pageWidth < right)
        right = 100;
    const double top = std::min(y1, y2);
    const double bottom = std::max(y3, y4);

    RawPiece piece;
    piece.text = value;
    piece.top = pageHeight - truncPixels(top);
    piece.left = truncPixels(left);
    piece.width = truncPixels(std::abs(left - right));
    piece.height =
        adjustedBlockHeight(truncPixels(std::abs(top - bottom)), piece.width, value.size());
    piece.originalRect = {std::min(std::abs(corners.y1), std::abs(corners.y2)),
                          std::min(std::abs(corners.x1), std::abs(corners.x4)),
                          std::max(std::abs(corners.y3), std::abs(corners.y4)),
                          std::max(std::abs(corners.x2), std::abs(corners.x3))};
    return piece;
}

int adjustedBlockHeight(int height, int width, qsizetype characters) {
    int h = std::max(height, 8);
    if (h > 10) {
        // The average character width times 1.6 serves as the expected height. Ten characters over
        // 200 pixels give 32: a height of 60 is kept, but 90 is more than twice 32 and becomes 32.
        const double w = characters > 0 ? double(width) / double(characters) * 8 / 5 : 0;
        if (w <= 0 || h / w > 2)
            h = std::max(clampToPixels(std::nearbyint(w)), 1);
    }
    return std::min(h, 100);
}

std::vector<WordBox> joinPhrases(const std::vector<WordBox>& words) {
    std::vector<WordBox> phrases;
    const WordBox* last = nullptr;
    for (const WordBox& word : words) {
        // The gap is measured from the previous input word, not from the joined box. The pointer
        // stays valid because it points into words, which does not change, and not into phrases,
        // which may reallocate.
        const std::optional<QString> separator = last ? phraseSeparator(*last, word) : std::nullopt;
        if (separator) {
            WordBox& phrase = phrases.back();
            phrase.text += *separator + word.text;
            phrase.left = std::min(phrase.left, word.left);
            phrase.top = std::min(phrase.top, word.top);
            phrase.right = std::max(phrase.right, word.right);
            phrase.bottom = std::max(phrase.bottom, word.bottom);
            phrase.spaceAfter = word.spaceAfter;
        } else {
            phrases.push_back(word);
        }
        last = &word;
    }
    return phrases;
}

} // namespace RawPieceBuilder

} // namespace kelvrik
