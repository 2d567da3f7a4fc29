/*
 * Checks the three comparers that put text elements in order and sortElements, which uses them. A
 * table of box pairs gives the expected sign for a comparer, and the pair is tried both ways
 * round. The sort tests then arrange shuffled grids in reading order and column by column, and
 * check that equal elements keep their order. They also check that no element is lost when the
 * comparer contradicts itself. Comparers take pointers and return an int of which only the sign
 * counts.
 */
#include "element_comparers.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

using namespace kelvrik;

namespace {

using PdfTest::caseName;

struct ElementBox {
    const char16_t* value;
    int top;
    int left;
    int height;
    int width;
    int header; // 0 none; elements with the same non-zero number share a header caption
};

// Names the function to call, so that a table row can hold it as a plain value; comparerOf turns
// it into the pointer.
enum class Comparer { Char, StrictLeft, Column };

struct CompareCase {
    const char* name;
    Comparer comparer;
    ElementBox a;
    ElementBox b;
    int sign; // of comparer(a, b)
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

// The column rows need the numbers. Boxes at left 100 and 110, both 50 wide, overlap sideways:
// with tops 200 and 100 the top decides, with 105 and 100 the rows are too close and the left edge
// decides. Under a shared header, rows 100 to 109 and a box starting at 109 only touch, so the
// higher comes first; at a height of 20 they overlap the box at 110 and the left edge decides.
// With the same left edge, one pixel between the tops still counts as equal.
const CompareCase kCompareCases[] = {
    {"CharHigherFirst",
     Comparer::Char,
     {u"A", 100, 500, 20, 10, 0},
     {u"B", 110, 10, 20, 10, 0},
     -1},
    {"CharSameTopLeftFirst",
     Comparer::Char,
     {u"A", 100, 50, 20, 10, 0},
     {u"B", 100, 10, 20, 10, 0},
     1},
    {"CharSamePlace", Comparer::Char, {u"A", 100, 50, 20, 10, 0}, {u"B", 100, 50, 9, 9, 0}, 0},
    {"StrictLeftIgnoresTop",
     Comparer::StrictLeft,
     {u"A", 900, 10, 20, 10, 0},
     {u"B", 100, 50, 20, 10, 0},
     -1},
    {"StrictLeftSameLeft",
     Comparer::StrictLeft,
     {u"A", 900, 10, 20, 10, 0},
     {u"B", 100, 10, 20, 10, 0},
     0},
    {"ColumnSameTextAndPlace",
     Comparer::Column,
     {u"A", 100, 50, 20, 10, 0},
     {u"A", 100, 50, 30, 40, 0},
     0},
    {"ColumnSameHeaderOverlappingRowsByLeft",
     Comparer::Column,
     {u"A", 100, 50, 20, 10, 1},
     {u"B", 110, 10, 20, 10, 1},
     1},
    {"ColumnSameHeaderByRow",
     Comparer::Column,
     {u"A", 100, 50, 10, 10, 1},
     {u"B", 200, 10, 10, 10, 1},
     -1},
    {"ColumnSameHeaderTouchingRowsByRow",
     Comparer::Column,
     {u"A", 100, 50, 10, 10, 1},
     {u"B", 109, 10, 10, 10, 1},
     -1},
    {"ColumnOtherHeadersByLeft",
     Comparer::Column,
     {u"A", 100, 50, 20, 10, 1},
     {u"B", 110, 10, 20, 10, 2},
     1},
    {"ColumnSideBySideByLeft",
     Comparer::Column,
     {u"A", 500, 10, 20, 50, 0},
     {u"B", 100, 100, 20, 50, 0},
     -1},
    {"ColumnStackedByTop",
     Comparer::Column,
     {u"A", 200, 100, 20, 50, 0},
     {u"B", 100, 110, 20, 50, 0},
     1},
    {"ColumnOverlapButCloseRowsByLeft",
     Comparer::Column,
     {u"A", 105, 100, 20, 50, 0},
     {u"B", 100, 110, 20, 50, 0},
     -1},
    {"ColumnSameLeftByTop",
     Comparer::Column,
     {u"A", 100, 10, 20, 50, 0},
     {u"B", 105, 10, 20, 50, 0},
     -1},
    {"ColumnSameLeftOnePixelApart",
     Comparer::Column,
     {u"A", 101, 10, 20, 50, 0},
     {u"B", 100, 10, 20, 50, 0},
     0},
};

// Brings any result to -1, 0 or 1, since the size of a comparer's result means nothing.
int sign(int value) {
    return (value > 0) - (value < 0);
}

ElementComparer comparerOf(Comparer comparer) {
    switch (comparer) {
    case Comparer::Char:
        return textElementCharComparer;
    case Comparer::StrictLeft:
        return textElementStrictLeftComparer;
    case Comparer::Column:
        // Leaves the switch for the return below it, so the function returns a comparer on every
        // path.
        break;
    }
    return textElementColumnComparer;
}

class Compare : public PdfTest::RegionalStateWithParam<CompareCase> {};

TEST_P(Compare, OrdersThePairBothWays) {
    const CompareCase& c = GetParam();
    // The elements hold plain pointers to these two, so the array has to live as long as they do.
    TextElement headers[] = {TextElement(m_context.dates, QStringLiteral("H1")),
                             TextElement(m_context.dates, QStringLiteral("H2"))};
    // Header numbers count from 1: number 1 points to headers[0], and 0 gives no header. A number
    // above 2 would point past the array.
    const auto make = [this, &headers](const ElementBox& s) {
        TextElement e(m_context.dates, PdfTest::text(s.value), s.top, s.left, s.height, s.width);
        e.headerElement = s.header ? &headers[s.header - 1] : nullptr;
        return e;
    };
    const TextElement a = make(c.a);
    const TextElement b = make(c.b);
    const ElementComparer comparer = comparerOf(c.comparer);
    EXPECT_EQ(sign(comparer(&a, &b)), c.sign);
    // Swapping the arguments must flip the sign, and 0 must stay 0; a sort relies on that.
    EXPECT_EQ(sign(comparer(&b, &a)), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Compare, testing::ValuesIn(kCompareCases), caseName<CompareCase>);

TEST(CompareMissing, MissingOrSameElementsAreEqual) {
    DateState dates;
    const TextElement e(dates, QStringLiteral("A"), 1, 2, 3, 4);
    for (const ElementComparer comparer :
         {textElementCharComparer, textElementStrictLeftComparer, textElementColumnComparer}) {
        // A missing element counts as equal and must not be read.
        EXPECT_EQ(comparer(nullptr, &e), 0);
        EXPECT_EQ(comparer(&e, nullptr), 0);
        EXPECT_EQ(comparer(&e, &e), 0);
    }
}

TEST(CompareFarApart, ExtremeCoordinatesDoNotOverflow) {
    DateState dates;
    const TextElement low(dates, QStringLiteral("A"), std::numeric_limits<int>::min(), 0, 1, 1);
    const TextElement high(dates, QStringLiteral("B"), std::numeric_limits<int>::max(), 0, 1, 1);
    // The tops lie further apart than an int can hold: subtracting them would overflow, and a
    // wrapped result would be 1, the wrong sign.
    EXPECT_LT(textElementCharComparer(&low, &high), 0);
    EXPECT_GT(textElementCharComparer(&high, &low), 0);
}

// ---------------------------------------------------------------------------------------------
// Sorting

std::vector<std::unique_ptr<TextElement>> shuffledGrid(DateState& dates, unsigned seed) {
    std::vector<std::unique_ptr<TextElement>> elements;
    for (int row = 0; row < 7; ++row) {
        // The value names the place, "row.column". Rows are 30 apart and 20 tall, columns 100
        // apart and 80 wide, so no two boxes overlap and the expected order is beyond doubt.
        for (int column = 0; column < 5; ++column)
            elements.push_back(
                std::make_unique<TextElement>(dates, QStringLiteral("%1.%2").arg(row).arg(column),
                                              row * 30, column * 100, 20, 80));
    }
    // A fixed seed makes a failing order repeatable with the same standard library.
    std::shuffle(elements.begin(), elements.end(), std::mt19937(seed));
    return elements;
}

TEST(SortElements, CharOrderIsReadingOrder) {
    DateState dates;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::vector<std::unique_ptr<TextElement>> elements = shuffledGrid(dates, seed);
        sortElements(elements, textElementCharComparer);
        // Five columns to a row: index 7 has to be row 1, column 2.
        for (std::size_t i = 0; i < elements.size(); ++i)
            EXPECT_EQ(elements[i]->value(), QStringLiteral("%1.%2").arg(i / 5).arg(i % 5))
                << "seed " << seed;
    }
}

TEST(SortElements, ColumnOrderReadsColumnByColumn) {
    DateState dates;
    std::vector<std::unique_ptr<TextElement>> elements = shuffledGrid(dates, 7);
    sortElements(elements, textElementColumnComparer);
    // Seven rows to a column, so quotient and remainder change places: index 8 has to be row 1,
    // column 1.
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(elements[i]->value(), QStringLiteral("%1.%2").arg(i % 7).arg(i / 7));
}

TEST(SortElements, EqualElementsKeepTheirOrder) {
    DateState dates;
    std::vector<TextElement> storage;
    // Tops fall as the number rises. A sort that looked at the top would turn 0 3 6 into 6 3 0, so
    // the expected order shows that ties keep their input order.
    for (int i = 0; i < 9; ++i)
        storage.emplace_back(dates, QString::number(i), 100 - i, (i % 3) * 10, 20, 5);
    std::vector<TextElement*> elements;
    // Pointers are taken only once storage is full: growing the vector could move its elements.
    for (TextElement& e : storage)
        elements.push_back(&e);
    sortElements(elements, textElementStrictLeftComparer);
    QStringList order;
    for (const TextElement* e : elements)
        order.append(e->value());
    EXPECT_EQ(order.join(u' '), QStringLiteral("0 3 6 1 4 7 2 5 8"));
}

// A staircase of tall and short elements makes the column comparer cyclic; the sort must still
// end with every element present once.
TEST(SortElements, InconsistentComparerKeepsEveryElement) {
    DateState dates;
    std::vector<std::unique_ptr<TextElement>> elements;
    for (int i = 0; i < 200; ++i) {
        const int height = i % 3 == 0 ? 90 : 10;
        elements.push_back(std::make_unique<TextElement>(dates, QString::number(i), (i * 37) % 150,
                                                         (i * 53) % 120, height, 40));
    }
    // The sort moves the owning pointers, not the elements, so the addresses identify the elements
    // before and after.
    std::vector<const TextElement*> before;
    for (const auto& e : elements)
        before.push_back(e.get());
    std::mt19937 random(11);
    // Where a contradictory order ends depends on where it starts, so several starting orders are
    // tried.
    for (int round = 0; round < 20; ++round) {
        std::shuffle(elements.begin(), elements.end(), random);
        sortElements(elements, textElementColumnComparer);
        std::vector<const TextElement*> after;
        for (const auto& e : elements)
            after.push_back(e.get());
        // The order itself is not defined here. Both lists are sorted by address to compare only
        // what they hold; a lost element or one held twice makes them differ.
        std::sort(after.begin(), after.end());
        std::vector<const TextElement*> expected = before;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(after, expected);
    }
}

TEST(SortElements, EmptyAndSingleListsStay) {
    std::vector<TextElement*> empty;
    sortElements(empty, textElementCharComparer);
    EXPECT_TRUE(empty.empty());
    DateState dates;
    TextElement only(dates, QStringLiteral("A"));
    std::vector<TextElement*> single{&only};
    sortElements(single, textElementColumnComparer);
    EXPECT_EQ(single, std::vector<TextElement*>{&only});
}

} // namespace
