// The preview with 100,000 transactions: loading a QIF file into the window (reading, filling,
// the list's rebuild and column fitting), sorting by a number and by a text column, refilling
// every row after a rule change, and scrolling through the list page by page with painting.
// The "Statement" tab on a 50-page PDF statement: opening it, and drawing a page.
// Runs on the offscreen platform.

#include "huge_pages.h"
#include "main_window.h"
#include "mini_pdf.h"
#include "regional.h"
#include "statement_view.h"
#include "storage.h"
#include "transaction_list_model.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace kelvrik;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString statementWith(int transactions) {
    const QString path = folder().filePath(QStringLiteral("big%1.qif").arg(transactions));
    if (QFile::exists(path))
        return path;
    QByteArray text = "!Type:Bank\n";
    for (int i = 0; i < transactions; ++i) {
        text += "D" + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "/" +
                QByteArray::number(1 + i % 28).rightJustified(2, '0') + "/2020\n";
        text += "T" + QByteArray(i % 3 == 0 ? "" : "-") + QByteArray::number((i * 37) % 99999) +
                "." + QByteArray::number(i % 100).rightJustified(2, '0') + "\n";
        text += "PPAYEE " + QByteArray::number((i * 7919) % 5000) + " STORE\n";
        text += "MMemo number " + QByteArray::number(i) + "\n^\n";
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

std::unique_ptr<MainWindow> makeWindow() {
    WindowDialogs dialogs;
    dialogs.openFiles = [](const QString&, const QString&) { return QStringList(); };
    dialogs.message = [](const QString&, const QString&, WindowDialogs::Icon) {};
    dialogs.firstRunNotice = [](QWidget*) {};
    auto window = std::make_unique<MainWindow>(QStringList(), dialogs);
    window->resize(1180, 720);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void BM_LoadIntoPreview(benchmark::State& state) {
    const QString statement = statementWith(int(state.range(0)));
    const auto window = makeWindow();
    for (auto _ : state) {
        window->loadFiles({statement});
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = window->previewModel().rowCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadIntoPreview)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortPreview(benchmark::State& state) {
    const auto window = makeWindow();
    window->loadFiles({statementWith(100000)});
    auto* list = window->findChild<QTableView*>(QStringLiteral("lvImport"));
    const int column = int(state.range(0)); // 3 "Amount", 9 "Memo"
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        list->sortByColumn(column, order);
        QCoreApplication::processEvents();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SortPreview)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_RefillPreview(benchmark::State& state) {
    const auto window = makeWindow();
    window->loadFiles({statementWith(100000)});
    for (auto _ : state) {
        window->previewModel().refill();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefillPreview)->Unit(benchmark::kMillisecond);

// One page down and a repaint of the visible rows: what one scroll step costs.
void BM_ScrollPreview(benchmark::State& state) {
    const auto window = makeWindow();
    window->loadFiles({statementWith(100000)});
    auto* list = window->findChild<QTableView*>(QStringLiteral("lvImport"));
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(
            bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        list->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScrollPreview)->Unit(benchmark::kMicrosecond);

// A statement of `pages` Letter pages with 40 card purchases each.
QString pdfStatementWith(int pages) {
    const QString path = folder().filePath(QStringLiteral("statement%1.pdf").arg(pages));
    if (QFile::exists(path))
        return path;
    std::vector<MiniPdf::Page> drawn(static_cast<std::size_t>(pages));
    for (int p = 0; p < pages; ++p) {
        QByteArray& content = drawn[std::size_t(p)].content;
        content = MiniPdf::text(72, 740, "Date", 9) + MiniPdf::text(150, 740, "Description", 9) +
                  MiniPdf::text(480, 740, "Amount", 9);
        for (int row = 0; row < 40; ++row) {
            const double y = 720 - row * 15;
            const int day = 1 + (p * 40 + row) % 28;
            content +=
                MiniPdf::text(72, y, "03/" + QByteArray::number(day).rightJustified(2, '0'), 9);
            content += MiniPdf::text(
                150, y, "CARD PURCHASE CORNER MARKET " + QByteArray::number(1000 + row), 9);
            content += MiniPdf::text(480, y, QByteArray::number(10 + row) + ".25", 9);
        }
    }
    MiniPdf::writeFile(path, MiniPdf::document(drawn));
    return path;
}

// Opening the "Statement" tab on a 50-page statement already loaded: the view takes the
// statement afresh (no page drawn yet) and paints what shows.
void BM_OpenStatementView(benchmark::State& state) {
    const auto window = makeWindow();
    window->loadFiles({pdfStatementWith(50)});
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcMain"));
    auto* view = window->findChild<StatementView*>(QStringLiteral("tsStatement"));
    const QList<ConversionSession::CheckedStatement> statements = view->statements();
    for (auto _ : state) {
        tabs->setCurrentIndex(0);
        view->setStatements(statements, [](const ParsedTransaction*) { return true; });
        tabs->setCurrentWidget(view);
        view->repaint();
        view->pages().repaint();
    }
    state.counters["pages"] = double(statements.value(0).marks.pageSizes.size());
}
BENCHMARK(BM_OpenStatementView)->Unit(benchmark::kMillisecond);

// One page drawn by the engine with its boxes: the view goes to the next page, which is not in
// the cache yet.
void BM_DrawStatementPage(benchmark::State& state) {
    const auto window = makeWindow();
    window->loadFiles({pdfStatementWith(50)});
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcMain"));
    auto* view = window->findChild<StatementView*>(QStringLiteral("tsStatement"));
    tabs->setCurrentWidget(view);
    QCoreApplication::processEvents();
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("StatementScroll"));
    StatementPages& pages = view->pages();
    int page = 1;
    for (auto _ : state) {
        page = page % 50 + 1;
        if (page == 1) {
            state.PauseTiming();
            pages.setScale(pages.scale() * (pages.scale() > 0.3 ? 0.99 : 1.01));
            state.ResumeTiming();
        }
        scroll->verticalScrollBar()->setValue(pages.pageTop(page));
        pages.repaint();
    }
}
BENCHMARK(BM_DrawStatementPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As the program sets its allocator.
    keepFreedMemory();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setupStorage(folder().path());
    qputenv("XDG_DATA_HOME", folder().filePath(QStringLiteral("data")).toLocal8Bit());
    Regional::setCurrent(Regional::usEnglish());
    QFile ini(folder().filePath(QStringLiteral("Halvane/Kelvrik.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[main]\ninstalled=46000\n");
    ini.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
