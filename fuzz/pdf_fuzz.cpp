#include "conversion_context.h"
#include "parsed_transaction.h"
#include "pdf_engine.h"
#include "pdf_statement_parser.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace kelvrik;

// The input is a PDF file. With both engines the bytes are read from a file in a private
// temporary folder and the statement reader runs over the pages; a file the engines cannot read
// must end in a PDFReadError, anything else is a fault. An encrypted input is answered with a
// password once, so the unlocking runs too. Each engine reads in a conversion context of its
// own, which takes the accounts the reading made with it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir dir;
    static const QString fileName = dir.filePath(QStringLiteral("fuzz.pdf"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    const PasswordCallback password = [] { return std::optional<QString>(QStringLiteral("fuzz")); };
    for (const int engine : {0, PDFEngine::mupdfIndex()}) {
        ConversionContext context;
        try {
            QList<ParsedTransaction*> transactions;
            PDFStatementParser(context, engine).parse(fileName, transactions, password);
        } catch (const PDFReadError&) {
        }
    }
    return 0;
}
