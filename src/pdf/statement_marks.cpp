/*
 * Gathers the places on a statement's pages that the reader used or may have missed, as boxes to
 * draw over them. Captions, balances and totals are collected first, because the search for misses
 * needs them: a figure the check already used must not be reported. The search then runs page by
 * page, using the boxes the finished transactions kept, so the rows must have been written before
 * this runs.
 */
#include "statement_marks.h"

#include "parsed_transaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvrik {

namespace {

PageBox boxOf(const TextElement& e, int page) {
    return {page, e.top, e.left, e.width, e.height};
}

bool sameBox(const PageBox& a, const TextElement& e) {
    // Pages are not compared, so the caller has to pass boxes of the element's own page, as
    // likelyMisses does by filtering first.
    return a.top == e.top && a.left == e.left;
}

bool overlapsHorizontally(const PageBox& a, const TextElement& e) {
    // Touching edges do not count: a box at left 100 with width 50 ends at 150 and does not
    // overlap a text starting at 150.
    return e.left < a.left + a.width && a.left < e.left + e.width;
}

// An amount with its decimals: "1,234.56", "-12,50", "(40.00)", "$5.00 CR".
bool readsAsMoney(const TextElement& e) {
    // The lookahead refuses a third digit, so "1,234" is no money while "1,234.56" matches at
    // "4.56".
    static const QRegularExpression money(QStringLiteral(R"(\d[.,]\d{2}(?!\d))"));
    return !e.isDate() && e.isAmount() && money.match(e.value()).hasMatch();
}

} // namespace

std::vector<PageBox> StatementMarking::likelyMisses(const Page& page,
                                                    const QList<ParsedTransaction*>& rows,
                                                    const std::vector<PageBox>& figures,
                                                    const std::vector<PageBox>& moneyCaptions) {
    std::vector<PageBox> used;
    std::vector<PageBox> amountColumns;
    for (const ParsedTransaction* t : rows) {
        for (const SourceBox& source : t->sourceBoxes()) {
            if (source.box.page != page.number)
                continue;
            used.push_back(source.box);
            if (source.part == SourceBox::Part::Amount)
                amountColumns.push_back(source.box);
        }
    }
    for (const PageBox& figure : figures) {
        if (figure.page == page.number)
            used.push_back(figure);
    }
    // Without a row amount on the page there is no vertical range to search, so the money captions
    // alone report nothing.
    if (amountColumns.empty())
        return {};
    const auto [first, last] =
        std::minmax_element(amountColumns.begin(), amountColumns.end(),
                            [](const PageBox& a, const PageBox& b) { return a.top < b.top; });
    const int top = first->top;
    // The range reaches to the lower edge of the lowest amount, and a text whose top lies exactly
    // on it still counts.
    const int bottom = last->top + last->height;
    // Running balances normally stay out of the result, since readCell keeps no box for them and
    // their caption is not a money caption.
    std::vector<PageBox> columns = amountColumns;
    for (const PageBox& caption : moneyCaptions) {
        if (caption.page == page.number)
            columns.push_back(caption);
    }
    std::vector<PageBox> misses;
    for (const std::unique_ptr<TextElement>& e : page.texts) {
        if (e->top < top || e->top > bottom || !readsAsMoney(*e))
            continue;
        if (std::any_of(used.begin(), used.end(), [&](const PageBox& b) { return sameBox(b, *e); }))
            continue;
        if (std::any_of(columns.begin(), columns.end(),
                        [&](const PageBox& b) { return overlapsHorizontally(b, *e); }))
            misses.push_back(boxOf(*e, page.number));
    }
    return misses;
}

StatementMarks StatementMarking::mark(const std::vector<std::unique_ptr<Page>>& pages,
                                      const std::vector<std::unique_ptr<CompleteTable>>& tables,
                                      const StatementCheck::PrintedBalances& printed,
                                      const QList<ParsedTransaction*>& rows) {
    StatementMarks marks;
    std::vector<PageBox> moneyCaptions;
    for (const std::unique_ptr<Page>& page : pages)
        marks.pageSizes.push_back({page->width, page->height});
    for (const std::unique_ptr<CompleteTable>& table : tables) {
        for (const TextElement* caption : table->header.texts) {
            // Made-up captions and captions without a page or width have no place that could be
            // drawn.
            if (!caption || caption->isArtificial() || caption->page <= 0 || caption->width <= 0)
                continue;
            marks.captions.push_back(boxOf(*caption, caption->page));
            const int code = CompleteTable::headerTextMap(caption->value());
            if (code == CompleteTable::kMoneyInColumn || code == CompleteTable::kMoneyOutColumn ||
                code == CompleteTable::kAmountColumn)
                moneyCaptions.push_back(boxOf(*caption, caption->page));
        }
    }
    for (const auto& balance : {printed.opening, printed.closing}) {
        if (balance)
            marks.checkFigures.insert(marks.checkFigures.end(), balance->boxes.begin(),
                                      balance->boxes.end());
    }
    for (const StatementCheck::PrintedTotal& total : printed.totals)
        marks.checkFigures.insert(marks.checkFigures.end(), total.boxes.begin(), total.boxes.end());
    // The figures must be complete by now, or printed totals inside a money column would come out
    // as misses.
    for (const std::unique_ptr<Page>& page : pages) {
        std::vector<PageBox> misses = likelyMisses(*page, rows, marks.checkFigures, moneyCaptions);
        marks.likelyMisses.insert(marks.likelyMisses.end(), misses.begin(), misses.end());
    }
    return marks;
}

} // namespace kelvrik
