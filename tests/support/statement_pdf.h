#pragma once

#include "mini_pdf.h"

#include <QByteArray>

// The page content of a checking statement the tests share: a title, "Beginning Balance 100.00",
// "Ending Balance <ending>", a Date / Description / Amount table with "03/02 Payroll ACME
// 1,500.00" and "03/05 Corner Grocer -54.10" (dates without a year). With `deposits`, a summary
// of "Deposits <deposits>" and "Withdrawals 54.10" stands beside the balances. The last amount
// stands at `lastAmountX` points (beyond the page's right edge at 612 or more).
namespace StatementPdf {

inline QByteArray checkingContent(const char* ending, const char* deposits = nullptr,
                                  double lastAmountX = 430) {
    QByteArray content = MiniPdf::text(50, 750, "Checking account statement", 9);
    content +=
        MiniPdf::text(50, 735, "Beginning Balance", 9) + MiniPdf::text(200, 735, "100.00", 9);
    content += MiniPdf::text(50, 721, "Ending Balance", 9) + MiniPdf::text(200, 721, ending, 9);
    if (deposits) {
        content += MiniPdf::text(300, 735, "Deposits", 9) + MiniPdf::text(400, 735, deposits, 9);
        content += MiniPdf::text(300, 721, "Withdrawals", 9) + MiniPdf::text(400, 721, "54.10", 9);
    }
    content += MiniPdf::text(50, 700, "DATE", 9) + MiniPdf::text(110, 700, "DESCRIPTION", 9) +
               MiniPdf::text(430, 700, "AMOUNT", 9);
    content += MiniPdf::text(50, 685, "03/02", 9) + MiniPdf::text(110, 685, "Payroll ACME", 9) +
               MiniPdf::text(430, 685, "1,500.00", 9);
    content += MiniPdf::text(50, 671, "03/05", 9) + MiniPdf::text(110, 671, "Corner Grocer", 9) +
               MiniPdf::text(lastAmountX, 671, "-54.10", 9);
    return content;
}

inline QByteArray checking(const char* ending, const char* deposits = nullptr,
                           double lastAmountX = 430) {
    return MiniPdf::document(checkingContent(ending, deposits, lastAmountX));
}

} // namespace StatementPdf
