#include "pdf_statement_parser.h"

#include "parsed_transaction.h"
#include "pdf_extractor.h"

PDFStatementParser::PDFStatementParser(int pdfLibrary) : m_pdfLibrary(pdfLibrary) {}

PDFStatementParser::~PDFStatementParser() = default;

bool PDFStatementParser::parse(const QString& fileName, QList<ParsedTransaction*>& transactions,
                               const PasswordCallback& askPassword,
                               const ProgressCallback& progress) {
    std::vector<std::unique_ptr<Page>> pages =
        PDFExtractor(m_pdfLibrary).process(fileName, askPassword);
    if (progress)
        progress(1, QStringLiteral("extract"));
    run(pages, transactions);
    return true;
}
