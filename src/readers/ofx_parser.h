#pragma once

#include "import_callbacks.h"
#include "text_lines.h"

#include <QString>
#include <QStringList>

namespace kelvrik {

class ConversionContext;

// Reads the web-connect files of the OFX family (OFX, QFX, QBO, OFC, ASO) in their SGML form
// (header lines, elements without closing tags) and their XML form (everything closed, often on
// one line) with one tokeniser that pairs every tag with the text up to the next "<".
//
// Every statement becomes a ParsedAccount of the conversion holding its ParsedTransactions; the
// securities the file lists go to the conversion's security registry. The accounts and
// transactions belong to the model once created (see ParsedAccount); nothing is kept between
// calls.
class OFXParser {
public:
    // Reads `lines` (the decoded lines of the file called `fileName`; only its name without the
    // folder is used) and hands every transaction to `viewCallback` once the whole file is read.
    // `loadCallback` hears kLoadStarted, kLoadProgress for every reading step (answering false
    // stops reading; what was read is still handed over) and for every transaction handed over,
    // and kLoadFinished. Either callback may be empty. Returns the number of transactions read.
    //
    // When a callback throws, the account being read is still finished, kLoadFinished is still
    // called, and the exception then reaches the caller.
    static int parseStrings(ConversionContext& context, const SourceLines& lines,
                            const QString& fileName, const LoadCallback& loadCallback,
                            const ImportItemCallback& viewCallback);
    // The same, reading the lines one after another as `lines` hands them out.
    static int parseLines(ConversionContext& context, LineSource& lines, const QString& fileName,
                          const LoadCallback& loadCallback, const ImportItemCallback& viewCallback);

    // An OFX date-time, YYYYMMDDHHMMSS.XXX[offset:zone], every part after the day optional, as a
    // day number. The time zone is not applied. 0 when the parts don't form a valid date and time.
    static double ofxStrToDate(const QString& text);
};

} // namespace kelvrik
