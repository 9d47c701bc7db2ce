// The app's registrations of what conversations are observed with: one haptic engine and one banner
// manager (not started) for the process, and a coordinator provider that gives each coordinator it makes its
// observers (they show as listeners of the session's fakes) and drops them at its reset. The functions
// the container hands out for later fail with a typed error once it has gone.
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/TestMain.h"
#include "Support/TestWorld.h"
#include "Tarvik/Conversation.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/Haptics/HapticEngine.h"
#include "Vantrel/UI/Banners/BannerSources.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

#include <QGuiApplication>

class ObserverRegistrationsTest : public QObject {
    Q_OBJECT

    // The app's registrations, as the tests' world has them.
    using Services = TestSupport::TestWorld;

    static Tarvik::Conversation conversation(const QString &id) {
        return Tarvik::Conversation(id, Tarvik::ConversationConfig::defaultConfig());
    }

private slots:
    void theHapticEngineIsOneForTheProcess() {
        Services services;
        const auto engine = services.container.resolve(Platform::Haptics::hapticEngineKey);
        QVERIFY(dynamic_cast<Vantrel::HapticEngine *>(engine.get()));
        services.container.resetScope(Platform::Scope::Session);
        QCOMPARE(services.container.resolve(Platform::Haptics::hapticEngineKey), engine);
    }

    void theBannerManagerIsOneAndWaitsForTheMainScreen() {
        Services services;
        auto &c = services.container;
        const auto manager = c.resolve(Vantrel::bannerManagerKey);
        c.resetScope(Platform::Scope::Session);
        QCOMPARE(c.resolve(Vantrel::bannerManagerKey), manager);
        c.resolve(Vantrel::networkStateObserverKey)->start();
        services.network->report(Platform::Device::NetworkPathStatus::unsatisfied);
        TestSupport::drainEvents();
        QVERIFY(!manager->currentBannerWithType());
        manager->start();
        QTRY_VERIFY_WITH_TIMEOUT(manager->currentBannerWithType(), TestSupport::eventWaitMs);
        QCOMPARE(manager->currentBannerWithType()->typePriority, Vantrel::BannerTypePriority::network);
    }

    // A typing label's engine maker and the message list's voice panel maker may be held past the
    // container (whatever holds a view model may): a call then fails, never reaching freed memory.
    void functionsHeldPastTheContainerFailWithATypedError() {
        auto services = std::make_unique<Services>();
        const auto typingHaptics = services->container.resolve(Vantrel::typingHapticsKey);
        QVERIFY((*typingHaptics)());
        const auto makePanel =
            Vantrel::ConversationMessages::Dependencies::resolve(services->container).makePanel;
        services.reset();
        QVERIFY(
            TestSupport::as<Platform::ContainerError>(TestSupport::failureOf([&] { (*typingHaptics)(); })));
        QVERIFY(
            TestSupport::as<Platform::ContainerError>(TestSupport::failureOf([&] { makePanel(false, 0); })));
    }

    void eachCoordinatorGetsItsObserversUntilTheProviderIsReset() {
        Services services;
        auto &c = services.container;
        const auto provider = c.resolve(Vantrel::conversationCoordinatorProviderKey);
        QCOMPARE(services.reader->listeners(), 0);
        provider->coordinator(conversation(QStringLiteral("A")));
        QCOMPARE(services.reader->listeners(), 1);
        QCOMPARE(services.tasks->listeners(), 1);
        provider->coordinator(conversation(QStringLiteral("A")));
        provider->coordinator(conversation(QStringLiteral("B")));
        QCOMPARE(services.reader->listeners(), 2);
        QCOMPARE(services.tasks->listeners(), 2);
        provider->reset();
        QTRY_COMPARE_WITH_TIMEOUT(services.reader->listeners(), 0, TestSupport::eventWaitMs);
        QCOMPARE(services.tasks->listeners(), 0);
        // The next login's provider attaches them again, to the same session services.
        c.resetScope(Platform::Scope::Session);
        c.resolve(Vantrel::conversationCoordinatorProviderKey)
            ->coordinator(conversation(QStringLiteral("C")));
        QCOMPARE(services.reader->listeners(), 1);
        QCOMPARE(c.resolve(Vantrel::screenReaderKey), services.reader);
    }
};

VANTREL_GUI_TEST_CLASS(ObserverRegistrationsTest)
#include "ObserverRegistrationsTest.moc"
