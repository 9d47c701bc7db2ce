#include "Platform/Identity/LoopbackReceiver.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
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
};

VANTREL_TEST_MAIN(LoopbackReceiverTest)
#include "LoopbackReceiverTest.moc"
