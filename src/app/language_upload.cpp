/*
 * Posts a language file to a web server as multipart form data and blocks until there is an
 * outcome. The caller builds the address from a home address; send then reads the whole file into
 * memory, puts the body together from the part builders and runs a local event loop, which the
 * finished reply ends. A timer aborts a reply that takes too long. Failures come back as text in
 * the result.
 */
#include "language_upload.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <optional>

namespace kelvrik {

namespace LanguageUpload {

namespace {

const QString kUploadPath = QStringLiteral("lib/translate.php");

// A quoted-string parameter of a Content-Disposition header.
QByteArray quoted(const QString& value) {
    QByteArray bytes = value.toUtf8();
    // The backslash goes first: escaping the quotes first would add backslashes that the other
    // step then doubles.
    bytes.replace('\\', "\\\\");
    bytes.replace('"', "\\\"");
    return '"' + bytes + '"';
}

QHttpPart textPart(const QString& name, const QString& value) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
    part.setBody(value.toUtf8());
    return part;
}

// The content type comes from the file name alone, not from the bytes. The name that is sent loses
// its folders: work/de.txt goes out as de.txt.
QHttpPart filePart(const QString& fileName, const QByteArray& bytes) {
    const QString mimeType =
        QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=" + quoted(QStringLiteral("file")) +
                          "; filename=" + quoted(QFileInfo(fileName).fileName()));
    part.setRawHeader("Content-Type", mimeType.toUtf8());
    part.setBody(bytes);
    return part;
}

// An empty file gives an empty array, which still counts as read; a file that cannot be opened
// gives no value.
std::optional<QByteArray> readFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool isSuccessStatus(const QVariant& status) {
    const int code = status.toInt();
    return status.isValid() && code >= 200 && code < 300;
}

} // namespace

QUrl uploadAddress(const QString& home) {
    if (home.endsWith(u'/'))
        return QUrl(home + kUploadPath);
    return QUrl(home + u'/' + kUploadPath);
}

Result send(const QUrl& address, const QString& appInternalName, const QString& appVersion,
            const QString& language, const QString& fileName, int timeoutMs) {
    Result result;
    const std::optional<QByteArray> bytes = readFile(fileName);
    if (!bytes) {
        result.error = QStringLiteral("Cannot read %1").arg(fileName);
        return result;
    }

    // Declared in this order so that the reply goes first, then the body it reads from, then
    // the manager.
    QNetworkAccessManager manager;
    auto body = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    body->append(textPart(QStringLiteral("type"), appInternalName));
    body->append(textPart(QStringLiteral("version"), appVersion));
    body->append(textPart(QStringLiteral("language"), language));
    body->append(filePart(fileName, *bytes));

    const std::unique_ptr<QNetworkReply> reply(manager.post(QNetworkRequest(address), body.get()));

    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Aborting also makes the reply emit finished, so this one connection ends the loop after an
    // answer, an error or a timeout.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    // A reply that has already finished does not emit the signal again, so entering the loop then
    // would leave nothing to end it.
    if (!reply->isFinished()) {
        timer.start(timeoutMs);
        loop.exec();
    }
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked first, because the abort leaves an error on the reply too, and its text would hide
    // that the time ran out.
    if (timedOut) {
        result.error =
            QStringLiteral("No answer from %1 within %2 ms").arg(address.toString()).arg(timeoutMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (!isSuccessStatus(status)) {
        result.error = QStringLiteral("The server answered with status %1").arg(status.toInt());
    } else {
        result.sent = true;
        result.reply = QString::fromUtf8(reply->readAll());
    }
    return result;
}

} // namespace LanguageUpload

} // namespace kelvrik
