#pragma once

#include "complete_table.h"
#include "page.h"
#include "source_box.h"
#include "statement_check.h"

#include <QList>

#include <memory>
#include <vector>

namespace kelvrik {

class ParsedTransaction;

// What the reader used on a statement's pages besides the rows' own cells, to be drawn over the
// pages: the tables' column captions, the balances and totals the check compared, and the
// amounts standing in a table's amount column that no row took (the likely misses).
struct StatementMarks {
    // Each page's size in the reader's pixels, in page order.
    struct PageSize {
        int width = 0;
        int height = 0;
    };
    std::vector<PageSize> pageSizes;
    std::vector<PageBox> captions;
    std::vector<PageBox> checkFigures;
    std::vector<PageBox> likelyMisses;
};

namespace StatementMarking {

StatementMarks mark(const std::vector<std::unique_ptr<Page>>& pages,
                    const std::vector<std::unique_ptr<CompleteTable>>& tables,
                    const StatementCheck::PrintedBalances& printed,
                    const QList<ParsedTransaction*>& rows);

// The amounts of the page that stand in a money column (under the rows' amounts, or under a
// caption of money in or out), between the page's first and last row's amount, and that no row
// and no printed figure took.
std::vector<PageBox> likelyMisses(const Page& page, const QList<ParsedTransaction*>& rows,
                                  const std::vector<PageBox>& figures,
                                  const std::vector<PageBox>& moneyCaptions = {});

} // namespace StatementMarking

} // namespace kelvrik
