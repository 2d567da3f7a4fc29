#include "conversion_context.h"
#include "page.h"
#include "parsed_transaction.h"
#include "pdf_statement_parser.h"
#include "regional.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kelvrik;

namespace {

// Words the statement reader reacts to, so that short inputs reach its rules.
const QStringList kWords{
    QStringLiteral("DATE"),
    QStringLiteral("DESCRIPTION"),
    QStringLiteral("AMOUNT"),
    QStringLiteral("BALANCE"),
    QStringLiteral("DEPOSITS"),
    QStringLiteral("WITHDRAWALS"),
    QStringLiteral("CHECKS PAID"),
    QStringLiteral("CHECK"),
    QStringLiteral("TOTAL"),
    QStringLiteral("MONEY"),
    QStringLiteral("OUT"),
    QStringLiteral("IN"),
    QStringLiteral("03/15"),
    QStringLiteral("12/31/2019"),
    QStringLiteral("JAN"),
    QStringLiteral("15"),
    QStringLiteral("2018"),
    QStringLiteral("12.50"),
    QStringLiteral("-"),
    QStringLiteral("CR"),
    QStringLiteral("through"),
    QStringLiteral("Transaction"),
    QStringLiteral("details"),
    QStringLiteral("POST"),
    QStringLiteral("Credit Card"),
    QStringLiteral("1021"),
    QStringLiteral("1,234.56"),
    QStringLiteral("PAYMENT DUE DATE"),
    QStringLiteral("Summary of checks written"),
    QStringLiteral("https://bank"),
    QStringLiteral("DEBIT"),
    QStringLiteral("CREDIT"),
};

// Reads the input as elements of a few pages: each element takes 6 bytes (word or text,
// top, left, height, width, page break).
std::vector<std::unique_ptr<Page>> pagesFrom(DateState& dates, const std::uint8_t* data,
                                             std::size_t size) {
    std::vector<std::unique_ptr<Page>> pages;
    auto newPage = [&pages] {
        pages.push_back(std::make_unique<Page>());
        Page& page = *pages.back();
        page.number = int(pages.size());
        page.width = 2550;
        page.height = 3300;
    };
    newPage();
    for (std::size_t i = 0; i + 6 <= size && pages.size() <= 4; i += 6) {
        const std::uint8_t* e = data + i;
        const QString text = e[0] < 200 ? kWords[e[0] % kWords.size()]
                                        : QString::fromLatin1(reinterpret_cast<const char*>(e), 3);
        auto element = std::make_unique<TextElement>(dates, text, e[1] * 13, e[2] * 10,
                                                     1 + e[3] % 60, 1 + e[4] * 2);
        pages.back()->texts.push_back(std::move(element));
        if (e[5] == 0xFF)
            newPage();
    }
    return pages;
}

} // namespace

// The statement reader on pages of arbitrary elements: it must neither crash nor hang. Each input
// is read in a conversion context of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool init = [] {
        Regional::setCurrent(Regional::usEnglish());
        return true;
    }();
    (void)init;
    ConversionContext context;
    std::vector<std::unique_ptr<Page>> pages = pagesFrom(context.dates, data, size);
    QList<ParsedTransaction*> transactions;
    PDFStatementParser(context).run(pages, transactions);
    return 0;
}
