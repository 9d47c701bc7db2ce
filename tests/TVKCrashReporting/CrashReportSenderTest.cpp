// The sending of crash reports left by earlier runs, against a hostile intake: one sender at a time
// (the send at start and an explicit send never post a report twice), a report refused with a 4xx is
// dropped and logged while the others go on, no redirect is followed, and a report waits while the
// intake asks to come back later.
#include "Platform/CrashReporting/CrashReportingClient.h"
#include "Support/Await.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

using Platform::CrashReporting::CrashReportingClient;
using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

// Three reports, listed in this order; each names its signal.
void writeReports(const QTemporaryDir &reports) {
    const QList<QPair<QString, QString>> files{{"crash-1-1.crash.json", "SIGILL"},
                                               {"crash-1-2.crash.json", "SIGABRT"},
                                               {"crash-1-3.crash.json", "SIGSEGV"}};
    for (const auto &[name, signal] : files) {
        QFile file(reports.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"crash","signal":")" + signal.toLatin1() +
                   R"(","signal_number":4,"time":1700000000,"context":{},"user":null})");
    }
}

Platform::CrashReporting::Options optionsFor(const HostileServer &intake, const QTemporaryDir &reports) {
    Platform::CrashReporting::Options options;
    options.dsn = intake.url(QStringLiteral("/intake/crash"));
    options.reportsDirectory = reports.path();
    return options;
}

} // namespace

class CrashReportSenderTest : public QObject {
    Q_OBJECT

private slots:
    void theSendAtStartAndAnExplicitSendPostEachReportOnce() {
        QTemporaryDir reports;
        writeReports(reports);
        HostileServer intake;
        CrashReportingClient client;
        client.start(optionsFor(intake, reports)); // sends in the background
        // Waits for the send at start, then finds nothing left to send.
        QCOMPARE(awaitTask(client.sendPendingReports()), 0);

        QCOMPARE(client.pendingReports(), QStringList());
        QSet<QByteArray> bodies;
        for (const auto &request : intake.requests())
            bodies.insert(request.body);
        QCOMPARE(intake.requests().size(), 3);
        QCOMPARE(bodies.size(), 3);
    }

    // The first report is answered with the status; the others are accepted.
    void aReportRefusedForGoodIsDropped_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("400") << 400 << true;
        QTest::newRow("422") << 422 << true;
        QTest::newRow("429 asks to come back later") << 429 << false;
        QTest::newRow("503") << 503 << false;
    }
    void aReportRefusedForGoodIsDropped() {
        QFETCH(int, status);
        QFETCH(bool, dropped);
        QTemporaryDir reports;
        writeReports(reports);
        HostileServer intake;
        intake.answerWith([status](const TestSupport::ReceivedRequest &request) {
            return HostileReply::status(request.body.contains("SIGILL") ? status : 200);
        });
        if (dropped) {
            const QString line =
                QStringLiteral("the crash intake refused the report crash-1-1.crash.json with "
                               "status %1; dropped")
                    .arg(status);
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        }
        CrashReportingClient client;
        client.start(optionsFor(intake, reports));
        awaitTask(client.sendPendingReports()); // after the send at start

        if (dropped) {
            QCOMPARE(client.pendingReports(), QStringList());
            QCOMPARE(intake.requests().size(), 3);
        } else {
            // Each send stops at the first report: the rest waits behind it for the next start.
            QCOMPARE(client.pendingReports().size(), 3);
            QCOMPARE(intake.requests().size(), 2);
        }
    }

    void aRedirectIsNeverFollowed() {
        QTemporaryDir reports;
        writeReports(reports);
        HostileServer intake;
        HostileServer elsewhere;
        intake.answerWith(HostileReply::redirect(307, elsewhere.url(QStringLiteral("/intake/crash"))));
        CrashReportingClient client;
        client.start(optionsFor(intake, reports));
        awaitTask(client.sendPendingReports());

        QVERIFY(elsewhere.requests().isEmpty());
        QCOMPARE(client.pendingReports().size(), 3);
    }
};

VANTREL_TEST_CLASS(CrashReportSenderTest)
#include "CrashReportSenderTest.moc"
