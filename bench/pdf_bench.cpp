/*
 * Times the stages of reading a PDF statement with two engines: extracting the text, finding
 * transactions in extracted pages, both steps from the file, and drawing pages. The BM_ functions
 * mostly just pick an engine index and hand over to a shared body, which writes a generated PDF
 * into a temporary directory before its timed loop. The corpus benchmark reads existing files
 * instead. Parsing depends on the process-wide regional settings, so those bodies select US
 * English first, matching the month-first dates and decimal points of the generated rows. Some
 * registrations pass the literal 1 where others ask PDFEngine::mupdfIndex(), so the two must stay
 * equal.
 */
#include "conversion_context.h"
#include "mini_pdf.h"
#include "page_renderer.h"
#include "parsed_transaction.h"
#include "pdf_extractor.h"
#include "pdf_statement_parser.h"
#include "regional.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kelvrik;

namespace {

// A statement-like file: every page holds 40 rows of date, description and amount.
QByteArray statementPdf(int pages) {
    std::vector<MiniPdf::Page> content(static_cast<std::size_t>(pages));
    // Not reset between pages: the second page starts at row 40, so its dates, references and
    // amounts carry on from the first.
    int row = 0;
    for (MiniPdf::Page& page : content) {
        page.content = MiniPdf::text(72, 740, "Date") + MiniPdf::text(150, 740, "Description") +
                       MiniPdf::text(480, 740, "Amount");
        for (int i = 0; i < 40; ++i, ++row) {
            // Rows go down from 720 in steps of 16, the last (i = 39) at 96, which keeps all 40 on
            // the page and below the captions at 740.
            const double y = 720 - i * 16;
            // Month and day advance together, and a day of at most 28 exists in every month. Row 0
            // gives 1/1/2021 and row 40 gives 5/13/2021.
            const QByteArray date =
                QByteArray::number(1 + row % 12) + '/' + QByteArray::number(1 + row % 28) + "/2021";
            page.content += MiniPdf::text(72, y, date);
            page.content += MiniPdf::text(
                150, y, "CARD PURCHASE CORNER MARKET " + QByteArray::number(1000 + row));
            page.content += MiniPdf::text(480, y, QByteArray::number(row % 900) + ".25");
        }
    }
    return MiniPdf::document(content);
}

// Whole extraction (engine, pieces, lines, words) of a file of state.range(0) pages.
void extract(benchmark::State& state, int engine) {
    Regional::setCurrent(Regional::usEnglish());
    ConversionContext context;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    const QByteArray bytes = statementPdf(static_cast<int>(state.range(0)));
    MiniPdf::writeFile(file, bytes);
    const PDFExtractor extractor(engine);
    std::size_t elements = 0;
    for (auto _ : state) {
        const auto pages = extractor.process(context, file, {});
        // Reset for each pass, so the counter shows the text pieces of one extraction and not a
        // sum that grows with the iterations.
        elements = 0;
        for (const auto& page : pages)
            elements += page->texts.size();
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // kIsRate only divides by the elapsed time, so the value passed must already be the total of
    // pages over all iterations.
    state.counters["pages/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
    state.counters["elements"] = static_cast<double>(elements);
}

void BM_ExtractPoppler(benchmark::State& state) {
    extract(state, 0);
}
void BM_ExtractMuPDF(benchmark::State& state) {
    extract(state, PDFEngine::mupdfIndex());
}
BENCHMARK(BM_ExtractPoppler)->Arg(1)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractMuPDF)->Arg(1)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// Here pages is the count for one iteration and is multiplied by the iterations, while
// transactions is reported as it stands, for one iteration. A change in the transaction count
// shows that a speed difference may come from different results.
void setRate(benchmark::State& state, std::int64_t pages, std::size_t transactions) {
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations() * pages),
                                                   benchmark::Counter::kIsRate);
    state.counters["transactions"] = static_cast<double>(transactions);
}

// The statement reader alone over freshly extracted pages (the extraction is not timed). Each
// run is a conversion of its own; its context (and the accounts the run made) is made and
// destroyed outside the timing.
void statementRun(benchmark::State& state, int engine) {
    Regional::setCurrent(Regional::usEnglish());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    MiniPdf::writeFile(file, statementPdf(static_cast<int>(state.range(0))));
    const PDFExtractor extractor(engine);
    std::size_t transactions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed at a chosen moment, while the clock is
        // stopped. The pages are extracted anew for each run with this same context, which the
        // parser then uses too.
        auto context = std::make_unique<ConversionContext>();
        std::vector<std::unique_ptr<Page>> pages;
        QList<ParsedTransaction*> found;
        pages = extractor.process(*context, file, {});
        state.ResumeTiming();
        // Only this statement lies between resuming and pausing the clock, so constructing the
        // parser is timed along with its run.
        PDFStatementParser(*context).run(pages, found);
        state.PauseTiming();
        // Taken before the context goes, since found holds plain pointers and nothing may follow
        // them after the reset.
        transactions = std::size_t(found.size());
        context.reset();
        state.ResumeTiming();
    }
    setRate(state, state.range(0), transactions);
}

void BM_StatementRunPoppler(benchmark::State& state) {
    statementRun(state, 0);
}
void BM_StatementRunMuPDF(benchmark::State& state) {
    statementRun(state, PDFEngine::mupdfIndex());
}
BENCHMARK(BM_StatementRunPoppler)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementRunMuPDF)->Arg(1)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// From the PDF file to transactions: extraction and statement reader.
void parseFiles(benchmark::State& state, int engine, const QStringList& files, int pages) {
    Regional::setCurrent(Regional::usEnglish());
    std::size_t transactions = 0;
    for (auto _ : state) {
        // Starts again at zero in each iteration, so the counter gives the transactions of one
        // pass over all files.
        transactions = 0;
        for (const QString& file : files) {
            // Each file is a conversion of its own.
            ConversionContext context;
            QList<ParsedTransaction*> found;
            // The callback returns an empty optional, so no password is offered for any file.
            PDFStatementParser(context, engine).parse(file, found, [] {
                return std::optional<QString>();
            });
            transactions += std::size_t(found.size());
        }
    }
    // The pages argument must be the total over all the files, because one iteration reads the
    // whole list.
    setRate(state, pages, transactions);
}

void BM_ParseGenerated(benchmark::State& state, int engine) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    MiniPdf::writeFile(file, statementPdf(static_cast<int>(state.range(0))));
    parseFiles(state, engine, {file}, static_cast<int>(state.range(0)));
}
// The capture binds the engine index as an extra argument and puts the label into the benchmark's
// name. 200 pages of 40 rows make 8,000 statement rows.
BENCHMARK_CAPTURE(BM_ParseGenerated, Poppler, 0)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseGenerated, MuPDF, 1)->Arg(200)->Unit(benchmark::kMillisecond);

// Every statement of the corpus beside the project, when it is there.
void BM_ParseCorpus(benchmark::State& state, int engine) {
    // KELVRIK_CORPUS_DIR has to be a string literal, since it is joined to "/pdf" at compile time.
    const QDir dir(QStringLiteral(KELVRIK_CORPUS_DIR "/pdf"));
    QStringList files;
    int pages = 0;
    // Sorting by name fixes the order in which the files are read. Each is extracted once here,
    // before the timed loop, only to count its pages for the rate.
    for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        files.append(dir.filePath(name));
        ConversionContext context;
        pages += static_cast<int>(
            PDFExtractor(engine)
                .process(context, files.last(), [] { return std::optional<QString>(); })
                .size());
    }
    // A missing or empty folder both end here. The benchmark then reports an error instead of a
    // rate for no work.
    if (files.isEmpty()) {
        state.SkipWithError("no corpus");
        return;
    }
    parseFiles(state, engine, files, pages);
}
BENCHMARK_CAPTURE(BM_ParseCorpus, Poppler, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseCorpus, MuPDF, 1)->Unit(benchmark::kMillisecond);

// One page of a 50-page statement drawn at 110 dpi, as a page view shows it. BM_RenderPage keeps
// the file open and draws the pages in turn; BM_OpenAndRenderPage opens the file for each page.
constexpr int kRenderedStatementPages = 50;
constexpr double kViewDotsPerInch = 110;

// With openEachTime the time covers opening the file, drawing one page and destroying the previous
// renderer. Otherwise only the drawing is in the loop.
void renderPage(benchmark::State& state, int engine, bool openEachTime) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    MiniPdf::writeFile(file, statementPdf(kRenderedStatementPages));
    const PasswordCallback noPassword = [] { return std::optional<QString>(); };
    std::unique_ptr<PageRenderer> renderer = PageRenderer::open(engine, file, noPassword);
    int pageIndex = 0;
    for (auto _ : state) {
        if (openEachTime)
            renderer = PageRenderer::open(engine, file, noPassword);
        const PageImage image = renderer->render(pageIndex, kViewDotsPerInch);
        // A null image ends the run with an error, so failed drawings do not count as fast ones.
        if (image.isNull()) {
            state.SkipWithError("page not drawn");
            break;
        }
        benchmark::DoNotOptimize(image.pixels.constData());
        // Goes from page 49 back to 0, so successive iterations draw different pages and the index
        // stays valid for any number of iterations.
        pageIndex = (pageIndex + 1) % kRenderedStatementPages;
    }
    // Each iteration draws one page, which makes the iteration count the page total.
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderPage(benchmark::State& state, int engine) {
    renderPage(state, engine, false);
}
void BM_OpenAndRenderPage(benchmark::State& state, int engine) {
    renderPage(state, engine, true);
}
BENCHMARK_CAPTURE(BM_RenderPage, Poppler, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderPage, MuPDF, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndRenderPage, Poppler, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndRenderPage, MuPDF, 1)->Unit(benchmark::kMillisecond);

} // namespace
