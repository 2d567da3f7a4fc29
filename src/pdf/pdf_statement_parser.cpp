/*
 * Ties the page extraction to the walk: parse() builds an extractor for this one call and passes
 * its pages to run(); a read that throws leaves `transactions` untouched.
 */
#include "pdf_statement_parser.h"

#include "parsed_transaction.h"
#include "pdf_extractor.h"

namespace kelvrik {

PDFStatementParser::PDFStatementParser(ConversionContext& context, int pdfLibrary)
    : m_context(context), m_pdfLibrary(pdfLibrary) {}

PDFStatementParser::~PDFStatementParser() = default;

bool PDFStatementParser::parse(const QString& fileName, QList<ParsedTransaction*>& transactions,
                               const PasswordCallback& askPassword,
                               const ProgressCallback& progress) {
    std::vector<std::unique_ptr<Page>> pages =
        PDFExtractor(m_pdfLibrary).process(m_context, fileName, askPassword);
    // The callback defaults to an empty std::function, which would throw if called.
    if (progress)
        progress(1, QStringLiteral("extract"));
    run(pages, transactions);
    return true;
}

} // namespace kelvrik
