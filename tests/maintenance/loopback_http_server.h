#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

// One request as the server read it. Header names are kept in lower case.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// How the server answers one path.
struct ScriptedReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body goes out in this many parts, `pauseMs` apart.
    int parts = 1;
    int pauseMs = 0;
    // Without a Content-Length the body ends where the server closes the connection.
    bool contentLength = true;
    // Reads the request and never answers.
    bool silent = false;
};

// A small HTTP/1.1 server on 127.0.0.1 for tests. It runs on the thread's event loop, so it
// serves while the code under test waits in a local event loop. Every connection carries one
// request: the whole request is read (honouring Content-Length) and recorded, then answered as
// scripted for its path and closed. Paths without a script get 404.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server,
                         [this] { acceptConnections(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    ~LoopbackHttpServer() {
        // The connections must not call back into a server that is half gone.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
            socket->disconnect();
            socket->abort();
        }
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_server.isListening(); }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void setReply(const QByteArray& path, ScriptedReply reply) {
        m_replies.insert(path, std::move(reply));
    }

    const QList<RecordedRequest>& requests() const { return m_requests; }

    // Called after part `index` (from 0) of a body went out.
    std::function<void(int index)> onPartSent;

    // An address on this machine where nothing listens: connections are refused at once.
    static QUrl closedPortUrl(const QString& path) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }

private:
    struct Connection {
        QByteArray received;
        bool answered = false;
    };

    void acceptConnections() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, connection] { readRequest(*socket, *connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void readRequest(QTcpSocket& socket, Connection& connection) {
        connection.received += socket.readAll();
        if (connection.answered)
            return;
        const qsizetype headEnd = connection.received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = connection.received.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (connection.received.size() < headEnd + 4 + length)
            return;
        request.body = connection.received.mid(headEnd + 4, length);
        connection.answered = true;
        m_requests.append(request);

        const auto found = m_replies.constFind(request.path);
        ScriptedReply notFound;
        notFound.status = 404;
        notFound.body = "no such file";
        answer(socket, found != m_replies.constEnd() ? *found : notFound);
    }

    static QByteArray reasonOf(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    void answer(QTcpSocket& socket, const ScriptedReply& reply) {
        if (reply.silent)
            return;
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.contentLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket.write(head);

        const int parts = std::max(1, reply.parts);
        const qsizetype partSize = (reply.body.size() + parts - 1) / parts;
        for (int index = 0; index < parts; ++index) {
            const QByteArray part = reply.body.mid(index * partSize, partSize);
            const bool last = index == parts - 1;
            QPointer<QTcpSocket> target(&socket);
            const auto send = [this, target, part, index, last] {
                if (!target)
                    return;
                target->write(part);
                target->flush();
                if (onPartSent)
                    onPartSent(index);
                if (last && target)
                    target->disconnectFromHost();
            };
            if (index == 0)
                send();
            else
                QTimer::singleShot(index * reply.pauseMs, &socket, send);
        }
    }

    QTcpServer m_server;
    QHash<QByteArray, ScriptedReply> m_replies;
    QList<RecordedRequest> m_requests;
};
