#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvrik {

namespace Platform {

namespace {
QString withTrailingSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
} // namespace

QString appDataFolder() {
    return withTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString programFilePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString programFolder() {
    return withTrailingSeparator(QFileInfo(programFilePath()).absolutePath());
}

QString downloadsFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    // A bare profile: a folder that does not exist would show up as a file name in the dialog.
    return QDir::homePath();
}

} // namespace Platform

} // namespace kelvrik
