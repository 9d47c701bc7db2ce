#include "Platform/Launch/OpenUrlHandler.h"

#include "Platform/Launch/SocketLines.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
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

// Whether a socket this user made stands at path, itself and not through a link: only such a
// socket can be a running instance's.
bool isOwnSocket(const QString &path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::getuid();
}

bool peerIsThisUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof(credentials) && credentials.uid == ::getuid();
}

QString tooLong(qsizetype limit) {
    return QStringLiteral("it is longer than %1 bytes.").arg(limit);
}

} // namespace

OpenUrlHandler::OpenUrlHandler(Options options)
    : options_(std::move(options)) {
    if (options_.runtimeDirectory.isEmpty())
        options_.runtimeDirectory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!options_.peerAllowed)
        options_.peerAllowed = peerIsThisUser;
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
    if (isOwnSocket(socketPath())) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(1000)) {
            const bool fits = argument.size() <= LaunchSocketLines::openUrl;
            QByteArray line = fits ? argument : QByteArray();
            if (!fits)
                drop(QStringLiteral("Dropped an open-URL argument: ") + tooLong(LaunchSocketLines::openUrl));
            line.append('\n');
            socket.write(line);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return Role::forwarded;
        }
    }

    // Nobody answers, or no socket of ours stands there: what is left at the path is a dead
    // instance's socket or something that has no place there. Removing it removes a link itself,
    // never what it points to.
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

std::unique_ptr<QLocalSocket> OpenUrlHandler::connectToInstance() const {
    if (options_.runtimeDirectory.isEmpty() || !isPrivateFolder(options_.runtimeDirectory) ||
        !isOwnSocket(socketPath()))
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketPath());
    if (!socket->waitForConnected(1000))
        return nullptr;
    return socket;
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
        if (!options_.peerAllowed(socket->socketDescriptor())) {
            drop(QStringLiteral("Refused a connection from a process of another user."));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The longest line and its line break: more is never buffered, since it would be refused.
        socket->setReadBufferSize(LaunchSocketLines::longest + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that connects and then says nothing is not waited for.
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(options_.receiveTimeoutMs);
        receive(socket);
    }
}

void OpenUrlHandler::receive(QLocalSocket *socket) {
    // Looked at in place until its line break has come, so that a line over the limit is refused
    // whole, however it arrives.
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const bool isRequest = bytes.startsWith('{');
    const qsizetype limit = isRequest ? LaunchSocketLines::request : LaunchSocketLines::openUrl;
    const SocketLines first = takeSocketLines(bytes, limit, 1);
    if (first.tooLong) {
        drop((isRequest ? QStringLiteral("Dropped a request: ")
                        : QStringLiteral("Dropped a forwarded URL: ")) +
             tooLong(limit));
        socket->abort();
        return;
    }
    if (first.lines.isEmpty())
        return;
    const QByteArray &line = first.lines.first();
    if (isRequest) {
        handOver(socket, line);
        return;
    }
    // One line per start: whatever follows it is not read.
    socket->abort();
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

void OpenUrlHandler::handOver(QLocalSocket *socket, const QByteArray &line) {
    // The channel lives as long as its run: no first-line time-out, no deletion at hang-up.
    delete socket->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    socket->disconnect(this);
    disconnect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->setParent(nullptr);
    socket->skip(line.size() + 1);
    requests_.send(LaunchChannel::make(std::unique_ptr<QLocalSocket>(socket), line));
}

void OpenUrlHandler::drop(const QString &message) const {
    if (options_.log)
        options_.log(message);
}

} // namespace Platform
