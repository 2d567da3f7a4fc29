/*
 * Checks how postParse turns the raw pieces of a page into joined words, visual lines and trace
 * output. Apart from one test that writes to the trace directly, the tests fill a page's chars
 * with positioned TextElement pieces, run postParse over the pages and read the outcome from
 * texts, lines and the line numbers stored in the pieces. The word and line rules are tables of
 * cases, each run by one parameterized test; overprinted copies, the trace sink and empty pages
 * have tests of their own. Expected positions count pixels inclusively, so a piece at left 100
 * with width 40 ends at 139.
 */
#include "post_parse.h"

#include "diagnostic_trace.h"
#include "pdf_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;
using PdfTest::valuesOf;

// Height comes before width, in the order in which onePage passes them to the TextElement
// constructor. Both are plain ints, so values swapped in a case would still compile.
struct RawPiece {
    const char16_t* value;
    int top;
    int left;
    int height;
    int width;
};

// Carries no height because the word test compares value, top, left and width, and derives the
// expected element type from the value.
struct Word {
    const char16_t* value;
    int top;
    int left;
    int width;
};

// One page of raw pieces, read with the given date state.
std::vector<std::unique_ptr<Page>> onePage(DateState& dates, const std::vector<RawPiece>& pieces) {
    std::vector<std::unique_ptr<Page>> pages;
    pages.push_back(std::make_unique<Page>());
    pages.back()->number = 1;
    // The pieces go in as listed, not by position, so a case can hand postParse an unsorted page,
    // as PiecesSortedByLeftWithinTheLine and LinesInOrder do.
    for (const RawPiece& p : pieces)
        pages.back()->chars.push_back(
            std::make_unique<TextElement>(dates, text(p.value), p.top, p.left, p.height, p.width));
    return pages;
}

// ---------------------------------------------------------------------------------------------
// Words

struct WordCase {
    const char* name;
    std::vector<RawPiece> pieces;
    // Listed in the order expected in page.texts: lines from top to bottom, and by left within a
    // line.
    std::vector<Word> words;
};

// gtest finds this overload through argument-dependent lookup, so it has to stay in the namespace
// of WordCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.name;
}

// Pieces 20 pixels tall make lines of height 19 and a gap unit of 4: a gap below 8 joins
// without a space, below 16 with one, and wider gaps keep pieces apart. ACME spans 100..139.
const WordCase kWordCases[] = {
    {"GapBelowTwoUnitsJoinsWithoutSpace",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 146, 20, 50}},
     {{u"ACMESTORE", 100, 100, 96}}},
    {"TouchingPiecesJoin",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 139, 20, 50}},
     {{u"ACMESTORE", 100, 100, 89}}},
    {"GapOfTwoUnitsJoinsWithSpace",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 147, 20, 50}},
     {{u"ACME STORE", 100, 100, 97}}},
    {"GapBelowFourUnitsJoinsWithSpace",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 154, 20, 50}},
     {{u"ACME STORE", 100, 100, 104}}},
    {"GapOfFourUnitsKeepsApart",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 155, 20, 50}},
     {{u"ACME", 100, 100, 40}, {u"STORE", 100, 155, 50}}},
    {"OverlappingPiecesStayApart",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 130, 20, 50}},
     {{u"ACME", 100, 100, 40}, {u"STORE", 100, 130, 50}}},
    {"NumberNeverJoinsTheTextBefore",
     {{u"ACME", 100, 100, 20, 40}, {u"12.50", 100, 141, 20, 50}},
     {{u"ACME", 100, 100, 40}, {u"12.50", 100, 141, 50}}},
    {"NumberNeverJoinsTheTextAfter",
     {{u"12.50", 100, 100, 20, 40}, {u"ACME", 100, 141, 20, 50}},
     {{u"12.50", 100, 100, 40}, {u"ACME", 100, 141, 50}}},
    {"DateNeverJoins",
     {{u"12/31", 100, 100, 20, 40}, {u"ACME", 100, 141, 20, 50}},
     {{u"12/31", 100, 100, 40}, {u"ACME", 100, 141, 50}}},
    {"ThreePiecesMakeOnePhrase",
     {{u"ACME", 100, 100, 20, 40}, {u"MARKET", 100, 150, 20, 60}, {u"PLACE", 100, 212, 20, 50}},
     {{u"ACME MARKETPLACE", 100, 100, 162}}},
    {"JoinedPhraseKeepsTheFirstTop",
     {{u"ACME", 100, 100, 20, 40}, {u"STORE", 102, 141, 16, 50}},
     {{u"ACMESTORE", 100, 100, 91}}},
    {"PiecesSortedByLeftWithinTheLine",
     {{u"STORE", 100, 141, 20, 50}, {u"ACME", 100, 100, 20, 40}},
     {{u"ACMESTORE", 100, 100, 91}}},
    {"LinesInOrder",
     {{u"SECOND", 200, 100, 20, 60}, {u"FIRST", 100, 300, 20, 50}, {u"LINE", 100, 100, 20, 40}},
     {{u"LINE", 100, 100, 40}, {u"FIRST", 100, 300, 50}, {u"SECOND", 200, 100, 60}}},
    // The gap unit follows the average height of the pieces of the word, not the line's height:
    // the line is 43 pixels tall (unit 9), the pieces 30 (unit 6), so a gap of 13 takes a space.
    {"GapUnitFollowsThePieces",
     {{u"ACME", 100, 100, 30, 40}, {u"STORE", 100, 152, 30, 50}, {u"TOTAL", 100, 900, 44, 50}},
     {{u"ACME STORE", 100, 100, 102}, {u"TOTAL", 100, 900, 50}}},
    {"EnDashBecomesHyphen", {{u"10\u201320", 100, 100, 20, 50}}, {{u"10-20", 100, 100, 50}}},
    {"EmDashBecomesHyphen",
     {{u"ACME\u2014STORE", 100, 100, 20, 50}},
     {{u"ACME-STORE", 100, 100, 50}}},
    {"NoBreakSpaceBecomesSpace",
     {{u"ACME\u00A0STORE", 100, 100, 20, 50}},
     {{u"ACME STORE", 100, 100, 50}}},
    {"MisreadNoBreakSpaceBecomesSpace",
     {{u"ACME\uC2A0STORE\u00A0", 100, 100, 20, 50}},
     {{u"ACME STORE", 100, 100, 50}}},
};

class Words : public RegionalStateWithParam<WordCase> {};

// Traced for ThreePiecesMakeOnePhrase: ACME ends at 139 and MARKET starts at 150, a gap of 11, so
// they join with a space. MARKET ends at 209 and PLACE starts at 212, a gap of 3, so no space goes
// in. PLACE ends at 261, which makes the phrase 261 - 100 + 1 = 162 pixels wide.
TEST_P(Words, JoinPiecesOfALine) {
    const WordCase& c = GetParam();
    std::vector<std::unique_ptr<Page>> pages = onePage(m_context.dates, c.pieces);
    postParse(m_context.trace, pages);
    const Page& page = *pages.front();
    // Fatal, because the loop below uses the expected count to index page.texts. On a mismatch the
    // message lists the words that were found.
    ASSERT_EQ(page.texts.size(), c.words.size()) << valuesOf(page.texts).join(u'|').toStdString();
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        SCOPED_TRACE(i);
        const TextElement& e = *page.texts[i];
        EXPECT_EQ(e.value(), text(c.words[i].value));
        EXPECT_EQ(e.top, c.words[i].top);
        EXPECT_EQ(e.left, c.words[i].left);
        EXPECT_EQ(e.width, c.words[i].width);
        // A word is typed like any element with its text.
        EXPECT_EQ(e.elementType(), TextElement(m_context.dates, e.value()).elementType());
    }
}

// The last argument builds the test names from the cases; gtest needs such names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pieces, Words, testing::ValuesIn(kWordCases), caseName<WordCase>);

// ---------------------------------------------------------------------------------------------
// Overprinted text

TEST_F(RegionalState, OverprintedTextCollapsesAndTheNextPieceJoinsTheFirstCopy) {
    // With STATEMENT in front, the two ACME copies are the second and third elements, out of reach
    // of the exemption for the first two that the next test pins down. The copies differ in case
    // and still collapse, keeping the first spelling. STORE starts 146 - 139 = 7 pixels after that
    // copy ends, below the limit of 8, and so joins it without a space.
    std::vector<std::unique_ptr<Page>> pages =
        onePage(m_context.dates, {{u"STATEMENT", 50, 100, 20, 90},
                                  {u"ACME", 100, 100, 20, 40},
                                  {u"Acme", 100, 100, 20, 40},
                                  {u"STORE", 100, 146, 20, 50},
                                  {u"12.50", 100, 300, 20, 50},
                                  {u"12.50", 100, 300, 20, 50}});
    postParse(m_context.trace, pages);
    const Page& page = *pages.front();
    EXPECT_EQ(valuesOf(page.texts),
              (QStringList{QStringLiteral("STATEMENT"), QStringLiteral("ACMESTORE"),
                           QStringLiteral("12.50")}));
    // The raw pieces stay with the page.
    EXPECT_EQ(page.chars.size(), 6u);
}

// The two ACME pieces cover the same pixels. They are not joined as neighbours either, since the
// second starts 39 pixels before the first one ends and overlapping pieces stay apart, so both
// come out as words.
TEST_F(RegionalState, TheFirstTwoElementsOfAPageAreNeverMerged) {
    std::vector<std::unique_ptr<Page>> pages = onePage(
        m_context.dates,
        {{u"ACME", 100, 100, 20, 40}, {u"ACME", 100, 100, 20, 40}, {u"STORE", 100, 300, 20, 50}});
    postParse(m_context.trace, pages);
    EXPECT_EQ(
        valuesOf(pages.front()->texts),
        (QStringList{QStringLiteral("ACME"), QStringLiteral("ACME"), QStringLiteral("STORE")}));
}

// Equal text collapses only at the same place. The second ACME shares the row but starts at 200,
// and the third shares the left but sits on another row. On the shared row the gap is 200 - 139 =
// 61, too wide for a join as well.
TEST_F(RegionalState, SameTextElsewhereIsKept) {
    std::vector<std::unique_ptr<Page>> pages =
        onePage(m_context.dates, {{u"STATEMENT", 50, 100, 20, 90},
                                  {u"ACME", 100, 100, 20, 40},
                                  {u"ACME", 100, 200, 20, 40},
                                  {u"ACME", 200, 100, 20, 40}});
    postParse(m_context.trace, pages);
    EXPECT_EQ(valuesOf(pages.front()->texts),
              (QStringList{QStringLiteral("STATEMENT"), QStringLiteral("ACME"),
                           QStringLiteral("ACME"), QStringLiteral("ACME")}));
}

// ---------------------------------------------------------------------------------------------
// Lines

struct LineCase {
    const char* name;
    std::vector<RawPiece> pieces;
    std::vector<int> lineNumbers; // of the pieces, in the order given
    std::size_t lines;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// The first piece spans rows 100..119; the line's middle is then 109.
const LineCase kLineCases[] = {
    {"SameRow", {{u"A", 100, 100, 20, 10}, {u"B", 100, 200, 20, 10}}, {1, 1}, 1},
    {"TopOnTheMiddle", {{u"A", 100, 100, 20, 10}, {u"B", 109, 200, 20, 10}}, {1, 1}, 1},
    {"TopBelowTheMiddle", {{u"A", 100, 100, 20, 10}, {u"B", 110, 200, 20, 10}}, {1, 2}, 2},
    {"TallerPieceBelowTheTop", {{u"A", 100, 100, 20, 10}, {u"B", 105, 200, 40, 10}}, {1, 2}, 2},
    {"SomewhatTallerPieceJoins", {{u"A", 100, 100, 20, 10}, {u"B", 105, 200, 28, 10}}, {1, 1}, 1},
    {"TallerPieceOnTheTop", {{u"A", 100, 100, 20, 10}, {u"B", 100, 200, 60, 10}}, {1, 1}, 1},
    // A 40-pixel piece gives the line a middle of 119 and a height of 39.
    {"ShorterPieceBelowTheTop", {{u"A", 100, 100, 40, 10}, {u"B", 110, 200, 10, 10}}, {1, 2}, 2},
    {"SomewhatShorterPieceJoins", {{u"A", 100, 100, 40, 10}, {u"B", 110, 200, 30, 10}}, {1, 1}, 1},
    {"EmptyPieceBelowTheTop", {{u"A", 100, 100, 20, 10}, {u"B", 105, 200, 0, 10}}, {1, 1}, 1},
    {"ThreeRows",
     {{u"A", 300, 100, 20, 10}, {u"B", 100, 100, 20, 10}, {u"C", 200, 100, 20, 10}},
     {3, 1, 2},
     3},
};

class Lines : public RegionalStateWithParam<LineCase> {};

// The cases test two conditions. The top must not lie below the middle of the line: 109 joins and
// 110 does not. When the tops differ, the heights must also be close: at top 105 a piece of 28
// pixels joins the 20-pixel line, while one of 40 starts a new line. On equal tops even a 60-pixel
// piece joins, and a piece of height 0 joins below the top.
TEST_P(Lines, GroupPiecesIntoVisualLines) {
    const LineCase& c = GetParam();
    std::vector<std::unique_ptr<Page>> pages = onePage(m_context.dates, c.pieces);
    // Collected before postParse runs, so that the expected numbers can be matched in the order
    // the case lists the pieces, whatever order the page uses later. The pointers do not own
    // anything and rely on the page keeping its pieces.
    std::vector<const TextElement*> pieces;
    for (const auto& piece : pages.front()->chars)
        pieces.push_back(piece.get());
    postParse(m_context.trace, pages);
    const Page& page = *pages.front();
    ASSERT_EQ(page.lines.size(), c.lines);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(pieces[i]->lineNumber, c.lineNumbers[i]) << "piece " << i;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        // Lines are numbered from 1, top to bottom, so index i holds number i + 1. ThreeRows has
        // tops 300, 100 and 200, hence the numbers 3, 1 and 2 for its pieces.
        EXPECT_EQ(page.lines[i]->lineNumber, int(i + 1));
        for (const TextElement* e : page.lines[i]->texts)
            EXPECT_EQ(e->lineNumber, int(i + 1));
    }
    // Every joined word keeps the visual line of the pieces it came from.
    for (const auto& word : page.texts)
        EXPECT_GE(word->lineNumber, 1) << word->value().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pieces, Lines, testing::ValuesIn(kLineCases), caseName<LineCase>);

// ---------------------------------------------------------------------------------------------
// Pages and trace

class Trace : public RegionalState {};

TEST_F(Trace, EachPageIsAnnouncedWithTheTime) {
    QStringList lines;
    // The sink holds a reference to the local list, so the list has to outlive every write to this
    // trace.
    m_context.trace = [&lines](const QString& line) { lines.append(line); };
    EXPECT_TRUE(DiagnosticTrace::isActive(m_context.trace));
    std::vector<std::unique_ptr<Page>> pages;
    for (int number : {1, 2}) {
        pages.push_back(std::make_unique<Page>());
        pages.back()->number = number;
        addPiece(*pages.back(), QStringLiteral("PAGE %1").arg(number), 100, 100, 20, 60);
    }
    postParse(m_context.trace, pages);
    ASSERT_EQ(lines.size(), 2);
    // Expects a time of day with milliseconds, then the page number. Just the shape of the time is
    // checked because the clock decides its value. The captured number ties each line to its page
    // and shows that the pages are announced in order.
    const QRegularExpression form(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d:final page:(\d+)$)"));
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = form.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1), QString::number(i + 1));
    }
    EXPECT_EQ(valuesOf(pages[1]->texts), QStringList{QStringLiteral("PAGE 2")});
}

TEST_F(Trace, NothingIsWrittenWithoutASink) {
    int calls = 0;
    // A counting sink is installed and then replaced by an empty one, so a count of 0 proves that
    // the removed sink is no longer reached.
    m_context.trace = [&calls](const QString&) { ++calls; };
    m_context.trace = {};
    EXPECT_FALSE(DiagnosticTrace::isActive(m_context.trace));
    // Nothing guards this call, so write itself has to cope with an empty sink.
    DiagnosticTrace::write(m_context.trace, QStringLiteral("ignored"));
    EXPECT_EQ(calls, 0);
}

// onePage creates its page even for an empty list, so postParse meets a page without chars here.
// It must add neither an empty word nor an empty line.
TEST_F(RegionalState, PagesWithoutPiecesStayEmpty) {
    std::vector<std::unique_ptr<Page>> pages = onePage(m_context.dates, {});
    postParse(m_context.trace, pages);
    EXPECT_TRUE(pages.front()->texts.empty());
    EXPECT_TRUE(pages.front()->lines.empty());
}

} // namespace
