/*
 * Times the OFX and QIF readers on statements generated as lists of lines in memory, so no disk
 * access is measured. A generator builds the lines before timing starts; runOfxReader or
 * runQifReader wraps the parser call, and runReader repeats it with a new conversion context each
 * time. The number of transactions the parser returns is compared with the number generated.
 * Throughput in bytes uses the size the same lines would have as a file. The benchmark of one very
 * long value has its own loop, because its argument counts lines and not transactions.
 */
#include "conversion_context.h"
#include "ofx_parser.h"
#include "qif_parser.h"
#include "regional.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace kelvrik;

namespace {

// ============================================================================================
// OFX reader
// ============================================================================================

// The elements of one generated bank transaction, in file order.
QStringList ofxTransactionElements(int index) {
    // The type and the amount's sign both follow index % 3, so they agree. Index 5 gives DEBIT,
    // -5.05 and the id 20240000000005; the ten padded digits keep the ids distinct. The name
    // contains an escaped ampersand, so the reader meets an entity in every transaction.
    const int day = 1 + index % 28;
    return {QStringLiteral("<STMTTRN>"),
            QStringLiteral("<TRNTYPE>%1").arg(index % 3 == 0 ? u"CREDIT" : u"DEBIT"),
            QStringLiteral("<DTPOSTED>202401%1120000.000[-5:EST]").arg(day, 2, 10, QChar(u'0')),
            QStringLiteral("<DTUSER>202401%1").arg(day, 2, 10, QChar(u'0')),
            QStringLiteral("<TRNAMT>%1%2.%3")
                .arg(index % 3 == 0 ? u"" : u"-")
                .arg(index % 997)
                .arg(index % 100, 2, 10, QChar(u'0')),
            QStringLiteral("<FITID>2024%1").arg(index, 10, 10, QChar(u'0')),
            QStringLiteral("<NAME>MERCHANT &amp; SONS %1").arg(index % 50),
            QStringLiteral("<MEMO>CARD PURCHASE REF %1").arg(index),
            QStringLiteral("</STMTTRN>")};
}

// The empty last string is the blank line between the header and the body.
const QStringList kOfxHeader{QStringLiteral("OFXHEADER:100"),    QStringLiteral("DATA:OFXSGML"),
                             QStringLiteral("VERSION:102"),      QStringLiteral("SECURITY:NONE"),
                             QStringLiteral("ENCODING:USASCII"), QString()};

// Leaves OFX, BANKMSGSRSV1, STMTTRNRS, STMTRS and BANKTRANLIST open for the transactions to
// follow. kOfxStatementEnd closes them in reverse order, so the two lists must be changed
// together.
const QStringList kOfxStatementStart{QStringLiteral("<OFX>"),
                                     QStringLiteral("<BANKMSGSRSV1>"),
                                     QStringLiteral("<STMTTRNRS>"),
                                     QStringLiteral("<TRNUID>1"),
                                     QStringLiteral("<STMTRS>"),
                                     QStringLiteral("<CURDEF>USD"),
                                     QStringLiteral("<BANKACCTFROM>"),
                                     QStringLiteral("<BANKID>123456789"),
                                     QStringLiteral("<ACCTID>000111222333"),
                                     QStringLiteral("<ACCTTYPE>CHECKING"),
                                     QStringLiteral("</BANKACCTFROM>"),
                                     QStringLiteral("<BANKTRANLIST>"),
                                     QStringLiteral("<DTSTART>20240101"),
                                     QStringLiteral("<DTEND>20240131")};

// The transaction list is closed first, because the ledger balance belongs to the statement and
// not to the list.
const QStringList kOfxStatementEnd{QStringLiteral("</BANKTRANLIST>"),
                                   QStringLiteral("<LEDGERBAL>"),
                                   QStringLiteral("<BALAMT>12345.67"),
                                   QStringLiteral("<DTASOF>20240131"),
                                   QStringLiteral("</LEDGERBAL>"),
                                   QStringLiteral("</STMTRS>"),
                                   QStringLiteral("</STMTTRNRS>"),
                                   QStringLiteral("</BANKMSGSRSV1>"),
                                   QStringLiteral("</OFX>")};

// The SGML form: header lines, then one element per line, leaf elements left unclosed.
QStringList ofxSgmlLines(int transactions) {
    // The copy shares its data with the constant until the first append, which detaches it and
    // leaves the constant unchanged.
    QStringList lines = kOfxHeader;
    lines += kOfxStatementStart;
    for (int i = 0; i < transactions; ++i)
        lines += ofxTransactionElements(i);
    lines += kOfxStatementEnd;
    return lines;
}

// "<TAG>value" closed as "<TAG>value</TAG>".
QString closedElement(const QString& element) {
    // Expects an element with a ">" in it. For "<CURDEF>USD" close is 7, and mid(1, 7) is
    // "CURDEF>" with its bracket, so "</CURDEF>" is appended. End tags, and opening tags with
    // nothing after the bracket, come back unchanged, since their end tags are elements of their
    // own.
    const qsizetype close = element.indexOf(u'>');
    if (element.startsWith(u"</") || close + 1 == element.size())
        return element;
    return element + QStringLiteral("</") + element.mid(1, close);
}

// The XML form: a prolog, then the whole body on one line with every element closed.
QStringList ofxXmlLines(int transactions) {
    QString body;
    // Captures body by reference, so the three calls below extend the same string in file order.
    const auto appendClosed = [&body](const QStringList& elements) {
        for (const QString& element : elements)
            body += closedElement(element);
    };
    appendClosed(kOfxStatementStart);
    for (int i = 0; i < transactions; ++i)
        appendClosed(ofxTransactionElements(i));
    appendClosed(kOfxStatementEnd);
    // The two prolog lines stand in for kOfxHeader, which belongs to the SGML form only. The
    // result has three lines whatever the number of transactions.
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
            QStringLiteral("<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>"), body};
}

// The size of the file the lines came from: ASCII text with one line break per line.
qint64 ofxFileBytes(const QStringList& lines) {
    // size() counts UTF-16 units, which equals bytes only while the generated text stays ASCII.
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += line.size() + 1;
    return bytes;
}

// Runs `read` as a conversion of its own, handing it the conversion's context; the context (and
// the accounts and securities the reading made) is destroyed afterwards, outside the timing.
template <typename Read> void readAsOwnConversion(benchmark::State& state, Read read) {
    // The context is made while the clock runs and lives on the heap, so that its destruction can
    // be placed between the pause and the resume. The clock must be running again on return, as
    // the caller's loop goes straight on to the next read.
    auto context = std::make_unique<ConversionContext>();
    read(*context);
    state.PauseTiming();
    context.reset();
    state.ResumeTiming();
}

// Times `read` (one whole file of state.range(0) transactions, `fileBytes` long).
void runReader(benchmark::State& state, qint64 fileBytes,
               const std::function<int(ConversionContext&)>& read) {
    Regional::setCurrent(Regional::usEnglish());
    const auto transactions = state.range(0);
    for (auto _ : state) {
        readAsOwnConversion(state, [&](ConversionContext& context) {
            // Comparing with the generated count guards the figures: a reader that dropped records
            // would otherwise look faster.
            if (read(context) != transactions)
                state.SkipWithError("wrong number of transactions read");
        });
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    // This kind of counter is multiplied by the iterations and then divided by the time, so it
    // takes the count of a single iteration. Multiplying it here as well would count the
    // iterations twice.
    state.counters["transactions/s"] = benchmark::Counter(
        static_cast<double>(transactions), benchmark::Counter::kIsIterationInvariantRate);
}

// The lambda refers to lines without copying them, which is enough because runReader finishes
// before this function returns. The transaction callback passes each pointer to DoNotOptimize, so
// the compiler must treat it as used.
void runOfxReader(benchmark::State& state, const QStringList& lines) {
    runReader(state, ofxFileBytes(lines), [&lines](ConversionContext& context) {
        return OFXParser::parseStrings(
            context, lines, QStringLiteral("bench.ofx"), [](int, int) { return true; },
            [](ParsedTransaction* t) { benchmark::DoNotOptimize(t); });
    });
}

// One transaction whose memo runs over `lines` lines without any "<": every line appended has to
// be searched for the value's end, and only the new text may be searched each time.
QStringList ofxLongValueLines(int lines) {
    // The bare memo tag starts a value that ends only at the "<" of the closing transaction tag.
    // With 1,000,000 lines that single value is 64,000,000 characters long.
    QStringList result{QStringLiteral("<OFX>"), QStringLiteral("<STMTRS>"),
                       QStringLiteral("<STMTTRN>"), QStringLiteral("<TRNAMT>-1.00"),
                       QStringLiteral("<MEMO>")};
    // One string appended many times: the list entries share its characters, so a long input costs
    // little memory to set up.
    const QString filler(64, u'x');
    for (int i = 0; i < lines; ++i)
        result += filler;
    result += {QStringLiteral("</STMTTRN>"), QStringLiteral("</STMTRS>"), QStringLiteral("</OFX>")};
    return result;
}

void BM_OfxSgmlOneElementPerLine(benchmark::State& state) {
    runOfxReader(state, ofxSgmlLines(static_cast<int>(state.range(0))));
}

void BM_OfxXmlOneLine(benchmark::State& state) {
    runOfxReader(state, ofxXmlLines(static_cast<int>(state.range(0))));
}

void BM_OfxValueOverManyLines(benchmark::State& state) {
    // The argument is the number of filler lines, and the expected result is 1 whatever its size,
    // so runReader's comparison with the argument would not fit.
    const QStringList lines = ofxLongValueLines(static_cast<int>(state.range(0)));
    Regional::setCurrent(Regional::usEnglish());
    for (auto _ : state) {
        readAsOwnConversion(state, [&](ConversionContext& context) {
            if (OFXParser::parseStrings(context, lines, QStringLiteral("bench.ofx"), {}, {}) != 1)
                state.SkipWithError("the transaction was not read");
        });
    }
    state.SetBytesProcessed(state.iterations() * ofxFileBytes(lines));
    // Counts the five lines before the filler and the three after it too: an argument of 10000
    // gives 10,008 lines.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// Sizes ten times apart show whether the time grows in proportion to the input.
BENCHMARK(BM_OfxSgmlOneElementPerLine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// 220,000 transactions make a body of about 50 MB on one line.
BENCHMARK(BM_OfxXmlOneLine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(220000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfxValueOverManyLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

// ============================================================================================
// QIF reader
// ============================================================================================

namespace {

// One bank record; every fifth is split into two parts, every seventh has an address.
QStringList qifRecordLines(int index) {
    // All fields follow from the index. Index 5 gives 06/06/2024, amount -6.05, number 1005 and a
    // split, but no address. Index 0 is a deposit with both a split and an address.
    const int month = 1 + index % 12;
    const int day = 1 + index % 28;
    const bool deposit = index % 3 == 0;
    // The whole part starts at 1, so no record has a zero amount, and only deposits go without the
    // minus sign.
    const QString amount = QStringLiteral("%1%2.%3")
                               .arg(deposit ? u"" : u"-")
                               .arg(1 + index % 997)
                               .arg(index % 100, 2, 10, QChar(u'0'));
    QStringList lines{
        QStringLiteral("D%1/%2/2024").arg(month, 2, 10, QChar(u'0')).arg(day, 2, 10, QChar(u'0')),
        QStringLiteral("T%1").arg(amount),
        QStringLiteral("N%1").arg(1000 + index),
        QStringLiteral("PMERCHANT & SONS %1").arg(index % 50),
        QStringLiteral("MCard purchase: ref %1").arg(index),
        QStringLiteral("C*")};
    if (index % 7 == 0)
        lines += {QStringLiteral("A12 Main Street"), QStringLiteral("ASpringfield")};
    // The first part takes the full amount and the second 0.00, so the parts add up to the
    // record's total.
    if (index % 5 == 0) {
        lines += {QStringLiteral("LGroceries"), QStringLiteral("SGroceries"),
                  QStringLiteral("Efood"),      QStringLiteral("$%1").arg(amount),
                  QStringLiteral("SHousehold"), QStringLiteral("$0.00")};
    } else {
        lines += QStringLiteral("LGroceries:Food");
    }
    // Ends the record, and so must come after the optional address and split lines.
    lines += QStringLiteral("^");
    return lines;
}

QStringList qifBankLines(int transactions) {
    // The account block names the account and is closed by its own "^" before the bank section
    // begins.
    QStringList lines{QStringLiteral("!Account"), QStringLiteral("NEveryday"),
                      QStringLiteral("TBank"), QStringLiteral("^"), QStringLiteral("!Type:Bank")};
    for (int i = 0; i < transactions; ++i)
        lines += qifRecordLines(i);
    return lines;
}

// Records whose split parts all carry 0: every parent is unsplit and its parts dropped.
QStringList qifZeroSplitLines(int transactions) {
    QStringList lines{QStringLiteral("!Type:Bank")};
    for (int i = 0; i < transactions; ++i) {
        // The total is -5.00 although both parts are 0, so the parts cannot account for it.
        lines += {QStringLiteral("D01/%1/2024").arg(1 + i % 28, 2, 10, QChar(u'0')),
                  QStringLiteral("T-5.00"),
                  QStringLiteral("SFood"),
                  QStringLiteral("$0"),
                  QStringLiteral("SFees"),
                  QStringLiteral("$0"),
                  QStringLiteral("^")};
    }
    return lines;
}

// The size of the file the lines came from: text with CR LF line ends, UTF-8.
qint64 qifFileBytes(const QStringList& lines) {
    // Measures each line in UTF-8, so text outside ASCII would still count correctly; the 2 is for
    // CR and LF.
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += line.toUtf8().size() + 2;
    return bytes;
}

void runQifReader(benchmark::State& state, const QStringList& lines) {
    runReader(state, qifFileBytes(lines), [&lines](ConversionContext& context) {
        return QIFParser::parseStrings(
            context, lines, QStringLiteral("bench.qif"), [](int, int) { return true; },
            [](ParsedTransaction* t) { benchmark::DoNotOptimize(t); }, {}, {}, {}, QString(),
            QStringLiteral("USD"));
    });
}

void BM_QifBankWithSplits(benchmark::State& state) {
    runQifReader(state, qifBankLines(static_cast<int>(state.range(0))));
}

void BM_QifZeroAmountSplits(benchmark::State& state) {
    runQifReader(state, qifZeroSplitLines(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_QifBankWithSplits)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QifZeroAmountSplits)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
