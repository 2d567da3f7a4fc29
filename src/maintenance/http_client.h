#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;

namespace kelvrik {

// Small blocking HTTP helpers: each call runs a local event loop until the exchange ends, so the
// caller's thread keeps handling its own events meanwhile. A read timeout ends an exchange that
// receives nothing for that long; it starts again with every block of data. Only an answer with
// a 2xx status counts as success.
namespace HttpClient {

inline constexpr int kDefaultReadTimeoutMs = 15000;

struct Reply {
    bool success = false;
    int status = 0; // the HTTP status; 0 when no answer arrived
    QByteArray body;
    QString error; // why it failed; empty on success
};

using Header = QPair<QByteArray, QByteArray>;

Reply get(const QUrl& url, int readTimeoutMs = kDefaultReadTimeoutMs);

Reply post(const QUrl& url, const QByteArray& body, const QList<Header>& headers,
           int readTimeoutMs = kDefaultReadTimeoutMs);

enum class DownloadEnd { Completed, Failed, Stopped };

struct Download {
    DownloadEnd end = DownloadEnd::Failed;
    int status = 0;
    qint64 received = 0;
    QString error;
};

// Called after every block written to the sink: the bytes received so far and the announced
// length, or -1 when the server announced none.
using BlockReceived = std::function<void(qint64 received, qint64 total)>;
// Asked after every block; true stops the download and closes the connection.
using StopRequested = std::function<bool()>;

// Fetches `url` into `sink` (open for writing) block by block.
Download getToDevice(const QUrl& url, QIODevice& sink, const BlockReceived& blockReceived,
                     const StopRequested& stopRequested, int readTimeoutMs = kDefaultReadTimeoutMs);

} // namespace HttpClient

} // namespace kelvrik
