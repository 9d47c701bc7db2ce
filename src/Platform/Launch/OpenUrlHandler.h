#pragma once
// How URLs reach the app: the first argument of the process, and one instance per user. A second
// start of the app hands its argument to the running instance over a local socket and exits, so a
// link opened from the desktop lands in the window the user already has. The socket lives in the
// user's runtime folder (owned by the user, closed to everyone else) and is itself open to its owner
// only; whatever arrives on it is taken as strictly as an argument (Platform/Launch/OpenUrl.h).
// Only a socket of this user's standing at the path itself counts as a running instance: a link, a
// file or another user's socket there is removed and the path taken over, so that a start never
// hands its URL to a listener elsewhere. A connection from a process of another user is refused.
//
// A first line that starts with "{" begins a request instead (a JSON object, see LaunchChannel): the
// connection is handed over as a channel that lives as long as the request's run. Main thread.
#include "Platform/Launch/LaunchChannel.h"
#include "Platform/Launch/OpenUrl.h"
#include "Platform/Reactive/EventStream.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace Platform {

// The longest line, without its line break, that a later start may send on the socket, for each kind
// of line. A longer line is refused whole, never cut to fit.
struct LaunchSocketLines {
    // A URL to open, or nothing (come forward).
    static constexpr qsizetype openUrl = maxOpenUrlBytes;
    // The first line of a request that opens a channel.
    static constexpr qsizetype request = LaunchMessages::maxLine;
    // The most the listener reads before it finds the end of a line.
    static constexpr qsizetype longest = std::max(openUrl, request);
};

class OpenUrlHandler : public QObject {
public:
    struct Options {
        // Where the socket lives; empty: the user's runtime folder (XDG_RUNTIME_DIR).
        QString runtimeDirectory;
        QString name = QStringLiteral("vantrel");
        // Told why an input was dropped or the handler runs alone (never the dropped text itself).
        std::function<void(const QString &message)> log;
        // Longest wait for a forwarding process to send its first line.
        int receiveTimeoutMs = 2000;
        // Whether the process at the other end of a connection (its socket descriptor) may talk to
        // the app; default: it runs as this user (SO_PEERCRED).
        std::function<bool(qintptr descriptor)> peerAllowed;
    };

    enum class Role {
        primary,   // this process listens; later starts reach it
        forwarded, // another instance runs and was handed the argument: this process should exit
        alone,     // no usable runtime folder: this process runs without the one-instance rule
    };

    explicit OpenUrlHandler(Options options);
    ~OpenUrlHandler() override;

    // Looks for a running instance and hands it argument (empty: only asks it to come forward);
    // otherwise starts listening. Blocks for at most a second when an instance answers.
    Role start(const QByteArray &argument);

    // The socket's path.
    QString socketPath() const;

    // URLs forwarded by later starts, each parsed strictly, in arrival order.
    Publisher<QUrl> urls() const { return urls_.publisher(); }
    // A later start without a URL: the running instance should come forward.
    Publisher<std::monostate> activations() const { return activations_.publisher(); }
    // Requests of later starts, each with its open channel.
    Publisher<std::shared_ptr<LaunchChannel>> requests() const { return requests_.publisher(); }

    // A connection to the running instance, without taking its place when there is none: nothing
    // when no socket of this user's stands in a private runtime folder or nobody answers there.
    std::unique_ptr<QLocalSocket> connectToInstance() const;

    // The first argument of this process as a URL; nothing (and a log line) when it is not one.
    std::optional<QUrl> launchUrl(const QByteArray &argument) const;

private:
    void accept();
    void receive(QLocalSocket *socket);
    void handOver(QLocalSocket *socket, const QByteArray &line);
    void drop(const QString &message) const;

    Options options_;
    std::unique_ptr<QLocalServer> server_;
    EventStream<QUrl> urls_;
    EventStream<std::monostate> activations_;
    EventStream<std::shared_ptr<LaunchChannel>> requests_;
};

} // namespace Platform
