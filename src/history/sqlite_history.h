#pragma once

#include "conversion_history.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace kelvrik {

// The history in a SQLite file. Two programs may convert at once: the file is in WAL mode and a
// writer waits for the other's transaction. The schema carries its version (PRAGMA
// user_version) and is brought up to date on opening. Use one object from one thread.
class SqliteHistory : public ConversionHistory {
public:
    static constexpr int kSchemaVersion = 1;

    // The file's place: "Halvane/kelvrik.sqlite" in the user's data folder ($XDG_DATA_HOME,
    // else ~/.local/share).
    static QString defaultPath();

    // The notices of open(); %1 is the folder, the file or where it was moved, %2 the reason.
    static const QString kCannotKeepNotice;
    static const QString kCannotReadNotice;
    static const QString kMovedAsideNotice;
    static const QString kNewerNotice;
    static const QString kCannotOpenNotice;

    // Opens the file, making it (and its folder) when missing. A file that is no database, or
    // that cannot be read, is moved aside ("<name>.damaged-<time>") and a new one started; the
    // notice says so. Nothing (with the reason in the notice) when no store can be had at all,
    // or when the file was made by a newer program.
    static std::unique_ptr<SqliteHistory> open(const QString& path, QString& notice);

    ~SqliteHistory() override;
    SqliteHistory(const SqliteHistory&) = delete;
    SqliteHistory& operator=(const SqliteHistory&) = delete;

    std::vector<ConvertedTransaction> convertedIn(const std::vector<QString>& accountKeys) override;
    using ConversionHistory::stage;
    std::unique_ptr<Pending> stage(std::size_t count, const RecordSource& record) override;
    int forget(const std::vector<QString>& accountKeys) override;

    int schemaVersion() const;

private:
    explicit SqliteHistory(QString connection);
    std::optional<qint64> conversionOf(const ConvertedTransaction& t, QHash<QString, qint64>& made);

    QString m_connection;
};

} // namespace kelvrik
