#include "pdf_extractor.h"

#include "conversion_context.h"
#include "diagnostic_trace.h"
#include "post_parse.h"

namespace kelvrik {

namespace {

// "<prefix><page>:<text>;(t:<top>;b:<bottom>;l:<left>;r:<right>;h:<height>;t:<type>)"
QString traceLine(const QString& prefix, int pageNumber, const TextElement& e) {
    return QStringLiteral("%1%2:%3;(t:%4;b:%5;l:%6;r:%7;h:%8;t:%9)")
        .arg(prefix)
        .arg(pageNumber)
        .arg(e.value())
        .arg(e.top)
        .arg(e.bottom())
        .arg(e.left)
        .arg(e.right())
        .arg(e.height)
        .arg(e.elementTypeAsString());
}

} // namespace

PDFExtractor::PDFExtractor(int pdfLibrary) : m_engine(PDFEngine::create(pdfLibrary)) {}

std::vector<std::unique_ptr<Page>> PDFExtractor::toPages(ConversionContext& context,
                                                         const std::vector<RawPage>& rawPages,
                                                         const QString& tracePrefix) {
    const bool tracing = DiagnosticTrace::isActive(context.trace);
    std::vector<std::unique_ptr<Page>> pages;
    pages.reserve(rawPages.size());
    for (const RawPage& raw : rawPages) {
        auto page = std::make_unique<Page>();
        page->number = raw.number;
        page->width = raw.width;
        page->height = raw.height;
        page->fileName = raw.fileName;
        page->chars.reserve(raw.chars.size());
        for (const RawPiece& piece : raw.chars) {
            auto element = std::make_unique<TextElement>(context.dates, piece.text, piece.top,
                                                         piece.left, piece.height, piece.width);
            element->originalRect = piece.originalRect;
            if (tracing)
                DiagnosticTrace::write(context.trace, traceLine(tracePrefix, raw.number, *element));
            page->chars.push_back(std::move(element));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::unique_ptr<Page>>
PDFExtractor::process(ConversionContext& context, const QString& fileName,
                      const PasswordCallback& askPassword) const {
    DiagnosticTrace::write(context.trace, QStringLiteral("parse"));
    std::vector<std::unique_ptr<Page>> pages = toPages(
        context, m_engine->parse(context.trace, fileName, askPassword), m_engine->tracePrefix());
    DiagnosticTrace::write(context.trace, QStringLiteral("post parse"));
    postParse(context.trace, pages);
    return pages;
}

} // namespace kelvrik
