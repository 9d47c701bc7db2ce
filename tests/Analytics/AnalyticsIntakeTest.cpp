/*
 * Sends analytics events through the remote service and its client to the emulator's intake and
 * checks the records that arrive. Events wait in the client's queue, so a test sets the service
 * up, tracks, then flushes the client or moves the clock, and reads the intake only after that.
 * The clock is moved by hand and the launch draw is passed in as a number, so neither the sending
 * nor the sampling is left to chance. Most of the tests use the service directly; two put the
 * facade in front of it to cover the whole path.
 */
#include "Analytics/AnalyticsFacade.h"
#include "Analytics/RemoteAnalyticsService.h"
#include "Emulator/Server.h"
#include "OpaqueValue.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QJsonArray>
#include <QUuid>

using namespace Analytics;
using namespace std::chrono_literals;
using Platform::AnalyticsClient;
using TestSupport::awaitTask;

namespace {

// Given to the service and expected back in the records, which shows that it travels unchanged.
const QString projectToken = QStringLiteral("0123456789abcdef0123456789abcdef");

// The client of one launch against the emulator's analytics intake.
struct Launch {
    // Members are built in the order of their declaration. The client needs the server's address
    // and the clock, so it has to stay last.
    Emulator::Server server;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<AnalyticsClient> client = std::make_shared<AnalyticsClient>(
        QUrl(server.intakeUrl().toString() + QStringLiteral("/analytics")), clock);

    QJsonArray received() const { return server.telemetry(QStringLiteral("analytics")); }
};

} // namespace

class AnalyticsIntakeTest : public QObject {
    Q_OBJECT

private slots:
    // The documented record: README, "Telemetry records".
    void aTrackedEventReachesTheIntakeInTheRecordFormat() {
        Launch launch;
        QVERIFY(launch.server.isListening());
        // A draw of 0.0 lies below the sampling boundary, so this launch is sure to report. The
        // factory refers to launch, which is declared earlier and so outlives the facade.
        AnalyticsFacade facade(
            [&] { return std::make_shared<RemoteAnalyticsService>(launch.client, projectToken, 0.0); });
        facade.setup(true);
        facade.setUserInfo(std::nullopt);
        facade.setDeviceId(QStringLiteral("5B1E0A52-9C1F-4E0B-8D6A-1F2E3D4C5B6A"));
        facade.track(AnalyticsEvent::admin(AdminEvent::toggleFeatureFlag),
                     AnalyticsProperties{{"key", "debugBanner"}, {"value", true}});
        facade.setUserInfo(QStringLiteral("user-42"));
        facade.track(AnalyticsEvent::app(AppEvent::takeScreenshot));
        awaitTask(launch.client->flush());

        const QJsonArray records = launch.received();
        QCOMPARE(records.size(), 2);
        QJsonObject first = records[0].toObject();
        // The insert id cannot be foreseen, so it is taken out of the record and checked apart:
        // fromString gives a null id for text that is no UUID.
        QVERIFY(!QUuid::fromString(first.take("insertId").toString()).isNull());
        // The whole object is compared, so a key too many fails as well: while no user is set
        // there must be no userId. The clock was not moved, so the time is the one at which a
        // manual clock starts.
        QCOMPARE(first, (QJsonObject{
                            {"event", "iOS: Admin: Toggle Feature Flag"},
                            {"time", "2023-11-14T22:13:20.000Z"},
                            {"projectToken", projectToken},
                            {"anonymousId", "5B1E0A52-9C1F-4E0B-8D6A-1F2E3D4C5B6A"},
                            {"properties", QJsonObject{{"Platform", "Mobile"},
                                                       {"App Name", "Vantrel"},
                                                       {"key", "debugBanner"},
                                                       {"value", true}}},
                        }));
        const QJsonObject second = records[1].toObject();
        QCOMPARE(second["event"], QJsonValue("iOS: App: Take Screenshot"));
        // Both events were tracked before the flush, yet only this one carries the user id.
        // Identity is therefore fixed when an event is tracked, not when it is sent.
        QCOMPARE(second["userId"], QJsonValue("user-42"));
        QCOMPARE(second["properties"],
                 QJsonValue(QJsonObject{{"Platform", "Mobile"}, {"App Name", "Vantrel"}}));
        QVERIFY(second["insertId"] != first["insertId"]);
    }

    // Draws at and around the 2.5 % boundary: below it the launch reports; at or above it nothing
    // is initialised or sent, yet the ids still reach the client.
    void theLaunchDrawDecidesWhetherEventsAreSent_data() {
        QTest::addColumn<double>("draw");
        QTest::addColumn<bool>("sends");
        QTest::newRow("0") << 0.0 << true;
        QTest::newRow("0.024") << 0.024 << true;
        // The largest double below 0.025, next to the row for 0.025 itself, pins the boundary: a
        // comparison that let the boundary value through would fail the second of the two.
        QTest::newRow("just below 0.025") << std::nextafter(0.025, 0.0) << true;
        QTest::newRow("0.025") << 0.025 << false;
        QTest::newRow("0.5") << 0.5 << false;
        QTest::newRow("just below 1") << std::nextafter(1.0, 0.0) << false;
    }
    void theLaunchDrawDecidesWhetherEventsAreSent() {
        QFETCH(double, draw);
        QFETCH(bool, sends);
        Launch launch;
        RemoteAnalyticsService service(launch.client, projectToken, draw);
        QCOMPARE(service.shouldTrack(), sends);
        // The calls are the same for each draw, in the order in which an app would make them; the
        // service alone decides what goes on to the client.
        service.setup();
        service.setUserInfo(QStringLiteral("user-1"));
        service.setDeviceId(QStringLiteral("device-1"));
        service.track(QStringLiteral("iOS: Thread: Rated Result"),
                      AnalyticsProperties{{"rating", "thumbsUp"}});
        // The flush is awaited in the silent case too, so that a record sent by mistake would be
        // there to be counted.
        awaitTask(launch.client->flush());

        QCOMPARE(launch.client->isInitialized(), sends);
        QCOMPARE(launch.client->userId(), std::optional(QStringLiteral("user-1")));
        QCOMPARE(launch.client->anonymousId(), std::optional(QStringLiteral("device-1")));
        const QJsonArray records = launch.received();
        QCOMPARE(records.size(), sends ? 1 : 0);
        // In the silent case the array is empty, so there is no first record to look at.
        if (sends)
            QCOMPARE(records[0].toObject()["properties"],
                     QJsonValue(QJsonObject{
                         {"Platform", "Mobile"}, {"App Name", "Vantrel"}, {"rating", "thumbsUp"}}));
    }

    void anUnsupportedValueIsDroppedAndTheEventStillGoes() {
        Launch launch;
        RemoteAnalyticsService service(launch.client, projectToken, 0.0);
        service.setup();
        service.track(QStringLiteral("iOS: Auth: Login Attempt"),
                      AnalyticsProperties{{"connection", "google"},
                                          {"opaque", QVariant::fromValue(AnalyticsTestSupport::Opaque{7})}});
        awaitTask(launch.client->flush());
        const QJsonArray records = launch.received();
        QCOMPARE(records.size(), 1);
        // The unsupported property is missing altogether rather than sent as null, and its
        // neighbour and the two fixed properties are untouched.
        QCOMPARE(records[0].toObject()["properties"],
                 QJsonValue(
                     QJsonObject{{"Platform", "Mobile"}, {"App Name", "Vantrel"}, {"connection", "google"}}));
    }

    // The app's path: the deployment's endpoint and project token, through the configuration, to a
    // service made from it (the emulator listens on a port of its own, not the default deployment's).
    void aServiceMadeFromTheConfigurationSendsWhereItSays() {
        Emulator::Server server;
        QVERIFY(server.isListening());
        Platform::DeploymentConfig deployment;
        deployment.analyticsEndpoint = QUrl(server.intakeUrl().toString() + QStringLiteral("/analytics"));
        deployment.analyticsProjectToken = projectToken;
        Configuration configuration = Configuration::fromDeployment(deployment);
        auto clock = std::make_shared<Platform::ManualClock>();
        // Replaces the configuration's clock before the service is made from it, so that the test
        // decides when the flush falls due.
        configuration.clock = clock;
        AnalyticsFacade facade([&] { return RemoteAnalyticsService::make(configuration, 0.0); });
        facade.setup(true);
        facade.track(AnalyticsEvent::app(AppEvent::takeScreenshot));
        // The client is made inside the service and out of the test's reach, so a full minute on
        // the clock takes the place of an explicit flush.
        clock->advance(60s);
        // Moving the clock only sets the sending off; the request still has to cross the socket,
        // so the intake is polled.
        QTRY_COMPARE_WITH_TIMEOUT(server.telemetry(QStringLiteral("analytics")).size(), 1,
                                  TestSupport::eventWaitMs);
        const QJsonObject record = server.telemetry(QStringLiteral("analytics"))[0].toObject();
        QCOMPARE(record["event"], QJsonValue("iOS: App: Take Screenshot"));
        QCOMPARE(record["projectToken"], QJsonValue(projectToken));
    }

    // Without an explicit flush, queued events go out once a minute.
    void eventsGoOutOnTheMinuteFlush() {
        Launch launch;
        RemoteAnalyticsService service(launch.client, projectToken, 0.0);
        service.setup();
        service.track(QStringLiteral("iOS: Navigation: Launch"), std::nullopt);
        // One second short of the minute. The single second added further down makes it 60 and
        // must be what releases the event.
        launch.clock->advance(59s);
        // An early flush would show only once its request has crossed the socket, and the client
        // shows no queue: its turn is given, then a real while for the request.
        TestSupport::drainEvents();
        QTest::qWait(50);
        QCOMPARE(launch.received().size(), 0);
        launch.clock->advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(launch.received().size(), 1, TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(AnalyticsIntakeTest)
#include "AnalyticsIntakeTest.moc"
