#pragma once

#include "raw_page.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvrik {

// The engine-independent arithmetic that turns what an engine reports (runs with character
// boxes, or word boxes) into raw pieces in page pixels. Both readers share it.
namespace RawPieceBuilder {

// Page pixels per PDF point (300 dots per inch).
inline constexpr double kPixelsPerPoint = 4.1666666;

// points × kPixelsPerPoint, rounded half to even.
int roundToPixels(double points);
// points × kPixelsPerPoint, truncated toward zero.
int truncToPixels(double points);
// Already scaled values truncated toward zero; out-of-range values are clamped.
int truncPixels(double pixels);

// Replaces U+00A0 and U+C2A0 with plain spaces.
QString replaceNoBreakSpaces(QString text);

// One character of a run with its box in points (see RawRect).
struct RunChar {
    QString text;
    RawRect box;
};

// A run of text on one line with its rectangle and its characters, in points (see RawRect).
struct TextRun {
    QString text;
    RawRect rect;
    std::vector<RunChar> chars;
};

// The piece of a run, or nothing when the run holds no visible text.
std::optional<RawPiece> pieceFromRun(const TextRun& run, int pageHeight);

// Orders pieces by top, then by left.
void sortByPosition(std::vector<RawPiece>& pieces);

// Splits a run's piece where its characters leave a horizontal gap wider than the piece is
// tall; a gap after fewer than two visible characters does not count. A piece without a blank
// or line break comes back unchanged; otherwise its pieces are made anew from the characters
// (trimmed text, box of the visible characters, the run's top and height). Blanks belong to the
// piece before them but do not widen it.
std::vector<RawPiece> splitAtWideGaps(const RawPiece& piece, const std::vector<RunChar>& chars);

// The four corners of a text block in points: (x1, y1) top left, (x2, y2) top right, (x3, y3)
// bottom right, (x4, y4) bottom left, y measured upwards from the page's bottom edge.
struct BlockCorners {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// The piece of a text block; nothing when its trimmed text is empty or longer than 1000
// characters.
std::optional<RawPiece> pieceFromBlock(const QString& text, const BlockCorners& corners,
                                       int pageWidth, int pageHeight);

// A block's height in pixels, at least 8, brought down to the size its characters suggest when
// it is much taller than they are wide, and at most 100.
int adjustedBlockHeight(int height, int width, qsizetype characters);

// A word as a layout engine reports it, in points from the top-left corner, y downwards.
struct WordBox {
    QString text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // Quarter turns of the text; 0 for ordinary left-to-right text.
    int rotation = 0;
    // The engine saw a blank between this word and the next one of the same line.
    bool spaceAfter = false;
};

// Joins consecutive words of one line into phrases. A word the engine marked with a following
// blank joins the next when the gap is at most one word height; without the mark, a gap of a
// blank's width (up to half a word height: a blank the engine did not report, such as a no-break
// space) joins too. Words join with one space, or with none when the gap is too narrow for a
// blank (kerning the engine took for one). Rotated words stay alone.
std::vector<WordBox> joinPhrases(const std::vector<WordBox>& words);

} // namespace RawPieceBuilder

} // namespace kelvrik
