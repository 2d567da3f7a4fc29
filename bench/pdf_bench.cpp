#include "date_helper.h"
#include "mini_pdf.h"
#include "pdf_extractor.h"
#include "regional.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A statement-like file: every page holds 40 rows of date, description and amount.
QByteArray statementPdf(int pages) {
    std::vector<MiniPdf::Page> content(static_cast<std::size_t>(pages));
    int row = 0;
    for (MiniPdf::Page& page : content) {
        page.content = MiniPdf::text(72, 740, "Date") + MiniPdf::text(150, 740, "Description") +
                       MiniPdf::text(480, 740, "Amount");
        for (int i = 0; i < 40; ++i, ++row) {
            const double y = 720 - i * 16;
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
    DateHelper::resetState();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    const QByteArray bytes = statementPdf(static_cast<int>(state.range(0)));
    MiniPdf::writeFile(file, bytes);
    const PDFExtractor extractor(engine);
    std::size_t elements = 0;
    for (auto _ : state) {
        const auto pages = extractor.process(file, {});
        elements = 0;
        for (const auto& page : pages)
            elements += page->texts.size();
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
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
BENCHMARK(BM_ExtractPoppler)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractMuPDF)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
