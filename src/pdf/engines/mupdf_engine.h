#pragma once

#include "pdf_engine.h"

#include <memory>

namespace kelvrik {

class PageRenderer;

// Reads text with MuPDF: every structured-text line is a run, split where its characters leave
// a wide gap.
class MuPDFEngine : public PDFEngine {
public:
    std::unique_ptr<PDFPageSource> open(const DiagnosticTrace::Sink& trace, const QString& fileName,
                                        const PasswordCallback& askPassword) override;
    QString tracePrefix() const override { return QStringLiteral("character: p. "); }
};

// Opens a file for drawing its pages with MuPDF (see PageRenderer::open).
std::unique_ptr<PageRenderer> openMuPDFPageRenderer(const QString& fileName,
                                                    const PasswordCallback& askPassword);

} // namespace kelvrik
