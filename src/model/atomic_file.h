#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace kelvrik {

// Writes `bytes` as the whole new content of `fileName`: the old file stays as it was unless
// every byte reached the disk.
bool writeFileAtomically(const QString& fileName, const QByteArray& bytes);

// The same, for content made a part at a time: open(), append() each part, commit(). Nothing
// replaces the old file until commit() has checked that every appended byte is there; a
// writer destroyed without commit() leaves no trace.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& fileName);

    bool open();
    bool append(const QByteArray& bytes);
    bool commit();

private:
    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_failed = false;
};

} // namespace kelvrik
