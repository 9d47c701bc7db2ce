#include "Platform/Identity/LoopbackReceiver.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace Platform {
namespace {

// A request line and headers larger than this are no callback of ours.
constexpr qsizetype maxRequestBytes = 16 * 1024;

} // namespace

LoopbackReceiver::LoopbackReceiver(QString callbackPath, QString expectedState, Handler onCallback)
    : callbackPath_(std::move(callbackPath))
    , expectedState_(std::move(expectedState))
    , onCallback_(std::move(onCallback))
    , server_(std::make_unique<QTcpServer>()) {
    connect(server_.get(), &QTcpServer::newConnection, this, &LoopbackReceiver::accept);
    server_->listen(QHostAddress::LocalHost, 0);
}

// Sockets still open are children of the server and go with it.
LoopbackReceiver::~LoopbackReceiver() = default;

QUrl LoopbackReceiver::redirectUri() const {
    if (!server_->isListening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server_->serverPort());
    url.setPath(callbackPath_);
    return url;
}

void LoopbackReceiver::accept() {
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        pending_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (pending_.remove(socket))
                socket->deleteLater();
        });
    }
}

void LoopbackReceiver::read(QTcpSocket *socket) {
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    if (buffer.size() > maxRequestBytes)
        return answer(socket, 431, "Request too large.");
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET")
        return answer(socket, 405, "Only the login callback is served here.");
    const QUrl target(QString::fromLatin1(requestLine[1]), QUrl::StrictMode);
    const QUrlQuery query(target.query(QUrl::FullyEncoded));
    if (!target.isValid() || target.path() != callbackPath_)
        return answer(socket, 404, "Not found.");
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState_)
        return answer(socket, 400, "This login link is not the one this app started. Please try again.");

    answer(socket, 200, "You can close this window and return to the app.");
    // The login has its answer: nobody else may reach the port any more.
    server_->close();
    if (auto handler = std::exchange(onCallback_, {}))
        handler(query);
}

void LoopbackReceiver::answer(QTcpSocket *socket, int status, const QByteArray &page) {
    const QByteArray reason = status == 200 ? "OK" : "Error";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\nConnection: "
                  "close\r\nContent-Length: " +
                  QByteArray::number(page.size()) + "\r\n\r\n" + page);
    // Handed to the system now, not on a later turn: the owner may drop this listener (and its
    // sockets with it) as soon as the callback is known, and the page is small enough to go at once.
    socket->flush();
    socket->disconnectFromHost();
    pending_.remove(socket);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

} // namespace Platform
