#include "Platform/Identity/LoopbackReceiver.h"
#include "Platform/Async/MainThread.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <qcoro/qcoronetworkreply.h>

using Platform::LoopbackReceiver;
using TestSupport::awaitTask;

namespace {

QCoro::Task<int> get(QUrl url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    co_await reply.get();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QUrl at(QUrl base, const QString &path, const QString &query) {
    base.setPath(path);
    base.setQuery(query);
    return base;
}

// Plays the browser on a raw connection: sends request and keeps every byte of the answer until the
// listener closes the connection.
class RawBrowser {
public:
    RawBrowser(const QUrl &uri, const QByteArray &request) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        socket_.connectToHost(QHostAddress::LocalHost, quint16(uri.port()));
        socket_.write(request);
    }
    bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    const QByteArray &received() const { return received_; }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

QByteArray page(int status, const QByteArray &reason, const QByteArray &text) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\nConnection: "
           "close\r\nContent-Length: " +
           QByteArray::number(text.size()) + "\r\n\r\n" + text;
}

const QByteArray closeThisWindow = page(200, "OK", "You can close this window and return to the app.");

} // namespace

// Only the exact callback path with the expected state ends the wait; the rest is answered and
// ignored, and after the callback nobody reaches the port any more.
class LoopbackReceiverTest : public QObject {
    Q_OBJECT

private slots:
    void acceptsOnlyTheExpectedCallbackOnce() {
        QList<QUrlQuery> callbacks;
        LoopbackReceiver receiver(QStringLiteral("/app/callback"), QStringLiteral("s1"),
                                  [&callbacks](const QUrlQuery &query) { callbacks.append(query); });
        const QUrl uri = receiver.redirectUri();
        QCOMPARE(uri.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(uri.port() > 0);

        QCOMPARE(awaitTask(get(at(uri, QStringLiteral("/app/other"), QStringLiteral("code=c&state=s1")))),
                 404);
        QCOMPARE(awaitTask(get(at(uri, QStringLiteral("/app/callback"), QStringLiteral("code=c&state=s2")))),
                 400);
        QCOMPARE(awaitTask(get(at(uri, QStringLiteral("/app/callback"), QStringLiteral("code=c")))), 400);
        QVERIFY(callbacks.isEmpty());

        QCOMPARE(
            awaitTask(get(at(uri, QStringLiteral("/app/callback"), QStringLiteral("code=c%2B1&state=s1")))),
            200);
        QCOMPARE(callbacks.size(), 1);
        QCOMPARE(callbacks.first().queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
                 QStringLiteral("c+1"));

        QCOMPARE(awaitTask(get(at(uri, QStringLiteral("/app/callback"), QStringLiteral("code=d&state=s1")))),
                 0);
        QCOMPARE(callbacks.size(), 1);
    }

    // The login goes on (and its owner destroys the listener) as soon as the callback arrives, on
    // a refusal at once; the browser still gets the whole page and then the end of the connection.
    void theBrowserGetsTheWholePageWhateverHappensNext_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("code") << QByteArray("/cb?code=c&state=s1") << closeThisWindow;
        QTest::newRow("access denied") << QByteArray("/cb?error=access_denied&state=s1") << closeThisWindow;
        QTest::newRow("other state")
            << QByteArray("/cb?code=c&state=s2")
            << page(400, "Error", "This login link is not the one this app started. Please try again.");
        QTest::newRow("other path") << QByteArray("/other?code=c&state=s1")
                                    << page(404, "Error", "Not found.");
        QTest::newRow("too large") << QByteArray("/cb?state=s1&pad=" + QByteArray(20'000, 'x'))
                                   << page(431, "Error", "Request too large.");
    }

    void theBrowserGetsTheWholePageWhateverHappensNext() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, expected);
        std::unique_ptr<LoopbackReceiver> receiver;
        // As the login does: it resumes on the next turn and drops the listener.
        receiver = std::make_unique<LoopbackReceiver>(
            QStringLiteral("/cb"), QStringLiteral("s1"),
            [&receiver](const QUrlQuery &) { Platform::postToMain([&receiver] { receiver.reset(); }); });
        RawBrowser browser(receiver->redirectUri(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

        QTRY_VERIFY_WITH_TIMEOUT(browser.closed(), TestSupport::eventWaitMs);
        QCOMPARE(browser.received(), expected);
    }
};

VANTREL_TEST_CLASS(LoopbackReceiverTest)
#include "LoopbackReceiverTest.moc"
