// The history in a real SQLite file in a temporary folder.

#include "fingerprint.h"
#include "sqlite_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

using namespace kelvrik;

namespace {

// Builds a row whose file names, hash and time are fixed, so calling it again with the same
// arguments gives a row that can be compared field by field with a recorded one. The payee goes
// into the fingerprint and is not kept itself.
ConvertedTransaction row(const QString& account, qint64 day, qint64 cents, const QString& fitId,
                         const QString& payee) {
    ConvertedTransaction t;
    t.accountKey = account;
    t.day = day;
    t.cents = cents;
    t.fitId = fitId;
    t.fingerprint = Fingerprint::of(day, cents, payee);
    t.inputFile = QStringLiteral("march.qfx");
    t.inputHash = QStringLiteral("ab12");
    t.outputFile = QStringLiteral("/home/ann/march.iif");
    // Given in UTC, so the time compared does not depend on the time zone of the machine running
    // the test.
    t.convertedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    return t;
}

class SqliteHistoryTest : public testing::Test {
protected:
    // The folder "Halvane" does not exist in a new temporary directory. Tests that open a history
    // without making it first rely on open() to create it.
    QString path() const { return m_dir.filePath(QStringLiteral("Halvane/kelvrik.sqlite")); }
    // Each call opens the same file anew, so two results held at once act like two programs. The
    // notice of the latest call replaces the one before; a null result means the history could not
    // be used, and the notice then says why.
    std::unique_ptr<SqliteHistory> open() {
        QString notice;
        std::unique_ptr<SqliteHistory> history = SqliteHistory::open(path(), notice);
        m_notice = notice;
        return history;
    }

    QTemporaryDir m_dir;
    QString m_notice;
};

TEST_F(SqliteHistoryTest, RecordsAndFindsWhatWasConverted) {
    {
        // Lives in a block of its own, so it is closed before the file is opened again below. What
        // is found then was read from the file and not from anything this object still held.
        const std::unique_ptr<SqliteHistory> history = open();
        ASSERT_TRUE(history) << m_notice.toStdString();
        EXPECT_TRUE(m_notice.isEmpty());
        EXPECT_EQ(history->schemaVersion(), SqliteHistory::kSchemaVersion);
        ASSERT_TRUE(history->record(
            {row(QStringLiteral("A#1"), 46000, -450, QString(), QStringLiteral("Corner coffee")),
             row(QStringLiteral("A#1"), 46001, 10000, QStringLiteral("F7"),
                 QStringLiteral("Payroll")),
             row(QStringLiteral("B#2"), 46002, -99, QString(), QStringLiteral("Fee"))}));
    }
    // Opened again: the rows are there, field for field, by account.
    const std::unique_ptr<SqliteHistory> history = open();
    ASSERT_TRUE(history);
    // Asks for one of the two accounts recorded, so the fee of "B#2" must not be among the rows.
    const std::vector<ConvertedTransaction> found = history->convertedIn({QStringLiteral("A#1")});
    // An assertion, because found[1] is read next. Rows come back in the order they were recorded,
    // which makes the payroll the second.
    ASSERT_EQ(found.size(), 2u);
    const ConvertedTransaction expected =
        row(QStringLiteral("A#1"), 46001, 10000, QStringLiteral("F7"), QStringLiteral("Payroll"));
    EXPECT_EQ(found[1].accountKey, expected.accountKey);
    EXPECT_EQ(found[1].day, expected.day);
    EXPECT_EQ(found[1].cents, expected.cents);
    EXPECT_EQ(found[1].fitId, expected.fitId);
    EXPECT_EQ(found[1].fingerprint, expected.fingerprint);
    EXPECT_EQ(found[1].inputFile, expected.inputFile);
    EXPECT_EQ(found[1].inputHash, expected.inputHash);
    EXPECT_EQ(found[1].outputFile, expected.outputFile);
    EXPECT_EQ(found[1].convertedAt, expected.convertedAt);

    // Found by id and by fingerprint.
    const std::vector<Sighting> seen =
        sightingsOf({{QStringLiteral("A#1"), QStringLiteral("F7"), QStringLiteral("x"), 0},
                     {QStringLiteral("A#1"), QString(),
                      Fingerprint::of(46000, -450, QStringLiteral("CORNER  COFFEE")), 0}},
                    found);
    // The id "F7" alone can have matched here, since the fingerprint given is "x".
    EXPECT_EQ(seen[0].kind, Sighting::Kind::ConvertedBefore);
    // No id here, so the fingerprint decides. "CORNER  COFFEE" with two blanks gives the same one
    // as the recorded "Corner coffee", as case and runs of blanks do not count.
    EXPECT_EQ(seen[1].kind, Sighting::Kind::ConvertedBefore);

    // The result is the number of rows removed: the two of "A#1". The one row of "B#2" has to
    // survive.
    EXPECT_EQ(history->forget({QStringLiteral("A#1")}), 2);
    EXPECT_TRUE(history->convertedIn({QStringLiteral("A#1")}).empty());
    EXPECT_EQ(history->convertedIn({QStringLiteral("B#2")}).size(), 1u);
}

// Staged rows are kept only when committed: until then another program sees none, and dropped
// they leave nothing behind (a conversion whose file could not be written).
TEST_F(SqliteHistoryTest, StagedRowsAreKeptOnlyWhenCommitted) {
    const std::unique_ptr<SqliteHistory> history = open();
    ASSERT_TRUE(history);
    // A second connection to the same file, standing for another program that runs at the same
    // time.
    const std::unique_ptr<SqliteHistory> other = open();
    ASSERT_TRUE(other);
    const std::vector<ConvertedTransaction> rows{
        row(QStringLiteral("A#1"), 46000, -450, QString(), QStringLiteral("Coffee")),
        row(QStringLiteral("A#1"), 46001, 900, QStringLiteral("F1"), QStringLiteral("Refund"))};
    {
        // Destroyed at the end of this block without a commit, which is what drops the rows.
        const std::unique_ptr<ConversionHistory::Pending> dropped = history->stage(rows);
        ASSERT_TRUE(dropped);
        EXPECT_TRUE(other->convertedIn({QStringLiteral("A#1")}).empty());
    }
    // Asked of the history that staged the rows: it must have forgotten them too, not just have
    // hidden them from others.
    EXPECT_TRUE(history->convertedIn({QStringLiteral("A#1")}).empty());

    // Staging the same rows again works only if the dropped attempt has let go of whatever it held
    // in the database.
    const std::unique_ptr<ConversionHistory::Pending> kept = history->stage(rows);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(other->convertedIn({QStringLiteral("A#1")}).empty());
    EXPECT_TRUE(kept->commit());
    // The other connection sees the rows without being opened again.
    EXPECT_EQ(other->convertedIn({QStringLiteral("A#1")}).size(), 2u);
}

// Many rows are kept whole and in order, whatever groups the store writes them in: counts on
// either side of a group's size, with the input changing within a group.
TEST_F(SqliteHistoryTest, ManyRowsKeepTheirOrderAndConversion) {
    const std::unique_ptr<SqliteHistory> history = open();
    ASSERT_TRUE(history);
    for (const int count : {1, 99, 100, 101, 250}) {
        // An account for each count keeps the five runs apart, though they share one history:
        // convertedIn() returns the rows of the current run alone.
        const QString account = QStringLiteral("A#") + QString::number(count);
        std::vector<ConvertedTransaction> rows;
        for (int i = 0; i < count; ++i) {
            // Some texts beyond ASCII among them.
            const bool accented = i % 7 == 3;
            // Ids run "0", "1", "2", "Zoë-3", "4" and so on, with an accented one in each seven.
            // Day and amount change with i as well, so a row that changes places with another is
            // noticed.
            ConvertedTransaction t =
                row(account, 46000 + i, -i,
                    (accented ? QStringLiteral("Zoë-") : QString()) + QString::number(i),
                    accented ? QStringLiteral("Café Zoë") : QStringLiteral("Shop"));
            // The first third comes from march.qfx, the rest from april.qfx. With 250 rows the
            // change falls at row 83, inside the first hundred; with a single row count / 3 is 0,
            // so that row is from april.qfx.
            if (i >= count / 3)
                t.inputFile = QStringLiteral("april.qfx");
            rows.push_back(t);
        }
        ASSERT_TRUE(history->record(rows)) << count;
        const std::vector<ConvertedTransaction> found = history->convertedIn({account});
        // Guards found[i] below, where rows are compared by position.
        ASSERT_EQ(found.size(), rows.size()) << count;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(found[i].fitId, rows[i].fitId) << count;
            EXPECT_EQ(found[i].day, rows[i].day) << count;
            EXPECT_EQ(found[i].cents, rows[i].cents) << count;
            EXPECT_EQ(found[i].fingerprint, rows[i].fingerprint) << count;
            EXPECT_EQ(found[i].inputFile, rows[i].inputFile) << count << " row " << i;
        }
    }
}

// A file of random bytes is moved aside with a notice, and a new history starts in its place.
TEST_F(SqliteHistoryTest, ADamagedFileIsMovedAside) {
    // Made by hand here, because the damaged file has to be in place before a history is opened
    // for the first time.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QByteArray noise(8192, '\0');
    // A fixed seed, so that repeated runs meet the same bytes.
    std::srand(7);
    for (char& byte : noise)
        byte = char(std::rand() % 256);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(noise);
    // Closed before the history opens the file, so that the bytes have left the buffer of QFile.
    file.close();

    const std::unique_ptr<SqliteHistory> history = open();
    ASSERT_TRUE(history) << m_notice.toStdString();
    // There is a history and a notice at once: a notice does not mean that opening failed, so
    // callers have to look at the pointer.
    EXPECT_TRUE(m_notice.contains(QStringLiteral("moved to"))) << m_notice.toStdString();
    const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                  .entryList({QStringLiteral("kelvrik.sqlite.damaged-*")});
    // Exactly one file was set aside, and front() below may be called.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path()).absolutePath() + u'/' + aside.front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The damaged file is moved byte for byte, so nothing that might be recovered from it is lost.
    EXPECT_EQ(kept.readAll(), noise);
    // The history that took its place must be usable at once, not merely open.
    EXPECT_TRUE(
        history->record({row(QStringLiteral("A#1"), 1, 1, QString(), QStringLiteral("x"))}));
    EXPECT_EQ(history->schemaVersion(), SqliteHistory::kSchemaVersion);
}

// A history made by a later program is left alone.
TEST_F(SqliteHistoryTest, ANewerSchemaIsNotTouched) {
    {
        // Creates a proper history and closes it again, so that the version number is the one
        // thing the next block changes.
        const std::unique_ptr<SqliteHistory> history = open();
        ASSERT_TRUE(history);
    }
    {
        // Opened through Qt directly under a connection name of its own. The handle must be gone
        // before removeDatabase() is called, hence the block around it.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(path());
        ASSERT_TRUE(db.open());
        // The query is a temporary that ends with this statement, so it no longer uses the
        // connection when that is closed.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    EXPECT_FALSE(open());
    EXPECT_TRUE(m_notice.contains(QStringLiteral("newer"))) << m_notice.toStdString();
    // Still under its own name, unlike a damaged file, which is moved aside.
    EXPECT_TRUE(QFile::exists(path()));
}

// Started by the test below: records rows "<tag>-<n>" in batches into the history it is given.
TEST(HistoryWriter, DISABLED_RecordsBatches) {
    const QString file = qEnvironmentVariable("KELVRIK_HISTORY_FILE");
    const QString tag = qEnvironmentVariable("KELVRIK_HISTORY_TAG");
    QString notice;
    const std::unique_ptr<SqliteHistory> history = SqliteHistory::open(file, notice);
    ASSERT_TRUE(history) << notice.toStdString();
    // 20 batches of 100 rows give the ids "<tag>-0" to "<tag>-1999". Many short recordings leave
    // the two writers many chances to meet.
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<ConvertedTransaction> rows;
        for (int i = 0; i < 100; ++i)
            rows.push_back(row(QStringLiteral("A#1"), batch, i,
                               tag + u'-' + QString::number(batch * 100 + i), QStringLiteral("p")));
        // A failed recording fails this test and with it the process, whose exit code the starting
        // test looks at.
        ASSERT_TRUE(history->record(rows));
    }
}

// Two programs converting at once both record everything.
TEST_F(SqliteHistoryTest, TwoProgramsRecordingAtOnceLoseNothing) {
    {
        // The file and its tables exist before the writers start, so they compete over recording
        // and not over creating the history.
        const std::unique_ptr<SqliteHistory> history = open();
        ASSERT_TRUE(history);
    }
    std::vector<std::unique_ptr<QProcess>> writers;
    // Both are started before either is waited for; start() returns at once, so their work can
    // overlap.
    for (const char* tag : {"one", "two"}) {
        auto process = std::make_unique<QProcess>();
        // Begins with the variables of this process, so that the writer still finds its libraries,
        // and adds the two it reads.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVRIK_HISTORY_FILE"), path());
        env.insert(QStringLiteral("KELVRIK_HISTORY_TAG"), QString::fromLatin1(tag));
        process->setProcessEnvironment(env);
        // Runs the history tests' own binary, narrowed to the writer by the filter. Without the
        // first argument googletest would skip the writer and still exit with 0.
        process->start(QStringLiteral(KELVRIK_TEST_HISTORY_BINARY),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=HistoryWriter.*")});
        writers.push_back(std::move(process));
    }
    for (const std::unique_ptr<QProcess>& process : writers) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
    }
    const std::unique_ptr<SqliteHistory> history = open();
    ASSERT_TRUE(history);
    std::set<QString> ids;
    for (const ConvertedTransaction& t : history->convertedIn({QStringLiteral("A#1")}))
        ids.insert(t.fitId);
    // 2 writers × 20 batches × 100 rows. The set drops repeats, so a row written twice cannot make
    // up for one that was lost.
    EXPECT_EQ(ids.size(), 4000u);
    EXPECT_TRUE(ids.count(QStringLiteral("one-1999")) && ids.count(QStringLiteral("two-0")));
}

} // namespace
