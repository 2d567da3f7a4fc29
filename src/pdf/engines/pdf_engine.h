#pragma once

#include "diagnostic_trace.h"
#include "raw_page.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvrik {

// Asks the user for the password of an encrypted file; std::nullopt when the prompt was
// cancelled. A reader asks at most once per file.
using PasswordCallback = std::function<std::optional<QString>()>;

// A PDF file that could not be read. The message is plain and fit for the user; what the engine
// itself said goes to the diagnostic trace only.
class PDFReadError : public std::runtime_error {
public:
    enum class Kind { CannotOpen, PasswordRequired, WrongPassword, Damaged, EngineMissing };

    explicit PDFReadError(Kind kind);

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

// The pages of an opened file, read one at a time in order. A source is used by one thread at
// a time; it may be opened on one thread and read on another.
class PDFPageSource {
public:
    virtual ~PDFPageSource() = default;

    virtual int pageCount() const = 0;
    // Page `number` (from 1) with its raw pieces, or nothing when the engine has no page there.
    // The first page carries the file's name. Throws PDFReadError when the page cannot be read.
    virtual std::optional<RawPage> read(int number) = 0;
};

// Reads the positioned text of a PDF file, page by page, with one of the linked text engines.
class PDFEngine {
public:
    virtual ~PDFEngine() = default;

    // Opens the file, asking for its password when it has one; nothing when the file does not
    // exist. What the engine says while it opens and reads goes to `trace`, which must outlive
    // the source. Throws PDFReadError when the file cannot be opened.
    virtual std::unique_ptr<PDFPageSource> open(const DiagnosticTrace::Sink& trace,
                                                const QString& fileName,
                                                const PasswordCallback& askPassword) = 0;

    // One RawPage per page of the file; no pages when the file does not exist. Throws
    // PDFReadError when the file cannot be read.
    std::vector<RawPage> parse(const DiagnosticTrace::Sink& trace, const QString& fileName,
                               const PasswordCallback& askPassword);

    // The start of this engine's per-piece trace lines ("character: p. " or "extract: p. ").
    virtual QString tracePrefix() const = 0;

    // The engine for a choice of libraryNames(): mupdfIndex() selects MuPDF, every other value
    // Poppler. When the Poppler module cannot be loaded, an engine whose open() throws
    // PDFReadError with Kind::EngineMissing.
    static std::unique_ptr<PDFEngine> create(int pdfLibrary);
    // The engine choices shown to the user, in this order.
    static QStringList libraryNames();
    static int mupdfIndex();
};

} // namespace kelvrik
