/*
 * Runs TelemetryUploader against HTTP servers on the local machine and checks which records are
 * sent, kept or dropped. Records enter by enqueue() and leave in batches, either when the interval
 * passes or on flush(); the status of the answer then decides what becomes of a batch. The
 * settings in braces are the endpoint, the queue's capacity, the batch size and the interval. Time
 * moves only when a test advances the ManualClock, so with an interval of 1h and an untouched
 * clock flush() alone causes sending. Intake can hold its answers back, while HostileServer
 * chooses its answer from the request.
 */
#include "Platform/Telemetry/TelemetryUploader.h"
#include "Support/Await.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

using namespace Platform;
using namespace std::chrono_literals;
using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

// Answers every POST with `status` and keeps the bodies; while `holding`, the answers wait for
// release().
class Intake : public QObject {
public:
    Intake() {
        // Port 0 lets the system pick a free port, which url() then reads back, so tests do not
        // collide over a fixed one.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            auto *socket = server_.nextPendingConnection();
            // One buffer per connection, shared by the handler's calls, because a request may
            // arrive in several pieces.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                // Without the blank line the head is incomplete; the next readyRead tries again
                // with more bytes.
                if (end < 0)
                    return;
                // Header names may come in any case. Only the head is lowered, and the body is
                // taken from the untouched buffer below.
                const QByteArray head = buffer->left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // The 15 is the length of "content-length:", so a line "content-length: 42" yields
                // " 42", trimmed to 42. A request without the header counts as having no body.
                const int length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                // The body starts 4 bytes after end, behind the blank line, and the request counts
                // only once all of it is there.
                if (buffer->size() < end + 4 + length)
                    return;
                // The body is recorded before any answer goes out, so a test can see a batch that
                // is still waiting for its answer. A body that is not a JSON array is kept as an
                // empty array.
                bodies.push_back(QJsonDocument::fromJson(buffer->mid(end + 4, length)).array());
                held.push_back(socket);
                if (!holding)
                    release();
            });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/intake/logs").arg(server_.serverPort()));
    }

    void release() {
        // Taking the list out first empties held, so a socket is answered once and a later
        // release() serves only requests that came after.
        for (QTcpSocket *socket : std::exchange(held, {})) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) +
                          " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Qt closes the connection only after the pending bytes are written, so the answer is
            // not cut off.
            socket->disconnectFromHost();
        }
    }

    // Read when an answer is written, so a test can change it between two flushes.
    int status = 200;
    bool holding = false;
    std::vector<QJsonArray> bodies;
    std::vector<QTcpSocket *> held;

private:
    QTcpServer server_;
};

// The number makes each record distinct, so tests can check order and membership in a batch.
QJsonObject record(int n) {
    return QJsonObject{{"n", n}};
}

// A flush running while the test goes on; its result once it has ended.
using FlushOutcome = std::shared_ptr<std::optional<TelemetryUploader::FlushResult>>;
// The uploader is held by reference and must outlive the coroutine. The outcome is a shared
// pointer that stays empty until the flush has ended, which lets a test see that it is still
// waiting.
QCoro::Task<void> flushInto(TelemetryUploader &uploader, std::chrono::milliseconds deadline,
                            FlushOutcome outcome) {
    *outcome = co_await uploader.flush(deadline);
}

} // namespace

class TelemetryUploaderTest : public QObject {
    Q_OBJECT

private slots:
    void sendsQueuedRecordsInBatchesOnTheInterval() {
        Intake intake;
        auto clock = std::make_shared<ManualClock>();
        // Batches of 2 from 5 records make three sends: {0, 1}, {2, 3} and {4}.
        TelemetryUploader uploader({intake.url(), 1000, 2, 5s}, clock);
        for (int i = 0; i < 5; ++i)
            uploader.enqueue(record(i));
        clock->advance(4s);
        // A batch leaves the queue as its send starts, on a posted turn.
        TestSupport::drainEvents();
        QCOMPARE(uploader.queuedCount(), std::size_t(5));
        QVERIFY(intake.bodies.empty());
        // This completes the 5 seconds. One passing of the interval sends the whole queue, not
        // just one batch.
        clock->advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(int(intake.bodies.size()), 3, TestSupport::eventWaitMs);
        QCOMPARE(intake.bodies[0], (QJsonArray{record(0), record(1)}));
        QCOMPARE(intake.bodies[2], (QJsonArray{record(4)}));
        QCOMPARE(uploader.queuedCount(), std::size_t(0));
    }

    void keepsRecordsWhileTheEndpointFailsAndDropsTheOldestWhenFull() {
        Intake intake;
        intake.status = 503;
        // The queue holds 3 records and a batch could take 10, so the capacity is the limit under
        // test and everything fits in one request.
        TelemetryUploader uploader({intake.url(), 3, 10, 1h}, std::make_shared<ManualClock>());
        for (int i = 0; i < 3; ++i)
            uploader.enqueue(record(i));
        QCOMPARE(awaitTask(uploader.flush()), TelemetryUploader::FlushResult::kept);
        // One request only: after a 503 the flush ends instead of trying again, and its records
        // count as queued once more.
        QCOMPARE(int(intake.bodies.size()), 1);
        QCOMPARE(uploader.queuedCount(), std::size_t(3));
        // The queue is full with 0, 1 and 2, so record 0 makes room for 3. The next flush sends 1,
        // 2, 3, which shows that the kept records stayed ahead of the newer one.
        uploader.enqueue(record(3));
        QCOMPARE(uploader.droppedCount(), std::size_t(1));
        intake.status = 200;
        QCOMPARE(awaitTask(uploader.flush()), TelemetryUploader::FlushResult::sent);
        QCOMPARE(intake.bodies.back(), (QJsonArray{record(1), record(2), record(3)}));
    }

    // A batch refused for good would be refused at every attempt and hold back every later one. A
    // refusal of the request rather than of the content is not helped by smaller batches.
    void aBatchRefusedForGoodIsDroppedAndTheRestFlows_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("403") << 403 << true;
        QTest::newRow("404") << 404 << true;
        QTest::newRow("429 asks to come back later") << 429 << false;
        QTest::newRow("500") << 500 << false;
    }
    void aBatchRefusedForGoodIsDroppedAndTheRestFlows() {
        QFETCH(int, status);
        QFETCH(bool, dropped);
        HostileServer intake; // answers the batch holding record 0 with the status
        intake.answerWith([status](const TestSupport::ReceivedRequest &request) {
            // With batches of 2, only {0, 1} holds record 0; {2, 3} is answered with 200.
            const bool first = QJsonDocument::fromJson(request.body).array().contains(record(0));
            return HostileReply::status(first ? status : 200);
        });
        TelemetryUploader uploader({intake.url(), 10, 2, 1h}, std::make_shared<ManualClock>());
        for (int i = 0; i < 4; ++i)
            uploader.enqueue(record(i));
        if (dropped) {
            const QString line =
                QStringLiteral("the telemetry endpoint refused 2 records with status %1; dropped")
                    .arg(status);
            // The text has to match exactly, and Qt Test fails the test if an expected message
            // never comes.
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        }
        const auto result = awaitTask(uploader.flush());

        QCOMPARE(result,
                 dropped ? TelemetryUploader::FlushResult::sent : TelemetryUploader::FlushResult::kept);
        // When dropped, {0, 1} is refused whole and {2, 3} follows, which makes 2 requests and 2
        // dropped records. Otherwise the flush stops after the first request and all 4 records
        // stay queued.
        QCOMPARE(intake.requests().size(), dropped ? 2 : 1);
        QCOMPARE(uploader.queuedCount(), std::size_t(dropped ? 0 : 4));
        QCOMPARE(uploader.droppedCount(), std::size_t(dropped ? 2 : 0));
    }

    // An intake that refuses the content of a batch for some of its records: the batch is split down
    // to those records, which alone are dropped, each logged without its content; every other record
    // is taken, in order, at about 2k·log2(n) requests for k refused records of n.
    void onlyTheRecordsTheIntakeRefusesAreDropped_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("one of 51, 400") << 400 << QList<int>{17};
        QTest::newRow("one of 51, 413") << 413 << QList<int>{0};
        QTest::newRow("one of 51, 422") << 422 << QList<int>{50};
        QTest::newRow("three of 51, 422") << 422 << QList<int>{3, 4, 40};
        QTest::newRow("every one of 51, 400") << 400 << [] {
            QList<int> all;
            for (int i = 0; i < 51; ++i)
                all << i;
            return all;
        }();
    }
    void onlyTheRecordsTheIntakeRefusesAreDropped() {
        QFETCH(int, status);
        QFETCH(QList<int>, refused);
        constexpr int count = 51;
        HostileServer intake;
        intake.answerWith([status, refused](const TestSupport::ReceivedRequest &request) {
            const QJsonArray batch = QJsonDocument::fromJson(request.body).array();
            const bool poisoned = std::any_of(refused.begin(), refused.end(),
                                              [&batch](int n) { return batch.contains(record(n)); });
            return HostileReply::status(poisoned ? status : 200);
        });
        // A batch size of 100 puts all 51 records in the first request, so every smaller batch
        // comes from splitting.
        TelemetryUploader uploader({intake.url(), 1000, 100, 1h}, std::make_shared<ManualClock>());
        for (int i = 0; i < count; ++i)
            uploader.enqueue(record(i));
        const QString line =
            QStringLiteral("the telemetry endpoint refused 1 record with status %1; dropped").arg(status);
        // Each call covers one message, so there must be as many warnings as refused records, each
        // speaking of a single record.
        for (int i = 0; i < refused.size(); ++i)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));

        QCOMPARE(awaitTask(uploader.flush()), TelemetryUploader::FlushResult::sent);
        QJsonArray taken;
        for (const auto &request : intake.requests()) {
            const QJsonArray batch = QJsonDocument::fromJson(request.body).array();
            // A batch without a refused record was answered with 200, so its records were taken.
            // Adding them in order of arrival also checks that splitting keeps the sequence.
            if (std::none_of(refused.begin(), refused.end(),
                             [&batch](int n) { return batch.contains(record(n)); })) {
                for (const QJsonValue &value : batch)
                    taken.append(value);
            }
        }
        QJsonArray expected;
        for (int i = 0; i < count; ++i) {
            if (!refused.contains(i))
                expected.append(record(i));
        }
        QCOMPARE(taken, expected);
        QCOMPARE(uploader.droppedCount(), std::size_t(refused.size()));
        QCOMPARE(uploader.queuedCount(), std::size_t(0));
        // Each refused record costs at most two requests on each of the 6 levels of halving of 51, and
        // no batch is sent twice.
        const qsizetype bound = std::min<qsizetype>(1 + 2 * refused.size() * 6, 2 * count - 1);
        // One refused record allows 1 + 2 * 1 * 6 = 13 requests and three allow 37. With all 51
        // refused the other limit applies: 2 * 51 - 1 = 101, which is every batch of a full
        // halving down to single records.
        QVERIFY2(intake.requests().size() <= bound, qPrintable(QString::number(intake.requests().size())));
    }

    // A flush waits for the batch the periodic send has on the wire, whose records are in no queue,
    // and ends once everything has gone or its deadline passes, saying which.
    void flushWaitsForTheBatchOnTheWire_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("a slow intake") << true;
        QTest::newRow("an intake that never answers") << false;
    }
    void flushWaitsForTheBatchOnTheWire() {
        QFETCH(bool, answered);
        Intake intake;
        intake.holding = true;
        auto clock = std::make_shared<ManualClock>();
        TelemetryUploader uploader({intake.url(), 1000, 10, 5s}, clock);
        uploader.enqueue(record(1));
        clock->advance(5s);
        // A held socket means that the request has arrived in full and is unanswered. Only then is
        // the queue empty while the record is still on its way.
        QTRY_COMPARE_WITH_TIMEOUT(int(intake.held.size()), 1, TestSupport::eventWaitMs);
        QCOMPARE(uploader.queuedCount(), std::size_t(0));

        const auto result = std::make_shared<std::optional<TelemetryUploader::FlushResult>>();
        auto flushing = flushInto(uploader, 10s, result);
        TestSupport::drainEvents();
        // The queue is empty, yet the flush must not report success while the batch is unanswered.
        QVERIFY(!*result);
        if (answered) {
            intake.release();
            QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), TestSupport::eventWaitMs);
            QCOMPARE(**result, TelemetryUploader::FlushResult::sent);
        } else {
            // One second short of the flush's 10s deadline. The uploader's own 5s interval passes
            // again meanwhile, but the queue has nothing to send.
            clock->advance(9s);
            TestSupport::drainEvents();
            QVERIFY(!*result);
            clock->advance(1s);
            QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), TestSupport::eventWaitMs);
            QCOMPARE(**result, TelemetryUploader::FlushResult::deadlinePassed);
        }
        // The flush waited for the batch already sent and did not send its record a second time.
        QCOMPARE(int(intake.bodies.size()), 1);
        QCOMPARE(intake.bodies.front(), QJsonArray{record(1)});
    }

    void aRedirectIsNeverFollowed() {
        HostileServer intake;
        HostileServer elsewhere;
        // A 307 asks the client to repeat the same method and body at the new address, so
        // following it would hand the records to the other server.
        intake.answerWith(HostileReply::redirect(307, elsewhere.url()));
        TelemetryUploader uploader({intake.url(), 10, 10, 1h}, std::make_shared<ManualClock>());
        uploader.enqueue(record(1));
        awaitTask(uploader.flush());
        QVERIFY(elsewhere.requests().isEmpty());
        // The redirect counts as a failed send that keeps the record, not as a delivery or a final
        // refusal.
        QCOMPARE(uploader.queuedCount(), std::size_t(1));
    }

    void unreachableEndpointNeverFailsTheCaller() {
        QUrl closed;
        {
            // The intake takes a real port and gives it up at the end of the block, which leaves a
            // well-formed address where it no longer listens.
            Intake gone;
            closed = gone.url();
        }
        TelemetryUploader uploader({closed, 10, 10, 1h}, std::make_shared<ManualClock>());
        uploader.enqueue(record(1));
        // An exception from the flush would fail the test here; the connection error must show
        // only in the record staying queued.
        awaitTask(uploader.flush());
        QCOMPARE(uploader.queuedCount(), std::size_t(1));
    }

    void withoutEndpointNothingIsQueued() {
        TelemetryUploader uploader({QUrl(), 10, 10, 1s}, std::make_shared<ManualClock>());
        uploader.enqueue(record(1));
        QVERIFY(!uploader.isEnabled());
        QCOMPARE(uploader.queuedCount(), std::size_t(0));
        // With no endpoint set, a flush must still come to an end.
        awaitTask(uploader.flush());
    }
};

VANTREL_TEST_CLASS(TelemetryUploaderTest)
#include "TelemetryUploaderTest.moc"
