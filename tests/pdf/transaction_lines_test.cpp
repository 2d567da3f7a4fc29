/*
 * Checks how a CompleteTable turns positioned page texts into transaction rows that match the
 * captions of its header. A test places captions and row elements on a page by their pixel
 * coordinates, calls one table method and compares cell texts, caption links and positions.
 * findLine walks the page from an index to collect a row, adjustLineToHeader puts one cell under
 * each caption, and artificialHeader or the add methods supply captions that are missing. The
 * page, the table and the run settings in m_context are shared through the fixture, so the bank
 * code, header and elements must be in place before the call. Elements are added in reading order,
 * since the walk follows their order on the page.
 */
#include "complete_table.h"
#include "line.h"
#include "page.h"
#include "statement_run_state.h"
#include "text_element.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kelvrik;

namespace {

using PdfTest::caseName;
using PdfTest::RegionalState;
using PdfTest::text;

// Rows stand 20 pixels high; the header row is at top 100, the first data row at 130.
constexpr int kHeight = 20;
constexpr int kHeaderTop = 100;
// A row element at this top covers 130..149, since its height is kHeight and the edges are
// inclusive.
constexpr int kRowTop = 130;
// Starts 6 pixels below the last pixel of the row above, at 149, which is close enough to count as
// a continuation line. Tests that need a larger gap use a top of 200.
constexpr int kNextRowTop = 155;

// One element of a page or row as a table of cases writes it.
struct Piece {
    const char16_t* value;
    // There is no height field because add gives each piece kHeight.
    int top;
    int left;
    int width;
};

// A caption of the header row.
struct Caption {
    // Captions carry no top, because addHeader sets them all at kHeaderTop.
    const char16_t* value;
    int left;
    int width;
};

// The columns cover 50..109, 200..349 and 500..569. The gaps between them are used by tests that
// place text outside a caption.
const std::vector<Caption> kDateDescriptionAmount{
    {u"Date", 50, 60}, {u"Description", 200, 150}, {u"Amount", 500, 70}};

// For rows and headers, whose vectors hold plain pointers to elements. The order is kept, so one
// comparison checks both the content and the order of the cells.
QStringList valuesOf(const std::vector<TextElement*>& elements) {
    QStringList values;
    for (const TextElement* element : elements)
        values.append(element->value());
    return values;
}

// For the page, which owns its elements. The call must be qualified: inside this function the
// plain name would resolve to this same overload and recurse without end.
QStringList valuesOf(const std::vector<std::unique_ptr<TextElement>>& elements) {
    return PdfTest::valuesOf(elements);
}

// Compares addresses, not values, so two elements with the same text are told apart. The result
// holds only until the page changes: findLine can insert and remove elements, so tests look the
// index up again after the call.
int indexOf(const Page& page, const TextElement* element) {
    for (std::size_t i = 0; i < page.texts.size(); ++i) {
        if (page.texts[i].get() == element)
            return int(i);
    }
    // The element is not on the page. Elements that the table makes up itself are recognised by
    // this answer.
    return -1;
}

bool onPage(const Page& page, const TextElement* element) {
    return indexOf(page, element) >= 0;
}

// Gives each test an empty page and a table with no header, built on the regional context of the
// base class.
class RowTest : public RegionalState {
protected:
    // Header captions are page elements of the row above the data, as a statement prints them.
    void addHeader(const std::vector<Caption>& captions) {
        // Each caption is added to the page and the header then refers to that same element, so
        // the two share it. Call this before adding rows, so that the captions come first in page
        // order.
        for (const Caption& c : captions)
            table.header.addText(
                addText(page, text(c.value), kHeaderTop, c.left, kHeight, c.width));
    }

    // The returned pointer stays usable when further elements are added or inserted, because the
    // page holds each element through its own unique_ptr. Only its index may shift.
    TextElement* add(const Piece& piece) {
        return addText(page, text(piece.value), piece.top, piece.left, kHeight, piece.width);
    }

    // Shorthand for the main row. Mind the order of the numbers: top comes last here, but first in
    // Piece.
    TextElement* add(const char16_t* value, int left, int width, int top = kRowTop) {
        return add(Piece{value, top, left, width});
    }

    // Builds the row that starts at `first`; ifirst receives where the walk stopped.
    Line* findRow(TextElement* first, int& ifirst) {
        // ifirst goes in as the index of the first element, which therefore must be on the page,
        // and comes out as the place where the walk ended.
        ifirst = indexOf(page, first);
        return table.findLine(page, first, ifirst);
    }

    // Compares pointers to captions, so a cell linked to another caption with the same text would
    // fail. The size check comes first because both vectors are indexed together. When it fails,
    // only this helper returns and the calling test carries on.
    void expectCellsUnderCaptions(const Line& row) {
        ASSERT_EQ(row.texts.size(), table.header.texts.size());
        for (std::size_t i = 0; i < row.texts.size(); ++i)
            EXPECT_EQ(row.texts[i]->headerElement, table.header.texts[i]) << "cell " << i;
    }

    // Declared before the table, so it is destroyed after it: the header and rows of the table
    // point at elements that the page owns.
    Page page;
    CompleteTable table{m_context};
};

// These empty classes only give the TEST_F tests a suite name for each method. They are separate
// from the fixtures used with TEST_P, which need a parameter type.
class FindLine : public RowTest {};
class AdjustLineToHeaderCells : public RowTest {};
class ArtificialHeaderCaptions : public RowTest {};
class AddToHeaderCaptions : public RowTest {};

// Adds the parameter through WithParamInterface and not through TestWithParam, since RowTest
// already derives from testing::Test and a second such base would be ambiguous.
template <class Case>
class RowTestWithParam : public RowTest, public testing::WithParamInterface<Case> {};

// ---------------------------------------------------------------------------------------------
// FindLine: where a row ends

struct ContinuationCase {
    std::string name;
    // Some banks have row rules of their own. 0 is used where the general rules are meant to
    // apply.
    int bankCode;
    // The elements after the row 12/15 AMAZON MKTP 45.10.
    std::vector<Piece> following;
    // The expected middle cell: the row's own text, followed by whatever was joined from the line
    // below.
    QString description;
    // The row ends before the first following element; otherwise the walk reaches the page end.
    bool endsBeforeFollowing;
};

class FindLineContinuation : public RowTestWithParam<ContinuationCase> {};

// Each case uses the same complete row and varies only what follows it. The row has its date,
// description and amount, so only the rules for the lower line decide where it ends.
TEST_P(FindLineContinuation, EndsTheRowOrJoinsTheLineBelow) {
    const ContinuationCase& c = GetParam();
    // Has to be set before findRow, because the row rules depend on it while the page is being
    // walked.
    m_context.run.bankCode = c.bankCode;
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    add(u"AMAZON MKTP", 200, 110);
    add(u"45.10", 510, 50);
    std::vector<TextElement*> following;
    for (const Piece& piece : c.following)
        following.push_back(add(piece));

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", c.description, "45.10"}));
    expectCellsUnderCaptions(*row);
    // A row that ends early leaves the index on the first element of the next row, so the caller
    // can go on from there. If the walk uses up the page, the index is the last element and not
    // one past it. Both are computed after the walk, as it may change the page.
    const int expectedEnd =
        c.endsBeforeFollowing ? indexOf(page, following.front()) : int(page.texts.size()) - 1;
    EXPECT_EQ(ifirst, expectedEnd);
}

// The cases come in near pairs that differ in one fact. Indented text alone is joined, but with an
// amount of its own it starts a row. The same text at top 155 is joined and at 200 it is not. For
// bank 1 a left of 200, equal to the description's, ends the row, while 210 joins it.
INSTANTIATE_TEST_SUITE_P(
    Rows, FindLineContinuation,
    testing::Values(
        ContinuationCase{"IndentedTextJoinsTheDescription",
                         0,
                         {{u"SEATTLE WA", kNextRowTop, 210, 100}},
                         "AMAZON MKTP SEATTLE WA",
                         false},
        ContinuationCase{"IndentedLineWithItsOwnAmountStartsTheNextRow",
                         0,
                         {{u"NETFLIX", kNextRowTop, 210, 70}, {u"12.99", kNextRowTop, 530, 50}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"DateUnderTheDateColumnStartsTheNextRow",
                         0,
                         {{u"12/16", kNextRowTop, 50, 50}, {u"UBER", kNextRowTop, 200, 40}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"TotalLineEndsTheRow",
                         0,
                         {{u"TOTAL DEBITS", kNextRowTop, 50, 120}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"LineMoreThanOneLineBelowEndsTheRow",
                         0,
                         {{u"SEATTLE WA", 200, 210, 100}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"TypeCodeOfBank4StartsTheNextRow",
                         4,
                         {{u"VIS", kNextRowTop, 210, 30}, {u"COFFEE", kNextRowTop, 250, 60}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"TypeCodeIsPlainTextForOtherBanks",
                         0,
                         {{u"VIS", kNextRowTop, 210, 30}, {u"COFFEE", kNextRowTop, 250, 60}},
                         "AMAZON MKTP VIS COFFEE",
                         false},
        ContinuationCase{"Bank8EndsTheRowAtAnyLowerLine",
                         8,
                         {{u"SEATTLE WA", kNextRowTop, 210, 100}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"Bank1EndsTheRowAtALineInTheDescriptionsColumn",
                         1,
                         {{u"SEATTLE WA", kNextRowTop, 200, 100}},
                         "AMAZON MKTP",
                         true},
        ContinuationCase{"Bank1JoinsALineIndentedFurther",
                         1,
                         {{u"SEATTLE WA", kNextRowTop, 210, 100}},
                         "AMAZON MKTP SEATTLE WA",
                         false}),
    caseName<ContinuationCase>);

// Tables that print the amount before the description keep a text line below a row unless an
// amount inside the table stands on that line.
struct AmountFirstCase {
    std::string name;
    // Its position decides the case. The table ends at 500 + 70 - 1 = 569: an amount at 380..409
    // lies inside, while one at 560..599 reaches past that edge.
    Piece amountOnTextLine;
    QStringList cells;
    bool endsBeforeText;
};

class FindLineAmountFirst : public RowTestWithParam<AmountFirstCase> {};

// The lower line consists of the text FEE and then the amount. If the amount lies inside the
// table, both belong to the next row and the walk must stop at FEE, before the amount itself has
// been reached.
TEST_P(FindLineAmountFirst, EndsTheRowAtALineWithAnAmountInsideTheTable) {
    const AmountFirstCase& c = GetParam();
    addHeader({{u"Date", 50, 60},
               {u"Amount", 150, 70},
               {u"Description", 300, 150},
               {u"Balance", 500, 70}});
    TextElement* first = add(u"12/15", 50, 50);
    add(u"45.10", 160, 50);
    add(u"AMAZON", 300, 60);
    // This local name hides the helper function text for the rest of the test. It does no harm
    // here, since add takes the literal directly.
    TextElement* text = add(u"FEE", 300, 30, kNextRowTop);
    add(c.amountOnTextLine);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), c.cells);
    expectCellsUnderCaptions(*row);
    EXPECT_EQ(ifirst, c.endsBeforeText ? indexOf(page, text) : int(page.texts.size()) - 1);
}

// With the amount inside the table, the Balance column gets an empty cell. With the amount beyond
// it, FEE joins the description and 2.50 lands under Balance.
INSTANTIATE_TEST_SUITE_P(Rows, FindLineAmountFirst,
                         testing::Values(AmountFirstCase{"AmountInsideTheTable",
                                                         {u"2.50", kNextRowTop, 380, 30},
                                                         {"12/15", "45.10", "AMAZON", ""},
                                                         true},
                                         AmountFirstCase{"AmountBeyondTheTable",
                                                         {u"2.50", kNextRowTop, 560, 40},
                                                         {"12/15", "45.10", "AMAZON FEE", "2.50"},
                                                         false}),
                         caseName<AmountFirstCase>);

// Statements may print a date once for several rows. The table remembers it in lastDate, and a row
// that starts without one gets a made-up element carrying that value.
TEST_F(FindLine, RowWithoutADateInheritsTheLastDate) {
    addHeader(kDateDescriptionAmount);
    table.lastDate = QStringLiteral("12/15");
    TextElement* first = add(u"NETFLIX", 200, 70);
    add(u"12.99", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "NETFLIX", "12.99"}));
    expectCellsUnderCaptions(*row);
    const TextElement& date = *row->texts.front();
    EXPECT_TRUE(date.isArtificial());
    EXPECT_TRUE(date.isDate());
    // The made-up date has no printed position, so it borrows one: the left edge of the header,
    // the width of the Date caption and the top of the row. It is not added to the page.
    EXPECT_EQ(date.left, table.header.left);
    EXPECT_EQ(date.width, 60);
    EXPECT_EQ(date.top, kRowTop);
    EXPECT_FALSE(onPage(page, &date));
}

// With no caption for it to stand under, a remembered date would give the row one cell more than
// the header has columns.
TEST_F(FindLine, NoDateIsInheritedWithoutADateColumn) {
    addHeader({{u"Description", 200, 150}, {u"Amount", 500, 70}});
    table.lastDate = QStringLiteral("12/15");
    TextElement* first = add(u"NETFLIX", 200, 70);
    add(u"12.99", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"NETFLIX", "12.99"}));
}

// The element is cut in two: the original keeps the date and a new one takes the text. The width
// is shared by character count, 170 * 5 / 17 = 50, so the new element starts at 50 + 50 = 100.
TEST_F(FindLine, SplitsADateGluedToTheDescription) {
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15 AMAZON MKTP", 50, 170);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(first->value(), u"12/15");
    EXPECT_EQ(first->width, 50); // 5 of 17 characters
    const int firstIndex = indexOf(page, first);
    ASSERT_LT(std::size_t(firstIndex + 1), page.texts.size());
    // The second part has to follow the date directly on the page. Otherwise the walk, which goes
    // by page order, would miss it or meet it out of place.
    const TextElement& rest = *page.texts[std::size_t(firstIndex) + 1];
    EXPECT_EQ(rest.left, 100);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "AMAZON MKTP", "45.10"}));
    EXPECT_EQ(row->texts[1], &rest);
    expectCellsUnderCaptions(*row);
}

// The caption spans both the date and the text below it, so it cannot serve as one column. A DATE
// caption with the left and width of the row's date is put in front, covering 50..99. The old
// caption element is kept, renamed to MEMO and moved to 50 + 50 + 1 = 101.
TEST_F(FindLine, DateUnderADescriptionWordGetsItsOwnCaption) {
    addHeader({{u"DESCRIPTION", 50, 150}, {u"AMOUNT", 500, 70}});
    TextElement* oldFirstCaption = table.header.texts.front();
    TextElement* first = add(u"12/15", 50, 50);
    add(u"AMAZON", 110, 60);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(table.header.texts), (QStringList{"DATE", "MEMO", "AMOUNT"}));
    const TextElement& date = *table.header.texts[0];
    EXPECT_EQ(date.left, 50);
    EXPECT_EQ(date.width, 50);
    EXPECT_EQ(date.top, kHeaderTop);
    EXPECT_EQ(table.header.texts[1], oldFirstCaption);
    EXPECT_EQ(oldFirstCaption->left, 101);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "AMAZON", "45.10"}));
    expectCellsUnderCaptions(*row);
}

// The amount at 510 lies far right of the last caption, which ends at 349. A new caption takes its
// left edge from the amount, so later amounts in that place also find a column.
TEST_F(FindLine, HeaderWithoutAMoneyColumnGetsAnAmountCaption) {
    addHeader({{u"Date", 50, 60}, {u"Description", 200, 150}});
    TextElement* first = add(u"12/15", 50, 50);
    add(u"AMAZON", 200, 60);
    TextElement* amount = add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Description", "Amount"}));
    EXPECT_EQ(table.header.texts[2]->left, amount->left);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "AMAZON", "45.10"}));
    expectCellsUnderCaptions(*row);
}

// X stands at 800, well past the header's right edge at 569, and the row already has its amount.
TEST_F(FindLine, SkipsAnElementFarRightOfTheHeaderOnceTheAmountIsFound) {
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    add(u"AMAZON", 200, 60);
    add(u"45.10", 510, 50);
    TextElement* farRight = add(u"X", 800, 10);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "AMAZON", "45.10"}));
    // Looks for the element itself, so it would also notice X being kept in the row under a
    // changed value.
    EXPECT_EQ(std::count(row->texts.begin(), row->texts.end(), farRight), 0);
}

// The header ends at 599 and its last caption is 80 wide, so anything beyond 679 is too far away,
// and X starts at 700. The Deposits column has no value and gets an empty cell.
TEST_F(FindLine, SkipsAnElementMoreThanACaptionWidthRightOfTheHeader) {
    addHeader({{u"Date", 50, 60},
               {u"Description", 200, 150},
               {u"Withdrawals", 400, 90},
               {u"Deposits", 520, 80}});
    TextElement* first = add(u"12/15", 50, 50);
    add(u"AMAZON", 200, 60);
    add(u"45.10", 420, 50);
    add(u"X", 700, 10);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "AMAZON", "45.10", ""}));
}

// The text at top 200 would end the row in a table that prints the description first. Here it
// stays as a third cell next to two captions, so the test does not compare cells with captions one
// by one.
TEST_F(FindLine, AmountFirstHeaderKeepsADescriptionLineFurtherDown) {
    addHeader({{u"Amount", 50, 70}, {u"Description", 200, 150}});
    TextElement* first = add(u"45.10", 50, 50);
    add(u"AMAZON", 200, 60);
    // More than one line below the row: only an amount-first table keeps it.
    add(u"SEATTLE", 210, 70, 200);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"45.10", "AMAZON", "SEATTLE"}));
}

// Text, amount and mark come in a single element that has to be split. The cell keeps the mark in
// its text, and the sign appears only when the amount is read, giving -45.10. A mark printed as an
// element of its own is handled differently: it is turned into a minus in the text.
TEST_F(FindLine, CreditMarkOnTheAmountMarksTheTableAsCredits) {
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    add(u"PAYMENT 45.10 CR", 200, 370);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "PAYMENT", "45.10 CR"}));
    EXPECT_DOUBLE_EQ(row->texts[2]->amountValue(), -45.10);
    EXPECT_TRUE(table.credits);
    EXPECT_FALSE(table.debits);
}

// The counterpart for DR. The row is not needed here, since the flags are set on the table during
// the walk.
TEST_F(FindLine, DebitMarkOnTheAmountMarksTheTableAsDebits) {
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    add(u"PAYMENT 45.10 DR", 200, 370);

    int ifirst = 0;
    findRow(first, ifirst);

    EXPECT_TRUE(table.debits);
    EXPECT_FALSE(table.credits);
}

// For this bank a row starts with a number, and the date is glued to the text after it. The date
// becomes an element of its own in the row, one pixel wide and absent from the page, while the
// original element keeps only the text and moves right.
TEST_F(FindLine, Bank5TakesTheDateGluedToTheDescriptionAfterTheNumber) {
    m_context.run.bankCode = 5;
    TextElement* first = add(u"1021", 50, 40);
    TextElement* description = add(u"12/15 AMAZON", 100, 120);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    ASSERT_EQ(valuesOf(row->texts), (QStringList{"1021", "12/15", "AMAZON", "45.10"}));
    const TextElement* date = row->texts[1];
    EXPECT_EQ(date->left, 100);
    EXPECT_EQ(date->width, 1);
    EXPECT_FALSE(onPage(page, date));
    EXPECT_EQ(description->value(), u"AMAZON");
    EXPECT_EQ(description->left, 220); // grown by 120 * (5 + 1) / 6
}

// With three captions the text takes its left and width straight from the third, 200 and 150,
// instead of a position worked out from its own width. This puts it under the right column even
// when the element began under Date.
TEST_F(FindLine, Bank5MovesTheDescriptionUnderTheThirdCaption) {
    m_context.run.bankCode = 5;
    addHeader({{u"Check", 10, 30}, {u"Date", 50, 40}, {u"Description", 200, 150}});
    TextElement* first = add(u"1021", 10, 30);
    TextElement* description = add(u"12/15 AMAZON", 50, 120);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    findRow(first, ifirst);

    EXPECT_EQ(description->value(), u"AMAZON");
    EXPECT_EQ(description->left, 200);
    EXPECT_EQ(description->width, 150);
}

// ---------------------------------------------------------------------------------------------
// FindLine: signs and split numbers

struct SignCase {
    std::string name;
    // Added in this order after the description. The order matters for a leading minus, which
    // comes before its amount.
    std::vector<Piece> amountPieces;
    QString amount;
};

class FindLineSigns : public RowTestWithParam<SignCase> {};

// The pieces may be several elements, but the row must end up with a single amount cell, so that
// the count of cells matches the count of captions.
TEST_P(FindLineSigns, JoinsTheAmountCell) {
    const SignCase& c = GetParam();
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    add(u"PAYMENT", 200, 70);
    for (const Piece& piece : c.amountPieces)
        add(piece);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"12/15", "PAYMENT", c.amount}));
    expectCellsUnderCaptions(*row);
}

// The amount covers 510..559 and a trailing mark begins at 562, right behind it. A mark may also
// sit inside the amount's span a few pixels lower, but one on the next row is left out. Both CR
// and DB give a minus. Parts are joined without a blank, so "45" and ".10" become 45.10, and a
// zero lying over the real amount is dropped.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FindLineSigns,
    testing::Values(
        SignCase{"TrailingCreditMark",
                 {{u"45.10", kRowTop, 510, 50}, {u"CR", kRowTop, 562, 15}},
                 "-45.10"},
        SignCase{"TrailingDebitMark",
                 {{u"45.10", kRowTop, 510, 50}, {u"DB", kRowTop, 562, 15}},
                 "-45.10"},
        SignCase{
            "TrailingMinus", {{u"45.10", kRowTop, 510, 50}, {u"-", kRowTop, 562, 8}}, "-45.10"},
        SignCase{"MarkInsideTheAmountOnAnotherTop",
                 {{u"45.10", kRowTop, 510, 50}, {u"CR", kRowTop + 4, 540, 15}},
                 "-45.10"},
        SignCase{"MarkOnTheNextRowIsNoSign",
                 {{u"45.10", kRowTop, 510, 50}, {u"CR", kNextRowTop, 600, 15}},
                 "45.10"},
        SignCase{"LeadingMinus", {{u"-", kRowTop, 500, 8}, {u"45.10", kRowTop, 510, 50}}, "-45.10"},
        SignCase{"DecimalsPrintedApart",
                 {{u"45", kRowTop, 505, 20}, {u".10", kRowTop, 525, 20}},
                 "45.10"},
        SignCase{"ZeroUnderTheAmountIsDropped",
                 {{u"0", kRowTop, 505, 60}, {u"45.10", kRowTop + 1, 515, 50}},
                 "45.10"}),
    caseName<SignCase>);

// Follows the mark after it has done its work. It must disappear from the page, or a later walk
// would find it again as text.
TEST_F(FindLine, TrailingCreditMarkBecomesAMinusAndMarksTheTableAsCredits) {
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    add(u"PAYMENT", 200, 70);
    add(u"45.10", 510, 50);
    add(u"CR", 562, 15);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(valuesOf(page.texts).contains(QStringLiteral("CR")));
    EXPECT_DOUBLE_EQ(row->texts[2]->amountValue(), -45.10);
    // Compared with the size after the removal. The index has to be corrected when an element is
    // taken off the page, or it would point past the end.
    EXPECT_EQ(ifirst, int(page.texts.size()) - 1);
    EXPECT_TRUE(table.credits);
    EXPECT_FALSE(table.debits);
}

// ---------------------------------------------------------------------------------------------
// FindLine: month and day

struct MonthDayCase {
    std::string name;
    const char16_t* month;
    const char16_t* day;
    // Varies by a single pixel in one case, to show that month and day must share exactly the same
    // top.
    int dayTop;
    bool joined;
};

class FindLineMonthDay : public RowTestWithParam<MonthDayCase> {};

// There is no header, so the test looks at the elements and not at columns. The month's element
// takes the joined text and the day's element leaves the page. If they are not joined, both stay
// as they were.
TEST_P(FindLineMonthDay, JoinsTheDayToAMonthThatStartsTheRow) {
    const MonthDayCase& c = GetParam();
    TextElement* first = add(c.month, 50, 30);
    add(c.day, 85, 20, c.dayTop);
    add(u"AMAZON", 200, 60);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    const QString joined = text(c.month) + u' ' + text(c.day);
    EXPECT_EQ(first->value(), c.joined ? joined : text(c.month));
    EXPECT_EQ(valuesOf(page.texts).contains(text(c.day)), !c.joined);
}

// The same cases with the month at 300, after another element, because a month may be met during
// the walk as well as at its start. Both places have to follow the same rule.
TEST_P(FindLineMonthDay, JoinsTheDayToAMonthInsideTheRow) {
    const MonthDayCase& c = GetParam();
    TextElement* first = add(u"AMAZON", 50, 60);
    TextElement* month = add(c.month, 300, 30);
    add(c.day, 335, 20, c.dayTop);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    const QString joined = text(c.month) + u' ' + text(c.day);
    EXPECT_EQ(month->value(), c.joined ? joined : text(c.month));
    EXPECT_EQ(valuesOf(page.texts).contains(text(c.day)), !c.joined);
}

// Only a three-letter month in capitals followed by a day above zero is joined. "Jan", "JANUARY"
// and the day "0" are left alone, as is a day one pixel lower.
INSTANTIATE_TEST_SUITE_P(
    Dates, FindLineMonthDay,
    testing::Values(MonthDayCase{"MonthAndDay", u"JAN", u"15", kRowTop, true},
                    MonthDayCase{"LastMonth", u"DEC", u"31", kRowTop, true},
                    MonthDayCase{"DayOnAnotherTop", u"JAN", u"15", kRowTop + 1, false},
                    MonthDayCase{"ZeroIsNoDay", u"JAN", u"0", kRowTop, false},
                    MonthDayCase{"LowerCaseMonth", u"Jan", u"15", kRowTop, false},
                    MonthDayCase{"LongMonthName", u"JANUARY", u"15", kRowTop, false}),
    caseName<MonthDayCase>);

// The joined value must be typed again as a date. "JAN" alone would be text under the Date caption
// and would not fill that column.
TEST_F(FindLine, JoinedDateFillsTheDateColumn) {
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"JAN", 50, 30);
    add(u"15", 85, 20);
    add(u"AMAZON", 200, 60);
    add(u"45.10", 510, 50);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);

    ASSERT_NE(row, nullptr);
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"JAN 15", "AMAZON", "45.10"}));
    EXPECT_TRUE(row->texts.front()->isDate());
    expectCellsUnderCaptions(*row);
}

// ---------------------------------------------------------------------------------------------
// FirstInLine

struct FirstInLineCase {
    std::string name;
    std::vector<Piece> elements;
    // An index into elements that serves as the page index too, since nothing else is on the page
    // in these tests.
    int first;
    bool expected;
};

class FirstInLine : public RowTestWithParam<FirstInLineCase> {};

// The element is passed together with its index, and the two must agree. The neighbours before and
// after that index decide the answer.
TEST_P(FirstInLine, TellsWhetherTheElementStartsARow) {
    const FirstInLineCase& c = GetParam();
    for (const Piece& piece : c.elements)
        add(piece);
    EXPECT_EQ(table.firstInLine(page, page.texts[std::size_t(c.first)].get(), c.first), c.expected);
}

// A line well above the row, covering 100..119, so that the element under test has something
// before it that clearly belongs to another row.
const Piece kOpening{u"OPENING BALANCE", 100, 50, 150};

// A date needs one further element on its row, but a text needs two. In
// "ElementsOfTheNextRowDoNotCount" the text has only MKTP beside it, as the amount is at 155, so
// the answer is false. An element at 128, only 2 pixels above the row, is looked past if it is a
// number but hides the row start if it is text. Index 0 has no neighbour before it and must still
// work.
INSTANTIATE_TEST_SUITE_P(
    Rows, FirstInLine,
    testing::Values(
        FirstInLineCase{"DateBeforeTwoMoreElements",
                        {kOpening,
                         {u"12/15", kRowTop, 50, 50},
                         {u"AMAZON", kRowTop, 200, 60},
                         {u"45.10", kRowTop, 500, 50}},
                        1,
                        true},
        FirstInLineCase{"ElementInsideTheRow",
                        {kOpening,
                         {u"12/15", kRowTop, 50, 50},
                         {u"AMAZON", kRowTop, 200, 60},
                         {u"45.10", kRowTop, 500, 50}},
                        2,
                        false},
        FirstInLineCase{"DateBeforeOneMoreElement",
                        {kOpening, {u"12/15", kRowTop, 50, 50}, {u"45.10", kRowTop, 500, 50}},
                        1,
                        true},
        FirstInLineCase{"TextBeforeOneMoreElement",
                        {kOpening, {u"AMAZON", kRowTop, 50, 60}, {u"45.10", kRowTop, 500, 50}},
                        1,
                        false},
        FirstInLineCase{"TextBeforeTwoMoreElements",
                        {kOpening,
                         {u"AMAZON", kRowTop, 50, 60},
                         {u"MKTP", kRowTop, 200, 40},
                         {u"45.10", kRowTop, 500, 50}},
                        1,
                        true},
        FirstInLineCase{"ElementsOfTheNextRowDoNotCount",
                        {kOpening,
                         {u"AMAZON", kRowTop, 50, 60},
                         {u"MKTP", kRowTop, 200, 40},
                         {u"45.10", kNextRowTop, 500, 50}},
                        1,
                        false},
        FirstInLineCase{"NumberJustAboveIsLookedPast",
                        {{u"BALANCE", 100, 50, 70},
                         {u"1,000.00", 128, 40, 60},
                         {u"12/15", kRowTop, 50, 50},
                         {u"AMAZON", kRowTop, 200, 60},
                         {u"45.10", kRowTop, 500, 50}},
                        2,
                        true},
        FirstInLineCase{"TextJustAboveHidesTheRowStart",
                        {{u"BALANCE", 100, 50, 70},
                         {u"FORWARD", 128, 40, 60},
                         {u"12/15", kRowTop, 50, 50},
                         {u"AMAZON", kRowTop, 200, 60},
                         {u"45.10", kRowTop, 500, 50}},
                        2,
                        false},
        FirstInLineCase{"FirstElementOfThePage",
                        {{u"12/15", kRowTop, 50, 50},
                         {u"AMAZON", kRowTop, 200, 60},
                         {u"45.10", kRowTop, 500, 50}},
                        0,
                        true}),
    caseName<FirstInLineCase>);

// ---------------------------------------------------------------------------------------------
// InLines

TEST_F(FindLine, InLinesKnowsCaptionsAndCollectedElements) {
    // Captions count as collected from the moment the header is set, before there are any rows.
    // This lets a walk tell header texts from data.
    addHeader(kDateDescriptionAmount);
    TextElement* first = add(u"12/15", 50, 50);
    TextElement* amazon = add(u"AMAZON", 200, 60);
    add(u"45.10", 510, 50);
    TextElement* nextDate = add(u"12/16", 50, 50, kNextRowTop);

    EXPECT_TRUE(table.inLines(table.header.texts[1]));
    EXPECT_FALSE(table.inLines(amazon));

    int ifirst = 0;
    // The row is put into lines here by the test, and inLines searches it from then on. The date
    // of the next row ended the walk, so it is not part of this row and stays unknown to the
    // table.
    table.lines.push_back(findRow(first, ifirst));

    EXPECT_TRUE(table.inLines(amazon));
    EXPECT_FALSE(table.inLines(nextDate));
}

// ---------------------------------------------------------------------------------------------
// AdjustLineToHeader

struct AdjustCase {
    std::string name;
    std::vector<Caption> header;
    std::vector<Piece> row;
    // One entry for each caption, with an empty string where the row has no value.
    QStringList cells;
};

class AdjustLineToHeader : public RowTestWithParam<AdjustCase> {};

// The columns cover 50..109, 200..349, 400..489, 520..599 and 640..719, with three money columns
// side by side to test which one an amount falls into.
const std::vector<Caption> kFiveColumns{{u"Date", 50, 60},
                                        {u"Description", 200, 150},
                                        {u"Withdrawals", 400, 90},
                                        {u"Deposits", 520, 80},
                                        {u"Balance", 640, 80}};

// Bypasses findLine and fills the line by hand, so the column rules are tested apart from the
// search for the row's end. The line only points at the elements, which the page keeps.
TEST_P(AdjustLineToHeader, PutsOneCellUnderEachCaption) {
    const AdjustCase& c = GetParam();
    addHeader(c.header);
    Line line;
    for (const Piece& piece : c.row)
        line.addText(add(piece));

    table.adjustLineToHeader(line);

    EXPECT_EQ(valuesOf(line.texts), c.cells);
    expectCellsUnderCaptions(line);
    for (const TextElement* cell : line.texts) {
        // Only the fillers are checked below. Their place comes from the caption and from the row,
        // as there is no printed text to take it from, and they are not page elements.
        if (!cell->value().isEmpty())
            continue;
        EXPECT_EQ(cell->left, cell->headerElement->left);
        EXPECT_EQ(cell->top, line.top);
        EXPECT_EQ(cell->height, kHeight);
        EXPECT_FALSE(onPage(page, cell));
    }
}

// A money column takes one amount: 45.10 at 400..439 and 12.00 at 445..484 both lie under
// Withdrawals, so the second moves on to Deposits. Text at 360, between the columns, goes to the
// description on its left. Text under Date moves right into the description, and the date cell
// stays empty. Text under Amount is dropped when only a date column stands to its left.
INSTANTIATE_TEST_SUITE_P(Rows, AdjustLineToHeader,
                         testing::Values(AdjustCase{"FiveCaptionsThreeValuesGetTwoEmptyCells",
                                                    kFiveColumns,
                                                    {{u"12/15", kRowTop, 50, 50},
                                                     {u"AMAZON", kRowTop, 200, 60},
                                                     {u"45.10", kRowTop, 420, 50}},
                                                    {"12/15", "AMAZON", "45.10", "", ""}},
                                         AdjustCase{"MissingMiddleColumnGetsAnEmptyCellInItsPlace",
                                                    kFiveColumns,
                                                    {{u"12/16", kRowTop, 50, 50},
                                                     {u"PAYROLL", kRowTop, 200, 70},
                                                     {u"500.00", kRowTop, 540, 60},
                                                     {u"1,234.56", kRowTop, 650, 70}},
                                                    {"12/16", "PAYROLL", "", "500.00", "1,234.56"}},
                                         AdjustCase{"MoneyColumnTakesOneAmount",
                                                    {{u"Date", 50, 60},
                                                     {u"Description", 200, 150},
                                                     {u"Withdrawals", 400, 90},
                                                     {u"Deposits", 520, 80}},
                                                    {{u"12/15", kRowTop, 50, 50},
                                                     {u"AMAZON", kRowTop, 200, 60},
                                                     {u"45.10", kRowTop, 400, 40},
                                                     {u"12.00", kRowTop, 445, 40}},
                                                    {"12/15", "AMAZON", "45.10", "12.00"}},
                                         AdjustCase{"WordsOfOneColumnAreJoined",
                                                    kDateDescriptionAmount,
                                                    {{u"12/15", kRowTop, 50, 50},
                                                     {u"AMAZON", kRowTop, 200, 60},
                                                     {u"MKTP", kRowTop, 270, 40},
                                                     {u"45.10", kRowTop, 510, 50}},
                                                    {"12/15", "AMAZON MKTP", "45.10"}},
                                         AdjustCase{"TextBetweenColumnsBelongsToTheColumnOnItsLeft",
                                                    kDateDescriptionAmount,
                                                    {{u"12/15", kRowTop, 50, 50},
                                                     {u"AMAZON", kRowTop, 200, 60},
                                                     {u"MKTP", kRowTop, 360, 40},
                                                     {u"45.10", kRowTop, 510, 50}},
                                                    {"12/15", "AMAZON MKTP", "45.10"}},
                                         AdjustCase{"TextUnderTheDateColumnMovesToTheDescription",
                                                    kDateDescriptionAmount,
                                                    {{u"REF", kRowTop, 55, 30},
                                                     {u"AMAZON", kRowTop, 200, 60},
                                                     {u"45.10", kRowTop, 510, 50}},
                                                    {"", "REF AMAZON", "45.10"}},
                                         AdjustCase{"TextInAMoneyColumnAfterADateColumnIsDropped",
                                                    {{u"Date", 50, 60},
                                                     {u"Amount", 200, 70},
                                                     {u"Description", 400, 150}},
                                                    {{u"12/15", kRowTop, 50, 50},
                                                     {u"X", kRowTop, 200, 8},
                                                     {u"45.10", kRowTop, 220, 50},
                                                     {u"AMAZON", kRowTop, 400, 60}},
                                                    {"12/15", "45.10", "AMAZON"}},
                                         AdjustCase{"LoneDateGetsEmptyCellsForTheRest",
                                                    kDateDescriptionAmount,
                                                    {{u"12/15", kRowTop, 50, 50}},
                                                    {"12/15", "", ""}}),
                         caseName<AdjustCase>);

// Joining has to stretch the first element over the lower one, or the row would seem to end at
// 149. Both the cell and the line must reach 155 + 20 - 1 = 174. The joined element gives up its
// text, so that it is not read twice.
TEST_F(AdjustLineToHeaderCells, JoinedCellReachesDownToTheLowerPart) {
    addHeader(kDateDescriptionAmount);
    Line line;
    line.addText(add(u"12/15", 50, 50));
    TextElement* amazon = add(u"AMAZON", 200, 60);
    line.addText(amazon);
    // In column order, as findLine sorts a row.
    TextElement* seattle = add(u"SEATTLE", 210, 70, kNextRowTop);
    line.addText(seattle);
    line.addText(add(u"45.10", 510, 50));

    table.adjustLineToHeader(line);

    EXPECT_EQ(valuesOf(line.texts), (QStringList{"12/15", "AMAZON SEATTLE", "45.10"}));
    EXPECT_EQ(amazon->bottom(), kNextRowTop + kHeight - 1);
    EXPECT_EQ(line.bottom, kNextRowTop + kHeight - 1);
    EXPECT_TRUE(seattle->value().isEmpty());
}

// REF covers 505..524 and so lies under Amount, but it is no amount. With a description on its
// left it is linked to that caption and kept, unlike the case above where the left neighbour is a
// date column. The real amount still gets the money column.
TEST_F(AdjustLineToHeaderCells, TextInAMoneyColumnGoesToTheDescriptionBeforeIt) {
    addHeader(kDateDescriptionAmount);
    Line line;
    line.addText(add(u"12/15", 50, 50));
    line.addText(add(u"AMAZON", 200, 60));
    TextElement* reference = add(u"REF", 505, 20);
    line.addText(reference);
    TextElement* amount = add(u"45.10", 530, 40);
    line.addText(amount);

    table.adjustLineToHeader(line);

    EXPECT_EQ(reference->headerElement, table.header.texts[1]);
    EXPECT_EQ(amount->headerElement, table.header.texts[2]);
    EXPECT_TRUE(std::find(line.texts.begin(), line.texts.end(), reference) != line.texts.end());
}

// The parts of one printed row can differ by a few pixels. The line's top is 130, set by its
// highest element, and the date and amount at 133 are raised to it. The description at 132 is not
// moved.
TEST_F(AdjustLineToHeaderCells, RaisesMoneyAndDateCellsToTheRowTop) {
    addHeader(kDateDescriptionAmount);
    Line line;
    TextElement* date = add(u"12/15", 50, 50, kRowTop + 3);
    line.addText(date);
    TextElement* description = add(u"AMAZON", 200, 60, kRowTop + 2);
    line.addText(description);
    line.addText(add(u"MKTP", 200, 60, kRowTop));
    TextElement* amount = add(u"45.10", 510, 50, kRowTop + 3);
    line.addText(amount);

    table.adjustLineToHeader(line);

    EXPECT_EQ(date->top, kRowTop);
    EXPECT_EQ(amount->top, kRowTop);
    EXPECT_EQ(description->top, kRowTop + 2);
}

// ---------------------------------------------------------------------------------------------
// ArtificialHeader

struct ArtificialCase {
    std::string name;
    // The text printed above the table. It can name a check section and so affect what a leading
    // number means.
    QString headerText;
    int bankCode;
    int statementType;
    std::vector<Piece> row;
    QStringList captions;
};

class ArtificialHeader : public RowTestWithParam<ArtificialCase> {};

// The run settings and header text have to be set first, as they decide the caption of a leading
// number. No header is added, so the captions come from the row alone.
TEST_P(ArtificialHeader, NamesTheColumnsOfADataRow) {
    const ArtificialCase& c = GetParam();
    m_context.run.bankCode = c.bankCode;
    m_context.run.statementType = c.statementType;
    table.headerText = c.headerText;
    Line line;
    for (const Piece& piece : c.row)
        line.addText(add(piece));

    table.artificialHeader(line);

    EXPECT_EQ(valuesOf(table.header.texts), c.captions);
    EXPECT_TRUE(table.isHeaderArtificial);
}

// A number, a date and an amount. The same row serves several cases, so that only the settings
// around it change the first caption.
const std::vector<Piece> kCheckRow{
    {u"1021", kRowTop, 50, 40}, {u"01/05", kRowTop, 150, 50}, {u"150.00", kRowTop, 300, 60}};

// A leading number is a check if a date and an amount follow it, even without a section title, but
// a row number if text follows. Statement type 2 and bank 5 turn the check reading off. Repeated
// dates and amounts get a count, as in "Date 2". For bank 6 the second date takes the Memo
// caption, so the text after it gets none.
INSTANTIATE_TEST_SUITE_P(
    Rows, ArtificialHeader,
    testing::Values(
        ArtificialCase{
            "CheckRowInACheckSection", "CHECKS PAID", 0, 0, kCheckRow, {"Check", "Date", "Amount"}},
        ArtificialCase{
            "NumberBeforeDateAndAmountIsACheck", "", 0, 0, kCheckRow, {"Check", "Date", "Amount"}},
        ArtificialCase{"NumberBeforeTextIsARowNumber",
                       "",
                       0,
                       0,
                       {{u"1021", kRowTop, 50, 40},
                        {u"AMAZON", kRowTop, 150, 60},
                        {u"150.00", kRowTop, 300, 60}},
                       {"Row #", "Memo", "Amount"}},
        ArtificialCase{
            "CreditCardsHaveNoChecks", "CHECKS PAID", 0, 2, kCheckRow, {"Row #", "Date", "Amount"}},
        ArtificialCase{
            "Bank5HasNoChecks", "CHECKS PAID", 5, 0, kCheckRow, {"Row #", "Date", "Amount"}},
        ArtificialCase{"FurtherDatesAndAmountsAreCounted",
                       "",
                       0,
                       0,
                       {{u"12/15", kRowTop, 50, 50},
                        {u"12/16", kRowTop, 120, 50},
                        {u"AMAZON", kRowTop, 200, 60},
                        {u"45.10", kRowTop, 400, 50},
                        {u"1,000.00", kRowTop, 500, 60}},
                       {"Date", "Date 2", "Memo", "Amount", "Amount 2"}},
        ArtificialCase{"Bank6ReadsASecondDateAsMemo",
                       "",
                       6,
                       0,
                       {{u"12/15", kRowTop, 50, 50},
                        {u"12/16", kRowTop, 120, 50},
                        {u"AMAZON", kRowTop, 200, 60}},
                       {"Date", "Memo"}},
        ArtificialCase{"OnlyTheFirstTextIsMemo",
                       "",
                       0,
                       0,
                       {{u"12/15", kRowTop, 50, 50},
                        {u"AMAZON", kRowTop, 200, 60},
                        {u"MKTP", kRowTop, 300, 40},
                        {u"45.10", kRowTop, 400, 50}},
                       {"Date", "Memo", "Amount"}},
        ArtificialCase{"MarksAreSkipped",
                       "",
                       0,
                       0,
                       {{u"*", kRowTop, 30, 5},
                        {u"12/15", kRowTop, 50, 50},
                        {u"^", kRowTop, 110, 5},
                        {u"AMAZON", kRowTop, 200, 60}},
                       {"Date", "Memo"}}),
    caseName<ArtificialCase>);

// Runs the three steps in the order they depend on each other. The row must be found before it can
// supply captions, and the captions must exist before cells can be linked to them.
TEST_F(ArtificialHeaderCaptions, CheckRowIsAdjustedUnderItsMadeUpHeader) {
    table.headerText = QStringLiteral("CHECKS PAID");
    TextElement* first = add(u"1021", 50, 40);
    add(u"01/05", 150, 50);
    add(u"150.00", 300, 60);

    int ifirst = 0;
    Line* row = findRow(first, ifirst);
    ASSERT_NE(row, nullptr);
    table.artificialHeader(*row);
    table.adjustLineToHeader(*row);

    EXPECT_EQ(valuesOf(table.header.texts), (QStringList{"Check", "Date", "Amount"}));
    EXPECT_EQ(valuesOf(row->texts), (QStringList{"1021", "01/05", "150.00"}));
    expectCellsUnderCaptions(*row);
}

// Captions normally take the left and width of their element. The text is 300 wide and the amount
// starts inside it at 260, so its caption is cut to 260 - 200 - 1 = 59 to keep the columns apart.
// With no header to go by, the captions stand 2 pixels above the row and are 1 high.
TEST_F(ArtificialHeaderCaptions, CaptionsStandAtTheirElements) {
    Line line;
    line.addText(add(u"12/15", 50, 50));
    // Starts inside the text before it on its row: the text's caption stops short of it.
    line.addText(add(u"AMAZON MARKETPLACE", 200, 300));
    line.addText(add(u"45.10", 260, 50));

    table.artificialHeader(line);

    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Memo", "Amount"}));
    const TextElement& date = *table.header.texts[0];
    const TextElement& memo = *table.header.texts[1];
    EXPECT_EQ(date.left, 50);
    EXPECT_EQ(date.width, 50);
    EXPECT_EQ(date.top, kRowTop - 2);
    EXPECT_EQ(date.height, 1);
    EXPECT_EQ(memo.left, 200);
    EXPECT_EQ(memo.width, 59);
    EXPECT_FALSE(onPage(page, &date));
}

// The text is 300 wide with nothing to its right that would limit it, so the caption is cut to
// 100.
TEST_F(ArtificialHeaderCaptions, CaptionIsAtMost100Wide) {
    Line line;
    line.addText(add(u"12/15", 50, 50));
    line.addText(add(u"AMAZON MARKETPLACE SEATTLE", 200, 300));

    table.artificialHeader(line);

    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Memo"}));
    EXPECT_EQ(table.header.texts[1]->width, 100);
}

// One caption for two elements is not enough, so the header is built anew. The old top of 100 is
// kept, where a header made from the row alone would stand at 128.
TEST_F(ArtificialHeaderCaptions, ReplacesAnIncompleteHeaderAtItsTop) {
    addHeader({{u"Description", 200, 150}});
    Line line;
    line.addText(add(u"12/15", 50, 50));
    line.addText(add(u"AMAZON", 400, 60));

    table.artificialHeader(line);

    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Memo"}));
    EXPECT_EQ(table.header.texts[0]->top, kHeaderTop);
}

// The two column elements are on the page but not in the header. They replace the caption that the
// amount would otherwise get, so both columns appear although the row has a value for only one.
// Position and width come from the known columns.
TEST_F(ArtificialHeaderCaptions, KnownMoneyColumnsBecomeDebitAndCredit) {
    TextElement* debit = add(u"Withdrawals", 400, 90, kHeaderTop);
    TextElement* credit = add(u"Deposits", 520, 80, kHeaderTop);
    table.debitColumn = debit;
    table.creditColumn = credit;
    Line line;
    line.addText(add(u"12/15", 50, 50));
    line.addText(add(u"45.10", 420, 50));

    table.artificialHeader(line);

    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Debit", "Credit"}));
    EXPECT_EQ(table.header.texts[1]->left, debit->left);
    EXPECT_EQ(table.header.texts[1]->width, debit->width);
    EXPECT_EQ(table.header.texts[2]->left, credit->left);
}

// Copies the pointers, so the comparison at the end shows that the same caption elements are still
// there and not new ones with equal text.
TEST_F(ArtificialHeaderCaptions, FoundHeaderIsKept) {
    addHeader(kDateDescriptionAmount);
    const std::vector<TextElement*> captions = table.header.texts;
    Line line;
    line.addText(add(u"1021", 50, 40));
    line.addText(add(u"01/05", 150, 50));

    table.artificialHeader(line);

    EXPECT_EQ(table.header.texts, captions);
    EXPECT_FALSE(table.isHeaderArtificial);
}

// ---------------------------------------------------------------------------------------------
// AddDateToHeader, AddAmountToHeader

TEST_F(AddToHeaderCaptions, DateCaptionGoesFirst) {
    addHeader({{u"Description", 200, 150}, {u"Amount", 500, 70}});
    Line line;
    line.addText(add(u"12/15", 50, 50));
    line.addText(add(u"AMAZON", 210, 60));
    line.addText(add(u"45.10", 510, 50));

    table.addDateToHeader(line);

    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Description", "Amount"}));
    const TextElement& date = *table.header.texts[0];
    EXPECT_EQ(date.left, 200);
    EXPECT_EQ(date.top, kHeaderTop);
    EXPECT_EQ(date.width, 50);
    EXPECT_EQ(date.height, kHeight);
    EXPECT_EQ(table.header.texts[1]->left, 210);
}

// The caption takes left and width from the row's last element, but top and height from the
// header, so that it stands in line with the others. The header has to grow with it: its right
// edge moves from 349 to 510 + 50 - 1 = 559.
TEST_F(AddToHeaderCaptions, AmountCaptionGoesLast) {
    addHeader({{u"Date", 50, 60}, {u"Description", 200, 150}});
    Line line;
    line.addText(add(u"12/15", 50, 50));
    line.addText(add(u"AMAZON", 210, 60));
    line.addText(add(u"45.10", 510, 50));

    table.addAmountToHeader(line);

    ASSERT_EQ(valuesOf(table.header.texts), (QStringList{"Date", "Description", "Amount"}));
    const TextElement& amount = *table.header.texts[2];
    EXPECT_EQ(amount.left, 510);
    EXPECT_EQ(amount.width, 50);
    EXPECT_EQ(amount.top, kHeaderTop);
    EXPECT_EQ(amount.height, kHeight);
    EXPECT_EQ(table.header.right, 559);
}

struct AddToHeaderCase {
    std::string name;
    // Rows that give neither method a reason to act. A single element is not enough, even if it is
    // a date or an amount.
    std::vector<Piece> row;
};

class AddToHeader : public RowTestWithParam<AddToHeaderCase> {};

// Both methods run on the same header in turn, so a caption wrongly added by either one shows up
// in the single comparison at the end. In "TextBetween" the first element is no date and the last
// is no amount.
TEST_P(AddToHeader, LeavesTheHeaderAloneWithoutADateFirstOrAnAmountLast) {
    addHeader({{u"Description", 200, 150}});
    Line line;
    for (const Piece& piece : GetParam().row)
        line.addText(add(piece));

    table.addDateToHeader(line);
    table.addAmountToHeader(line);

    EXPECT_EQ(valuesOf(table.header.texts), QStringList{"Description"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AddToHeader,
    testing::Values(AddToHeaderCase{"LoneDate", {{u"12/15", kRowTop, 50, 50}}},
                    AddToHeaderCase{"LoneAmount", {{u"45.10", kRowTop, 510, 50}}},
                    AddToHeaderCase{"TextBetween",
                                    {{u"AMAZON", kRowTop, 50, 60}, {u"MKTP", kRowTop, 510, 50}}}),
    caseName<AddToHeaderCase>);

} // namespace
