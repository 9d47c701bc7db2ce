// The app's registrations of what conversations are observed with: one haptic engine and one banner
// manager (not started) for the process, and a coordinator provider that gives each coordinator it makes its
// observers (they show as listeners of the session's fakes) and drops them at its reset. The functions
// the container hands out for later fail with a typed error once it has gone.
#include "Platform/Device/FakeDevice.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/TestMain.h"
#include "Tarvik/Conversation.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/Haptics/HapticEngine.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/UI/Banners/BannerSources.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

#include <QGuiApplication>

class ObserverRegistrationsTest : public QObject {
    Q_OBJECT

    struct Services {
        Platform::Container container;
        std::shared_ptr<Platform::Session::FakeBackgroundTasks> tasks =
            std::make_shared<Platform::Session::FakeBackgroundTasks>();
        std::shared_ptr<Platform::Session::FakeScreenReader> reader =
            std::make_shared<Platform::Session::FakeScreenReader>();
        std::shared_ptr<Platform::Device::FakeNetworkPathMonitor> network =
            std::make_shared<Platform::Device::FakeNetworkPathMonitor>();

        Services() {
            Vantrel::AppServicesOptions options;
            // Nothing here reaches the service.
            options.deployment.backendOrigin = QUrl(QStringLiteral("http://127.0.0.1:9"));
            options.deployment.identityOrigin = options.deployment.backendOrigin;
            options.deviceId = QStringLiteral("11111111-2222-3333-4444-555555555555");
            options.presenter = std::make_shared<Vantrel::HeadlessLoginPresenter>();
            options.authKeychain = std::make_shared<Platform::InMemorySecureStore>();
            options.standardSuite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"));
            options.networkPathMonitor = network;
            options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
            options.inputModes = std::make_shared<Platform::Device::FakeInputModeSource>();
            options.backgroundTasks = tasks;
            options.screenReader = reader;
            Vantrel::registerAppServices(container, std::move(options));
        }
        ~Services() { TestSupport::drainEvents(); }
    };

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
