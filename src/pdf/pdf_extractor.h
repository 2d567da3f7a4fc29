#pragma once

#include "page.h"
#include "pdf_engine.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvrik {

class ConversionContext;

// From a PDF file to pages of positioned elements: the chosen engine reads the raw pieces of
// every page, and the post-pass groups them into lines and joins them into words and phrases.
class PDFExtractor {
public:
    // `pdfLibrary` is an index of PDFEngine::libraryNames().
    explicit PDFExtractor(int pdfLibrary);

    // The pages of `fileName` with their elements, read with the date state of `context` and
    // traced into its sink; no pages when the file does not exist. Throws PDFReadError when the
    // file cannot be read.
    std::vector<std::unique_ptr<Page>> process(ConversionContext& context, const QString& fileName,
                                               const PasswordCallback& askPassword) const;

    // The raw pieces of the engine as pages whose `chars` hold them (no lines, no texts yet).
    static std::vector<std::unique_ptr<Page>> toPages(ConversionContext& context,
                                                      const std::vector<RawPage>& rawPages,
                                                      const QString& tracePrefix);

private:
    std::unique_ptr<PDFEngine> m_engine;
};

} // namespace kelvrik
