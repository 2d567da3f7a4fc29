#include "post_parse.h"

#include "diagnostic_trace.h"
#include "element_comparers.h"
#include "match_helper.h"
#include "recognition_text.h"

#include <algorithm>
#include <cmath>

namespace kelvrik {

namespace {

// A piece more than this many times taller or shorter than the line, and lower down, starts a
// new line.
constexpr double kLineHeightRatio = 1.5;
// The gap unit is this share of the height, in percent, and never below kMinGapUnit pixels.
constexpr int kGapUnitPercent = 20;
constexpr int kMinGapUnit = 3;

// Rounds halves to the even neighbour.
int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int gapUnit(double height) {
    return std::max(roundHalfEven(height * kGapUnitPercent / 100), kMinGapUnit);
}

bool startsNewLine(const Line* line, const TextElement& piece) {
    if (line == nullptr || piece.top > line->middle)
        return true;
    if (piece.top <= line->top)
        return false;
    const double lineHeight = line->height();
    const bool lineMuchTaller = piece.height > 0 && lineHeight / piece.height > kLineHeightRatio;
    const bool pieceMuchTaller = piece.height / lineHeight > kLineHeightRatio;
    return lineMuchTaller || pieceMuchTaller;
}

void groupIntoLines(Page& page) {
    Line* line = nullptr;
    int lineNumber = 0;
    for (const std::unique_ptr<TextElement>& piece : page.chars) {
        if (startsNewLine(line, *piece)) {
            ++lineNumber;
            page.lines.push_back(std::make_unique<Line>());
            line = page.lines.back().get();
            line->lineNumber = lineNumber;
        }
        line->addText(piece.get());
        piece->lineNumber = lineNumber;
    }
}

// Types the piece again with no-break spaces as spaces and en and em dashes as hyphens.
void normalizePieceText(TextElement& piece) {
    QString text = piece.value();
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0xC2A0), u' ');
    piece.setValue(text);
    piece.setValue(QString(piece.value()).replace(QChar(0x2013), u'-'));
    piece.setValue(QString(piece.value()).replace(QChar(0x2014), u'-'));
}

// A word starts from a piece and keeps the piece's visual line.
TextElement* startWord(Page& page, const TextElement& piece) {
    page.texts.push_back(std::make_unique<TextElement>(piece.dates(), piece.value(), piece.top,
                                                       piece.left, piece.height, piece.width));
    page.texts.back()->lineNumber = piece.lineNumber;
    return page.texts.back().get();
}

// Joins a text piece to the text word before it when the gap is small: without a space below
// two gap units, with one below four. Numbers and dates never join.
bool joinToWord(TextElement& word, const TextElement& piece, int unit) {
    if (!word.isText() || !piece.isText())
        return false;
    const long long gap = static_cast<long long>(piece.left) - word.right();
    if (gap < 0 || gap >= 4LL * unit)
        return false;
    if (gap < 2LL * unit)
        word.setValue(word.value() + piece.value());
    else
        word.setValue(RecognitionText::trimBlanks(word.value()) + u' ' + piece.value());
    word.width = piece.right() - word.left + 1;
    return true;
}

// The same text drawn twice at the same place (to look bold) is kept once. The page's first two
// elements are never merged.
bool dropOverprintedWord(Page& page) {
    const std::size_t count = page.texts.size();
    if (count <= 2)
        return false;
    const TextElement& last = *page.texts[count - 1];
    const TextElement& before = *page.texts[count - 2];
    if (last.top != before.top || last.left != before.left)
        return false;
    QString entry = before.value();
    entry.replace(u'"', QStringLiteral("\"\""));
    if (!MatchHelper::match(last.value(), u'"' + entry + u'"', true, false))
        return false;
    page.texts.pop_back();
    return true;
}

void joinWords(Page& page, Line& line) {
    sortElements(line.texts, textElementStrictLeftComparer);
    int unit = gapUnit(line.height());
    TextElement* word = nullptr;
    long long heightSum = 0;
    int pieceCount = 0;
    for (TextElement* piece : line.texts) {
        normalizePieceText(*piece);
        if (word == nullptr) {
            word = startWord(page, *piece);
        } else if (!joinToWord(*word, *piece, unit)) {
            word = startWord(page, *piece);
            heightSum = 0;
            pieceCount = 0;
        }
        if (dropOverprintedWord(page))
            word = page.texts.back().get();
        heightSum += piece->height;
        ++pieceCount;
        unit = gapUnit(double(heightSum) / pieceCount);
    }
}

void postParsePage(const DiagnosticTrace::Sink& trace, Page& page) {
    DiagnosticTrace::write(trace, QStringLiteral("final page:") + QString::number(page.number));
    sortElements(page.chars, textElementCharComparer);
    groupIntoLines(page);
    for (const std::unique_ptr<Line>& line : page.lines)
        joinWords(page, *line);
}

} // namespace

void postParse(const DiagnosticTrace::Sink& trace, std::vector<std::unique_ptr<Page>>& pages) {
    for (const std::unique_ptr<Page>& page : pages)
        postParsePage(trace, *page);
}

} // namespace kelvrik
