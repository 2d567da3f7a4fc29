#pragma once

#include "pdf_engine.h"

#include <QString>

#include <memory>

namespace kelvrik {

class PageRenderer;

// The Poppler engine, for reading and for drawing. The program loads it as the kelvrik-poppler
// module when a file is first read or drawn with Poppler; tests and tools link it in.
struct PopplerModule {
    std::unique_ptr<PDFEngine> (*createEngine)();
    std::unique_ptr<PageRenderer> (*openRenderer)(const QString& fileName,
                                                  const PasswordCallback& askPassword);
};

// The Poppler functions of this program; nullptr when the module cannot be loaded (the reason
// went to stderr).
const PopplerModule* popplerModule();

// The table the Poppler code fills in (poppler_engine.cpp).
const PopplerModule& popplerFunctions();

} // namespace kelvrik
