#include "atomic_file.h"

namespace kelvrik {

bool writeFileAtomically(const QString& fileName, const QByteArray& bytes) {
    AtomicFileWriter file(fileName);
    return file.open() && file.append(bytes) && file.commit();
}

AtomicFileWriter::AtomicFileWriter(const QString& fileName) : m_file(fileName) {}

bool AtomicFileWriter::open() {
    m_failed = !m_file.open(QIODevice::WriteOnly);
    return !m_failed;
}

bool AtomicFileWriter::append(const QByteArray& bytes) {
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_file.write(bytes) != bytes.size())
        m_failed = true;
    else
        m_written += bytes.size();
    return !m_failed;
}

bool AtomicFileWriter::commit() {
    // QSaveFile renames the temporary file even after a short write (a full disk, a file size
    // limit), so every byte is checked to be there before committing.
    if (m_failed || !m_file.isOpen() || !m_file.flush() || m_file.size() != m_written) {
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit();
}

} // namespace kelvrik
