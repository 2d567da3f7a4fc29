/*
 * Turns a library choice into a text engine and drives that engine over a whole file. create()
 * picks the engine; parse() then calls its open() and reads the pages in order. Failures travel as
 * PDFReadError, and a missing Poppler module shows up that way when a file is opened, not when the
 * engine is created.
 */
#include "pdf_engine.h"

#include "mupdf_engine.h"
#include "poppler_module.h"

#include <utility>

namespace kelvrik {

namespace {

const char* messageOf(PDFReadError::Kind kind) {
    switch (kind) {
    case PDFReadError::Kind::CannotOpen:
        return "The file cannot be opened as a PDF document";
    case PDFReadError::Kind::PasswordRequired:
        return "The PDF document is protected by a password";
    case PDFReadError::Kind::WrongPassword:
        return "The password of the PDF document is wrong";
    case PDFReadError::Kind::Damaged:
        return "The PDF document is damaged";
    case PDFReadError::Kind::EngineMissing:
        return "The PDF engine cannot be loaded";
    }
    // Reached for a value outside the enumerators, so the exception still gets a message.
    return "The PDF document cannot be read";
}

// Stands in for an engine whose module is missing: every file fails to read, with a reason.
class MissingEngine : public PDFEngine {
public:
    std::unique_ptr<PDFPageSource> open(const DiagnosticTrace::Sink&, const QString&,
                                        const PasswordCallback&) override {
        throw PDFReadError(PDFReadError::Kind::EngineMissing);
    }
    QString tracePrefix() const override { return QStringLiteral("extract: p. "); }
};

} // namespace

PDFReadError::PDFReadError(Kind kind) : std::runtime_error(messageOf(kind)), m_kind(kind) {}

std::vector<RawPage> PDFEngine::parse(const DiagnosticTrace::Sink& trace, const QString& fileName,
                                      const PasswordCallback& askPassword) {
    const std::unique_ptr<PDFPageSource> source = open(trace, fileName, askPassword);
    std::vector<RawPage> pages;
    // A null source, which open() returns for a file that does not exist, gives an empty result.
    for (int number = 1; source && number <= source->pageCount(); ++number) {
        // A page without a result leaves no gap in the vector, so an index need not match a page
        // number. An exception here discards the pages already read.
        if (std::optional<RawPage> page = source->read(number))
            pages.push_back(std::move(*page));
    }
    return pages;
}

std::unique_ptr<PDFEngine> PDFEngine::create(int pdfLibrary) {
    if (pdfLibrary == mupdfIndex())
        return std::make_unique<MuPDFEngine>();
    if (const PopplerModule* poppler = popplerModule())
        return poppler->createEngine();
    return std::make_unique<MissingEngine>();
}

QStringList PDFEngine::libraryNames() {
    // The position of MuPDF must stay equal to mupdfIndex().
    return {QStringLiteral("Poppler"), QStringLiteral("MuPDF")};
}

int PDFEngine::mupdfIndex() {
    return 1;
}

} // namespace kelvrik
