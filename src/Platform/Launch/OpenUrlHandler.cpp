#include "Platform/Launch/OpenUrlHandler.h"

#include "Platform/Launch/OpenUrl.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace Platform {

namespace {

// The runtime folder counts only when it is this user's own and closed to everyone else: in any
// other folder a second user could plant a socket and receive the links meant for this app.
bool isPrivateFolder(const QString &path) {
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        return false;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (info.permissions() & others) == 0;
}

// The line a forwarding process sends: the URL (or nothing), then a line break.
constexpr qsizetype maxLineBytes = maxOpenUrlBytes + 1;

} // namespace

OpenUrlHandler::OpenUrlHandler(Options options)
    : options_(std::move(options)) {
    if (options_.runtimeDirectory.isEmpty())
        options_.runtimeDirectory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

OpenUrlHandler::~OpenUrlHandler() = default;

QString OpenUrlHandler::socketPath() const {
    return QDir(options_.runtimeDirectory).filePath(options_.name + QStringLiteral(".socket"));
}

OpenUrlHandler::Role OpenUrlHandler::start(const QByteArray &argument) {
    if (options_.runtimeDirectory.isEmpty() || !isPrivateFolder(options_.runtimeDirectory)) {
        drop(QStringLiteral("No private runtime folder: running without the one-instance rule."));
        return Role::alone;
    }
    // Two starts at the same moment must not both find no instance and both listen: the check and
    // the listen happen under a lock.
    QLockFile lock(QDir(options_.runtimeDirectory).filePath(options_.name + QStringLiteral(".lock")));
    if (!lock.tryLock(2000)) {
        drop(QStringLiteral("The one-instance lock is held elsewhere: running alone."));
        return Role::alone;
    }

    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (socket.waitForConnected(1000)) {
        QByteArray line = argument.size() > maxOpenUrlBytes ? QByteArray() : argument;
        if (argument.size() > maxOpenUrlBytes)
            drop(QStringLiteral("Dropped an open-URL argument: it is longer than 2048 bytes."));
        line.append('\n');
        socket.write(line);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        return Role::forwarded;
    }

    // Nobody answers: what is left at the path is a dead instance's socket.
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(8);
    if (!server_->listen(socketPath())) {
        drop(QStringLiteral("Could not listen for later starts: running alone."));
        server_.reset();
        return Role::alone;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &OpenUrlHandler::accept);
    return Role::primary;
}

std::optional<QUrl> OpenUrlHandler::launchUrl(const QByteArray &argument) const {
    try {
        return parseOpenUrl(argument);
    } catch (const OpenUrlError &error) {
        drop(QStringLiteral("Dropped the open-URL argument: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

void OpenUrlHandler::accept() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        socket->setReadBufferSize(maxLineBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that connects and then says nothing is not waited for.
        QTimer::singleShot(options_.receiveTimeoutMs, socket, [socket] { socket->abort(); });
        receive(socket);
    }
}

void OpenUrlHandler::receive(QLocalSocket *socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLineBytes) {
            drop(QStringLiteral("Dropped a forwarded URL: it is longer than 2048 bytes."));
            socket->abort();
        }
        return;
    }
    QByteArray line = socket->readLine(maxLineBytes + 1);
    // One line per start: whatever follows it is not read.
    socket->abort();
    line.chop(1);
    if (line.isEmpty()) {
        activations_.send(std::monostate{});
        return;
    }
    try {
        urls_.send(parseOpenUrl(line));
    } catch (const OpenUrlError &error) {
        drop(QStringLiteral("Dropped a forwarded URL: ") + QString::fromUtf8(error.what()));
    }
}

void OpenUrlHandler::drop(const QString &message) const {
    if (options_.log)
        options_.log(message);
}

} // namespace Platform
