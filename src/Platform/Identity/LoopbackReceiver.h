#pragma once
// The redirect endpoint of a native app's login: an HTTP listener on 127.0.0.1 at a port the system
// picks. It answers only GET requests on the exact callback path that carry the expected state;
// anything else gets an error page and the listener keeps waiting, so a stray or forged request can
// neither end nor hijack the login. The first accepted callback closes the listener. Main thread.
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace Platform {

class LoopbackReceiver : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QUrlQuery &callbackQuery)>;

    // Listens at once; redirectUri() is invalid when no port could be opened.
    LoopbackReceiver(QString callbackPath, QString expectedState, Handler onCallback);
    ~LoopbackReceiver() override;

    // http://127.0.0.1:<port><callbackPath>
    QUrl redirectUri() const;

private:
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, int status, const QByteArray &page);

    QString callbackPath_;
    QString expectedState_;
    Handler onCallback_;
    QHash<QTcpSocket *, QByteArray> pending_;
    // Declared last so it goes first: its sockets report their end while pending_ still exists.
    std::unique_ptr<QTcpServer> server_;
};

} // namespace Platform
