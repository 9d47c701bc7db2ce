// The debug screen's model: the backend environment both ways, the write-backs that only a change
// makes, the ids and their copies, the refresh token read from the session only when it is copied
// and taken off the clipboard a minute later (the screen gone or not) or at sign-out, and the
// triggers of the made-up service states.
#include "DebugFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/Debug/BackendEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using DebugTest::DebugServices;
using Vantrel::BackendEnvironment;
using Vantrel::DebugViewModel;

namespace {

// Positional: production, staging, localhost. These are the URLs the fixture's helpers return, so
// the mapping tests and the tests that go through a model compare against the same bases.
const API::BackendBaseURLs environmentBases{DebugServices::production(), DebugServices::staging(),
                                            DebugServices::localhost()};

} // namespace

// Each test makes its own DebugServices, with its own folder, clock and container, so no
// preference, copy or stored token carries over from one test or data row to the next.
class DebugViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // The columns hold the environment chosen, the override stored for it, and the environment
    // read back from that stored value. The last differs from the first where the override alone
    // cannot tell which choice was made.
    void environmentsMapToTheirOverrideAndBack_data() {
        QTest::addColumn<BackendEnvironment>("environment");
        QTest::addColumn<std::optional<QUrl>>("stored");
        QTest::addColumn<BackendEnvironment>("readBack");
        // Production is stored as no override at all, and an absent override reads back as
        // unknown. This is the one row whose round trip does not end where it began.
        QTest::newRow("production") << BackendEnvironment::production << std::optional<QUrl>()
                                    << BackendEnvironment::unknown;
        QTest::newRow("staging") << BackendEnvironment::staging << std::optional(DebugServices::staging())
                                 << BackendEnvironment::staging;
        QTest::newRow("localhost") << BackendEnvironment::localhost
                                   << std::optional(DebugServices::localhost())
                                   << BackendEnvironment::localhost;
        // Unknown stores nothing either, so choosing it has the same effect on the preference as
        // choosing production.
        QTest::newRow("unknown") << BackendEnvironment::unknown << std::optional<QUrl>()
                                 << BackendEnvironment::unknown;
    }
    void environmentsMapToTheirOverrideAndBack() {
        QFETCH(BackendEnvironment, environment);
        QFETCH(std::optional<QUrl>, stored);
        QFETCH(BackendEnvironment, readBack);
        QCOMPARE(Vantrel::overrideURL(environment, environmentBases), stored);
        QCOMPARE(Vantrel::backendEnvironment(stored, environmentBases), readBack);
        // The raw value is a separate mapping and loses nothing: even production, which the stored
        // override cannot give back, returns as itself.
        QCOMPARE(Vantrel::backendEnvironmentFromRawValue(Vantrel::rawValue(environment)),
                 std::optional(environment));
    }

    void baseURLsReadAsTheirEnvironment_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<BackendEnvironment>("environment");
        QTest::newRow("production") << DebugServices::production() << BackendEnvironment::production;
        QTest::newRow("staging") << DebugServices::staging() << BackendEnvironment::staging;
        QTest::newRow("localhost") << DebugServices::localhost() << BackendEnvironment::localhost;
        // The whole URL has to match, not just the host: backend.example with the path /api
        // instead of /backend-api is not production.
        QTest::newRow("another path")
            << QUrl(QStringLiteral("https://backend.example/api")) << BackendEnvironment::unknown;
        // Only the scheme differs from the localhost base here, and that is enough to make it
        // unknown.
        QTest::newRow("localhost over http")
            << QUrl(QStringLiteral("http://localhost:8000/api")) << BackendEnvironment::unknown;
    }
    void baseURLsReadAsTheirEnvironment() {
        QFETCH(QUrl, url);
        QFETCH(BackendEnvironment, environment);
        QCOMPARE(Vantrel::backendEnvironment(url, environmentBases), environment);
    }

    void onlyTheFourRawValuesAreEnvironments() {
        // Matching is case-sensitive: "production" is a raw value, "Production" is not. A null
        // string gives no environment rather than the one called unknown.
        QCOMPARE(Vantrel::backendEnvironmentFromRawValue(QStringLiteral("Production")), std::nullopt);
        QCOMPARE(Vantrel::backendEnvironmentFromRawValue(QString()), std::nullopt);
        DebugServices s;
        // The order matters as well as the names, since the lists are compared entry by entry.
        QCOMPARE(s.model()->environmentNames(),
                 (QStringList{"production", "staging", "localhost", "unknown"}));
    }

    // The screen shows the running client's backend, not the stored choice, which applies only when
    // the client is made again.
    void theEnvironmentShownIsTheRunningClients() {
        DebugServices s;
        // No override is stored yet, so the client was made with the deployment's own origin and
        // the model starts at production.
        auto model = s.model();
        QCOMPARE(model->backendEnvironment(), BackendEnvironment::production);
        model->setBackendEnvironment(BackendEnvironment::staging);
        QCOMPARE(s.settings->customBaseURL(), std::optional(DebugServices::staging()));
        // The choice has reached the settings, but the client read its override when it was made
        // and keeps its old base URL.
        QCOMPARE(s.api->baseURL(), DebugServices::production());

        // A second model over the same client still starts at production, although staging is
        // stored by now: the client's URL decides, not the preference.
        auto again = s.model();
        QCOMPARE(again->backendEnvironment(), BackendEnvironment::production);
        // The override is cleared first, so that finding staging afterwards proves that this model
        // wrote it, and not that the first model's write was still there.
        s.settings->setCustomBaseURL(std::nullopt);
        again->setBackendEnvironment(BackendEnvironment::staging);
        QCOMPARE(s.settings->customBaseURL(), std::optional(DebugServices::staging()));

        // Making the client again reads the stored staging URL and replaces the client in the
        // container. The model has to be resolved after this, as the earlier ones were built from
        // the old client.
        s.startClient();
        QCOMPARE(s.model()->backendEnvironment(), BackendEnvironment::staging);
    }

    // Making the model writes nothing; each later choice writes, unknown clearing like production.
    void onlyAChangeIsWrittenBack() {
        DebugServices s;
        // Both preferences are set to values other than their defaults before anything is counted,
        // and the client is then restarted so that the model has localhost to show.
        s.settings->setExperimentalInterfaceEnabled(true);
        s.settings->setCustomBaseURL(DebugServices::localhost());
        s.startClient();
        int writes = 0;
        // The context object and the counter are declared before the subscription, so they outlive
        // it when the test's locals are destroyed in reverse order.
        QObject counter;
        auto counting =
            s.settings->changePublisher().subscribe(&counter, [&](const std::monostate &) { ++writes; });
        QTRY_COMPARE_WITH_TIMEOUT(writes, 1, TestSupport::eventWaitMs); // the subscription's own first signal
        auto model = s.model();
        QVERIFY(model->experimentalInterfaceEnabled());
        QCOMPARE(model->backendEnvironment(), BackendEnvironment::localhost);
        // Signals may still be queued, so the events are run first; a write made while building
        // the model would show up in the count here.
        TestSupport::drainEvents();
        QCOMPARE(writes, 1);

        model->setExperimentalInterfaceEnabled(false);
        QCOMPARE(s.settings->experimentalInterfaceEnabled(), false);
        model->setBackendEnvironment(BackendEnvironment::unknown);
        QCOMPARE(s.settings->customBaseURL(), std::nullopt);
        // Localhost is stored again so that the next choice has an override to clear. Without this
        // step production would find the preference already empty, and its clearing would prove
        // nothing.
        model->setBackendEnvironment(BackendEnvironment::localhost);
        QCOMPARE(s.settings->customBaseURL(), std::optional(DebugServices::localhost()));
        model->setBackendEnvironment(BackendEnvironment::production);
        QCOMPARE(s.settings->customBaseURL(), std::nullopt);
        // One first signal plus four changes: the switch turned off, unknown, localhost and
        // production give 1 + 4 = 5.
        QTRY_COMPARE_WITH_TIMEOUT(writes, 5, TestSupport::eventWaitMs);
    }

    // Nobody signed in and a user without ids are different states of the user service, but both
    // must show the placeholder and copy an empty string.
    void idsAreShownOrMissingAndCopiedAsThemselves_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<QString>>("userId");
        QTest::addColumn<std::optional<QString>>("auth0ID");
        QTest::newRow("nobody signed in") << false << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("a user without ids") << true << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("a user with ids")
            << true << std::optional<QString>("user-7Qm2") << std::optional<QString>("idp|7Qm2");
    }
    void idsAreShownOrMissingAndCopiedAsThemselves() {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<QString>, userId);
        QFETCH(std::optional<QString>, auth0ID);
        DebugServices s;
        // Signing in comes before the model is made, so this covers the user a model starts with;
        // a user who arrives later has a test of its own.
        if (signedIn)
            s.signIn(userId, auth0ID);
        auto model = s.model();
        QCOMPARE(model->userIdText(), userId.value_or(QStringLiteral("ID missing!")));
        QCOMPARE(model->auth0IdText(), auth0ID.value_or(QStringLiteral("ID missing!")));
        QCOMPARE(model->deviceIdText(), QStringLiteral("DEVICE-1"));

        model->copyId(DebugViewModel::Id::User);
        model->copyId(DebugViewModel::Id::Auth0);
        model->copyId(DebugViewModel::Id::Device);
        // The placeholder is for display only: a missing id is copied as an empty string, never as
        // "ID missing!". Each copy is a write of its own, in the order of the calls.
        QCOMPARE(s.pasteboard->writes,
                 (QStringList{userId.value_or(QString()), auth0ID.value_or(QString()), "DEVICE-1"}));
    }

    void theUserShownFollowsTheUserService() {
        DebugServices s;
        auto model = s.model();
        // The spy is attached before the sign-in so that it catches the change, and the single
        // signal expected below shows that one refresh of the user is announced once.
        QSignalSpy changes(model.get(), &DebugViewModel::currentUserChanged);
        s.signIn(QStringLiteral("user-7Qm2"), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(model->userIdText(), QStringLiteral("user-7Qm2"), TestSupport::eventWaitMs);
        QCOMPARE(model->auth0IdText(), QStringLiteral("ID missing!"));
        QCOMPARE(changes.size(), 1);
    }

    // The token stays in the secure store until it is copied; it goes to the clipboard only then, and
    // leaves it a minute later unless something else was copied since.
    void theRefreshTokenIsReadOnlyToBeCopied() {
        DebugServices s;
        s.session->storedToken = QStringLiteral("rt-Kd93hZ");
        auto model = s.model();
        QCOMPARE(s.session->refreshTokenReads, 0);
        // An index of -1 means that there is no such property, so no QML binding can read the
        // token through the model.
        QCOMPARE(model->metaObject()->indexOfProperty("refreshToken"), -1);

        model->copyRefreshToken();
        QTRY_COMPARE_WITH_TIMEOUT(s.pasteboard->writes, QStringList{"rt-Kd93hZ"}, TestSupport::eventWaitMs);
        QCOMPARE(s.session->refreshTokenReads, 1);
        // The clock moves only when told to, so the delayed clearing must already be asleep on it.
        // If the clock advanced first, the minute would start later and the 59 + 1 seconds below
        // would not end it.
        QVERIFY(
            TestSupport::runUntil([&] { return s.clock->pendingSleepers() == 1; }, TestSupport::eventWaitMs));
        s.clock->advance(59s);
        // An early clearing would run during these events, so the token still being there at 59
        // seconds is a real result and not just a pending one.
        TestSupport::drainEvents();
        QCOMPARE(s.pasteboard->text(), QStringLiteral("rt-Kd93hZ"));
        s.clock->advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(s.pasteboard->writes, (QStringList{"rt-Kd93hZ", ""}),
                                  TestSupport::eventWaitMs);

        // A second copy reads the session again, taking the count to 2, so the model keeps no
        // token from the first. The writes are now token, empty, token.
        model->copyRefreshToken();
        QTRY_COMPARE_WITH_TIMEOUT(s.pasteboard->writes.size(), 3, TestSupport::eventWaitMs);
        QCOMPARE(s.session->refreshTokenReads, 2);
        QVERIFY(
            TestSupport::runUntil([&] { return s.clock->pendingSleepers() == 1; }, TestSupport::eventWaitMs));
        // Other text replaces the token while the clearing is asleep. When the minute ends, the
        // clipboard no longer holds what was copied, so it is left alone.
        s.pasteboard->setText(QStringLiteral("copied since"));
        s.clock->advance(60s);
        TestSupport::drainEvents();
        QCOMPARE(s.pasteboard->text(), QStringLiteral("copied since"));
        // Neither the copies nor the clearings log anything.
        QCOMPARE(s.logger->calls().size(), std::size_t(0));
    }

    // The minute is the clipboard's, not the screen's: leaving the screen does not keep the token
    // there.
    void theTokenLeavesTheClipboardAfterTheScreenHasGone() {
        DebugServices s;
        s.session->storedToken = QStringLiteral("rt-Kd93hZ");
        auto model = s.model();
        model->copyRefreshToken();
        // The model may go only once the clearing is asleep; destroyed earlier, it would test an
        // unfinished copy instead of a waiting one.
        QVERIFY(
            TestSupport::runUntil([&] { return s.clock->pendingSleepers() == 1; }, TestSupport::eventWaitMs));
        model.reset();
        // Whatever the model's destruction has queued runs before the clock moves, so a clearing
        // tied to the model's life would be gone by now and the test would fail.
        TestSupport::drainEvents();
        s.clock->advance(60s);
        QTRY_COMPARE_WITH_TIMEOUT(s.pasteboard->writes, (QStringList{"rt-Kd93hZ", ""}),
                                  TestSupport::eventWaitMs);
    }

    // Signing out takes the token off at once, the screen open or not, unless something else was
    // copied since; a copy that finishes after it puts nothing there.
    void signingOutTakesTheTokenOffAtOnce_data() {
        // The expected writes are the full history: the token and then either the clearing or the
        // other text, with nothing after it.
        QTest::addColumn<bool>("copiedSince");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("still on the clipboard") << false << QStringList{"rt-Kd93hZ", ""};
        QTest::newRow("something copied since") << true << QStringList{"rt-Kd93hZ", "copied since"};
    }
    void signingOutTakesTheTokenOffAtOnce() {
        QFETCH(bool, copiedSince);
        QFETCH(QStringList, writes);
        DebugServices s;
        s.session->storedToken = QStringLiteral("rt-Kd93hZ");
        auto model = s.model();
        model->copyRefreshToken();
        QTRY_COMPARE_WITH_TIMEOUT(s.pasteboard->writes, QStringList{"rt-Kd93hZ"}, TestSupport::eventWaitMs);
        if (copiedSince)
            s.pasteboard->setText(QStringLiteral("copied since"));

        // Ending the session scope is the sign-out. The writes are compared straight after it with
        // no events run between, so the clearing has to happen within this call.
        s.container.resetScope(Platform::Scope::Session);
        QCOMPARE(s.pasteboard->writes, writes);
        // The minute runs out after the sign-out, and the old delayed clearing must not add a
        // second empty write.
        s.clock->advance(60s);
        model->copyRefreshToken();
        TestSupport::drainEvents();
        QCOMPARE(s.pasteboard->writes, writes);
    }

    void aMissingOrUnreadableTokenCopiesNothingOfIt() {
        DebugServices s;
        auto model = s.model();
        model->copyRefreshToken();
        // With no token stored, an empty string is copied, and no clearing is left asleep since
        // there is nothing to take off later.
        QTRY_COMPARE_WITH_TIMEOUT(s.pasteboard->writes, QStringList{QString()}, TestSupport::eventWaitMs);
        QCOMPARE(s.clock->pendingSleepers(), 0);

        // The read now throws. The error is logged under a fixed message without the exception's
        // text, and the clipboard keeps the one write from before.
        s.session->failure = std::make_exception_ptr(std::runtime_error("keyring locked"));
        model->copyRefreshToken();
        QTRY_COMPARE_WITH_TIMEOUT(s.logger->calls().size(), std::size_t(1), TestSupport::eventWaitMs);
        QCOMPARE(s.logger->calls().front().level, QStringLiteral("error"));
        QCOMPARE(s.logger->calls().front().message,
                 QStringLiteral("Could not refresh token in the debug view"));
        QCOMPARE(s.pasteboard->writes, QStringList{QString()});
        // The session counts a read before it throws, so the failed one is included: 1 + 1 = 2.
        QCOMPARE(s.session->refreshTokenReads, 2);
    }

    // Each trigger sets the state of one observer; the empty column checks that the other stays
    // without one.
    void triggersReachTheObservers_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<std::optional<API::SunsetStatus>>("sunset");
        QTest::addColumn<std::optional<API::ServerStatus>>("outage");
        QTest::newRow("soft sunset") << "triggerSoftSunset"
                                     << std::optional(API::SunsetStatus::softDeprecation)
                                     << std::optional<API::ServerStatus>();
        QTest::newRow("hard sunset") << "triggerHardSunset"
                                     << std::optional(API::SunsetStatus::hardDeprecation)
                                     << std::optional<API::ServerStatus>();
        QTest::newRow("partial outage") << "triggerPartialOutage" << std::optional<API::SunsetStatus>()
                                        << std::optional(API::ServerStatus::partialOutage);
        QTest::newRow("full outage") << "triggerFullOutage" << std::optional<API::SunsetStatus>()
                                     << std::optional(API::ServerStatus::fullOutage);
    }
    void triggersReachTheObservers() {
        QFETCH(QString, trigger);
        QFETCH(std::optional<API::SunsetStatus>, sunset);
        QFETCH(std::optional<API::ServerStatus>, outage);
        DebugServices s;
        auto model = s.model();
        // Called by name, as QML does. The call returns false if the model has no invokable method
        // of that name, so a renamed trigger fails here.
        QVERIFY(QMetaObject::invokeMethod(model.get(), trigger.toLatin1().constData()));
        // Both states are read with no events run in between, so a trigger must have set its state
        // by the time it returns.
        const auto sunsetState = s.sunset->state().get();
        const auto outageState = s.outage->state().get();
        QCOMPARE(sunsetState ? std::optional(sunsetState->status) : std::nullopt, sunset);
        QCOMPARE(outageState ? std::optional(outageState->status) : std::nullopt, outage);
        // The states are made up locally: no request reaches the transport.
        QVERIFY(s.transport->requests.isEmpty());
    }
};

VANTREL_TEST_CLASS(DebugViewModelTest)
#include "DebugViewModelTest.moc"
