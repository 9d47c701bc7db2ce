#include "Vantrel/AppShell.h"

#include "Auth/Auth.h"
#include "Migrationsverket/AuthMigration.h"
#include "Migrationsverket/MigrationRunner.h"
#include "Migrationsverket/Migrations.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/AppState.h"

namespace Vantrel {

namespace {
QCoro::Task<bool> runMigrations(std::shared_ptr<Settings::SettingsManager> settings,
                                std::shared_ptr<Platform::SecureStore> legacyAuthKeychain) {
    const Migrationsverket::MigrationRunner runner(
        std::move(settings), Migrationsverket::makeAllMigrations({std::move(legacyAuthKeychain)}));
    co_return co_await runner.run();
}
} // namespace

AppShell::AppShell(AppServicesOptions options, std::shared_ptr<Platform::SecureStore> legacyAuthKeychain)
    : deviceId_(options.deviceId)
    , legacyAuthKeychain_(legacyAuthKeychain
                              ? std::move(legacyAuthKeychain)
                              : Migrationsverket::AuthMigration::makeLegacyKeychain(options.deployment)) {
    registerAppServices(container_, std::move(options));
    OpenUrlRouter::Dependencies routing;
    routing.appSession = container_.resolve(appSessionKey);
    routing.onboarding = [this](OnboardURLEvent event) {
        scene()->rootViewModel()->handleOnboardingURLEvent(event);
    };
    router_ = std::make_unique<OpenUrlRouter>(std::move(routing));
}

AppShell::~AppShell() = default;

void AppShell::setUpCore(StartupFacades &facades) {
    Vantrel::setUpCore(facades, *container_.resolve(appSessionKey), deviceId_);
}

AppScene *AppShell::scene() {
    if (scene_)
        return scene_.get();
    Platform::Container &c = container_;
    RootViewModel::Dependencies root;
    root.appState = c.resolve(appStateKey);
    root.settings = c.resolve(Settings::settingsKey);
    root.auth = c.resolve(Auth::authKey);
    root.checkFailwhale = [observer = c.resolve(failwhaleStateObserverKey)] { observer->check(); };
    root.userProvider = [&c] { return c.resolve(Tarvik::userProviderKey); };
    root.runMigrations = [settings = root.settings, keychain = legacyAuthKeychain_] {
        return runMigrations(settings, keychain);
    };
    AppScene::Dependencies scene;
    scene.screenshots = screenshots_.screenshots();
    scene_ = {new AppScene(new RootViewModel(std::move(root)), std::move(scene)),
              [](AppScene *object) { object->deleteLater(); }};
    return scene_.get();
}

void AppShell::openUrl(const QUrl &url) {
    router_->handle(url);
}

} // namespace Vantrel
