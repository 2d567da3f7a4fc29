// The history of converted transactions with 100,000 transactions: recording them after a
// conversion (one SQLite transaction into a new file), and checking a load of 100,000 against a
// history that holds them (reading the accounts' rows and matching by id and by fingerprint).

#include "fingerprint.h"
#include "sqlite_history.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kelvrik;

namespace {

// Builds rows that depend only on i, apart from the shared timestamp, so runs are comparable. The
// int product i * 7919 reaches 791,892,081 at i = 99,999 and would overflow once i passes 271,181.
std::vector<ConvertedTransaction> converted(int count) {
    std::vector<ConvertedTransaction> rows;
    rows.reserve(std::size_t(count));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        const qint64 day = 46000 + i % 365;
        // Zero or negative amounts: i = 3 gives -111 cents. 37 and 99,999 share no factor, so an
        // amount comes back only after 99,999 rows.
        const qint64 cents = -(i * 37 % 99999);
        const QString payee = QStringLiteral("PAYEE %1 STORE").arg(i * 7919 % 5000);
        // Even rows carry a transaction id and odd rows an empty one, which gives matching by id
        // and by fingerprint half the rows each.
        rows.push_back({QStringLiteral("#6789"), day, cents,
                        i % 2 == 0 ? QStringLiteral("FIT%1").arg(i) : QString(),
                        Fingerprint::of(day, cents, payee), QStringLiteral("big.qfx"),
                        QStringLiteral("ab12cd"), QStringLiteral("/tmp/big.iif"), now});
    }
    return rows;
}

std::vector<LoadedTransaction> loadOf(const std::vector<ConvertedTransaction>& rows) {
    std::vector<LoadedTransaction> load;
    load.reserve(rows.size());
    for (const ConvertedTransaction& t : rows)
        load.push_back({t.accountKey, t.fitId, t.fingerprint, 0});
    return load;
}

void BM_RecordConverted(benchmark::State& state) {
    const std::vector<ConvertedTransaction> rows = converted(int(state.range(0)));
    for (auto _ : state) {
        // The new directory and database are prepared with the clock stopped. Because dir is
        // declared before history, the history is destroyed first and the directory removed after
        // it.
        state.PauseTiming();
        QTemporaryDir dir;
        QString notice;
        const std::unique_ptr<SqliteHistory> history =
            SqliteHistory::open(dir.filePath(QStringLiteral("h.sqlite")), notice);
        state.ResumeTiming();
        benchmark::DoNotOptimize(history->record(rows));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordConverted)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindConverted(benchmark::State& state) {
    const std::vector<ConvertedTransaction> rows = converted(int(state.range(0)));
    const std::vector<LoadedTransaction> load = loadOf(rows);
    QTemporaryDir dir;
    QString notice;
    const std::unique_ptr<SqliteHistory> history =
        SqliteHistory::open(dir.filePath(QStringLiteral("h.sqlite")), notice);
    history->record(rows);
    for (auto _ : state) {
        // The key must equal the one converted() gives its rows. The query is inside the loop, so
        // reading the rows is timed together with the matching.
        const std::vector<Sighting> seen =
            sightingsOf(load, history->convertedIn({QStringLiteral("#6789")}));
        benchmark::DoNotOptimize(seen.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindConverted)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
