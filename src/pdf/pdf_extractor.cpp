#include "pdf_extractor.h"

#include "conversion_context.h"
#include "diagnostic_trace.h"
#include "page_read_ahead.h"
#include "post_parse.h"

#include <optional>
#include <utility>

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

// The raw pieces of one page as the page's elements; reading them as dates uses the context's
// date state.
std::unique_ptr<Page> toPage(ConversionContext& context, const RawPage& raw,
                             const QString& tracePrefix) {
    const bool tracing = DiagnosticTrace::isActive(context.trace);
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
    return page;
}

// Every page of the source. With more than one page and no trace, the engine reads ahead on a
// thread of its own while the pages read so far become elements here; a trace keeps the
// engine's lines before the elements'. A file that fails leaves the date state as it found it,
// as when no page had been worked on.
std::vector<std::unique_ptr<Page>> readPages(ConversionContext& context, PDFPageSource& source,
                                             const QString& tracePrefix) {
    if (DiagnosticTrace::isActive(context.trace) || source.pageCount() < 2) {
        std::vector<RawPage> raw;
        for (int number = 1; number <= source.pageCount(); ++number) {
            if (std::optional<RawPage> page = source.read(number))
                raw.push_back(std::move(*page));
        }
        return PDFExtractor::toPages(context, raw, tracePrefix);
    }
    const DateState before = context.dates;
    std::vector<std::unique_ptr<Page>> pages;
    pages.reserve(std::size_t(source.pageCount()));
    try {
        PageReadAhead ahead(source);
        while (const std::optional<RawPage> raw = ahead.next())
            pages.push_back(toPage(context, *raw, tracePrefix));
    } catch (...) {
        context.dates = before;
        throw;
    }
    return pages;
}

} // namespace

PDFExtractor::PDFExtractor(int pdfLibrary) : m_engine(PDFEngine::create(pdfLibrary)) {}

std::vector<std::unique_ptr<Page>> PDFExtractor::toPages(ConversionContext& context,
                                                         const std::vector<RawPage>& rawPages,
                                                         const QString& tracePrefix) {
    std::vector<std::unique_ptr<Page>> pages;
    pages.reserve(rawPages.size());
    for (const RawPage& raw : rawPages)
        pages.push_back(toPage(context, raw, tracePrefix));
    return pages;
}

std::vector<std::unique_ptr<Page>>
PDFExtractor::process(ConversionContext& context, const QString& fileName,
                      const PasswordCallback& askPassword) const {
    DiagnosticTrace::write(context.trace, QStringLiteral("parse"));
    const std::unique_ptr<PDFPageSource> source =
        m_engine->open(context.trace, fileName, askPassword);
    std::vector<std::unique_ptr<Page>> pages;
    if (source)
        pages = readPages(context, *source, m_engine->tracePrefix());
    DiagnosticTrace::write(context.trace, QStringLiteral("post parse"));
    postParse(context.trace, pages);
    return pages;
}

} // namespace kelvrik
