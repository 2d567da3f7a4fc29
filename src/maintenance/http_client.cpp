/*
 * Runs one HTTP exchange per call, blocking on a local event loop, and turns the outcome into a
 * plain result. Requests are built by requestFor() and waited for in waitForReply(). After that,
 * get() and post() let finish() take the whole body at once, while getToDevice() drains the reply
 * into the sink as the data arrives. The error text decides success: failureOf() leaves it empty
 * only for an exchange that ended without timeout or network error and with a 2xx status.
 */
#include "http_client.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace kelvrik {

namespace HttpClient {

namespace {

constexpr qint64 kBlockSize = 64 * 1024;

QNetworkRequest requestFor(const QUrl& url) {
    QNetworkRequest request(url);
    // Goes past any cache, so that a newly published answer is not hidden by an older copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

// Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
int statusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

qint64 announcedLength(const QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// Runs a local event loop until `reply` finishes, calling `onData` whenever data arrived. The
// read timeout starts again with every sign of life and aborts the reply when it runs out.
// Answers whether the timeout ended the exchange.
bool waitForReply(QNetworkReply& reply, int readTimeoutMs, const std::function<void()>& onData) {
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(readTimeoutMs);
    bool timedOut = false;
    // abort() makes the reply emit finished(), which ends the loop. The flag is needed because the
    // reply itself then only reports a cancelled operation.
    QObject::connect(&idle, &QTimer::timeout, &reply, [&timedOut, &reply] {
        timedOut = true;
        reply.abort();
    });
    const auto restart = [&idle] { idle.start(); };
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &idle, restart);
    // Sending counts as life too, so a long upload does not run into the read timeout.
    QObject::connect(&reply, &QNetworkReply::uploadProgress, &idle, restart);
    // The loop is the context of this connection, so it ends when the function returns, and the
    // captured references cannot be used afterwards.
    QObject::connect(&reply, &QIODevice::readyRead, &loop, [&idle, &onData] {
        idle.start();
        if (onData)
            onData();
    });
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // finished() is not emitted again for a reply that has already ended, so entering the loop
    // then would never return.
    if (!reply.isFinished()) {
        idle.start();
        loop.exec();
    }
    return timedOut;
}

// The timeout is asked about first, because its abort also leaves an error in the reply whose text
// would hide the real reason.
QString failureOf(const QNetworkReply& reply, bool timedOut, int readTimeoutMs) {
    if (timedOut)
        return QStringLiteral("No data arrived for %1 ms").arg(readTimeoutMs);
    if (reply.error() != QNetworkReply::NoError)
        return reply.errorString();
    // Qt already reports 4xx and 5xx answers as errors. This catches the rest, such as a 304 or a
    // reply without any HTTP status, which counts as 0.
    const int status = statusOf(reply);
    if (!isSuccessStatus(status))
        return QStringLiteral("The server answered with status %1").arg(status);
    return {};
}

Reply noAddress() {
    Reply reply;
    reply.error = QStringLiteral("No valid address");
    return reply;
}

Reply finish(QNetworkReply& reply, int readTimeoutMs) {
    const bool timedOut = waitForReply(reply, readTimeoutMs, {});
    Reply result;
    result.status = statusOf(reply);
    result.error = failureOf(reply, timedOut, readTimeoutMs);
    result.success = result.error.isEmpty();
    // The body of a failed exchange is left out, so callers find content only together with
    // success.
    if (result.success)
        result.body = reply.readAll();
    return result;
}

} // namespace

Reply get(const QUrl& url, int readTimeoutMs) {
    if (!url.isValid() || url.isEmpty())
        return noAddress();
    // Declared before the reply so that it is destroyed after it: the manager is the reply's
    // parent and would otherwise delete it a second time.
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(requestFor(url)));
    return finish(*reply, readTimeoutMs);
}

Reply post(const QUrl& url, const QByteArray& body, const QList<Header>& headers,
           int readTimeoutMs) {
    if (!url.isValid() || url.isEmpty())
        return noAddress();
    QNetworkRequest request = requestFor(url);
    for (const Header& header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    return finish(*reply, readTimeoutMs);
}

Download getToDevice(const QUrl& url, QIODevice& sink, const BlockReceived& blockReceived,
                     const StopRequested& stopRequested, int readTimeoutMs) {
    Download result;
    if (!url.isValid() || url.isEmpty()) {
        result.error = noAddress().error;
        return result;
    }
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(requestFor(url)));

    bool stopped = false;
    bool writeFailed = false;
    // The callbacks may let events run, and a new block may arrive meanwhile: the running pass
    // picks it up, so a nested call has nothing to do.
    bool busy = false;
    const auto takeBlocks = [&] {
        if (busy)
            return;
        busy = true;
        // An error page is no part of the file.
        if (!isSuccessStatus(statusOf(*reply)))
            reply->readAll();
        // With 150000 bytes waiting, the blocks are 65536, 65536 and 18928 bytes, and
        // blockReceived is told 65536, 131072 and 150000.
        while (!stopped && !writeFailed && reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(kBlockSize);
            // A short write counts as a failure, and its block is not added to the received bytes.
            if (sink.write(block) != block.size()) {
                writeFailed = true;
                reply->abort();
                break;
            }
            result.received += block.size();
            if (blockReceived)
                blockReceived(result.received, announcedLength(*reply));
            if (stopRequested && stopRequested()) {
                stopped = true;
                reply->abort();
            }
        }
        busy = false;
    };

    const bool timedOut = waitForReply(*reply, readTimeoutMs, takeBlocks);
    // Bytes can still be waiting once the loop has ended. They are taken only after a clean end; a
    // failed write is excluded too, since its abort leaves an error in the reply. A stop requested
    // during this last pass still ends as Stopped.
    if (!stopped && !timedOut && reply->error() == QNetworkReply::NoError)
        takeBlocks(); // what came with the end of the exchange

    result.status = statusOf(*reply);
    // Stopping and a failed write both abort the reply, so they are told apart before failureOf()
    // could report a mere cancellation.
    if (stopped) {
        result.end = DownloadEnd::Stopped;
        result.error = QStringLiteral("The download was stopped");
    } else if (writeFailed) {
        result.error = sink.errorString();
    } else {
        result.error = failureOf(*reply, timedOut, readTimeoutMs);
        if (result.error.isEmpty())
            result.end = DownloadEnd::Completed;
    }
    return result;
}

} // namespace HttpClient

} // namespace kelvrik
