#include "Vantrel/AppShell.h"

#include "Auth/Auth.h"
#include "Migrationsverket/AuthMigration.h"
#include "Migrationsverket/MigrationRunner.h"
#include "Migrationsverket/Migrations.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/AppState.h"
#include "Vantrel/UI/Main/LoggedInScreens.h"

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
    , clock_(options.clock ? options.clock : std::make_shared<Platform::SystemClock>())
    , legacyAuthKeychain_(legacyAuthKeychain
                              ? std::move(legacyAuthKeychain)
                              : Migrationsverket::AuthMigration::makeLegacyKeychain(options.deployment)) {
    options.clock = clock_;
    registerAppServices(container_, std::move(options));
    OpenUrlRouter::Dependencies routing;
    routing.appSession = container_.resolve(appSessionKey);
    routing.onboarding = [this](OnboardURLEvent event) {
        scene()->rootViewModel()->handleOnboardingURLEvent(event);
    };
    router_ = std::make_unique<OpenUrlRouter>(std::move(routing));
}

AppShell::~AppShell() {
    // The logged-in view models hold the session's services and start their work; with them gone
    // and the session's services shut down, nothing started here asks the container for anything
    // (the backend client takes its tokens from it) once it has gone.
    scene_.reset();
    container_.resetScope(Platform::Scope::Session);
}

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
    root.makePageHost = [&c, clock = clock_](QObject *parent) { return makePageHost(c, clock, parent); };
    root.runMigrations = [settings = root.settings, keychain = legacyAuthKeychain_] {
        return runMigrations(settings, keychain);
    };
    AppScene::Dependencies scene;
    scene.screenshots = screenshots_.screenshots();
    scene_ = std::make_unique<AppScene>(new RootViewModel(std::move(root)), std::move(scene));
    return scene_.get();
}

void AppShell::openUrl(const QUrl &url) {
    router_->handle(url);
}

} // namespace Vantrel
