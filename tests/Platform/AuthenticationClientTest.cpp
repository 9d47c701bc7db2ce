// The identity client's calls against a hostile identity service: no redirect is followed, so the
// refresh token, or the code with its verifier, never goes to another origin; an endless answer stops
// at its cap; a trickled renewal ends at the deadline; a stop ends a call with CancelledError.
#include "Platform/Identity/AuthenticationClient.h"
#include "Platform/Http/Request.h"
#include "Platform/Identity/IdentityError.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"

#include <QTimer>

using namespace Platform;
using namespace std::chrono_literals;
using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

// Removing the path keeps scheme, host and port, so the client is given a bare origin and adds its
// own endpoint paths.
QUrl originOf(const HostileServer &server) {
    return server.url().adjusted(QUrl::RemovePath);
}

// Runs one of the client's calls and keeps how it failed.
std::exception_ptr call(AuthenticationClient &client, const QString &which, std::stop_token stop = {}) {
    // The name is matched exactly against "renew" and "exchangeCode"; any other text falls through
    // to revoke, so a misspelt row name would quietly test revocation. The callback address is
    // only an argument of the code exchange.
    try {
        if (which == u"renew")
            awaitTask(client.renew(QStringLiteral("refresh-secret"), stop));
        else if (which == u"exchangeCode")
            awaitTask(client.exchangeCode(QStringLiteral("code-secret"), QStringLiteral("verifier-secret"),
                                          QUrl(QStringLiteral("http://127.0.0.1:1/callback")), stop));
        else
            awaitTask(client.revoke(QStringLiteral("refresh-secret"), stop));
    } catch (...) {
        // The pointer keeps the exception alive after the catch block, so a test can look at both
        // its type and its text.
        return std::current_exception();
    }
    // Null stands for a call that ended without an error.
    return nullptr;
}

// The transport error's kind, as the identity error names it.
bool isTransportFailure(const std::exception_ptr &failure, const char *kind) {
    // The cast result is tested before use, as another exception type must count as a mismatch.
    // The text is only searched for the kind, so it may hold more around it.
    const auto *error = TestSupport::as<IdentityError>(failure);
    return error && error->kind() == IdentityError::Kind::transport &&
           QByteArray(error->what()).contains(kind);
}

} // namespace

// The clock is handed to each client, but no test here advances it, so the limits that end a call
// in these tests do not wait for manual time.
class AuthenticationClientTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();

private slots:
    // Statuses 307 and 308 ask for the same method and body again, so following one would send the
    // secret a second time. The last row redirects to the same server, which shows that the
    // refusal does not depend on the target being foreign.
    void noRedirectIsFollowed_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toSameOrigin");
        QTest::newRow("renewal, 307 elsewhere") << "renew" << 307 << false;
        QTest::newRow("renewal, 308 elsewhere") << "renew" << 308 << false;
        QTest::newRow("code exchange, 307 elsewhere") << "exchangeCode" << 307 << false;
        QTest::newRow("code exchange, 302 elsewhere") << "exchangeCode" << 302 << false;
        QTest::newRow("revocation, 308 elsewhere") << "revoke" << 308 << false;
        QTest::newRow("renewal, 307 within the origin") << "renew" << 307 << true;
    }
    void noRedirectIsFollowed() {
        QFETCH(QString, which);
        QFETCH(int, status);
        QFETCH(bool, toSameOrigin);
        HostileServer identity;
        HostileServer elsewhere;
        // The other server would give a good token answer. A followed redirect would then succeed,
        // and the test would fail plainly instead of passing on some unrelated error.
        elsewhere.answerWith(HostileReply::status(200, R"({"access_token": "a", "expires_in": 60})"));
        identity.answerWith(HostileReply::redirect(
            status, (toSameOrigin ? identity : elsewhere).url(QStringLiteral("/oauth/token"))));
        AuthenticationClient client(originOf(identity), QStringLiteral("client-1"), clock_);

        // The call has to end before the requests are counted. A redirect followed within the
        // origin would show as a second request at the first server, one followed elsewhere as a
        // request at the other.
        QVERIFY(isTransportFailure(call(client, which), "redirected"));
        QCOMPARE(identity.requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void anEndlessAnswerStopsAtTheCap() {
        HostileServer identity;
        // Spaces are valid JSON whitespace, so the content gives a parser no early reason to
        // refuse; only the size can end the call.
        identity.answerWith(HostileReply::endless(QByteArray(64 * 1024, ' ')));
        AuthenticationClient client(originOf(identity), QStringLiteral("client-1"), clock_);

        QVERIFY(isTransportFailure(call(client, QStringLiteral("renew")), "bodyTooLarge"));
        // The disconnect reaches the server through the event loop, so it is waited for. With no
        // connection left, the count of sent bytes read below can no longer grow.
        QTRY_COMPARE_WITH_TIMEOUT(identity.openConnections(), 0, TestSupport::eventWaitMs);
        // The server counts what it wrote, not what the client read. The bound therefore adds 1
        // MiB of slack and the kernel's socket buffers to the cap.
        const qint64 bound = Http::BodyCap::identity + 1024 * 1024 + HostileServer::kernelBufferBytes();
        QVERIFY2(identity.bytesSent() <= bound, qPrintable(QString::number(identity.bytesSent())));
    }

    // Every trickled byte restarts the idle time-out; only the deadline ends the renewal.
    void aTrickledRenewalEndsAtTheDeadline() {
        HostileServer identity;
        HostileReply trickle = HostileReply::status(200, R"({"access_token": "a", "expires_in": 60})");
        // The 39 bytes of the body alone take about 780 ms at this pace, while each pause of 20 ms
        // stays far below both limits given to the client, 1 s and 300 ms.
        trickle.bytePace = 20ms;
        identity.answerWith(trickle);
        AuthenticationClient client(originOf(identity), QStringLiteral("client-1"), clock_, {1s, 300ms});

        QVERIFY(isTransportFailure(call(client, QStringLiteral("renew")), "timedOut"));
        QTRY_COMPARE_WITH_TIMEOUT(identity.openConnections(), 0, TestSupport::eventWaitMs);
    }

    void aStopEndsACallWithCancelled_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("renewal") << "renew";
        QTest::newRow("code exchange") << "exchangeCode";
        QTest::newRow("revocation") << "revoke";
    }
    void aStopEndsACallWithCancelled() {
        QFETCH(QString, which);
        HostileServer identity;
        identity.answerWith(HostileReply::silentAfter({})); // never answers
        AuthenticationClient client(originOf(identity), QStringLiteral("client-1"), clock_);
        std::stop_source stop;
        // The timer is set before the call because call() returns only when the call is over. The
        // 100 ms leave the request time to get under way, so a running call is stopped and not one
        // that has yet to start.
        QTimer::singleShot(100ms, [&stop] { stop.request_stop(); });

        // The type is what counts here: a stop must not come out as an IdentityError of the
        // transport kind.
        QVERIFY(TestSupport::as<CancelledError>(call(client, which, stop.get_token())));
        QTRY_COMPARE_WITH_TIMEOUT(identity.openConnections(), 0, TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(AuthenticationClientTest)
#include "AuthenticationClientTest.moc"
