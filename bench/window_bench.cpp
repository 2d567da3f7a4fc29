// The preview with 100,000 transactions: loading a QIF file into the window (reading, filling,
// the list's rebuild and column fitting), sorting by a number and by a text column, refilling
// every row after a rule change, and scrolling through the list page by page with painting.
// Runs on the offscreen platform.

#include "main_window.h"
#include "regional.h"
#include "storage.h"
#include "transaction_list_model.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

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

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setupStorage(folder().path());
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
