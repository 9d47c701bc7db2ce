#pragma once
// A raw HTTP/1.1 server on 127.0.0.1 for tests that need the server to misbehave: redirects anywhere,
// bodies without end or Content-Length, answers trickled one byte at a time, damaged compressed
// bodies, chunked bodies cut short. It runs on a thread of its own (like a remote server, it keeps
// writing while the test's thread is busy), records every request it reads and counts the bytes the
// client's connection took. Each request gets the reply that the answer function makes for it; every
// connection is closed after its reply unless the reply holds it open.
//
//     TestSupport::HostileServer server;
//     server.answerWith(HostileReply::endless("data: x\n\n"));
//     ... server.url("/stream"), server.bytesSent(), server.requests()
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace TestSupport {

struct HostileReply {
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Written in order, with `pause` between two parts.
    QList<QByteArray> parts;
    std::chrono::milliseconds pause{0};
    // Above zero: every byte of the parts goes out this long after the one before.
    std::chrono::milliseconds bytePace{0};
    // Written after the parts again and again, as fast as the client takes it.
    QByteArray endlessTail;
    // After the last byte the connection stays open instead of being closed.
    bool holdOpen = false;

    // A status line with the headers (and "Connection: close"), the blank line included.
    static QByteArray head(int status, const Headers &headers = {}) {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Hostile\r\n";
        for (const auto &[name, value] : headers)
            text += name + ": " + value + "\r\n";
        return text + "Connection: close\r\n\r\n";
    }
    // A whole answer with its Content-Length.
    static HostileReply status(int code, const QByteArray &body = {}, Headers headers = {}) {
        headers.append({"Content-Length", QByteArray::number(body.size())});
        return raw({head(code, headers) + body});
    }
    static HostileReply redirect(int code, const QUrl &location) {
        return status(code, {}, {{"Location", location.toEncoded()}});
    }
    // A 200 without Content-Length whose body never ends.
    static HostileReply endless(const QByteArray &chunk, const Headers &headers = {}) {
        HostileReply reply = raw({head(200, headers)});
        reply.endlessTail = chunk;
        return reply;
    }
    // Bytes as given, for heads and bodies no well-behaved server writes.
    static HostileReply raw(QList<QByteArray> parts, std::chrono::milliseconds pause = {}) {
        HostileReply reply;
        reply.parts = std::move(parts);
        reply.pause = pause;
        return reply;
    }
    // Bytes as given, then the connection stays open without another byte.
    static HostileReply silentAfter(QByteArray bytes) {
        HostileReply reply = raw({std::move(bytes)});
        reply.holdOpen = true;
        return reply;
    }
};

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class HostileServer {
public:
    using Answer = std::function<HostileReply(const ReceivedRequest &)>;

    HostileServer() {
        thread_.start();
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            worker_, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~HostileServer() {
        // The server and its connections are children of the worker, deleted on its own thread.
        QMetaObject::invokeMethod(
            worker_, [this] { qDeleteAll(worker_->children()); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete worker_;
    }
    HostileServer(const HostileServer &) = delete;
    HostileServer &operator=(const HostileServer &) = delete;

    // The reply for every request from now on (default: 200 with an empty body).
    void answerWith(HostileReply reply) {
        answerWith([reply](const ReceivedRequest &) { return reply; });
    }
    // Called on the server's thread: capture by value.
    void answerWith(Answer answer) {
        QMutexLocker lock(&mutex_);
        answer_ = std::move(answer);
    }

    QUrl url(const QString &path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
    }
    QList<ReceivedRequest> requests() const {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    // Forgets the requests so far, for a long run that would otherwise keep them all.
    void clearRequests() {
        QMutexLocker lock(&mutex_);
        requests_.clear();
    }
    // Bytes of all replies that the client's connections took so far.
    qint64 bytesSent() const { return bytesSent_.load(); }
    // What the two kernel sockets of one local connection may hold at most (the receiver's and the
    // sender's largest buffer): a flood that the client stops reading still fills them, so a bound on
    // bytesSent() adds this.
    static qint64 kernelBufferBytes() {
        const auto largest = [](const char *path) {
            QFile file(QString::fromLatin1(path));
            const QList<QByteArray> fields =
                file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ') : QList<QByteArray>();
            return fields.size() == 3 ? fields[2].toLongLong() : qint64(64 * 1024 * 1024);
        };
        return largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
    }
    int openConnections() const { return openConnections_.load(); }

private:
    // Server thread from here on.
    void listen() {
        auto *server = new QTcpServer(worker_);
        server->listen(QHostAddress::LocalHost, 0);
        port_ = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                serve(socket);
        });
    }

    void serve(QTcpSocket *socket) {
        socket->setParent(worker_);
        ++openConnections_;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --openConnections_;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                         [this](qint64 bytes) { bytesSent_ += bytes; });
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            std::optional<ReceivedRequest> request = parse(*buffer);
            if (!request)
                return;
            // One request per connection: what follows it is not read.
            QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
            HostileReply reply;
            {
                QMutexLocker lock(&mutex_);
                requests_.append(*request);
                reply = answer_ ? answer_(*request) : HostileReply::status(200);
            }
            write(socket, std::make_shared<HostileReply>(std::move(reply)), 0);
        });
    }

    static std::optional<ReceivedRequest> parse(const QByteArray &bytes) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        ReceivedRequest request;
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (bytes.size() < end + 4 + length)
            return std::nullopt;
        request.body = bytes.mid(end + 4, length);
        return request;
    }

    // Writes part `index` of reply (or, trickling, byte `index` of all parts), then goes on.
    void write(QTcpSocket *socket, std::shared_ptr<HostileReply> reply, qsizetype index) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (reply->bytePace > std::chrono::milliseconds(0)) {
            const QByteArray all = reply->parts.join();
            if (index < all.size()) {
                socket->write(all.mid(index, 1));
                QTimer::singleShot(reply->bytePace, socket, [=, this] { write(socket, reply, index + 1); });
                return;
            }
        } else if (index < reply->parts.size()) {
            socket->write(reply->parts[index]);
            QTimer::singleShot(index + 1 < reply->parts.size() ? reply->pause : std::chrono::milliseconds(0),
                               socket, [=, this] { write(socket, reply, index + 1); });
            return;
        }
        if (!reply->endlessTail.isEmpty())
            return writeEndlessly(socket, reply->endlessTail);
        if (!reply->holdOpen)
            socket->disconnectFromHost();
    }

    // Keeps a little more than the tail waiting in the socket, refilled as the client takes it, so
    // the client gets bytes as fast as it reads and the server holds only a little.
    static void writeEndlessly(QTcpSocket *socket, const QByteArray &tail) {
        const auto refill = [socket, tail] {
            while (socket->bytesToWrite() < 2 * tail.size())
                socket->write(tail);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
    }

    QThread thread_;
    QObject *worker_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    Answer answer_;
    QList<ReceivedRequest> requests_;
    std::atomic<qint64> bytesSent_{0};
    std::atomic<int> openConnections_{0};
};

} // namespace TestSupport
