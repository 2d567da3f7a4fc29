#pragma once

#include "pdf_engine.h"

// Reads text with MuPDF: every structured-text line is a run, split where its characters leave
// a wide gap.
class MuPDFEngine : public PDFEngine {
public:
    std::vector<RawPage> parse(const QString& fileName,
                               const PasswordCallback& askPassword) override;
    QString tracePrefix() const override { return QStringLiteral("character: p. "); }
};
