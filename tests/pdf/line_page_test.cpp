/*
 * Checks how text elements are gathered into a Line, how an element of a page is split into
 * smaller ones, and how a row is probed for an amount, a date or plain text. A Line is handed
 * addresses of elements the tests own, while splitting and probing work on the owning list in
 * Page::texts and take an element together with its index there. The amount and date probes split
 * texts as they look, so asking a question can change the page and shift later indexes. The
 * parameterised tests build a fresh page or line for each row of their tables.
 */
#include "line.h"
#include "page.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::RegionalStateWithParam;
using PdfTest::text;
using PdfTest::valuesOf;

// ---------------------------------------------------------------------------------------------
// Line

TEST_F(RegionalState, AddTextGrowsTheBoxAndMovesTheMiddleToTheLastElement) {
    // The numbers are top, left, height and width. The elements are declared before the line
    // because it keeps bare pointers to them, and locals are destroyed in reverse order.
    TextElement first(m_context.dates, QStringLiteral("AMAZON"), 100, 50, 20, 60);
    TextElement second(m_context.dates, QStringLiteral("12.50"), 95, 200, 10, 40);
    TextElement third(m_context.dates, QStringLiteral("STORE"), 102, 20, 30, 20);
    Line line;
    line.addText(&first);
    EXPECT_EQ(line.top, 100);
    EXPECT_EQ(line.left, 50);
    // Bottom and right are the last pixels covered: 100 + 20 - 1 = 119 and 50 + 60 - 1 = 109. The
    // height is the difference of the two edges, so a 20 pixel element gives 19.
    EXPECT_EQ(line.bottom, 119);
    EXPECT_EQ(line.right, 109);
    EXPECT_EQ(line.middle, 109);
    EXPECT_EQ(line.lastLineHeight, 20);
    EXPECT_EQ(line.height(), 19);

    line.addText(&second);
    EXPECT_EQ(line.top, 95);
    EXPECT_EQ(line.right, 239);
    EXPECT_EQ(line.bottom, 119);
    // The middle lies half the newest element's height above the bottom of the whole line: 119 -
    // 10 / 2 = 114 here, and 131 - 30 / 2 = 116 after the third element. It is not the centre of
    // the box, which now runs from 95 to 119.
    EXPECT_EQ(line.middle, 114);
    EXPECT_EQ(line.lastLineHeight, 10);

    line.addText(&third);
    EXPECT_EQ(line.left, 20);
    EXPECT_EQ(line.bottom, 131);
    EXPECT_EQ(line.middle, 116);
    EXPECT_EQ(line.height(), 36);
    EXPECT_EQ(line.texts, (std::vector<TextElement*>{&first, &second, &third}));
    // Adding elements leaves the average at 0, so it can't be relied on after addText alone.
    EXPECT_EQ(line.averageElementHeight, 0);
}

TEST_F(RegionalState, AddTextRemembersTheFirstDateAndTheFirstAmountWithDecimals) {
    TextElement word(m_context.dates, QStringLiteral("AMAZON"));
    TextElement wholeNumber(m_context.dates, QStringLiteral("1234"));
    TextElement firstDate(m_context.dates, QStringLiteral("12/31"));
    TextElement firstAmount(m_context.dates, QStringLiteral("12.50"));
    TextElement secondDate(m_context.dates, QStringLiteral("01/02"));
    TextElement secondAmount(m_context.dates, QStringLiteral("7.25"));
    Line line;
    for (TextElement* e :
         {&word, &wholeNumber, &firstDate, &firstAmount, &secondDate, &secondAmount})
        line.addText(e);
    EXPECT_EQ(line.dateText, &firstDate);
    EXPECT_EQ(line.amountText, &firstAmount);
}

// The remembered pointers outlive the list of texts. Code that reuses a cleared line can't take a
// set dateText or amountText as proof that the element is among its current texts.
TEST_F(RegionalState, ClearEmptiesTheLineButKeepsMiddleAndRememberedElements) {
    TextElement date(m_context.dates, QStringLiteral("12/31"), 100, 50, 20, 60);
    TextElement amount(m_context.dates, QStringLiteral("12.50"), 100, 200, 20, 60);
    Line line;
    line.addText(&date);
    line.addText(&amount);
    line.clear();
    EXPECT_TRUE(line.texts.empty());
    EXPECT_EQ(line.top, 0);
    EXPECT_EQ(line.left, 0);
    EXPECT_EQ(line.bottom, 0);
    EXPECT_EQ(line.right, 0);
    // Both edges are 0, yet the height is 1 and not their plain difference.
    EXPECT_EQ(line.height(), 1);
    EXPECT_EQ(line.middle, 109);
    EXPECT_EQ(line.dateText, &date);
    EXPECT_EQ(line.amountText, &amount);
}

struct HasTextCase {
    const char* name;
    const char16_t* words;
    // Index of the last element searched, itself included; -1 searches the whole line, and an
    // index past the end is allowed.
    int checkUntil;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const HasTextCase& c, std::ostream* os) {
    *os << c.name;
}

// The line holds "12/31", "Ending Balance", "1,234.56".
const HasTextCase kHasTextCases[] = {
    {"CaseInsensitiveSubstring", u"BALANCE", -1, true},
    {"LowerCaseWord", u"balance", -1, true},
    {"SecondWordOfList", u"TOTAL,ENDING", -1, true},
    {"NoWordFound", u"TOTAL,OPENING", -1, false},
    {"OnlyFirstElementChecked", u"BALANCE", 0, false},
    {"UpToTheSecondElement", u"BALANCE", 1, true},
    {"CheckUntilPastTheEnd", u"234.56", 10, true},
    {"WordsSplitAtEveryComma", u"XYZ,234", -1, true},
    {"EmptyList", u"", -1, false},
    {"EmptyWordsIgnored", u",,", -1, false},
};

class HasText : public RegionalStateWithParam<HasTextCase> {};

// The list is split at commas, and an element matches when it contains one of the words in upper
// or lower case. An amount with a thousands comma can't be searched for as a whole: "1,234.56"
// would fall into "1" and "234.56".
TEST_P(HasText, FindsAWordInsideAnElement) {
    const HasTextCase& c = GetParam();
    TextElement date(m_context.dates, QStringLiteral("12/31"));
    TextElement caption(m_context.dates, QStringLiteral("Ending Balance"));
    TextElement amount(m_context.dates, QStringLiteral("1,234.56"));
    Line line;
    line.addText(&date);
    line.addText(&caption);
    line.addText(&amount);
    EXPECT_EQ(line.hasText(text(c.words), c.checkUntil), c.expected);
}

// The case names become part of the test names, so within a table they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Words, HasText, testing::ValuesIn(kHasTextCases), caseName<HasTextCase>);

// ---------------------------------------------------------------------------------------------
// BreakIt and BreakHeader

struct Piece {
    const char16_t* value;
    int left;
    int width;
};

// Words splits at blanks but holds the parts of a date or an amount together. Header splits at
// column captions, which is why ACME STORE stays whole there.
enum class Breaker { Words, Header };

struct BreakCase {
    const char* name;
    Breaker breaker;
    const char16_t* value;
    int left;
    int width;
    std::vector<Piece> expected;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.name;
}

// Pieces are cut off from the right, starting at the last pixel. In the first case that is 100 +
// 180 - 1 = 279, so MKTP starts at 279 - 40 = 239 and AMAZON at 239 - 60 = 179. The first piece
// keeps the original left and shrinks to its share of the width, 180 * 6 / 18 = 60.
const BreakCase kBreakCases[] = {
    // Word widths are width * length / 18 from the right end: MKTP 40, AMAZON 60, DEC 31 60.
    {"DateWordsStayTogether",
     Breaker::Words,
     u"DEC 31 AMAZON MKTP",
     100,
     180,
     {{u"DEC 31", 100, 60}, {u"AMAZON", 179, 60}, {u"MKTP", 239, 40}}},
    {"AmountWordsStayTogether",
     Breaker::Words,
     u"FEE 1 234.56",
     0,
     120,
     {{u"FEE", 0, 30}, {u"1 234.56", 39, 80}}},
    {"RunsOfBlanksSeparate",
     Breaker::Words,
     u"ACME   STORE",
     0,
     120,
     {{u"ACME", 0, 40}, {u"STORE", 69, 50}}},
    {"OneWordKeepsItsBox", Breaker::Words, u"AMAZON", 10, 60, {{u"AMAZON", 10, 60}}},
    // Each earlier word's left is measured from the first word's width after the later word
    // went: DATE DESCRIPTION AMOUNT is 23 characters over 230 pixels.
    {"GluedCaptions",
     Breaker::Header,
     u"DATE DESCRIPTION AMOUNT",
     0,
     230,
     {{u"DATE", 0, 40}, {u"DESCRIPTION", 49, 110}, {u"AMOUNT", 169, 60}}},
    {"CaptionWordsJoinWithoutSpace", Breaker::Header, u"POST DATE", 0, 90, {{u"POSTDATE", 0, 80}}},
    {"ThreeWordCaption", Breaker::Header, u"RECEIVED BY US", 0, 140, {{u"RECEIVEDBYUS", 0, 120}}},
    {"DescriptionAndAmount",
     Breaker::Header,
     u"DESCRIPTION AMOUNT",
     0,
     180,
     {{u"DESCRIPTION", 0, 110}, {u"AMOUNT", 119, 60}}},
    // One description caption counts as two captions.
    {"DescriptionCaptionsOnly",
     Breaker::Header,
     u"MEMO DETAILS",
     0,
     120,
     {{u"MEMO", 0, 40}, {u"DETAILS", 49, 70}}},
    {"FieldCaptionUnchanged",
     Breaker::Header,
     u"PAYMENT DUE DATE 01/15",
     0,
     220,
     {{u"PAYMENT DUE DATE 01/15", 0, 220}}},
    {"OneCaptionOnlyUnchanged",
     Breaker::Header,
     u"ENDING DATE",
     0,
     110,
     {{u"ENDING DATE", 0, 110}}},
    {"NoCaptionUnchanged", Breaker::Header, u"ACME STORE", 0, 100, {{u"ACME STORE", 0, 100}}},
};

class Break : public RegionalStateWithParam<BreakCase> {};

TEST_P(Break, SplitsIntoElementsAfterTheOriginal) {
    const BreakCase& c = GetParam();
    Page page;
    // Neighbours on both sides show that the pieces go in right behind the element and are not
    // appended to the end of the page.
    addText(page, QStringLiteral("BEFORE"), 50, 0, 20, 60);
    TextElement* t = addText(page, text(c.value), 100, c.left, 20, c.width);
    addText(page, QStringLiteral("AFTER"), 200, 0, 20, 50);
    if (c.breaker == Breaker::Words)
        Page::breakIt(t, 1, page);
    else
        Page::breakHeader(t, 1, page);

    // This has to stop the test on failure, since the loop below indexes the list by the expected
    // number of pieces.
    ASSERT_EQ(page.texts.size(), c.expected.size() + 2);
    EXPECT_EQ(page.texts.front()->value(), QStringLiteral("BEFORE"));
    EXPECT_EQ(page.texts.back()->value(), QStringLiteral("AFTER"));
    // The original object lives on as the first piece, so a pointer to it stays valid but sees a
    // shorter text.
    EXPECT_EQ(page.texts[1].get(), t);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TextElement& e = *page.texts[i + 1];
        EXPECT_EQ(e.value(), text(c.expected[i].value));
        EXPECT_EQ(e.left, c.expected[i].left);
        EXPECT_EQ(e.width, c.expected[i].width);
        EXPECT_EQ(e.top, 100);
        EXPECT_EQ(e.height, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Break, testing::ValuesIn(kBreakCases), caseName<BreakCase>);

// An element's type follows its text, so each piece needs a type of its own: the whole string is
// plain text, while its parts are a date, a text and a number.
TEST_F(RegionalState, BrokenWordsAreTypedAgain) {
    Page page;
    TextElement* t = addText(page, QStringLiteral("DEC 31 AMAZON 12.50"), 0, 0, 10, 190);
    ASSERT_TRUE(t->isText());
    Page::breakIt(t, 0, page);
    ASSERT_EQ(page.texts.size(), 3u);
    EXPECT_TRUE(page.texts[0]->isDate());
    EXPECT_TRUE(page.texts[1]->isText());
    EXPECT_EQ(page.texts[2]->elementType(), TextElementType::Number);
}

// The list has one element, so 1 is just past its end and -1 just before its start. The text is
// one that breakHeader splits in three when the index is right.
TEST_F(RegionalState, BreakingWithAnIndexOutsideTheListChangesNothing) {
    Page page;
    TextElement* t = addText(page, QStringLiteral("DATE DESCRIPTION AMOUNT"), 0, 0, 10, 230);
    Page::breakIt(t, 1, page);
    Page::breakHeader(t, -1, page);
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(t->value(), QStringLiteral("DATE DESCRIPTION AMOUNT"));
    EXPECT_EQ(t->width, 230);
}

// ---------------------------------------------------------------------------------------------
// Row probes

struct RowElement {
    const char16_t* value;
    int top;
};

// Amount and Date look only at elements after the given one; TextOnly looks both ways. Amount
// reaches the 21st element after it and no further. For TextOnly a number two places away counts,
// but one five places away does not.
enum class RowProbe { Amount, Date, TextOnly };

struct RowCase {
    const char* name;
    RowProbe probe;
    std::vector<RowElement> elements; // every element is 20 pixels tall
    int tIndex;
    bool expected;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

// The date takes index 0 and the words follow, so the last element lands at index words + 1: with
// 20 words the amount is the 21st after the date.
std::vector<RowElement> manyWordsThen(int words, RowElement last) {
    std::vector<RowElement> elements{{u"12/31", 100}};
    for (int i = 0; i < words; ++i)
        elements.push_back({u"WORD", 100});
    elements.push_back(last);
    return elements;
}

// The first element of a row spans rows 100 to 119.
const RowCase kRowCases[] = {
    {"AmountFollows",
     RowProbe::Amount,
     {{u"12/31", 100}, {u"AMAZON", 100}, {u"12.50", 100}},
     0,
     true},
    {"AmountInsideAText",
     RowProbe::Amount,
     {{u"12/31", 100}, {u"AMAZON MKTP 12.50", 100}},
     0,
     true},
    {"WholeNumberIsNoAmount", RowProbe::Amount, {{u"12/31", 100}, {u"1234", 100}}, 0, false},
    {"AmountOnTheNextRow", RowProbe::Amount, {{u"12/31", 100}, {u"12.50", 119}}, 0, false},
    {"AmountOnTheTwentyFirstElement", RowProbe::Amount, manyWordsThen(20, {u"12.50", 100}), 0,
     true},
    {"AmountOnTheTwentySecondElement", RowProbe::Amount, manyWordsThen(21, {u"12.50", 100}), 0,
     false},
    {"AmountBeforeTheFirst", RowProbe::Amount, {{u"12.50", 100}, {u"AMAZON", 100}}, 1, false},
    {"DateFollows", RowProbe::Date, {{u"AMAZON", 100}, {u"12/31", 100}}, 0, true},
    {"DateInsideAText", RowProbe::Date, {{u"AMAZON", 100}, {u"MKTP DEC 31", 100}}, 0, true},
    {"DateOnTheBottomEdge", RowProbe::Date, {{u"AMAZON", 100}, {u"12/31", 119}}, 0, true},
    {"DateBelowTheRow", RowProbe::Date, {{u"AMAZON", 100}, {u"12/31", 120}}, 0, false},
    {"NoDate", RowProbe::Date, {{u"AMAZON", 100}, {u"12.50", 100}}, 0, false},
    {"OnlyTexts",
     RowProbe::TextOnly,
     {{u"A", 100}, {u"B", 100}, {u"C", 100}, {u"D", 100}},
     1,
     true},
    {"NumberAfter", RowProbe::TextOnly, {{u"A", 100}, {u"B", 100}, {u"12.50", 100}}, 0, false},
    {"NumberFifthAfter",
     RowProbe::TextOnly,
     {{u"A", 100}, {u"B", 100}, {u"C", 100}, {u"D", 100}, {u"E", 100}, {u"12.50", 100}},
     0,
     true},
    {"NumberOnALowerRow", RowProbe::TextOnly, {{u"A", 100}, {u"B", 100}, {u"12.50", 120}}, 0, true},
    {"DateBefore", RowProbe::TextOnly, {{u"12/31", 100}, {u"A", 100}, {u"B", 100}}, 1, false},
    {"DateBeforeOnAHigherRow", RowProbe::TextOnly, {{u"12/31", 99}, {u"A", 100}}, 1, true},
    {"NumberFifthBefore",
     RowProbe::TextOnly,
     {{u"12.50", 100}, {u"A", 100}, {u"B", 100}, {u"C", 100}, {u"D", 100}, {u"E", 100}},
     5,
     true},
};

class Row : public RegionalStateWithParam<RowCase> {};

// The probes treat the row's last pixel differently. With the first element covering 100 to 119,
// an element with top 119 is on the next row for amountOnLine but still on the row for dateOnLine,
// which gives up at 120.
TEST_P(Row, LooksAlongTheRow) {
    const RowCase& c = GetParam();
    Page page;
    // Elements are 100 wide and start 110 apart, so they never overlap and follow each other from
    // left to right.
    int left = 0;
    for (const RowElement& e : c.elements) {
        addText(page, text(e.value), e.top, left, 20, 100);
        left += 110;
    }
    TextElement* first = page.texts[c.tIndex].get();
    bool result = false;
    switch (c.probe) {
    case RowProbe::Amount:
        result = Page::amountOnLine(first, c.tIndex, page);
        break;
    case RowProbe::Date:
        result = Page::dateOnLine(first, c.tIndex, page);
        break;
    case RowProbe::TextOnly:
        result = Page::textOnlyOnLine(first, c.tIndex, page);
        break;
    }
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Row, testing::ValuesIn(kRowCases), caseName<RowCase>);

// The list grows from three elements to five, so indexes taken before the call no longer fit. NEXT
// ROW stays whole because the probe sees that its top, 130, is below the row before splitting it.
TEST_F(RegionalState, AmountOnLineLeavesTheTextsItLookedAtBroken) {
    Page page;
    TextElement* first = addText(page, QStringLiteral("12/31"), 100, 0, 20, 50);
    addText(page, QStringLiteral("AMAZON MKTP 12.50"), 100, 60, 20, 170);
    addText(page, QStringLiteral("NEXT ROW"), 130, 0, 20, 80);
    EXPECT_TRUE(Page::amountOnLine(first, 0, page));
    EXPECT_EQ(valuesOf(page.texts), (QStringList{QStringLiteral("12/31"), QStringLiteral("AMAZON"),
                                                 QStringLiteral("MKTP"), QStringLiteral("12.50"),
                                                 QStringLiteral("NEXT ROW")}));
}

// Unlike amountOnLine, this probe splits an element before comparing its top with the row. The
// page changes even though the answer is false.
TEST_F(RegionalState, DateOnLineBreaksTheFirstTextOfTheNextRowBeforeStopping) {
    Page page;
    TextElement* first = addText(page, QStringLiteral("AMAZON"), 100, 0, 20, 60);
    addText(page, QStringLiteral("NEXT ROW"), 130, 0, 20, 80);
    EXPECT_FALSE(Page::dateOnLine(first, 0, page));
    EXPECT_EQ(valuesOf(page.texts), (QStringList{QStringLiteral("AMAZON"), QStringLiteral("NEXT"),
                                                 QStringLiteral("ROW")}));
}

} // namespace
