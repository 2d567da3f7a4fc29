// The amounts a statement's table holds that no row took: the likely misses drawn in red.

#include "parsed_account.h"
#include "parsed_transaction.h"
#include "statement_marks.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace kelvrik;

// GoogleTest finds a printer in the namespace of the type it prints.
namespace kelvrik {

void PrintTo(const PageBox& box, std::ostream* os) {
    *os << "p" << box.page << " " << box.left << "," << box.top << " " << box.width << "x"
        << box.height;
}

} // namespace kelvrik

namespace {

class LikelyMisses : public PdfTest::RegionalState {};

// Two rows read at 1000 and 1100 with their amounts in the column at 1800, a deposits caption at
// 1480 (and one on another page above the balance column); around them, texts of every kind the
// page may hold.
TEST_F(LikelyMisses, AreTheUnreadAmountsOfTheRowsAmountColumn) {
    Page page;
    page.number = 2;
    struct Placed {
        const char16_t* text;
        int top;
        int left;
        bool miss;
    };
    const Placed texts[] = {
        {u"1,500.00", 1000, 1800, false}, // the first row's amount
        {u"54.10", 1100, 1800, false},    // the second row's amount
        {u"99.99", 1050, 1830, true},     // between them, in their column, unread
        {u"2,000.00", 1050, 2200, false}, // the balance column beside
        {u"12.00", 500, 1800, false},     // above the table
        {u"45.00", 1080, 1800, false},    // a printed total the check used
        {u"Page 2", 1060, 1800, false},   // no amount
        {u"-7.25", 1110, 1790, true},     // on the last row's line, unread
        {u"167.00", 1070, 1500, true},    // under the deposits caption, no row there read
    };
    for (const Placed& t : texts)
        addText(page, PdfTest::text(t.text), t.top, t.left, 40, 180);

    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    QList<ParsedTransaction*> rows;
    for (const int top : {1000, 1100}) {
        rows.append(ParsedTransaction::create(account));
        rows.back()->addSourceBox({{2, top, 1800, 180, 40}, SourceBox::Part::Amount});
        rows.back()->addSourceBox({{2, top, 400, 500, 40}, SourceBox::Part::Description});
    }
    // A row of another page does not make this page's column.
    rows.append(ParsedTransaction::create(account));
    rows.back()->addSourceBox({{1, 300, 100, 180, 40}, SourceBox::Part::Amount});

    const std::vector<PageBox> misses = StatementMarking::likelyMisses(
        page, rows, {{2, 1080, 1800, 180, 40}}, {{2, 900, 1480, 200, 40}, {1, 900, 2200, 200, 40}});
    std::vector<PageBox> expected;
    for (const Placed& t : texts) {
        if (t.miss)
            expected.push_back({2, t.top, t.left, 180, 40});
    }
    EXPECT_EQ(misses, expected);
}

TEST_F(LikelyMisses, NeedRowsWithAmountsOnThePage) {
    Page page;
    page.number = 1;
    addText(page, QStringLiteral("10.00"), 1000, 1800, 40, 180);
    EXPECT_TRUE(StatementMarking::likelyMisses(page, {}, {}).empty());
}

} // namespace
