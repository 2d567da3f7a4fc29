#include "conversion_context.h"
#include "freed_lines.h"
#include "ofx_parser.h"
#include "regional.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace kelvrik;

// The input is an OFX file: its bytes are read as UTF-8 and split into lines. It is read three
// times: to the end; with the progress callback stopping the reader after a number of steps taken
// from the input's length, so that the hand-over of a half-read file runs too; and line by line.
// Each input is read in a conversion context of its own, which takes what the readings made with
// it, so memory does not grow from input to input and no input steers the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Regional::setCurrent(Regional::usEnglish());
    ConversionContext context;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(u'\n');

    int handedOver = 0;
    const ImportItemCallback count = [&](ParsedTransaction*) { ++handedOver; };
    const int whole =
        OFXParser::parseStrings(context, lines, QStringLiteral("fuzz.ofx"), {}, count);

    int steps = 0;
    const int stopAfter = static_cast<int>(size % 97);
    OFXParser::parseStrings(
        context, lines, QStringLiteral("fuzz.ofx"),
        [&](int loadMode, int) { return loadMode != kLoadProgress || ++steps < stopAfter; }, count);

    // Line by line, the reader makes what it made from the lines kept whole.
    ConversionContext byLine;
    FreedLines freed(lines);
    if (OFXParser::parseLines(byLine, freed, QStringLiteral("fuzz.ofx"), {}, {}) != whole)
        __builtin_trap();

    OFXParser::ofxStrToDate(lines.front());
    return 0;
}
