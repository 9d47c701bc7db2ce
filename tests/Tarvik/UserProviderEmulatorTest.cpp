// The signed-in user from the emulated backend through the real client, and the provider's place in
// the container: one per signed-in user, a fresh one after the session ends.
#include "API/EmulatorClient.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

class UserProviderEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    // Qt Test calls init before and cleanup after each test function, so no test runs against an
    // emulator that another one left running.
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void theSignedInUserIsPublishedWithItsIds() {
        QList<std::optional<QString>> recordedIds;
        UserProvider provider(
            emulator_.client(), QStringLiteral("DEVICE-1"),
            [&](const std::optional<QString> &id, const QJsonObject &) { recordedIds.append(id); });
        const std::optional<User> user = awaitTask(provider.refreshCurrentUser());
        QVERIFY(user && user->id && !user->id->isEmpty());
        // The recorder must have been called exactly once, with the id of the user just fetched; a
        // second call would make the list longer.
        QCOMPARE(recordedIds, QList<std::optional<QString>>{user->id});
        QCOMPARE(emulator_.server->requests(QStringLiteral("me")).size(), 1);
    }

    void oneProviderPerSession() {
        Platform::Container container;
        container.override(API::apiKey, std::shared_ptr<API::API>(emulator_.client()));
        registerDomainServices(container);
        const auto first = container.resolve(userProviderKey);
        QCOMPARE(container.resolve(userProviderKey), first);
        // Resetting the session scope drops the provider the container had kept, so the next
        // resolve builds another one.
        container.resetScope(Platform::Scope::Session);
        QVERIFY(container.resolve(userProviderKey) != first);
        // The feedback observer is shared in the same way: two resolves within one session give
        // one object.
        QCOMPARE(container.resolve(feedbackStateObserverKey), container.resolve(feedbackStateObserverKey));
    }
};

VANTREL_TEST_CLASS(UserProviderEmulatorTest)
#include "UserProviderEmulatorTest.moc"
