#include "account_registry.h"
#include "conversion_context.h"
#include "freed_lines.h"
#include "parsed_account.h"
#include "parsed_category.h"
#include "parsed_transaction.h"
#include "qif_parser.h"
#include "regional.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace kelvrik;

namespace {

// What the callbacks saw, kept so that their reads are not optimised away.
double observed = 0;

const QRegularExpression& lineBreak() {
    static const QRegularExpression pattern(QStringLiteral("\r\n|\r|\n"));
    return pattern;
}

} // namespace

// The whole input is the file's text (so that real files serve as seeds). Its last byte also
// picks the date order and, when its high bit is set, a line at which the progress callback
// stops the reading. Every callback is given and looks at what it receives, so that a
// dangling transaction would show. Each input is read in a conversion context of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const bool regionalSet = [] {
        Regional::setCurrent(Regional::usEnglish());
        return true;
    }();
    (void)regionalSet;
    ConversionContext context;

    const std::uint8_t mode = data[size - 1];
    static const char* const kFormats[] = {"", "d/m/y", "y/m/d", "m/d/y"};
    const QString dateFormat = QString::fromLatin1(kFormats[mode & 3]);
    const int stopAtLine = (mode & 0x80) ? ((mode >> 2) & 0x1F) + 1 : 0;

    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(lineBreak());

    double sum = 0;
    int progressCalls = 0;
    const LoadCallback load = [&](int loadMode, int) {
        return loadMode != kLoadProgress || ++progressCalls != stopAtLine;
    };
    const ImportItemCallback view = [&](ParsedTransaction* transaction) {
        sum += transaction->amount() + transaction->split().size();
    };
    const ImportCategoryItemCallback category = [&](const ParsedCategory& entry) {
        sum += entry.budget() + entry.name().size();
    };
    const ImportMemorizedItemCallback memorized = [&](ParsedTransaction* transaction) {
        sum += transaction->amount() + transaction->payee().size();
    };
    const ImportResetCallback reset = [] {};
    // Line by line, each line's memory freed once the line after the next is read.
    FreedLines freed(lines);
    QIFParser::parseLines(context, freed, QStringLiteral("fuzz/input.qif"), load, view, category,
                          memorized, reset, dateFormat, QStringLiteral("USD"));
    for (const ParsedAccount* account : context.accounts.accounts()) {
        for (const ParsedTransaction* transaction : account->transactions()) {
            for (const ParsedTransaction* part : transaction->split())
                sum += part->splitAmount();
        }
    }

    observed += sum;
    return 0;
}
