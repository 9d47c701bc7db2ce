/*
 * Fills the app's container with factories, in groups for core services, observers, the desktop
 * session, the shell, shared services and voice. A factory copies what it needs from the options
 * and resolves the rest from the container when it runs, so a group may name keys that a later one
 * registers. Singletons outlive a login, while Session services are made anew once the login
 * observer's callback has reset that scope. A few shared objects, such as the settings store and
 * the network manager, are made during registration itself.
 */
#include "Vantrel/Registrations.h"

#include "API/APIRegistration.h"
#include "API/RequestMaker.h"
#include "Analytics/Analytics.h"
#include "Auth/Auth.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Migrationsverket/AuthMigration.h"
#include "Migrationsverket/Migrations.h"
#include "Platform/Audio/QtAudioRecorder.h"
#include "Platform/Device/SystemPowerSource.h"
#include "Settings/UserDefaultsSettings.h"
#include "Styleguide/Keyboard.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/AppState.h"
#include "Vantrel/ConversationContext.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/Haptics/HapticEngine.h"
#include "Vantrel/Intents/IntentService.h"
#include "Vantrel/ServiceAdapters.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Banners/BannerSources.h"
#include "Vantrel/UI/Debug/AppIconService.h"
#include "Vantrel/UI/Main/LoggedInScreens.h"
#include "Vantrel/UI/MessageList/CursorEvents.h"
#include "Vantrel/UI/Onboarding/OnboardingViewModel.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"
#include "Velisk/SimpleRecorder.h"
#include "Velisk/VeliskRegistration.h"
#include "Velisk/VeliskRequest.h"

#include <QNetworkAccessManager>

namespace Vantrel {

using Platform::Container;
using Platform::Scope;

namespace {

// make runs only when given is null, so a supplied object spares the cost and side effects of the
// default. given is a copy, so a factory can pass its captured pointer and still keep it. make may
// return a pointer to a derived class.
template <typename T, typename Make>
std::shared_ptr<T> orDefault(std::shared_ptr<T> given, Make make) {
    return given ? std::move(given) : make();
}

void registerCoreServices(Container &container, const AppServicesOptions &options) {
    // One store per suite file and process: two would overwrite each other's changes.
    const auto standardSuite = orDefault(options.standardSuite, [] {
        return std::make_shared<Platform::KeyValueStore>(Settings::UserDefaultsSettings::standardSuiteName);
    });
    // Captures the store chosen above and not the options. The clock is dereferenced without a
    // check because registerAppServices has already put one in when the options had none.
    container.registerFactory(
        Settings::settingsKey, Scope::Singleton, [standardSuite, clock = options.clock](Container &) {
            return std::make_shared<Settings::UserDefaultsSettings>(standardSuite, *clock);
        });

    Auth::Auth0Auth::Dependencies auth;
    auth.config = options.deployment;
    auth.deviceId = options.deviceId;
    // Capturing by reference works here because orDefault calls the lambda before it returns. A
    // lambda stored in the container runs after this function has ended and must copy what it
    // uses.
    auth.keychain =
        orDefault(options.authKeychain, [&] { return Auth::Auth0Auth::makeKeychain(options.deployment); });
    auth.presenter = options.presenter;
    auth.clock = options.clock;
    Auth::registerAuth(container, std::move(auth));

    const auto network = API::makeNetworkAccessManager();
    API::ClientDependencies api;
    // Requests and streams each get a monitored wrapper with the app's clock, around a plain maker
    // or opener on the one network manager. The API client is given only the wrappers, so its
    // traffic goes through them.
    api.requestMaker =
        std::make_shared<MonitoredRequestMaker>(std::make_shared<API::RequestMaker>(network), options.clock);
    api.streamOpener =
        std::make_shared<MonitoredStreamOpener>(std::make_shared<API::StreamOpener>(network), options.clock);
    api.deployment = options.deployment;
    api.deviceId = options.deviceId;
    API::registerAPI(container, std::move(api));
    container.registerFactory(API::tokenProviderKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<AuthTokenProvider>(c.resolve(Auth::authKey));
    });

    container.registerFactory(Flagpole::accountStatusFetcherKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<APIAccountStatusFetcher>(c.resolve(API::apiKey));
    });
    Flagpole::registerFeatureFlags(container);
    Tarvik::registerDomainServices(container);
}

// One of each per process: the screen stays awake while any conversation holds it.
void registerSessionServices(Container &container, const AppServicesOptions &options) {
    // The factory copies only the supplied pointer. With none supplied, the desktop service is
    // made at the first resolution, and not at all if nobody asks for it. The two factories below
    // work the same way.
    container.registerFactory(backgroundTaskSourceKey, Scope::Singleton,
                              [given = options.backgroundTasks](Container &) {
                                  return orDefault(given, [] {
                                      return std::shared_ptr<Platform::Session::BackgroundTaskSource>(
                                          Platform::makeService<Platform::Session::DesktopBackgroundTasks>());
                                  });
                              });
    container.registerFactory(screenSleepInhibitorKey, Scope::Singleton,
                              [given = options.screenSleep](Container &) {
                                  return orDefault(given, [] {
                                      return std::make_shared<Platform::Session::ScreenSleepInhibitor>(
                                          Platform::Session::makeDesktopScreenSleepBackend());
                                  });
                              });
    container.registerFactory(screenReaderKey, Scope::Singleton, [given = options.screenReader](Container &) {
        return orDefault(given, [] {
            return std::shared_ptr<Platform::Session::ScreenReader>(
                Platform::makeService<Platform::Session::QtScreenReader>());
        });
    });
}

void registerObservers(Container &container, const AppServicesOptions &options) {
    const auto clock = options.clock;
    // This factory only makes the observer. Its start() and check() are reached through the app
    // state's startFailwhale and checkFailwhale, and the sunset observer below is started by
    // startSunset.
    container.registerFactory(failwhaleStateObserverKey, Scope::Singleton,
                              [clock, observerOptions = options.failwhale](Container &c) {
                                  return Platform::makeService<FailwhaleStateObserver>(
                                      c.resolve(API::apiKey), clock, observerOptions);
                              });
    container.registerFactory(
        sunsetStateObserverKey, Scope::Singleton, [clock, observerOptions = options.sunset](Container &c) {
            return Platform::makeService<SunsetStateObserver>(c.resolve(API::apiKey), clock, observerOptions);
        });
    // This observer has no start(): it follows the API client from the moment it is made, at the
    // latest when the app state is resolved. The client's current response is delivered first, so
    // the last answer recorded before that still counts. The client is passed by reference because
    // the observer keeps only a subscription.
    container.registerFactory(unsupportedCountryObserverKey, Scope::Singleton, [](Container &c) {
        return makeUnsupportedCountryObserver(*c.resolve(API::apiKey));
    });
    // Its monitor starts with the app state, not here.
    container.registerFactory(networkStateObserverKey, Scope::Singleton,
                              [monitor = options.networkPathMonitor](Container &) {
                                  return std::make_shared<NetworkStateObserver>(orDefault(monitor, [] {
                                      return std::make_shared<Platform::Device::QtNetworkPathMonitor>();
                                  }));
                              });
    container.registerFactory(
        powerStateObserverKey, Scope::Singleton, [clock, source = options.powerSource](Container &) {
            return Platform::makeService<PowerStateObserver>(
                orDefault(source,
                          [] {
                              return std::shared_ptr<Platform::Device::PowerSource>(
                                  Platform::makeService<Platform::Device::SystemPowerSource>());
                          }),
                clock);
        });
    container.registerFactory(
        keyboardStateObserverKey, Scope::Singleton, [inputModes = options.inputModes](Container &c) {
            auto observer = std::make_shared<KeyboardStateObserver>(
                c.resolve(Flagpole::remoteFeatureFlagManagerKey), orDefault(inputModes, [] {
                    return std::make_shared<Platform::Device::QtInputModeSource>();
                }));
            // Started here because the app state's dependencies have no callback for it, as they
            // do for the network and login observers.
            observer->start();
            return observer;
        });
    container.registerFactory(loginStateObserverKey, Scope::Singleton, [](Container &c) {
        LoginStateObserver::Dependencies dependencies;
        dependencies.api = c.resolve(API::apiKey);
        dependencies.auth = c.resolve(Auth::authKey);
        dependencies.settings = c.resolve(Settings::settingsKey);
        dependencies.remoteFeatureFlagManager = c.resolve(Flagpole::remoteFeatureFlagManagerKey);
        // A singleton acting on the session instances of whichever login ends.
        dependencies.currentLogin = [session = c.weak()] {
            return LoginStateObserver::LoginServices{session.resolve(conversationCoordinatorProviderKey),
                                                     session.resolve(Tarvik::conversationRepositoryKey),
                                                     session.resolve(Tarvik::pluginManagerKey)};
        };
        dependencies.resetSessionScope = [session = c.weak()] { session.resetScope(Scope::Session); };
        // The image loader is a Singleton, so resetting the session scope leaves it and its images
        // in place. This callback gives the login observer a separate means to empty it.
        dependencies.emptyImageCache = [loader = c.resolve(imageLoaderKey)] { loader->clear(); };
        return std::make_shared<LoginStateObserver>(std::move(dependencies));
    });
}

// What every screen may take besides the domain's services: the system's own.
void registerSharedServices(Container &container, const AppServicesOptions &options) {
    container.registerFactory(deploymentKey, Scope::Singleton,
                              [deployment = options.deployment](Container &) {
                                  return std::make_shared<Platform::DeploymentConfig>(deployment);
                              });
    container.registerFactory(loginPageToOpenKey, Scope::Singleton,
                              [page = options.loginPageToOpen](Container &) {
                                  return std::make_shared<Platform::SyncPublished<QUrl>>(page);
                              });
    container.registerFactory(clockKey, Scope::Singleton,
                              [clock = options.clock](Container &) { return clock; });
    // The zone is read once, at the first resolution. Singleton scope then keeps that value even
    // if the system's zone changes while the app runs.
    container.registerFactory(timeZoneKey, Scope::Singleton, [](Container &) {
        return std::make_shared<QTimeZone>(QTimeZone::systemTimeZone());
    });
    container.registerFactory(linkPolicyKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<TVKMarkdown::LinkPolicy>(); });
    container.registerFactory(keyboardSourceKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<Styleguide::KeyboardSource>(); });
    container.registerFactory(trackerKey, Scope::Singleton, [](Container &) {
        return std::make_shared<Tracker>([](const Analytics::AnalyticsEvent &event,
                                            const std::optional<Analytics::AnalyticsProperties> &properties) {
            Analytics::track(event, properties);
        });
    });
    container.registerFactory(logKey, Scope::Singleton, [](Container &) {
        return std::make_shared<Logging::Log>(Logging::Log::main());
    });
    container.registerFactory(pasteboardKey, Scope::Singleton, [](Container &) {
        return std::shared_ptr<Platform::Pasteboard>(std::make_shared<Platform::SystemPasteboard>());
    });
    // The only Session registration among the shared services: each login gets its own wrapper,
    // while the pasteboard and the clock beneath it are singletons.
    container.registerFactory(secretPasteboardKey, Scope::Session, [](Container &c) {
        return std::make_shared<Platform::SecretPasteboard>(c.resolve(pasteboardKey), c.resolve(clockKey));
    });
    container.registerFactory(appIconServiceKey, Scope::Singleton, [](Container &c) {
        return std::shared_ptr<AppIconService>(
            std::make_shared<DesktopAppIconService>(c.resolve(Settings::settingsKey)));
    });
    container.registerFactory(screenshotNotifierKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<Platform::ScreenshotNotifier>(); });
    container.registerFactory(Platform::memoryPressureKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<Platform::MemoryPressure>(); });
    container.registerFactory(imageLoaderKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<TVKMarkdown::ImageLoader>(TVKMarkdown::ImageLoader::Limits{},
                                                          TVKMarkdown::ImageDiskCache::defaultFolder(),
                                                          c.resolve(Platform::memoryPressureKey)->warnings());
    });
    container.registerFactory(
        webInterfaceKey, Scope::Singleton,
        [address = options.deployment.webInterface](Container &) { return std::make_shared<QUrl>(address); });
}

// Voice input: the microphone and the platform's audio here, the recorder and the engine in Velisk.
void registerVoice(Container &container, const AppServicesOptions &options) {
    // Called while registering and not from a factory, so the backend is chosen before any factory
    // below can make a recorder.
    Platform::Audio::QtAudioRecorder::selectBackend();
    container.registerFactory(microphoneAccessKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<MicrophoneAccess>(c.resolve(Settings::settingsKey));
    });
    // The answer is kept in the settings: the store's two functions read and write it there, and
    // both hold the settings object so that it lives as long as they do. The question goes to the
    // supplied prompt if there is one. Otherwise it goes to the MicrophoneAccess singleton, the
    // same object that others get from microphoneAccessKey.
    container.registerFactory(Velisk::microphonePermissionKey, Scope::Singleton,
                              [prompt = options.microphonePrompt](Container &c) {
                                  const auto settings = c.resolve(Settings::settingsKey);
                                  return std::make_shared<Platform::Audio::MicrophonePermission>(
                                      Platform::Audio::MicrophonePermission::Store{
                                          [settings] { return settings->microphonePermission(); },
                                          [settings](std::optional<QString> answer) {
                                              settings->setMicrophonePermission(std::move(answer));
                                          }},
                                      prompt ? prompt
                                             : std::static_pointer_cast<Platform::Audio::MicrophonePrompt>(
                                                   c.resolve(microphoneAccessKey)));
                              });
    container.registerFactory(Velisk::audioSessionKey, Scope::Singleton, [](Container &) {
        return std::shared_ptr<Platform::Audio::AudioSession>(
            std::make_shared<Platform::Audio::LinuxAudioSession>());
    });
    // Velisk::audioInterruptionsKey is resolved when the factory first runs, so it need not be
    // registered yet at this point.
    container.registerFactory(Velisk::audioRecorderFactoryKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<Platform::Audio::AudioRecorderFactory>(
            Platform::Audio::QtAudioRecorder::factory(c.resolve(Velisk::audioInterruptionsKey)));
    });
    Velisk::registerVelisk(container);
}

void registerShell(Container &container, const AppServicesOptions &options) {
    container.registerFactory(conversationCoordinatorProviderKey, Scope::Session, [](Container &c) {
        auto provider = Platform::makeService<Tarvik::ConversationCoordinatorProvider>(
            c.resolve(Tarvik::conversationRepositoryKey),
            Tarvik::ConversationCoordinator::Dependencies::resolve(c));
        // The observers are attached before the provider is returned, so nobody who resolves it
        // gets one without them. Being in Session scope, the provider is made and fitted with
        // observers again for the next login.
        attachConversationObservers(*provider, ConversationObserverServices::resolve(c));
        return provider;
    });
    // Session scope is needed because the context is built on that login's provider. As a
    // Singleton it would stay tied to the provider of a login that has ended.
    container.registerFactory(conversationContextKey, Scope::Session, [](Container &c) {
        return std::make_shared<ConversationContext>(c.resolve(conversationCoordinatorProviderKey));
    });
    container.registerFactory(Platform::Haptics::hapticEngineKey, Scope::Singleton, [](Container &c) {
        return makeHapticEngine(c, c.resolve(powerStateObserverKey));
    });
    // Each typing label taps with an engine of its own. Whoever holds the function may hold it past the
    // container: a call then fails with ContainerError.
    container.registerFactory(typingHapticsKey, Scope::Singleton, [](Container &c) {
        // Every call makes a new engine, but all are given the one power observer, which is a
        // Singleton.
        return std::make_shared<TypingHapticsFactory>([weak = c.weak()] {
            Container &current = weak.container();
            return makeHapticEngine(current, current.resolve(powerStateObserverKey));
        });
    });
    container.registerFactory(cursorEventsKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<CursorEvents>(); });
    // Started with the main screen.
    container.registerFactory(bannerManagerKey, Scope::Singleton,
                              [](Container &c) { return makeBannerManager(c); });
    container.registerFactory(intentsLogKey, Scope::Singleton, [](Container &) {
        return std::make_shared<Logging::Log>(QStringLiteral("intents"));
    });
    container.registerFactory(intentServiceKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<IntentService>(IntentService::Dependencies::resolve(c));
    });
    container.registerFactory(appSessionKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<AppSession>(); });
    // Returns null when the options carry no presenter, so whoever resolves the key must be ready
    // for a null pointer.
    container.registerFactory(webPagePresenterKey, Scope::Singleton,
                              [pages = options.webPages](Container &) { return pages; });
    // Copies the whole options struct, since the factory may run after registerAppServices has
    // returned and its parameter is gone. The migration runner and the app state do the same.
    container.registerFactory(onboardingConfigKey, Scope::Singleton, [options](Container &) {
        const Platform::DeploymentConfig &d = options.deployment;
        // The leading slash makes resolved() replace the whole path of the origin: an origin whose
        // path is /a/b gives /signup_ext and not /a/signup_ext. With the query set, the page ends
        // in /signup_ext?app=ioschat.
        QUrl page = d.onboardingOrigin.resolved(QUrl(QStringLiteral("/signup_ext")));
        page.setQuery(QStringLiteral("app=ioschat"));
        return std::make_shared<OnboardingConfig>(OnboardingConfig{
            .page = page,
            .claims = {.userIdNamespace = d.userIdClaimNamespace,
                       .profile = d.profileClaimOrigin.toString(QUrl::StripTrailingSlash) + "/profile"}});
    });
    container.registerFactory(migrationRunnerKey, Scope::Singleton, [options](Container &c) {
        // Made only when the runner is first resolved, and only if none was supplied. The auth
        // keychain, by contrast, is made during registration.
        const auto legacyKeychain = orDefault(options.legacyAuthKeychain, [&] {
            return Migrationsverket::AuthMigration::makeLegacyKeychain(options.deployment);
        });
        return std::make_shared<Migrationsverket::MigrationRunner>(
            c.resolve(Settings::settingsKey), Migrationsverket::makeAllMigrations({legacyKeychain}));
    });
    // The app state is given the observers only as published states and callbacks. The callbacks
    // hold their observers by shared pointer and leave it to the app state when each one starts,
    // so resolving it starts none of these four. The country observer has no such callback and is
    // already following the API client once resolved here.
    container.registerFactory(appStateKey, Scope::Singleton, [options](Container &c) {
        const auto sunset = c.resolve(sunsetStateObserverKey);
        const auto failwhale = c.resolve(failwhaleStateObserverKey);
        const auto network = c.resolve(networkStateObserverKey);
        const auto country = c.resolve(unsupportedCountryObserverKey);
        const auto login = c.resolve(loginStateObserverKey);
        const auto flags = c.resolve(Flagpole::remoteFeatureFlagManagerKey);
        AppState::Dependencies dependencies;
        dependencies.auth = c.resolve(Auth::authKey);
        dependencies.settings = c.resolve(Settings::settingsKey);
        dependencies.sunset = sunset->state();
        dependencies.failwhale = failwhale->state();
        dependencies.country = country->state();
        dependencies.network = network->state();
        dependencies.startSunset = [sunset] { sunset->start(); };
        dependencies.startFailwhale = [failwhale] { failwhale->start(); };
        dependencies.checkFailwhale = [failwhale] { failwhale->check(); };
        dependencies.startNetwork = [network] { network->start(); };
        dependencies.startLoginStateObserver = [login] { login->start(); };
        dependencies.reloadRemoteFlags = [flags] { return flags->forceReloadAllFlags(); };
        dependencies.userIdClaimNamespace = options.deployment.userIdClaimNamespace;
        dependencies.clock = options.clock;
        dependencies.recoveryRetry = options.authRecoveryRetry;
        return std::make_shared<AppState>(std::move(dependencies));
    });
}

} // namespace

void registerAppServices(Container &container, AppServicesOptions options) {
    // Must come before the calls below, because the groups copy options.clock into their
    // factories; a clock put in later would leave null pointers in those copies. options is taken
    // by value, so the caller's struct is not changed.
    if (!options.clock)
        options.clock = std::make_shared<Platform::SystemClock>();
    // Keys are looked up at resolution, so a group may depend on a later one: the login observer's
    // factory, from the second call, uses imageLoaderKey, which the fifth call registers.
    // Resolving a service before the last call returns could therefore miss a key.
    registerCoreServices(container, options);
    registerObservers(container, options);
    registerSessionServices(container, options);
    registerShell(container, options);
    registerSharedServices(container, options);
    registerVoice(container, options);
    registerLoggedInScreens(container);
}

} // namespace Vantrel
