// The sign-in's loopback listener reading what any local process sends to its port. The first two
// bytes seed how the request is cut into the writes of the connection, the rest is the request.
// Invariants: a request with its head complete gets one well-formed answer, and the connection is
// closed; the login ends (the handler runs, once, the port closes) exactly when the answer is 200,
// and then with the expected state; the outcome does not depend on how the request was cut.
#include "FuzzLogging.h"
#include "FuzzSupport.h"

#include "Platform/Identity/LoopbackReceiver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

const QString callbackPath = QStringLiteral("/app/callback");
const QString expectedState = QStringLiteral("s1");

struct Exchange {
    QByteArray answer;
    int callbacks = 0;
    QUrlQuery query;
    bool stillListening = true;
    bool operator==(const Exchange &) const = default;
};

// Runs the event loop until done() or, when an answer is due, a deadline that only a listener that
// never answers reaches.
template <typename Done>
void runUntil(Done done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

Exchange send(QByteArrayView request, uint16_t seed) {
    Exchange outcome;
    Platform::LoopbackReceiver receiver(callbackPath, expectedState, [&outcome](const QUrlQuery &query) {
        ++outcome.callbacks;
        outcome.query = query;
    });
    FUZZ_CHECK(receiver.redirectUri().isValid());
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { outcome.answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, quint16(receiver.redirectUri().port()));
    FUZZ_CHECK(socket.waitForConnected(5000));
    for (const QByteArrayView piece : Fuzz::pieces(request, seed)) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        socket.write(piece.data(), piece.size());
        socket.flush();
        QCoreApplication::processEvents();
    }
    const bool headComplete = request.contains("\r\n\r\n");
    const auto closed = [&socket] { return socket.state() == QAbstractSocket::UnconnectedState; };
    if (headComplete) {
        runUntil(closed, 5000);
        FUZZ_CHECK(closed());
    } else {
        // The listener waits for the rest of the head; the browser gives up.
        QCoreApplication::processEvents();
        socket.disconnectFromHost();
        runUntil(closed, 5000);
    }
    outcome.answer += socket.readAll();
    outcome.stillListening = receiver.redirectUri().isValid();
    return outcome;
}

// Status line, the listener's headers, and exactly Content-Length bytes of page.
int statusOf(const QByteArray &answer) {
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    FUZZ_CHECK(answer.startsWith("HTTP/1.1 ") && headEnd > 0);
    const QByteArray head = answer.left(headEnd);
    const qsizetype length = head.indexOf("\r\nContent-Length: ");
    FUZZ_CHECK(length > 0);
    FUZZ_CHECK(head.mid(length + 18).toLongLong() == answer.size() - headEnd - 4);
    return answer.mid(9, 3).toInt();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    return Fuzz::startQuietCoreApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto [seed, request] = Fuzz::seedAndBody(data, size);
    const Exchange outcome = send(request, seed);
    if (!request.contains("\r\n\r\n")) {
        FUZZ_CHECK(outcome.answer.isEmpty() && outcome.callbacks == 0 && outcome.stillListening);
        return 0;
    }
    const int status = statusOf(outcome.answer);
    FUZZ_CHECK(status == 200 || status == 400 || status == 404 || status == 405 || status == 431);
    FUZZ_CHECK((status == 200) == (outcome.callbacks == 1));
    FUZZ_CHECK(outcome.callbacks <= 1 && outcome.stillListening == (outcome.callbacks == 0));
    if (outcome.callbacks == 1) {
        FUZZ_CHECK(request.startsWith("GET "));
        FUZZ_CHECK(outcome.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) ==
                   expectedState);
    }
    if (seed != 0)
        FUZZ_CHECK(send(request, 0) == outcome);
    return 0;
}
