#include "sqlite_history.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <sqlite3.h>

namespace kelvrik {

namespace {

constexpr int kBusyMilliseconds = 10000;

// Each store has a connection of its own: Qt SQL keeps connections by name, per process.
QString newConnectionName() {
    static QAtomicInteger<int> next = 0;
    return QStringLiteral("kelvrik-history-%1").arg(next.fetchAndAddRelaxed(1));
}

// A statement whose answer is not wanted; its query ends at once, so that none is still in
// progress when a transaction commits.
bool run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    const bool done = query.exec(statement);
    query.finish();
    return done;
}

// The steps from each schema version to the next; the file's version says which remain.
bool migrate(QSqlDatabase& db, int from) {
    if (from < 1) {
        // One row per conversion (input and output file, time), and one per transaction
        // written, pointing to its conversion.
        const QString steps[] = {
            QStringLiteral("CREATE TABLE conversions ("
                           "id INTEGER PRIMARY KEY, "
                           "input_file TEXT NOT NULL, "
                           "input_hash TEXT NOT NULL, "
                           "output_file TEXT NOT NULL, "
                           "converted_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE converted ("
                           "id INTEGER PRIMARY KEY, "
                           "conversion INTEGER NOT NULL REFERENCES conversions(id), "
                           "account_key TEXT NOT NULL, "
                           "day INTEGER NOT NULL, "
                           "cents INTEGER NOT NULL, "
                           "fitid TEXT NOT NULL, "
                           "fingerprint TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX converted_account ON converted(account_key)"),
        };
        if (!db.transaction())
            return false;
        for (const QString& step : steps) {
            if (!run(db, step)) {
                db.rollback();
                return false;
            }
        }
        if (!run(db, QStringLiteral("PRAGMA user_version = 1")) || !db.commit()) {
            db.rollback();
            return false;
        }
    }
    return true;
}

std::optional<int> versionOf(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

// The file's schema is readable: its table answers (a database whose pages are garbage fails
// here, not on opening).
bool readable(QSqlDatabase& db, int version) {
    if (version == 0)
        return true;
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT count(*) FROM converted")) && query.next();
}

enum class Opened { Ready, Damaged, Newer, Failed };

// `why` gets the driver's words when the file cannot be opened at all.
Opened openAt(const QString& connection, const QString& path, QString& why) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyMilliseconds));
    if (!db.open()) {
        why = db.lastError().text();
        return Opened::Failed;
    }
    const std::optional<int> version = versionOf(db);
    if (!version || !readable(db, *version))
        return Opened::Damaged;
    if (*version > SqliteHistory::kSchemaVersion)
        return Opened::Newer;
    run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    run(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (!migrate(db, *version)) {
        why = db.lastError().text();
        return Opened::Failed;
    }
    return Opened::Ready;
}

void closeConnection(const QString& connection) {
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Moves the file and its journal files aside; the name it got, else empty.
QString moveAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(path, aside))
        return {};
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    return aside;
}

// Qt binds a null string as NULL; the columns hold empty texts instead.
QString text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

QString placeholders(std::size_t count) {
    QStringList marks;
    for (std::size_t i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

QString SqliteHistory::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Halvane/kelvrik.sqlite");
}

const QString SqliteHistory::kCannotKeepNotice =
    QStringLiteral("The history of converted transactions cannot be kept in %1.");
const QString SqliteHistory::kCannotReadNotice =
    QStringLiteral("The history of converted transactions (%1) cannot be read.");
const QString SqliteHistory::kMovedAsideNotice =
    QStringLiteral("The history of converted transactions could not be read; it was moved to %1 "
                   "and a new one started.");
const QString SqliteHistory::kNewerNotice =
    QStringLiteral("The history of converted transactions (%1) was made by a newer version of "
                   "Kelvrik and is not used.");
const QString SqliteHistory::kCannotOpenNotice =
    QStringLiteral("The history of converted transactions (%1) cannot be opened: %2");

std::unique_ptr<SqliteHistory> SqliteHistory::open(const QString& path, QString& notice) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        notice = kCannotKeepNotice.arg(QFileInfo(path).absolutePath());
        return nullptr;
    }
    const QString connection = newConnectionName();
    QString why;
    Opened opened = openAt(connection, path, why);
    if (opened == Opened::Damaged) {
        closeConnection(connection);
        const QString aside = moveAside(path);
        if (aside.isEmpty()) {
            notice = kCannotReadNotice.arg(path);
            return nullptr;
        }
        notice = kMovedAsideNotice.arg(aside);
        opened = openAt(connection, path, why);
    }
    if (opened != Opened::Ready) {
        closeConnection(connection);
        if (opened == Opened::Newer)
            notice = kNewerNotice.arg(path);
        else if (notice.isEmpty())
            notice = kCannotOpenNotice.arg(path, why);
        return nullptr;
    }
    return std::unique_ptr<SqliteHistory>(new SqliteHistory(connection));
}

SqliteHistory::SqliteHistory(QString connection) : m_connection(std::move(connection)) {}

SqliteHistory::~SqliteHistory() {
    closeConnection(m_connection);
}

int SqliteHistory::schemaVersion() const {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return versionOf(db).value_or(0);
}

std::vector<ConvertedTransaction>
SqliteHistory::convertedIn(const std::vector<QString>& accountKeys) {
    std::vector<ConvertedTransaction> found;
    if (accountKeys.empty())
        return found;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The conversions are few: all of them, by id.
    QHash<qint64, ConvertedTransaction> conversions;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral(
                "SELECT id, input_file, input_hash, output_file, converted_at FROM conversions")))
            return found;
        while (query.next()) {
            ConvertedTransaction& c = conversions[query.value(0).toLongLong()];
            c.inputFile = query.value(1).toString();
            c.inputHash = query.value(2).toString();
            c.outputFile = query.value(3).toString();
            c.convertedAt = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong(), Qt::UTC);
        }
    }
    // One account at a time, so that its key is not read back with every row.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT conversion, day, cents, fitid, fingerprint "
                                 "FROM converted WHERE account_key = ? ORDER BY id"));
    for (const QString& key : accountKeys) {
        query.bindValue(0, key);
        if (!query.exec())
            continue;
        while (query.next()) {
            ConvertedTransaction t = conversions.value(query.value(0).toLongLong());
            t.accountKey = key;
            t.day = query.value(1).toLongLong();
            t.cents = query.value(2).toLongLong();
            t.fitId = query.value(3).toString();
            t.fingerprint = query.value(4).toString();
            found.push_back(std::move(t));
        }
    }
    return found;
}

// The conversion row of the transaction's input, output and time, made when first needed.
std::optional<qint64> SqliteHistory::conversionOf(const ConvertedTransaction& t,
                                                  QHash<QString, qint64>& made) {
    const qint64 at = t.convertedAt.toMSecsSinceEpoch();
    const QString key =
        t.inputFile + u'\n' + t.inputHash + u'\n' + t.outputFile + u'\n' + QString::number(at);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QSqlQuery insert(QSqlDatabase::database(m_connection, false));
    insert.prepare(QStringLiteral("INSERT INTO conversions (input_file, input_hash, output_file, "
                                  "converted_at) VALUES (?, ?, ?, ?)"));
    insert.addBindValue(text(t.inputFile));
    insert.addBindValue(text(t.inputHash));
    insert.addBindValue(text(t.outputFile));
    insert.addBindValue(at);
    if (!insert.exec())
        return std::nullopt;
    const qint64 id = insert.lastInsertId().toLongLong();
    made.insert(key, id);
    return id;
}

namespace {

// The open transaction of a store's connection: committed, or rolled back when dropped.
class PendingTransaction : public ConversionHistory::Pending {
public:
    explicit PendingTransaction(QString connection) : m_connection(std::move(connection)) {}
    ~PendingTransaction() override {
        if (!m_done)
            QSqlDatabase::database(m_connection, false).rollback();
    }
    PendingTransaction(const PendingTransaction&) = delete;
    PendingTransaction& operator=(const PendingTransaction&) = delete;

    bool commit() override {
        m_done = true;
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.commit())
            return true;
        db.rollback();
        return false;
    }

private:
    QString m_connection;
    bool m_done = false;
};

} // namespace

namespace {

// The SQLite handle of a Qt SQL connection. Rows are inserted through SQLite's own interface: it
// binds a value in a few instructions, where Qt SQL makes and looks up a name for each one.
sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The texts of a group of rows as UTF-8, bound where they lie. SQLite keeps texts as UTF-8:
// handed UTF-16, or asked to keep a copy, it converts and allocates for every value (a thousand
// instructions each). Most texts are ASCII and are narrowed here instead.
class GroupTexts {
public:
    void clear() {
        m_bytes.clear();
        m_spans.clear();
    }
    void add(const QString& value) {
        const std::size_t start = m_bytes.size();
        const auto size = std::size_t(value.size());
        m_bytes.resize(start + size);
        const QChar* const from = value.constData();
        std::size_t i = 0;
        for (; i < size && from[i].unicode() < 0x80; ++i)
            m_bytes[start + i] = char(from[i].unicode());
        if (i < size) {
            m_bytes.resize(start);
            const QByteArray utf8 = value.toUtf8();
            m_bytes.append(utf8.constData(), std::size_t(utf8.size()));
        }
        m_spans.emplace_back(start, m_bytes.size() - start);
    }
    // Binds the `which`th text added; valid until the next clear() or add().
    bool bind(sqlite3_stmt* statement, int index, std::size_t which) const {
        const auto [start, size] = m_spans[which];
        return sqlite3_bind_text(statement, index, m_bytes.data() + start, int(size),
                                 SQLITE_STATIC) == SQLITE_OK;
    }

private:
    std::string m_bytes;
    std::vector<std::pair<std::size_t, std::size_t>> m_spans;
};

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

constexpr int kColumns = 6;
// Rows are inserted in groups, one statement each: SQLite's cost per statement is most of a
// row's. 100 rows take 600 values, within the oldest limit of 999.
constexpr std::size_t kRowsPerInsert = 100;

// An insert of `rows` transactions; null for none or when it cannot be made.
Statement insertOf(sqlite3* handle, std::size_t rows) {
    if (rows == 0)
        return Statement(nullptr, &sqlite3_finalize);
    std::string sql = "INSERT INTO converted (conversion, account_key, day, cents, fitid, "
                      "fingerprint) VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
        sql += i == 0 ? "(?,?,?,?,?,?)" : ",(?,?,?,?,?,?)";
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), int(sql.size()), &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        prepared = nullptr;
    }
    return Statement(prepared, &sqlite3_finalize);
}

// Binds one transaction as the group's row `row` (from 0), its three texts being the row's in
// `texts`.
bool bindRow(sqlite3_stmt* insert, int row, qint64 conversion, const ConvertedTransaction& t,
             const GroupTexts& texts) {
    const int first = row * kColumns;
    const auto text = std::size_t(row) * 3;
    return sqlite3_bind_int64(insert, first + 1, conversion) == SQLITE_OK &&
           texts.bind(insert, first + 2, text) &&
           sqlite3_bind_int64(insert, first + 3, t.day) == SQLITE_OK &&
           sqlite3_bind_int64(insert, first + 4, t.cents) == SQLITE_OK &&
           texts.bind(insert, first + 5, text + 1) && texts.bind(insert, first + 6, text + 2);
}

} // namespace

std::unique_ptr<ConversionHistory::Pending> SqliteHistory::stage(std::size_t count,
                                                                 const RecordSource& record) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    sqlite3* handle = handleOf(db);
    if (!handle || !db.transaction())
        return nullptr;
    const auto fail = [&db]() -> std::unique_ptr<ConversionHistory::Pending> {
        db.rollback();
        return nullptr;
    };
    // Whole groups, then one of the rows left.
    const Statement full = insertOf(handle, count >= kRowsPerInsert ? kRowsPerInsert : 0);
    const Statement rest = insertOf(handle, count % kRowsPerInsert);
    std::vector<ConvertedTransaction> group;
    group.reserve(std::min(count, kRowsPerInsert));
    std::vector<qint64> conversionIds;
    conversionIds.reserve(group.capacity());
    QHash<QString, qint64> conversions;
    // Rows come in runs of one input, and a run shares the conversion of its first row.
    std::optional<ConvertedTransaction> previous;
    qint64 previousConversion = 0;
    const auto sameConversion = [&previous](const ConvertedTransaction& t) {
        return previous && previous->inputFile == t.inputFile &&
               previous->inputHash == t.inputHash && previous->outputFile == t.outputFile &&
               previous->convertedAt == t.convertedAt;
    };
    GroupTexts texts;
    for (std::size_t first = 0; first < count; first += kRowsPerInsert) {
        const std::size_t rows = std::min(kRowsPerInsert, count - first);
        sqlite3_stmt* const insert = rows == kRowsPerInsert ? full.get() : rest.get();
        if (!insert)
            return fail();
        group.clear();
        conversionIds.clear();
        texts.clear();
        for (std::size_t i = 0; i < rows; ++i) {
            ConvertedTransaction t = record(first + i);
            if (!sameConversion(t)) {
                const std::optional<qint64> conversion = conversionOf(t, conversions);
                if (!conversion)
                    return fail();
                previousConversion = *conversion;
                previous = t;
            }
            conversionIds.push_back(previousConversion);
            texts.add(t.accountKey);
            texts.add(t.fitId);
            texts.add(t.fingerprint);
            group.push_back(std::move(t));
        }
        for (std::size_t i = 0; i < rows; ++i) {
            if (!bindRow(insert, int(i), conversionIds[i], group[i], texts))
                return fail();
        }
        const bool inserted = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (!inserted)
            return fail();
    }
    return std::make_unique<PendingTransaction>(m_connection);
}

int SqliteHistory::forget(const std::vector<QString>& accountKeys) {
    if (accountKeys.empty())
        return 0;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM converted WHERE account_key IN (%1)")
                      .arg(placeholders(accountKeys.size())));
    for (const QString& key : accountKeys)
        query.addBindValue(key);
    if (!query.exec())
        return 0;
    const int forgotten = query.numRowsAffected();
    query.finish();
    // Conversions whose transactions are all forgotten go too.
    run(db, QStringLiteral("DELETE FROM conversions WHERE id NOT IN "
                           "(SELECT DISTINCT conversion FROM converted)"));
    return forgotten;
}

} // namespace kelvrik
