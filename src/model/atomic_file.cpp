#include "atomic_file.h"

#include <QSaveFile>

namespace kelvrik {

bool writeFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile renames the temporary file even after a short write (a full disk, a file size
    // limit), so every byte is checked to be there before committing.
    const bool complete =
        file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size();
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kelvrik
