#pragma once
// One world for the tests of the app's services and screens: a container with the app's own
// registrations, all of them, so whatever a screen resolves is there, over stand-ins for what would
// leave the test: a backend no request reaches (127.0.0.1:9), an in-memory keychain, a headless
// login page, a preference suite in a temporary folder, a manual clock, the device's and the
// session's sources faked, a pasteboard that only records, a screen that never stays awake, an app
// icon kept in memory (the window's needs a GUI application), no analytics, a fixed time zone and a link
// policy that opens nothing. (The test main points the app's folders at a temporary one.) A test overrides
// what it scripts or watches and nothing else, so a screen that comes to depend on another registered service
// changes no test.
#include "Platform/Device/FakeDevice.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Session/ScreenSleepInhibitor.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Debug/AppIconService.h"

#include <QTemporaryDir>

namespace TestSupport {

class TestWorld {
public:
    QTemporaryDir folder;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::Session::FakeBackgroundTasks> tasks =
        std::make_shared<Platform::Session::FakeBackgroundTasks>();
    std::shared_ptr<Platform::Session::FakeScreenReader> reader =
        std::make_shared<Platform::Session::FakeScreenReader>();
    std::shared_ptr<Platform::Device::FakeNetworkPathMonitor> network =
        std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
    std::shared_ptr<Platform::RecordingPasteboard> pasteboard =
        std::make_shared<Platform::RecordingPasteboard>();
    Platform::Container container;

    TestWorld() {
        Vantrel::AppServicesOptions options;
        options.deployment = Platform::DeploymentConfig::defaults();
        options.deployment.backendOrigin = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.deployment.identityOrigin = options.deployment.backendOrigin;
        options.deviceId = QStringLiteral("11111111-2222-3333-4444-555555555555");
        options.presenter = std::make_shared<Vantrel::HeadlessLoginPresenter>();
        options.authKeychain = std::make_shared<Platform::InMemorySecureStore>();
        options.legacyAuthKeychain = std::make_shared<Platform::InMemorySecureStore>();
        options.standardSuite =
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path());
        options.clock = clock;
        options.networkPathMonitor = network;
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = std::make_shared<Platform::Device::FakeInputModeSource>();
        options.backgroundTasks = tasks;
        options.screenReader = reader;
        options.screenSleep = std::make_shared<Platform::Session::ScreenSleepInhibitor>(
            std::make_shared<NoScreenSleepBackend>());
        Vantrel::registerAppServices(container, std::move(options));

        container.override(Vantrel::pasteboardKey, pasteboard);
        container.override(Vantrel::appIconServiceKey, std::make_shared<KeptAppIcon>());
        container.override(Vantrel::trackerKey,
                           std::make_shared<Vantrel::Tracker>([](const auto &, const auto &) {}));
        container.override(Vantrel::timeZoneKey,
                           std::make_shared<QTimeZone>(QByteArrayLiteral("Europe/Berlin")));
        container.override(Vantrel::linkPolicyKey,
                           std::make_shared<TVKMarkdown::LinkPolicy>([](const QUrl &) { return false; }));
    }
    // What its services posted or deleted later ends with the world.
    ~TestWorld() { drainEvents(); }

private:
    class NoScreenSleepBackend final : public Platform::Session::ScreenSleepBackend {
    public:
        void inhibit(const QString &) override {}
        void release() override {}
    };
    class KeptAppIcon final : public Vantrel::AppIconService {
    public:
        std::optional<QString> alternateIconName() const override { return name_; }
        QCoro::Task<void> setAlternateIconName(std::optional<QString> name) override {
            name_ = std::move(name);
            co_return;
        }

    private:
        std::optional<QString> name_;
    };
};

} // namespace TestSupport
