#pragma once

#include <QString>
#include <QUrl>

namespace kelvrik {

// Sends a finished language file to the makers: one HTTP POST of multipart form data with the
// fields "type" (the program's internal name), "version", "language" and "file" (the file's
// bytes under its name, with the content type its extension suggests), in that order.
namespace LanguageUpload {

struct Result {
    bool sent = false;
    // The server's answer when sent; the reason when not.
    QString reply;
    QString error;
};

// `home` + "lib/translate.php" (a "/" is put between them when `home` has none).
QUrl uploadAddress(const QString& home);

// Posts and waits for the answer (running a local event loop) up to `timeoutMs`. A connection
// that fails, an HTTP error status or no answer in time is not sent.
Result send(const QUrl& address, const QString& appInternalName, const QString& appVersion,
            const QString& language, const QString& fileName, int timeoutMs = 30000);

} // namespace LanguageUpload

} // namespace kelvrik
