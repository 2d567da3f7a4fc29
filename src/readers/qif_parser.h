#pragma once

#include "import_callbacks.h"
#include "text_lines.h"

#include <QString>
#include <QStringList>

namespace kelvrik {

class ConversionContext;

// One QIF line split into its parts.
struct TagValue {
    // The field letter: "!" for headers, two letters for lines that start with K or X.
    QString tag;
    // For "!" and "M" lines: the trimmed text before the first ":"; empty when there is none.
    QString subTag;
    // For "!" and "M" lines with a ":": the trimmed text after it; otherwise the whole field text.
    QString value;
    // The whole field text after the tag.
    QString fullValue;
};

// Reads QIF files into accounts and transactions. A QIF file is a list of lines: a line that
// begins with "!" is a header saying what the following records are, every other line is one
// field of the current record (named by its first letter), and "^" ends the record.
//
// The lines are read once, in order; every finished transaction goes to the caller at once.
// Nothing is kept between calls except the accounts and securities the conversion's context
// holds.
class QIFParser {
public:
    // Reads `lines` (the decoded lines of `fileName`) into the conversion's `context` and answers
    // how many transactions were completed. Accounts are created in the context's registry and
    // own their transactions; an account left without transactions is destroyed again. Empty
    // callbacks are simply not called (an empty `loadCallback` never stops the reading);
    // `resetCallback` is accepted and not used.
    // `dateFormat` becomes the preferred date order ("m/d/y", "d/m/y", "y/m/d"; empty: "m/d/y")
    // and `currency` the currency of every account created. An exception thrown by a callback
    // propagates after an empty current account has been destroyed and `loadCallback` has been
    // told the end.
    static int parseStrings(ConversionContext& context, const SourceLines& lines,
                            const QString& fileName, const LoadCallback& loadCallback,
                            const ImportItemCallback& viewCallback,
                            const ImportCategoryItemCallback& viewCategoryCallback,
                            const ImportMemorizedItemCallback& viewMemorizedCallback,
                            const ImportResetCallback& resetCallback, const QString& dateFormat,
                            const QString& currency);
    // The same, reading the lines one after another as `lines` hands them out.
    static int parseLines(ConversionContext& context, LineSource& lines, const QString& fileName,
                          const LoadCallback& loadCallback, const ImportItemCallback& viewCallback,
                          const ImportCategoryItemCallback& viewCategoryCallback,
                          const ImportMemorizedItemCallback& viewMemorizedCallback,
                          const ImportResetCallback& resetCallback, const QString& dateFormat,
                          const QString& currency);

    // Splits one line (see TagValue). The line is trimmed first; a double quote at its start is
    // dropped, and then one at its end too.
    static TagValue parseQIFLine(const QString& line);
};

} // namespace kelvrik
