/*
 * Tests how PDF pages become positioned text pieces and images, with Poppler and with MuPDF. The
 * arithmetic comes first: points to 300 dpi pixels, runs cut at gaps, block heights and words
 * joined to phrases. Then small PDFs are generated into a temporary folder by EngineFixture and
 * read or drawn by both engines, and finally a folder of statements is read if it is there. The
 * drawing tests hold the images against the boxes of the text reader, so the two have to agree on
 * origin, scale and turn. Failures arrive as PDFReadError and are told apart by kind.
 */
#include "pdf_engine.h"

#include "diagnostic_trace.h"
#include "mini_pdf.h"
#include "page_renderer.h"
#include "qt_printers.h"
#include "raw_piece_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace kelvrik;

using namespace RawPieceBuilder;

namespace {

// --- helpers -------------------------------------------------------------------------------

QStringList textsOf(const std::vector<RawPiece>& pieces) {
    QStringList texts;
    for (const RawPiece& piece : pieces)
        texts << piece.text;
    return texts;
}

// The texts of all pages, each page's pieces in reading position (top, then left).
QStringList textsByPosition(const std::vector<RawPage>& pages) {
    QStringList texts;
    for (const RawPage& page : pages) {
        // Sorts a copy, page by page: the caller's pieces keep the engine's order, and texts of
        // different pages never mix.
        std::vector<RawPiece> pieces = page.chars;
        sortByPosition(pieces);
        texts << textsOf(pieces);
    }
    return texts;
}

// Gives the first piece whose whole text is equal, or null. The pointer leads into page.chars and
// is good only as long as that page lives and its list is not changed.
const RawPiece* findPiece(const RawPage& page, const QString& text) {
    const auto found = std::find_if(page.chars.begin(), page.chars.end(),
                                    [&](const RawPiece& piece) { return piece.text == text; });
    return found == page.chars.end() ? nullptr : &*found;
}

QString fixture(const QString& name) {
    return QStringLiteral(KELVRIK_TEST_DATA_DIR "/pdf/") + name;
}

// A password prompt that gives one answer and counts how often it was asked.
PasswordCallback answering(std::optional<QString> answer, int& asked) {
    // The answer is copied into the callback but the counter is held by reference, so it has to
    // outlive the callback.
    return [answer, &asked] {
        ++asked;
        return answer;
    };
}

// For files that must open without a prompt. Being called fails the test, and the answer is then
// the one of a cancelled prompt, so the reading can end.
PasswordCallback neverAsked() {
    return [] {
        ADD_FAILURE() << "the password prompt was shown";
        return std::optional<QString>();
    };
}

// Collects the trace lines of the readings it is handed to.
class TraceCapture {
public:
    TraceCapture() : m_sink([this](const QString& line) { m_lines << line; }) {}
    // The sink holds a pointer to this object. A copy would bring along a sink that still writes
    // into the lines of the first one.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    bool hasLineEndingWith(const QString& end) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const QString& line) { return line.endsWith(end); });
    }
    const QStringList& lines() const { return m_lines; }

    const DiagnosticTrace::Sink& sink() const { return m_sink; }

private:
    QStringList m_lines;
    DiagnosticTrace::Sink m_sink;
};

// The row's name becomes part of the test's name, so within a table the names have to be unique
// and made of letters and digits.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// --- pixel scale ---------------------------------------------------------------------------

TEST(PixelScale, PageSizesRoundToWholePixels) {
    // A point is 300 / 72 pixels, so 612 gives 2550. The A4 width of 595.28 is 2480.33 pixels and
    // goes down, the height of 841.89 is 3507.9 and goes up.
    EXPECT_EQ(roundToPixels(612), 2550);
    EXPECT_EQ(roundToPixels(792), 3300);
    EXPECT_EQ(roundToPixels(595.28), 2480);
    EXPECT_EQ(roundToPixels(841.89), 3508);
}

TEST(PixelScale, TruncationUsesTheDecimalScaleAndGoesTowardZero) {
    // 72 points are 299.99999 pixels at 4.1666666 per point: a scale of exactly 300/72 gives 300.
    EXPECT_EQ(truncToPixels(72), 299);
    // -1 point is -4.17 pixels and becomes -4; rounding down would give -5.
    EXPECT_EQ(truncToPixels(-1), -4);
    EXPECT_EQ(truncPixels(-4.9), -4);
}

TEST(PixelScale, CoordinatesOfBrokenFilesAreClamped) {
    // Turning a double that does not fit into an int is undefined in C++, so values are held
    // within 100 million either way, and what is not a number becomes 0.
    EXPECT_EQ(truncToPixels(1e300), 100'000'000);
    EXPECT_EQ(truncToPixels(-1e300), -100'000'000);
    EXPECT_EQ(truncToPixels(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(roundToPixels(std::numeric_limits<double>::infinity()), 100'000'000);
}

// --- runs to pieces ------------------------------------------------------------------------

struct RunCase {
    const char* name;
    QString text;
    // In points with y growing upwards, in the order top, left, bottom, right.
    RawRect rect;
    int pageHeight;
    // No value when the run gives no piece, as for blank text.
    std::optional<RawPiece> expected;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const RunCase& row, std::ostream* os) {
    *os << row.name;
}

class RunPieces : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunPieces, GiveTextAndPixelBox) {
    const RunCase& c = GetParam();
    // Only the text and the rectangle are given. The box is worked out from these: a run of 28
    // points is Trunc(116.67) + 1 = 117 pixels wide, and one of no width still gets 1.
    const std::optional<RawPiece> piece = pieceFromRun(TextRun{c.text, c.rect, {}}, c.pageHeight);
    ASSERT_EQ(piece.has_value(), c.expected.has_value());
    if (!piece)
        return;
    EXPECT_EQ(piece->text, c.expected->text);
    EXPECT_EQ(piece->top, c.expected->top);
    EXPECT_EQ(piece->left, c.expected->left);
    EXPECT_EQ(piece->height, c.expected->height);
    EXPECT_EQ(piece->width, c.expected->width);
    // The points are kept unrounded beside the pixels. They are compared with the input, since the
    // table leaves the expected rectangle empty.
    EXPECT_EQ(piece->originalRect.top, c.rect.top);
    EXPECT_EQ(piece->originalRect.right, c.rect.right);
}

// A 12-point run from x 72 to 100 whose upper edge is 780 points above the bottom of a Letter
// page: Top = 3300 - Trunc(3249.99995), Height = Trunc(49.9999992) + 1.
const RunCase kRunCases[] = {
    {"WordNearTopOfLetterPage",
     QStringLiteral("ACME"),
     {780, 72, 768, 100},
     3300,
     RawPiece{QStringLiteral("ACME"), 51, 299, 50, 117, {}}},
    {"WordNearBottomOfLetterPage",
     QStringLiteral("PAGE 1"),
     {80, 72, 68, 100},
     3300,
     RawPiece{QStringLiteral("PAGE 1"), 2967, 299, 50, 117, {}}},
    {"EmptyRectKeepsOnePixel",
     QStringLiteral("."),
     {500, 300, 500, 300},
     3300,
     RawPiece{QStringLiteral("."), 1217, 1249, 1, 1, {}}},
    {"NoBreakSpacesBecomeBlanks",
     QStringLiteral("A\u00A0B\uC2A0C"),
     {780, 72, 768, 100},
     3300,
     RawPiece{QStringLiteral("A B C"), 51, 299, 50, 117, {}}},
    {"BlankRunIsSkipped", QStringLiteral(" \u00A0 "), {780, 72, 768, 100}, 3300, std::nullopt},
    {"EmptyRunIsSkipped", QString(), {780, 72, 768, 100}, 3300, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunPieces, ::testing::ValuesIn(kRunCases), caseName<RunCase>);

TEST(RunPieces, SortByTopThenLeft) {
    // The values after the text are top, left, height and width. "c" is the furthest left but the
    // lowest, so it comes last only if the top is compared first.
    std::vector<RawPiece> pieces = {{QStringLiteral("c"), 20, 5, 1, 1, {}},
                                    {QStringLiteral("b"), 10, 50, 1, 1, {}},
                                    {QStringLiteral("a"), 10, 7, 1, 1, {}}};
    sortByPosition(pieces);
    EXPECT_EQ(textsOf(pieces), QStringList({"a", "b", "c"}));
}

// --- splitting runs at wide gaps -----------------------------------------------------------

// Characters of a run: each segment's characters stand side by side from left, charWidth
// points each.
struct Segment {
    QString text;
    double left;
    // A blank takes the same width as any other character, so padding blanks move the end of a
    // segment on like letters do.
    double charWidth = 7;
};

constexpr double kRunTop = 730;
constexpr double kRunBottom = 718; // a 12-point run: 50 pixels tall

TextRun runOf(const std::vector<Segment>& segments) {
    TextRun run;
    // Starts without width at the first segment and grows to the right with the characters below.
    // It needs at least one segment.
    run.rect = {kRunTop, segments.front().left, kRunBottom, segments.front().left};
    for (const Segment& segment : segments) {
        for (qsizetype i = 0; i < segment.text.size(); ++i) {
            // The fifth character of "12/31" from 250 starts at 278 and ends at 285, which is then
            // the run's right edge.
            const double left = segment.left + double(i) * segment.charWidth;
            run.chars.push_back(
                {segment.text.mid(i, 1), {kRunTop, left, kRunBottom, left + segment.charWidth}});
            run.text += segment.text[i];
            run.rect.right = std::max(run.rect.right, left + segment.charWidth);
        }
    }
    return run;
}

struct SplitCase {
    const char* name;
    std::vector<Segment> segments;
    QStringList texts;
    // The left edges expected, in pixels: a piece starting at 250 points stands at Trunc(1041.67)
    // = 1041.
    std::vector<int> lefts;
    // When set, the run's rectangle ends here (points) instead of at its last character.
    double rectRight = 0;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const SplitCase& row, std::ostream* os) {
    *os << row.name;
}

class RunSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(RunSplitting, SplitsOnlyAtGapsWiderThanTheRun) {
    const SplitCase& c = GetParam();
    TextRun run = runOf(c.segments);
    // Cuts the run short without touching its characters. With the edge at 200 points, the date at
    // 250 lies outside and has to be left out.
    if (c.rectRight > 0)
        run.rect.right = c.rectRight;
    const std::optional<RawPiece> piece = pieceFromRun(run, 3300);
    ASSERT_TRUE(piece);
    // The run's height is the measure for a gap. 11.5 points are 47.9 pixels and stay below 50,
    // 12.5 points are 52.1 and split.
    ASSERT_EQ(piece->height, 50);

    // Width alone is not enough for a split. The run needs a blank, so "JOHN" and "SMITH" without
    // one stay together. A single letter is never cut off from what follows: "X" begins a new
    // piece after "JOHN" but keeps "12/31", although that starts 193 points further on.
    const std::vector<RawPiece> pieces = splitAtWideGaps(*piece, run.chars);
    EXPECT_EQ(textsOf(pieces), c.texts);
    std::vector<int> lefts;
    for (const RawPiece& split : pieces) {
        lefts.push_back(split.left);
        // A split changes only the left edge and the width.
        EXPECT_EQ(split.top, piece->top) << split.text.toStdString();
        EXPECT_EQ(split.height, piece->height) << split.text.toStdString();
    }
    EXPECT_EQ(lefts, c.lefts);
}

// "JOHN SMITH" ends at 72 + 10 * 7 = 142 points; the run is 50 pixels (12 points) tall.
const SplitCase kSplitCases[] = {
    {"WideGapSplitsNameFromDate",
     {{QStringLiteral("JOHN SMITH "), 72}, {QStringLiteral("12/31"), 250}},
     {"JOHN SMITH", "12/31"},
     {299, 1041}},
    {"GapNarrowerThanRunStays",
     {{QStringLiteral("JOHN SMITH "), 72}, {QStringLiteral("12/31"), 142 + 11.5}},
     {"JOHN SMITH 12/31"},
     {299}},
    {"GapJustWiderThanRunSplits",
     {{QStringLiteral("JOHN SMITH "), 72}, {QStringLiteral("12/31"), 142 + 12.5}},
     {"JOHN SMITH", "12/31"},
     {299, 643}},
    {"SingleLetterStartNeverSplitsOff",
     {{QStringLiteral("A "), 72}, {QStringLiteral("12/31"), 250}},
     {"A 12/31"},
     {299}},
    {"SingleLetterAfterASplitKeepsItsGap",
     {{QStringLiteral("JOHN "), 72}, {QStringLiteral("X "), 200}, {QStringLiteral("12/31"), 400}},
     {"JOHN", "X 12/31"},
     {299, 833}},
    {"BlankPaddingIsAGap",
     {{QStringLiteral("JOHN SMITH            "), 72}, {QStringLiteral("12/31"), 72 + 22 * 7}},
     {"JOHN SMITH", "12/31"},
     {299, 941}},
    {"RunWithoutBlankStaysWhole",
     {{QStringLiteral("JOHN"), 72}, {QStringLiteral("SMITH"), 250}},
     {"JOHNSMITH"},
     {299}},
    {"CharactersRightOfTheRunAreLeftOut",
     {{QStringLiteral("JOHN SMITH "), 72}, {QStringLiteral("12/31"), 250}},
     {"JOHN SMITH"},
     {299},
     200},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunSplitting, ::testing::ValuesIn(kSplitCases),
                         caseName<SplitCase>);

TEST(RunSplitting, SplitPiecesSpanTheirOwnCharacters) {
    const TextRun run =
        runOf({{QStringLiteral("JOHN SMITH "), 72}, {QStringLiteral("12/31"), 250}});
    const std::vector<RawPiece> pieces = splitAtWideGaps(*pieceFromRun(run, 3300), run.chars);
    ASSERT_EQ(pieces.size(), 2u);
    // Trunc(70 * 4.1666666) + 1 and Trunc(35 * 4.1666666) + 1: the trailing blank adds nothing.
    EXPECT_EQ(pieces[0].width, 292);
    EXPECT_EQ(pieces[1].width, 146);
    // The second piece's rectangle covers its own five characters, 250 to 285 points, and not the
    // whole run.
    EXPECT_EQ(pieces[1].originalRect.left, 250);
    EXPECT_EQ(pieces[1].originalRect.right, 285);
}

// --- text blocks ---------------------------------------------------------------------------

struct BlockHeightCase {
    const char* name;
    int height;
    int width;
    // Counts characters of the block's text; together with the width it gives the size a character
    // seems to have.
    qsizetype characters;
    int expected;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const BlockHeightCase& row, std::ostream* os) {
    *os << row.name;
}

class BlockHeight : public ::testing::TestWithParam<BlockHeightCase> {};

TEST_P(BlockHeight, IsAdjustedToItsCharacters) {
    const BlockHeightCase& c = GetParam();
    EXPECT_EQ(adjustedBlockHeight(c.height, c.width, c.characters), c.expected);
}

// The numbers fit a character size of 1.6 times the width per character: 30 / 3 gives 16 and 40 /
// 2 gives 32. A height of more than twice that size is replaced by it, so 65 becomes 32 while 64
// stays. Up to 10 pixels this is not done; a height of 5 is raised to 8 instead. A replaced height
// may therefore end below 8, but never below 1, and 300 is cut to 100.
const BlockHeightCase kBlockHeightCases[] = {
    {"TallNarrowBlockTakesCharacterSize", 60, 30, 3, 16},
    {"JustOverTwiceTheCharacterSize", 65, 40, 2, 32},
    {"TwiceTheCharacterSizeStays", 64, 40, 2, 64},
    {"ShortBlockGrowsToEight", 5, 100, 3, 8},
    {"TenPixelsAreNotAdjusted", 10, 1, 5, 10},
    {"ZeroWidthGivesOnePixel", 11, 0, 3, 1},
    {"NarrowCharactersRoundToZeroGiveOne", 40, 1, 4, 1},
    {"CappedAtHundred", 300, 2000, 10, 100},
    {"OrdinaryWordStays", 46, 144, 4, 46},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockHeight, ::testing::ValuesIn(kBlockHeightCases),
                         caseName<BlockHeightCase>);

struct BlockCase {
    const char* name;
    QString text;
    // The block's box in points, y upwards: top, left, bottom, right.
    RawRect box;
    // No value when the block is left out, for blank text or for more than 1000 characters.
    std::optional<RawPiece> expected;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const BlockCase& row, std::ostream* os) {
    *os << row.name;
}

class BlockPieces : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockPieces, GiveTextAndPixelBox) {
    const BlockCase& c = GetParam();
    // The corners as x and y pairs: upper left, upper right, lower right, lower left.
    const BlockCorners corners{c.box.left,  c.box.top,    c.box.right, c.box.top,
                               c.box.right, c.box.bottom, c.box.left,  c.box.bottom};
    // The page's width and height in pixels. The height turns y round, so that top counts from the
    // upper edge; the width is what a right edge is checked against.
    const std::optional<RawPiece> piece = pieceFromBlock(c.text, corners, 2550, 3300);
    ASSERT_EQ(piece.has_value(), c.expected.has_value());
    if (!piece)
        return;
    EXPECT_EQ(piece->text, c.expected->text);
    EXPECT_EQ(piece->top, c.expected->top);
    EXPECT_EQ(piece->left, c.expected->left);
    EXPECT_EQ(piece->height, c.expected->height);
    EXPECT_EQ(piece->width, c.expected->width);
}

// "ACME" in 12-point Helvetica at (72, 720) as Poppler boxes it on a Letter page.
constexpr RawRect kAcmeBox{728.616, 72, 717.516, 106.668};

// 11.1 points are 46.25 pixels and 34.668 are 144.45. Unlike for a run, nothing is added after the
// cut, so the box is 46 by 144. A right edge beyond 2550 pixels is taken as 100, and from the left
// edge at 299 that is a width of 199. The row of a thousand characters ends with height 1, because
// the height is fitted to 144 pixels shared by 1000 characters.
const BlockCase kBlockCases[] = {
    {"WordOnLetterPage", QStringLiteral("ACME"), kAcmeBox,
     RawPiece{QStringLiteral("ACME"), 265, 299, 46, 144, {}}},
    {"TextIsTrimmed", QStringLiteral("  ACME \u00A0"), kAcmeBox,
     RawPiece{QStringLiteral("ACME"), 265, 299, 46, 144, {}}},
    {"NoBreakSpacesBecomeBlanks", QStringLiteral("12\u00A0345\uC2A06"), kAcmeBox,
     RawPiece{QStringLiteral("12 345 6"), 265, 299, 46, 144, {}}},
    {"RightEdgeBeyondThePageBecomesHundred",
     QStringLiteral("ACME"),
     {728.616, 72, 717.516, 700},
     RawPiece{QStringLiteral("ACME"), 265, 299, 46, 199, {}}},
    {"BlankBlockIsSkipped", QStringLiteral(" \u00A0 "), kAcmeBox, std::nullopt},
    {"ThousandCharactersAreKept", QString(1000, u'x'), kAcmeBox,
     RawPiece{QString(1000, u'x'), 265, 299, 1, 144, {}}},
    {"LongerBlockIsSkipped", QString(1001, u'x'), kAcmeBox, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockPieces, ::testing::ValuesIn(kBlockCases), caseName<BlockCase>);

// --- words to phrases ----------------------------------------------------------------------

struct PhraseCase {
    const char* name;
    std::vector<WordBox> words;
    QStringList phrases;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const PhraseCase& row, std::ostream* os) {
    *os << row.name;
}

class Phrases : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(Phrases, JoinWordsOfOneLine) {
    const PhraseCase& c = GetParam();
    QStringList texts;
    // Compares only the texts: whether words were joined, and whether a blank went in between.
    for (const WordBox& phrase : joinPhrases(c.words))
        texts << phrase.text;
    EXPECT_EQ(texts, c.phrases);
}

// Here y grows downwards, unlike in RawRect: the bottom is top + 11.1, and a larger top means a
// lower line. spaceAfter is the mark that a blank follows the word.
WordBox word(const char* text, double left, double right, bool spaceAfter, double top = 63.4,
             int rotation = 0) {
    return {QString::fromUtf8(text), left, top, right, top + 11.1, rotation, spaceAfter};
}

// The gap decides together with the mark. A marked gap of 3.3 points joins with a blank, one of
// 1.1 joins without, so "Statem" and "ent" become one word, and one of 13.3 keeps the words apart.
// Without the mark a gap of 3.3 still joins, but words that touch stay apart: "$" and "100.00" are
// two phrases. Words on another line or with a rotation are not joined at all.
const PhraseCase kPhraseCases[] = {
    {"MarkedBlankJoins",
     {word("ACME", 72, 106.668, true), word("STORE", 110, 151.3, false)},
     {"ACME STORE"}},
    {"MarkedWideGapStaysApart",
     {word("ACME", 72, 106.668, true), word("STORE", 120, 161, false)},
     {"ACME", "STORE"}},
    {"KerningTakenForABlankJoinsWithoutOne",
     {word("Statem", 18, 50.2, true), word("ent", 51.3, 62.1, false)},
     {"Statement"}},
    {"UnmarkedBlankSizedGapJoins",
     {word("A", 72, 80, false), word("B", 83.34, 91.3, false)},
     {"A B"}},
    {"UnmarkedTouchingWordsStayApart",
     {word("$", 72, 78.7, false), word("100.00", 78.7, 110, false)},
     {"$", "100.00"}},
    {"UnmarkedWideGapStaysApart",
     {word("JOHN", 72, 104.7, false), word("12/31", 157, 187, false)},
     {"JOHN", "12/31"}},
    {"NextLineStaysApart",
     {word("ACME", 72, 106.668, true), word("STORE", 110, 151.3, false, 83.4)},
     {"ACME", "STORE"}},
    {"RotatedWordsStayAlone",
     {word("ACME", 72, 106.668, true, 63.4, 1), word("STORE", 110, 151.3, false, 63.4, 1)},
     {"ACME", "STORE"}},
    {"PhraseEndsWhereTheLineEnds",
     {word("JOHN", 72, 104.7, true), word("SMITH", 108, 145.3, false),
      word("12/31", 250, 280, false)},
     {"JOHN SMITH", "12/31"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Phrases, ::testing::ValuesIn(kPhraseCases), caseName<PhraseCase>);

// --- the engine choice ---------------------------------------------------------------------

TEST(EngineChoice, NamesPopplerFirstAndMuPDFSecond) {
    EXPECT_EQ(PDFEngine::libraryNames(), QStringList({"Poppler", "MuPDF"}));
    // The index is the place in the list of names, so changing the order of the names also changes
    // which engine a stored index means.
    EXPECT_EQ(PDFEngine::libraryNames().indexOf(QStringLiteral("MuPDF")), PDFEngine::mupdfIndex());
}

TEST(EngineChoice, OnlyTheMuPDFIndexSelectsMuPDF) {
    EXPECT_EQ(PDFEngine::create(PDFEngine::mupdfIndex())->tracePrefix(), "character: p. ");
    // An index outside the list is not an error: it gives the same engine as 0. The trace prefix
    // is used to tell the two engines apart.
    for (const int other : {0, 2, -1, 255})
        EXPECT_EQ(PDFEngine::create(other)->tracePrefix(), "extract: p. ") << other;
}

// --- reading generated files with both engines ---------------------------------------------

struct Engine {
    const char* name;
    int index;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const Engine& row, std::ostream* os) {
    *os << row.name;
}

// The index is what PDFEngine::create and PageRenderer::open are given.
const Engine kEngines[] = {{"Poppler", 0}, {"MuPDF", 1}};

bool isMuPDF(const Engine& engine) {
    return engine.index == PDFEngine::mupdfIndex();
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param.name;
}

template <typename Case>
std::string caseAndEngineName(const ::testing::TestParamInfo<std::pair<Case, Engine>>& info) {
    // Gives names such as TwoLines_MuPDF, which stay unique because no engine comes twice for a
    // row.
    return std::string(info.param.first.name) + '_' + info.param.second.name;
}

// Writes generated files into a temporary folder and reads them with the engine under test.
class EngineFixture {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString fileName = m_dir.filePath(name);
        // Reports a failed write at its source; the test goes on and would otherwise only show a
        // reading error.
        EXPECT_TRUE(MiniPdf::writeFile(fileName, bytes)) << name.toStdString();
        return fileName;
    }

    // Makes a new engine for each call, so one reading cannot lean on the state of another. Unless
    // a test passes its own prompt, being asked for a password is a failure.
    std::vector<RawPage> read(const Engine& engine, const QString& fileName,
                              const PasswordCallback& askPassword = neverAsked(),
                              const DiagnosticTrace::Sink& trace = {}) {
        return PDFEngine::create(engine.index)->parse(trace, fileName, askPassword);
    }

    // The pieces of a one-page document with this content; what the engine says goes to
    // `trace`.
    RawPage readContent(const Engine& engine, const QByteArray& content,
                        const DiagnosticTrace::Sink& trace = {}) {
        const std::vector<RawPage> pages =
            read(engine, write(QStringLiteral("content.pdf"), MiniPdf::document(content)),
                 neverAsked(), trace);
        // An ASSERT cannot be used here, as it returns without a value. So the count is only
        // noted, and an empty page stands in when there is nothing to return.
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? RawPage{} : pages.front();
    }

    // The folder goes with the fixture, so a file written here is there until the test ends.
    QTemporaryDir m_dir;
};

struct LayoutCase {
    const char* name;
    QByteArray content;
    // The two engines cut and skip text differently, so a row holds the expected pieces for both,
    // from the top down.
    QStringList poppler;
    QStringList mupdf;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const LayoutCase& row, std::ostream* os) {
    *os << row.name;
}

class EngineLayout : public ::testing::TestWithParam<std::pair<LayoutCase, Engine>>,
                     public EngineFixture {};

TEST_P(EngineLayout, GivesTheExpectedPieces) {
    const auto& [c, engine] = GetParam();
    const RawPage page = readContent(engine, c.content);
    // Sorted by position first: the order in which an engine reports pieces is not under test
    // here.
    EXPECT_EQ(textsByPosition({page}), isMuPDF(engine) ? c.mupdf : c.poppler);
}

using MiniPdf::rotatedText;
using MiniPdf::text;

// "ACME" in 12-point Helvetica is 34.668 points wide.
const LayoutCase kLayoutCases[] = {
    {"BlankInsideOneRun", text(72, 700, "ACME STORE"), {"ACME STORE"}, {"ACME STORE"}},
    {"MediumGapBetweenRuns",
     text(72, 700, "ACME") + text(72 + 34.668 + 9, 700, "STORE"),
     {"ACME STORE"},
     {"ACME STORE"}},
    {"WideGapBetweenRuns",
     text(72, 700, "JOHN SMITH") + text(250, 700, "12/31"),
     {"JOHN SMITH", "12/31"},
     {"JOHN SMITH", "12/31"}},
    // MuPDF keeps the blanks in one line: the gap split separates the date.
    {"WideBlankGapInsideOneRun",
     text(72, 700, "JOHN SMITH            12/31"),
     {"JOHN SMITH", "12/31"},
     {"JOHN SMITH", "12/31"}},
    {"SingleLetterStartKeepsItsGap",
     text(72, 700, "A            12/31"),
     {"A", "12/31"},
     {"A            12/31"}},
    // Poppler drops text drawn twice at one place itself.
    {"OverprintedText", text(72, 700, "BOLD") + text(72, 700, "BOLD"), {"BOLD"}, {"BOLD", "BOLD"}},
    {"DashesPassThrough",
     text(72, 700,
          "10\x96"
          "20 and 5\x97"
          "60"),
     {QStringLiteral("10\u201320 and 5\u201460")},
     {QStringLiteral("10\u201320 and 5\u201460")}},
    {"NoBreakSpaceIsABlank",
     text(72, 700,
          "A\xA0"
          "B"),
     {"A B"},
     {"A B"}},
    {"TwoLines",
     text(72, 700, "FIRST") + text(72, 680, "SECOND"),
     {"FIRST", "SECOND"},
     {"FIRST", "SECOND"}},
    // Poppler's words turned a quarter are skipped; MuPDF reports the run with its upright box.
    {"RotatedText", rotatedText(400, 400, "ROTATED"), {}, {"ROTATED"}},
};

// Pairs each row with both engines in one flat list, which ValuesIn needs to make one test per
// pair.
std::vector<std::pair<LayoutCase, Engine>> layoutCasesForEachEngine() {
    std::vector<std::pair<LayoutCase, Engine>> cases;
    for (const LayoutCase& c : kLayoutCases) {
        for (const Engine& engine : kEngines)
            cases.emplace_back(c, engine);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineLayout, ::testing::ValuesIn(layoutCasesForEachEngine()),
                         caseAndEngineName<LayoutCase>);

class EngineReading : public ::testing::TestWithParam<Engine>, public EngineFixture {};

TEST_P(EngineReading, TopGrowsDownwardsFromTheTopOfThePage) {
    // PDF baselines are counted from the bottom: 770 lies 22 points below the upper edge of a
    // 792-point page, about 92 pixels, and 40 lies 752 points down, about 3133. If y were not
    // turned round, the two would change places.
    const RawPage page = readContent(GetParam(), text(72, 770, "HEADER") + text(72, 40, "FOOTER"));
    const RawPiece* header = findPiece(page, QStringLiteral("HEADER"));
    const RawPiece* footer = findPiece(page, QStringLiteral("FOOTER"));
    ASSERT_TRUE(header && footer);
    EXPECT_GE(header->top, 0);
    EXPECT_LT(header->top, 100);
    EXPECT_GT(footer->top, 3000);
    EXPECT_LT(footer->top + footer->height, 3300);
    // 72 points cut to whole pixels, 299 and not 300; both engines have to use the same scale.
    EXPECT_EQ(header->left, 299);
    EXPECT_GT(header->width, 100);
}

TEST_P(EngineReading, LargerTextGivesATallerPiece) {
    const RawPage page =
        readContent(GetParam(), text(72, 600, "BIG", 30) + text(200, 600, "SMALL", 12));
    const RawPiece* big = findPiece(page, QStringLiteral("BIG"));
    const RawPiece* small = findPiece(page, QStringLiteral("SMALL"));
    ASSERT_TRUE(big && small);
    // The font sizes stand at 30 to 12. Asking for only one and a half times the height leaves
    // room for how each engine boxes its glyphs.
    EXPECT_GT(big->height, small->height * 3 / 2);
    EXPECT_LT(big->top, small->top);
    // Both stand on the same baseline.
    EXPECT_NEAR(big->top + big->height, small->top + small->height, 50);
}

TEST_P(EngineReading, PagesHaveTheirSizesNumbersAndFileNameOnTheFirst) {
    MiniPdf::Page letter;
    letter.content = text(72, 700, "LETTER");
    MiniPdf::Page a4;
    a4.width = 595.28;
    a4.height = 841.89;
    a4.content = text(72, 700, "A4");
    MiniPdf::Page turned; // shown in landscape, its text drawn upright for the reader
    // The matrix sends (x, y) to (612 - y, x), so the text at (72, 500) starts at (112, 72) on the
    // page as stored. The quarter turn of the page then brings it back upright.
    turned.rotate = 90;
    turned.content = "q 0 1 -1 0 612 0 cm " + text(72, 500, "TURNED") + "Q\n";
    // The text stands at 172 and 820, which is 72 and 720 from the corner of this box. An engine
    // that ignored the box's origin would report a left edge of 716 instead of 299.
    MiniPdf::Page shifted; // a media box that does not start at 0 0
    shifted.left = 100;
    shifted.bottom = 100;
    shifted.content = text(172, 820, "SHIFTED");
    const QString fileName =
        write(QStringLiteral("sizes.pdf"), MiniPdf::document({letter, a4, turned, shifted}));

    const std::vector<RawPage> pages = read(GetParam(), fileName);
    ASSERT_EQ(pages.size(), 4u);
    // The turned page has width and height exchanged: sizes are those of the page as shown.
    const std::vector<std::pair<int, int>> sizes = {
        {2550, 3300}, {2480, 3508}, {3300, 2550}, {2550, 3300}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].number, int(i) + 1);
        EXPECT_EQ(std::make_pair(pages[i].width, pages[i].height), sizes[i]) << "page " << i + 1;
        // Only the first page carries the file name; the others leave it empty.
        EXPECT_EQ(pages[i].fileName, i == 0 ? fileName : QString()) << "page " << i + 1;
    }
    EXPECT_EQ(textsByPosition(pages), QStringList({"LETTER", "A4", "TURNED", "SHIFTED"}));

    const RawPiece* turnedText = findPiece(pages[2], QStringLiteral("TURNED"));
    ASSERT_TRUE(turnedText);
    // Upright text is wider than tall, so this fails if the turn is missed or done twice.
    EXPECT_GT(turnedText->width, turnedText->height);
    const RawPiece* shiftedText = findPiece(pages[3], QStringLiteral("SHIFTED"));
    ASSERT_TRUE(shiftedText);
    EXPECT_EQ(shiftedText->left, 299);
    EXPECT_LT(shiftedText->top, 300);
}

TEST_P(EngineReading, AMissingFileGivesNoPagesWithoutAsking) {
    // For the text reader a missing file is no error but an empty list. PageRenderer::open throws
    // for the same file.
    EXPECT_TRUE(read(GetParam(), m_dir.filePath(QStringLiteral("missing.pdf"))).empty());
}

TEST_P(EngineReading, AFileThatIsNoPDFCannotBeOpened) {
    for (const QByteArray& bytes : {QByteArray("Date,Amount\n12/31,10.00\n"), QByteArray()}) {
        const QString fileName = write(QStringLiteral("statement.pdf"), bytes);
        try {
            read(GetParam(), fileName);
            // Reached only when the reading did not throw; without it the test would pass on a
            // file that was accepted.
            ADD_FAILURE() << "no error for " << bytes.toStdString();
        } catch (const PDFReadError& error) {
            EXPECT_EQ(error.kind(), PDFReadError::Kind::CannotOpen);
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

TEST_P(EngineReading, ATruncatedFileFailsOrGivesWhatItHolds) {
    const QByteArray whole = MiniPdf::document(text(72, 700, "KEPT TEXT"));
    // Cuts the file before the cross-reference table, in the middle and after 20 bytes. Both
    // outcomes are allowed, an error or a result, but a result may only be the whole text or
    // nothing, never a damaged piece.
    for (const qsizetype size : {whole.indexOf("xref"), whole.size() / 2, qsizetype(20)}) {
        const QString fileName = write(QStringLiteral("cut.pdf"), whole.left(size));
        try {
            const QStringList texts = textsByPosition(read(GetParam(), fileName));
            EXPECT_TRUE(texts.isEmpty() || texts == QStringList({"KEPT TEXT"}))
                << texts.join(u'|').toStdString();
            // MuPDF rebuilds the missing cross-reference table.
            if (isMuPDF(GetParam()) && size == whole.indexOf("xref")) {
                EXPECT_EQ(texts, QStringList({"KEPT TEXT"}));
            }
        } catch (const PDFReadError& error) {
            EXPECT_EQ(error.kind(), PDFReadError::Kind::CannotOpen) << "cut at " << size;
        }
    }
}

// The page tree counts two pages but holds one. MuPDF fails on the missing page, and then the
// whole file fails; Poppler leaves the page out.
TEST_P(EngineReading, APageMissingFromThePageTree) {
    QByteArray bytes = MiniPdf::document(text(72, 700, "ONLY PAGE"));
    // Makes sure the replacement below finds its target; otherwise the test would run on an
    // unchanged file.
    ASSERT_TRUE(bytes.contains("/Count 1"));
    bytes.replace("/Count 1", "/Count 2");
    const QString fileName = write(QStringLiteral("count.pdf"), bytes);
    if (isMuPDF(GetParam())) {
        try {
            read(GetParam(), fileName);
            ADD_FAILURE() << "no error";
        } catch (const PDFReadError& error) {
            // Not CannotOpen: the file opens, and the failure comes only with the page that is not
            // there.
            EXPECT_EQ(error.kind(), PDFReadError::Kind::Damaged);
        }
    } else {
        const std::vector<RawPage> pages = read(GetParam(), fileName);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages.front().number, 1);
        EXPECT_EQ(textsOf(pages.front().chars), QStringList({"ONLY PAGE"}));
    }
}

TEST_P(EngineReading, PopplerTracesAndSkipsTurnedText) {
    const TraceCapture trace;
    const RawPage page = readContent(
        GetParam(), rotatedText(400, 400, "ROTATED") + text(72, 700, "UPRIGHT"), trace.sink());
    if (isMuPDF(GetParam())) {
        const RawPiece* turned = findPiece(page, QStringLiteral("ROTATED"));
        ASSERT_TRUE(turned);
        // The run is reported with the upright box around it, and for text that runs up the page
        // this box is taller than wide.
        EXPECT_GT(turned->height, turned->width);
        EXPECT_FALSE(
            trace.hasLineEndingWith(QStringLiteral(" - skipped, text orientation is not default")));
    } else {
        // The turned word has to be gone from the pieces and to leave a trace line, so that it
        // does not vanish unnoticed.
        EXPECT_EQ(textsOf(page.chars), QStringList({"UPRIGHT"}));
        EXPECT_TRUE(trace.hasLineEndingWith(
            QStringLiteral(":ROTATED - skipped, text orientation is not default")))
            << trace.lines().join(u'\n').toStdString();
    }
}

TEST_P(EngineReading, MuPDFPiecesComeSortedByTopThenLeft) {
    // Drawn in the order C, A, B, D on two lines, so the order in the file cannot pass for the
    // sorted one.
    const RawPage page = readContent(GetParam(), text(300, 600, "C") + text(72, 700, "A") +
                                                     text(72, 600, "B") + text(400, 700, "D"));
    if (isMuPDF(GetParam()))
        EXPECT_EQ(textsOf(page.chars), QStringList({"A", "D", "B", "C"}));
    else
        EXPECT_EQ(textsByPosition({page}), QStringList({"A", "D", "B", "C"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineReading, ::testing::ValuesIn(kEngines), engineName);

// --- encrypted files -----------------------------------------------------------------------

struct PasswordCase {
    const char* name;
    // The prompt's answer; no value when it was cancelled.
    std::optional<QString> answer;
    // The kind of error expected; no value when the file has to open.
    std::optional<PDFReadError::Kind> error;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const PasswordCase& row, std::ostream* os) {
    *os << row.name;
}

class EnginePasswords : public ::testing::TestWithParam<std::pair<PasswordCase, Engine>> {};

TEST_P(EnginePasswords, AskOnceAndOpenOnlyWithTheRightOne) {
    const auto& [c, engine] = GetParam();
    int asked = 0;
    // Wrapped in a lambda so that the failing and the succeeding rows make the very same call.
    const auto parse = [&] {
        return PDFEngine::create(engine.index)
            ->parse({}, fixture(QStringLiteral("encrypted_aes256.pdf")),
                    answering(c.answer, asked));
    };
    if (c.error) {
        try {
            parse();
            ADD_FAILURE() << "no error";
        } catch (const PDFReadError& error) {
            EXPECT_EQ(error.kind(), *c.error);
        }
    } else {
        EXPECT_EQ(textsByPosition(parse()), QStringList({"SECRET BALANCE", "12/31"}));
    }
    // Holds for the failing rows too: a wrong or cancelled answer does not bring up the prompt
    // again.
    EXPECT_EQ(asked, 1);
}

// Either of the file's two passwords opens it. An empty answer counts like a cancelled prompt, as
// a password still needed and not as a wrong one.
const PasswordCase kPasswordCases[] = {
    {"UserPassword", QStringLiteral("kelvrik-user"), std::nullopt},
    {"OwnerPassword", QStringLiteral("kelvrik-owner"), std::nullopt},
    {"WrongPassword", QStringLiteral("kelvrik"), PDFReadError::Kind::WrongPassword},
    {"EmptyAnswer", QString(), PDFReadError::Kind::PasswordRequired},
    {"CancelledPrompt", std::nullopt, PDFReadError::Kind::PasswordRequired},
};

std::vector<std::pair<PasswordCase, Engine>> passwordCasesForEachEngine() {
    std::vector<std::pair<PasswordCase, Engine>> cases;
    for (const PasswordCase& c : kPasswordCases) {
        for (const Engine& engine : kEngines)
            cases.emplace_back(c, engine);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, EnginePasswords, ::testing::ValuesIn(passwordCasesForEachEngine()),
                         caseAndEngineName<PasswordCase>);

TEST_P(EngineReading, AnEncryptedFileWithoutAPromptNeedsAPassword) {
    try {
        // An empty callback means that nobody can be asked. The outcome is the same as for a
        // cancelled prompt.
        read(GetParam(), fixture(QStringLiteral("encrypted_aes256.pdf")), PasswordCallback());
        ADD_FAILURE() << "no error";
    } catch (const PDFReadError& error) {
        EXPECT_EQ(error.kind(), PDFReadError::Kind::PasswordRequired);
    }
}

// --- drawing pages -------------------------------------------------------------------------

constexpr quint32 kWhite = 0xffffffff;

quint32 pixelAt(const PageImage& image, int x, int y) {
    quint32 pixel = 0;
    // Copies the four bytes instead of reading through a cast pointer, which the byte buffer's
    // type and alignment would not allow for sure. The offset is worked out in qsizetype, so large
    // images do not overflow an int. x and y are not checked and have to lie in the image.
    std::memcpy(&pixel,
                image.pixels.constData() + qsizetype(y) * image.bytesPerLine +
                    qsizetype(x) * qsizetype(sizeof pixel),
                sizeof pixel);
    return pixel;
}

// Darker than mid-grey: ink, not the soft edge of a glyph.
bool isInk(quint32 pixel) {
    const int red = int(pixel >> 16 & 0xff);
    const int green = int(pixel >> 8 & 0xff);
    const int blue = int(pixel & 0xff);
    // The three channels are added up and alpha is ignored. Mid-grey with 128 in each channel
    // gives 384 and is no longer ink, while pure red with 255 still is.
    return red + green + blue < 3 * 128;
}

// The smallest rectangle holding every ink pixel; null when there is none.
QRect inkBounds(const PageImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Uniting a null rectangle with a pixel gives that pixel, so bounds needs no special
            // start and stays null on a blank page.
            if (isInk(pixelAt(image, x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// How many pixels outside area are not pure white.
int markedPixelsOutside(const PageImage& image, const QRect& area) {
    int marked = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Stricter than isInk: the faintest tint outside the area counts.
            if (!area.contains(x, y) && pixelAt(image, x, y) != kWhite)
                ++marked;
        }
    }
    return marked;
}

// A piece's box in page pixels (300 dpi) brought to pixels at dotsPerInch.
QRect scaledBox(const RawPiece& piece, double dotsPerInch) {
    // Near edges are rounded down and far edges up, so the box never gets smaller than the piece.
    // QRect's second corner is its last pixel, hence the - 1. At 96 dpi the scale is 0.32, and a
    // piece at left 299 with width 144 covers pixels 95 to 141.
    const double scale = dotsPerInch / 300;
    return QRect(QPoint(int(std::floor(piece.left * scale)), int(std::floor(piece.top * scale))),
                 QPoint(int(std::ceil((piece.left + piece.width) * scale)) - 1,
                        int(std::ceil((piece.top + piece.height) * scale)) - 1));
}

std::string describe(const QRect& r) {
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// A Letter page shown turned by rotate degrees whose content is turned back, so that its text
// reads upright on the screen. The content is laid out on the page as shown (792 points wide
// for a quarter turn).
MiniPdf::Page turnedPage(int rotate, const QByteArray& content) {
    // Matrices for a page of 612 by 792 points: a quarter turn sends (x, y) to (612 - y, x), a
    // half turn to (612 - x, 792 - y), three quarters to (y, 792 - x). The page made below
    // therefore keeps its default size, and at() throws for any other angle.
    const std::map<int, QByteArray> turnBack = {
        {90, "0 1 -1 0 612 0"}, {180, "-1 0 0 -1 612 792"}, {270, "0 -1 1 0 0 792"}};
    MiniPdf::Page page;
    page.rotate = rotate;
    page.content = "q " + turnBack.at(rotate) + " cm " + content + "Q\n";
    return page;
}

struct DrawingCase {
    const char* name;
    MiniPdf::Page page;
    // Has to be the whole text of a piece, and the only thing drawn on the page, because marks
    // elsewhere fail the test.
    QString word;
    double dotsPerInch;
};

// Failures name the table row instead of dumping its bytes.
void PrintTo(const DrawingCase& row, std::ostream* os) {
    *os << row.name;
}

class PageDrawingLayout : public ::testing::TestWithParam<std::pair<DrawingCase, Engine>>,
                          public EngineFixture {};

// Everything the engine draws for a page holding one word lies in the box the text reader gives
// that word, scaled from its 300 dpi pixels: page origin, scale and turn agree with the reader.
TEST_P(PageDrawingLayout, InkLiesInTheBoxTheReaderGivesTheWord) {
    const auto& [c, engine] = GetParam();
    const QString fileName = write(QStringLiteral("page.pdf"), MiniPdf::document({c.page}));
    const std::vector<RawPage> pages = read(engine, fileName);
    ASSERT_EQ(pages.size(), 1u);
    const RawPiece* piece = findPiece(pages[0], c.word);
    ASSERT_TRUE(piece) << textsOf(pages[0].chars).join(u'|').toStdString();

    // The renderer counts pages from 0, while RawPage::number starts at 1.
    const PageImage image =
        PageRenderer::open(engine.index, fileName, neverAsked())->render(0, c.dotsPerInch);
    ASSERT_FALSE(image.isNull());
    const double scale = c.dotsPerInch / 300;
    // Page sizes are rounded to whole pixels twice, once at 300 dpi and once at the drawing's
    // resolution, so one pixel of difference is allowed.
    EXPECT_NEAR(image.width, pages[0].width * scale, 1);
    EXPECT_NEAR(image.height, pages[0].height * scale, 1);

    const QRect box = scaledBox(*piece, c.dotsPerInch);
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isNull()) << "nothing drawn";
    // The reader's boxes are whole 300 dpi pixels and glyph edges are smoothed: a pixel or two.
    constexpr int kSlack = 2;
    // Widened by the slack on all four sides; the checks of ink and of stray marks both use this
    // larger box.
    const QRect nearBox = box.adjusted(-kSlack, -kSlack, kSlack, kSlack);
    EXPECT_TRUE(nearBox.contains(ink)) << "ink " << describe(ink) << ", box " << describe(box);
    // The word fills its box across and stands at least half its height.
    EXPECT_GE(ink.width(), box.width() * 8 / 10) << describe(ink) << " in " << describe(box);
    EXPECT_GE(ink.height(), box.height() / 2) << describe(ink) << " in " << describe(box);
    // Catches what inkBounds passes over: pale marks and a background that is not pure white.
    EXPECT_EQ(markedPixelsOutside(image, nearBox), 0) << "box " << describe(box);
}

MiniPdf::Page pageOf(const QByteArray& content) {
    MiniPdf::Page page;
    page.content = content;
    return page;
}

// The words stand away from the middle of the page, so a wrong origin or turn moves the ink out of
// the box instead of leaving it there by chance. Several resolutions are used, so a scale that
// fits only one of them fails.
const DrawingCase kDrawingCases[] = {
    {"LetterNearTheBottomRight", pageOf(text(400, 60, "BALANCE", 16)), "BALANCE", 96},
    {"A4NearTheTopLeft",
     {.width = 595.28, .height = 841.89, .content = text(40, 800, "OPENING", 14)},
     "OPENING",
     150},
    {"MediaBoxNotAtTheOrigin",
     {.left = 100, .bottom = 200, .content = text(450, 300, "SHIFTED", 16)},
     "SHIFTED",
     110},
    {"CropBoxInsideTheMediaBox",
     {.cropBox = QRectF(50, 120, 400, 500), .content = text(300, 150, "CROPPED", 16)},
     "CROPPED",
     110},
    {"QuarterTurn", turnedPage(90, text(600, 80, "TURNED", 16)), "TURNED", 110},
    {"HalfTurn", turnedPage(180, text(400, 700, "UPSIDE", 16)), "UPSIDE", 96},
    {"ThreeQuarterTurn", turnedPage(270, text(100, 500, "TURNED", 16)), "TURNED", 150},
};

std::vector<std::pair<DrawingCase, Engine>> drawingCasesForEachEngine() {
    std::vector<std::pair<DrawingCase, Engine>> cases;
    for (const DrawingCase& c : kDrawingCases) {
        for (const Engine& engine : kEngines)
            cases.emplace_back(c, engine);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PageDrawingLayout, ::testing::ValuesIn(drawingCasesForEachEngine()),
                         caseAndEngineName<DrawingCase>);

class PageDrawing : public ::testing::TestWithParam<Engine>, public EngineFixture {
protected:
    // Opens with the engine under test. As when reading, an unexpected password prompt fails the
    // test.
    std::unique_ptr<PageRenderer> open(const QString& fileName,
                                       const PasswordCallback& askPassword = neverAsked()) {
        return PageRenderer::open(GetParam().index, fileName, askPassword);
    }
};

// A red square one inch wide, one inch from the left and two from the top of a Letter page: at
// 72 dpi it covers pixels 72 to 143 across and 144 to 215 down.
TEST_P(PageDrawing, PixelsAreOpaqueARGB32InMachineOrder) {
    // The square's lower left corner is at (72, 576) and it is 72 points high, so its upper edge
    // at 648 lies 144 points below the top of the page. At 72 dpi a point is a pixel and the edges
    // fall between pixels, which leaves nothing to smooth.
    const auto renderer = open(
        write(QStringLiteral("square.pdf"), MiniPdf::document("1 0 0 rg 72 576 72 72 re f\n")));
    const PageImage image = renderer->render(0, 72);
    ASSERT_EQ(image.width, 612);
    ASSERT_EQ(image.height, 792);
    // Four bytes for a pixel and no padding at the end of a line.
    ASSERT_EQ(image.bytesPerLine, 612 * 4);
    ASSERT_EQ(image.pixels.size(), qsizetype(612 * 4 * 792));
    // The first two samples are the square's outermost corner pixels; the four that follow the
    // middle one lie one pixel outside each side. A shift by a single pixel shows.
    const struct {
        int x, y;
        quint32 expected;
    } samples[] = {{72, 144, 0xffff0000}, {143, 215, 0xffff0000}, {108, 180, 0xffff0000},
                   {71, 180, kWhite},     {144, 180, kWhite},     {108, 143, kWhite},
                   {108, 216, kWhite},    {0, 0, kWhite},         {611, 791, kWhite}};
    for (const auto& sample : samples) {
        EXPECT_EQ(pixelAt(image, sample.x, sample.y), sample.expected)
            << "at " << sample.x << ", " << sample.y;
    }
}

TEST_P(PageDrawing, PagesKeepTheirSizesAsTheReaderMeasuresThem) {
    MiniPdf::Page a4 = pageOf(text(72, 700, "A4"));
    a4.width = 595.28;
    a4.height = 841.89;
    MiniPdf::Page cropped = pageOf(text(72, 500, "CROPPED"));
    // The crop box and not the media box gives the size of the page: 540 by 648 points.
    cropped.cropBox = QRectF(36, 72, 540, 648);
    const QString fileName =
        write(QStringLiteral("sizes.pdf"),
              MiniPdf::document({pageOf(text(72, 700, "LETTER")), a4,
                                 turnedPage(90, text(72, 500, "TURNED")), cropped}));
    const std::vector<RawPage> pages = read(GetParam(), fileName);
    ASSERT_EQ(pages.size(), 4u);
    const auto renderer = open(fileName);
    ASSERT_EQ(renderer->pageCount(), 4);

    const QSizeF points[] = {{612, 792}, {595.28, 841.89}, {792, 612}, {540, 648}};
    // Each size × 100 / 72, rounded.
    const QSize at100Dpi[] = {{850, 1100}, {827, 1169}, {1100, 850}, {750, 900}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const QSizeF size = renderer->pageSize(i);
        EXPECT_NEAR(size.width(), points[i].width(), 0.01);
        EXPECT_NEAR(size.height(), points[i].height(), 0.01);
        // Rounded with the reader's own function, so the two must agree to the pixel at 300 dpi
        // and not only nearly.
        EXPECT_EQ(roundToPixels(size.width()), pages[i].width);
        EXPECT_EQ(roundToPixels(size.height()), pages[i].height);
        const PageImage image = renderer->render(i, 100);
        EXPECT_EQ(QSize(image.width, image.height), at100Dpi[i]);
    }
    // Indexes run from 0 to 3. Outside of that the size is invalid, and nothing is thrown.
    EXPECT_FALSE(renderer->pageSize(-1).isValid());
    EXPECT_FALSE(renderer->pageSize(4).isValid());
}

struct NullDrawingCase {
    const char* name;
    int pageIndex;
    double dotsPerInch;
};

// The test draws from a file of two pages, so 2 is the first index past the end. Adding 1 to the
// largest int would overflow, so that index has to be refused before any such sum. At 10000 dpi a
// Letter page would be 85000 by 110000 pixels, more than 37 GB at four bytes each.
const NullDrawingCase kNullDrawingCases[] = {
    {"PageBeforeTheFirst", -1, 110},
    {"PageAfterTheLast", 2, 110},
    {"FarPastTheLastPage", std::numeric_limits<int>::max(), 110},
    {"ZeroResolution", 0, 0},
    {"NegativeResolution", 1, -96},
    {"ResolutionNotANumber", 0, std::numeric_limits<double>::quiet_NaN()},
    {"InfiniteResolution", 0, std::numeric_limits<double>::infinity()},
    {"ImageLargerThanAllowed", 1, 10000},
};

TEST_P(PageDrawing, WhatCannotBeDrawnGivesANullImage) {
    const auto renderer = open(write(
        QStringLiteral("two.pdf"),
        MiniPdf::document({pageOf(text(72, 700, "FIRST")), pageOf(text(72, 700, "SECOND"))})));
    ASSERT_EQ(renderer->pageCount(), 2);
    for (const NullDrawingCase& c : kNullDrawingCases) {
        const PageImage image = renderer->render(c.pageIndex, c.dotsPerInch);
        // Checked by value and not by exception: render reports what it cannot draw through a null
        // image of size 0.
        EXPECT_TRUE(image.isNull()) << c.name;
        EXPECT_EQ(image.width, 0) << c.name;
        EXPECT_EQ(image.height, 0) << c.name;
    }
    // The renderer still draws what it can.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(inkBounds(renderer->render(i, 72)).isNull()) << "page " << i + 1;
}

// The page tree counts two pages but holds one: the page that is not there is not drawn.
TEST_P(PageDrawing, APageMissingFromThePageTreeIsNotDrawn) {
    QByteArray bytes = MiniPdf::document(text(72, 700, "ONLY PAGE"));
    ASSERT_TRUE(bytes.contains("/Count 1"));
    bytes.replace("/Count 1", "/Count 2");
    // Opens with both engines, although MuPDF's text reading fails for the whole of such a file.
    // Here only the page that is not there is lost.
    const auto renderer = open(write(QStringLiteral("count.pdf"), bytes));
    EXPECT_FALSE(inkBounds(renderer->render(0, 72)).isNull());
    EXPECT_TRUE(renderer->render(1, 72).isNull());
    EXPECT_FALSE(renderer->pageSize(1).isValid());
}

TEST_P(PageDrawing, FilesThatAreNoPDFCannotBeOpened) {
    const QString missing = m_dir.filePath(QStringLiteral("missing.pdf"));
    const QString notPdf =
        write(QStringLiteral("statement.pdf"), QByteArray("Date,Amount\n12/31,10.00\n"));
    // Both files give CannotOpen. For a missing one that differs from the text reader, which
    // returns no pages.
    for (const QString& fileName : {missing, notPdf}) {
        try {
            open(fileName);
            ADD_FAILURE() << "no error for " << fileName.toStdString();
        } catch (const PDFReadError& error) {
            EXPECT_EQ(error.kind(), PDFReadError::Kind::CannotOpen) << fileName.toStdString();
        }
    }
}

TEST_P(PageDrawing, AnEncryptedFileWithoutAPromptNeedsAPassword) {
    try {
        open(fixture(QStringLiteral("encrypted_aes256.pdf")), PasswordCallback());
        ADD_FAILURE() << "no error";
    } catch (const PDFReadError& error) {
        EXPECT_EQ(error.kind(), PDFReadError::Kind::PasswordRequired);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PageDrawing, ::testing::ValuesIn(kEngines), engineName);

// Runs the same password rows as the text reader, so that reading and drawing treat an answer
// alike.
class PageDrawingPasswords : public ::testing::TestWithParam<std::pair<PasswordCase, Engine>> {};

TEST_P(PageDrawingPasswords, AskOnceAndOpenOnlyWithTheRightOne) {
    const auto& [c, engine] = GetParam();
    int asked = 0;
    const auto open = [&] {
        return PageRenderer::open(engine.index, fixture(QStringLiteral("encrypted_aes256.pdf")),
                                  answering(c.answer, asked));
    };
    if (c.error) {
        try {
            open();
            ADD_FAILURE() << "no error";
        } catch (const PDFReadError& error) {
            EXPECT_EQ(error.kind(), *c.error);
        }
    } else {
        const auto renderer = open();
        ASSERT_EQ(renderer->pageCount(), 1);
        // Shows that the content was decrypted and drawn, not only that the file could be opened.
        EXPECT_FALSE(inkBounds(renderer->render(0, 96)).isNull());
    }
    EXPECT_EQ(asked, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageDrawingPasswords,
                         ::testing::ValuesIn(passwordCasesForEachEngine()),
                         caseAndEngineName<PasswordCase>);

// --- real statements -----------------------------------------------------------------------

QString corpusDir() {
    return QStringLiteral(KELVRIK_CORPUS_DIR "/pdf");
}

// The page count of every statement, from the corpus manifest (file name → pages).
std::map<QString, int> manifestPageCounts() {
    std::map<QString, int> counts;
    QFile manifest(corpusDir() + QStringLiteral("/MANIFEST.tsv"));
    // Without a manifest the map stays empty, and the corpus test then leaves out the comparison
    // of page counts.
    if (!manifest.open(QIODevice::ReadOnly))
        return counts;
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split(u'\n');
    const QStringList header = lines.value(0).split(u'\t');
    // Columns are found by their heading, so their order in the file is free. If either heading is
    // missing no line is taken.
    const qsizetype fileColumn = header.indexOf(QStringLiteral("local_file"));
    const qsizetype pagesColumn = header.indexOf(QStringLiteral("pages"));
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u'\t');
        if (fileColumn >= 0 && pagesColumn >= 0 && fields.size() > pagesColumn)
            counts[fields[fileColumn]] = fields[pagesColumn].toInt();
    }
    return counts;
}

class EngineCorpus : public ::testing::TestWithParam<Engine> {};

// A statement may hold pages without any text (a blank back page), never only such pages.
TEST_P(EngineCorpus, ReadsEveryStatementWithText) {
    const QDir dir(corpusDir());
    const QStringList files = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    // The corpus is optional: without it the test is skipped and does not fail.
    if (!dir.exists() || files.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpusDir().toStdString();
    const std::map<QString, int> pageCounts = manifestPageCounts();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        int asked = 0;
        // Uses a counting prompt instead of neverAsked, so that a statement which does ask is
        // reported under its own name below.
        const std::vector<RawPage> pages =
            PDFEngine::create(GetParam().index)
                ->parse({}, dir.filePath(name), answering(QString(), asked));
        // The encrypted statements open with their empty user password, without a prompt.
        EXPECT_EQ(asked, 0);
        // Ends the test at a statement without pages; the checks below only note a failure and go
        // on with the next statement.
        ASSERT_FALSE(pages.empty());
        // A file the manifest does not list is still read, only its number of pages is not
        // compared.
        if (const auto count = pageCounts.find(name); count != pageCounts.end()) {
            EXPECT_EQ(int(pages.size()), count->second);
        }
        int pagesWithText = 0;
        for (const RawPage& page : pages) {
            // 1000 pixels are 240 points, far below a Letter or A4 page: a rough check that the
            // scale is right.
            EXPECT_GT(page.width, 1000) << "page " << page.number;
            EXPECT_GT(page.height, 1000) << "page " << page.number;
            bool visible = false;
            for (const RawPiece& piece : page.chars) {
                EXPECT_GE(piece.height, 1);
                // Pieces of blanks alone do not make a page count as one with text.
                visible = visible || !piece.text.trimmed().isEmpty();
            }
            pagesWithText += int(visible);
        }
        EXPECT_GT(pagesWithText, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineCorpus, ::testing::ValuesIn(kEngines), engineName);

} // namespace
