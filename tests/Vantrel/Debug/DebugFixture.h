#pragma once
// The debug screens' services as the app registers them, in a container: the real backend client
// over a scripted transport (made when a test says, as at a start, so that it reads the stored
// base-URL override), the real sunset and outage observers on a manual clock, the real flag
// managers over suites in a temporary folder, preferences there too, and stand-ins for the
// session's refresh token, the current user, the clipboard and the app icon; the secret pasteboard
// as the app registers it.
#include "API/API.h"
#include "Auth/Auth.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/Clock.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/FakeUserProvider.h"
#include "Support/RecordingLogger.h"
#include "Support/TestWorld.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Debug/AppIconService.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"

#include <QTemporaryDir>

namespace DebugTest {

// The session's stored refresh token; every read is counted.
class RefreshTokenSession final : public Auth::AuthType {
public:
    std::optional<QString> storedToken;
    // Thrown by every read while set.
    std::exception_ptr failure;
    int refreshTokenReads = 0;

    Platform::Publisher<std::optional<Auth::AuthState>> authStatePublisher() const override {
        return state_.publisher();
    }
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override {
        ++refreshTokenReads;
        if (failure)
            std::rethrow_exception(failure);
        co_return std::optional<QString>(storedToken);
    }
    QCoro::Task<QString> token() override { co_return QString(); }
    QCoro::Task<QString> login(Auth::LoginConnection, std::stop_token) override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override { co_return; }

private:
    Platform::Published<std::optional<Auth::AuthState>> state_{std::nullopt};
};

// The app icon in use and every change asked for; refuses each change while told to.
class ScriptedIconService final : public Vantrel::AppIconService {
public:
    std::optional<QString> current;
    bool refuses = false;
    QList<std::optional<QString>> requests;

    std::optional<QString> alternateIconName() const override { return current; }
    QCoro::Task<void> setAlternateIconName(std::optional<QString> name) override {
        requests.append(name);
        if (refuses)
            throw Vantrel::AppIconError("the icon change was refused");
        current = name;
        co_return;
    }
};

// The account status check answers these feature values.
class ScriptedAccountFeatures final : public Flagpole::AccountStatusFetcher {
public:
    QStringList features;
    QCoro::Task<Flagpole::AccountStatusFeatures> accountStatus() override {
        Flagpole::AccountStatusFeatures status;
        status.accounts.push_back({QStringLiteral("default"), features});
        co_return status;
    }
};

// One "Toggle Feature Flag" event: its key and value.
struct FlagEvent {
    QString key;
    bool value = false;
    bool operator==(const FlagEvent &) const = default;
};

struct DebugServices {
    QTemporaryDir dir;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<RefreshTokenSession> session = std::make_shared<RefreshTokenSession>();
    std::shared_ptr<TestSupport::FakeUserProvider> users = std::make_shared<TestSupport::FakeUserProvider>();
    std::shared_ptr<Platform::RecordingPasteboard> pasteboard =
        std::make_shared<Platform::RecordingPasteboard>();
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<ScriptedIconService> icons = std::make_shared<ScriptedIconService>();
    std::shared_ptr<ScriptedAccountFeatures> accountFeatures = std::make_shared<ScriptedAccountFeatures>();
    std::shared_ptr<QList<FlagEvent>> flagEvents = std::make_shared<QList<FlagEvent>>();
    std::shared_ptr<API::API> api;
    std::shared_ptr<Vantrel::SunsetStateObserver> sunset;
    std::shared_ptr<Vantrel::FailwhaleStateObserver> outage;
    std::shared_ptr<Flagpole::LocalFeatureFlagManager> localFlags;
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFlags;
    Platform::DeploymentConfig deployment;
    // The tests' world, with the services above in place of its own.
    TestSupport::TestWorld world;
    Platform::Container &container = world.container;

    static QUrl production() { return QUrl(QStringLiteral("https://backend.example/backend-api")); }
    static QUrl staging() { return QUrl(QStringLiteral("https://staging.backend.example/backend-api")); }
    static QUrl localhost() { return QUrl(QStringLiteral("https://localhost:8000/api")); }

    DebugServices() {
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        deployment.stagingBackendOrigin = QUrl(QStringLiteral("https://staging.backend.example"));
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path());
        settings = std::make_shared<Settings::UserDefaultsSettings>(suite, *clock);
        container.override(Settings::settingsKey, settings);
        container.override(Auth::authKey, std::make_shared<Auth::Auth>(session));
        container.override(Tarvik::userProviderKey, users);
        container.override(Vantrel::pasteboardKey, pasteboard);
        container.override(Vantrel::clockKey, clock);
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
        container.override(Vantrel::deploymentKey, std::make_shared<Platform::DeploymentConfig>(deployment));
        container.override(Vantrel::appIconServiceKey, icons);
        startClient();
        startFlagManagers();
    }

    // The backend client and the observers over it, made as at a start: the client reads the stored
    // override now.
    void startClient() {
        API::ClientOptions options;
        options.logger = logger;
        api = std::make_shared<API::API>(
            transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(), settings->customBaseURL(),
            deployment, QStringLiteral("DEVICE-1"), options);
        Vantrel::SunsetStateObserver::Options sunsetOptions;
        sunsetOptions.log = Logging::Log(logger);
        sunset = std::make_shared<Vantrel::SunsetStateObserver>(api, clock, sunsetOptions);
        Vantrel::FailwhaleStateObserver::Options outageOptions;
        outageOptions.log = Logging::Log(logger);
        outage = std::make_shared<Vantrel::FailwhaleStateObserver>(api, clock, outageOptions);
        container.override(API::apiKey, api);
        container.override(Vantrel::sunsetStateObserverKey, sunset);
        container.override(Vantrel::failwhaleStateObserverKey, outage);
    }

    // The flag managers over the suites of the folder, made anew as at a start.
    void startFlagManagers() {
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [events = flagEvents](const Analytics::AnalyticsEvent &,
                                            const std::optional<Analytics::AnalyticsProperties> &properties) {
            events->append({properties->value(QStringLiteral("key")).toString(),
                            properties->value(QStringLiteral("value")).toBool()});
        };
        hooks.reportEvaluation = [](const QString &, bool) {};
        hooks.log = Logging::Log(logger);
        hooks.openSuite = [path = dir.path()](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        localFlags = std::make_shared<Flagpole::LocalFeatureFlagManager>(
            std::make_shared<Flagpole::LocalFeatureFlagService>(), hooks);
        remoteFlags = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(accountFeatures, hooks), hooks);
        container.override(Flagpole::localFeatureFlagManagerKey, localFlags);
        container.override(Flagpole::remoteFeatureFlagManagerKey, remoteFlags);
    }

    // Someone signed in, with these ids (absent ones missing).
    void signIn(std::optional<QString> id, std::optional<QString> auth0ID) {
        Tarvik::User user;
        user.id = std::move(id);
        user.auth0ID = std::move(auth0ID);
        users->answer = user;
        TestSupport::awaitTask(users->refreshCurrentUser());
    }

    std::unique_ptr<Vantrel::DebugViewModel> model() {
        return std::make_unique<Vantrel::DebugViewModel>(
            Vantrel::DebugViewModel::Dependencies::resolve(container));
    }
};

} // namespace DebugTest
