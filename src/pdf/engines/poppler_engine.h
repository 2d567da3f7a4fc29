#pragma once

#include "pdf_engine.h"

#include <memory>

namespace kelvrik {

class PageRenderer;

// Reads text with Poppler: the words of a page, joined into phrases along their lines, are the
// text blocks.
class PopplerEngine : public PDFEngine {
public:
    std::unique_ptr<PDFPageSource> open(const DiagnosticTrace::Sink& trace, const QString& fileName,
                                        const PasswordCallback& askPassword) override;
    QString tracePrefix() const override { return QStringLiteral("extract: p. "); }
};

// Opens a file for drawing its pages with Poppler (see PageRenderer::open).
std::unique_ptr<PageRenderer> openPopplerPageRenderer(const QString& fileName,
                                                      const PasswordCallback& askPassword);

} // namespace kelvrik
