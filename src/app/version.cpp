/*
 * Joins the version compiled in with an optional suffix read from disk at each call; an unreadable
 * file or blank first line adds nothing.
 */
#include "version.h"

#include "version_info.h"

#include <QFile>

namespace kelvrik {

QString versionText(const QString& programFolder) {
    QString text = QStringLiteral(KELVRIK_VERSION_TEXT);
    // The name is appended as is, so programFolder must end with a separator.
    QFile origin(programFolder + QStringLiteral("origin.txt"));
    if (origin.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString firstLine = QString::fromUtf8(origin.readLine()).trimmed();
        if (!firstLine.isEmpty())
            text += u'-' + firstLine;
    }
    return text;
}

} // namespace kelvrik
