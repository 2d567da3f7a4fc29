#pragma once

#include "pdf_engine.h"

// Reads text with Poppler: the words of a page, joined into phrases along their lines, are the
// text blocks.
class PopplerEngine : public PDFEngine {
public:
    std::vector<RawPage> parse(const QString& fileName,
                               const PasswordCallback& askPassword) override;
    QString tracePrefix() const override { return QStringLiteral("extract: p. "); }
};
