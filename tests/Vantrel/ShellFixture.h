#pragma once
// An app state over a session back end the test scripts, health sources it sets, an in-memory
// preference store and a manual clock: every step of the lifecycle is driven by the test.
#include "Auth/Auth.h"
#include "Auth/AuthError.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/RecordingLogger.h"
#include "Support/SilentTypingHaptics.h"
#include "Vantrel/AppState.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Onboarding/OnboardingViewModel.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace ShellTestSupport {

// A token whose claims carry userId (or none) under the claim namespace of the tests.
inline const QString claimNamespace = QStringLiteral("https://vantrel.example/auth");

inline QString tokenFor(std::optional<QString> userId) {
    QJsonObject claims{{QStringLiteral("sub"), QStringLiteral("emulator|1")}};
    if (userId)
        claims.insert(claimNamespace, QJsonObject{{QStringLiteral("user_id"), *userId}});
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none"})") + '.' +
                               part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' +
                               part("none"));
}

// The session back end: the test publishes its states and scripts each token() call.
class ScriptedSession final : public Auth::AuthType {
public:
    Platform::Published<std::optional<Auth::AuthState>> state{std::nullopt};
    // One entry per token() call, used in order; an empty script answers noValidCredentialsFound.
    // An entry returns the token or throws; it may suspend (held answers).
    std::deque<std::function<QCoro::Task<QString>()>> tokenAnswers;
    int tokenCalls = 0;
    int resets = 0;
    int renewals = 0;
    int logouts = 0;

    Platform::Publisher<std::optional<Auth::AuthState>> authStatePublisher() const override {
        return state.publisher();
    }
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override {
        ++tokenCalls;
        if (tokenAnswers.empty())
            return noCredentials(this);
        auto answer = std::move(tokenAnswers.front());
        tokenAnswers.pop_front();
        return answer();
    }
    // Whether login() fails as a web login that went wrong.
    bool loginFails = false;
    QCoro::Task<QString> login(Auth::LoginConnection, std::stop_token) override {
        if (loginFails)
            throw Auth::AuthError(Auth::AuthError::Kind::webAuthFailed);
        co_return tokenFor(QStringLiteral("user-1"));
    }
    QCoro::Task<void> logout() override {
        ++logouts;
        state.set(Auth::AuthState::noToken());
        co_return;
    }
    QCoro::Task<void> reset() override {
        ++resets;
        state.set(Auth::AuthState::noToken());
        co_return;
    }
    QCoro::Task<void> forceRenewCredentials() override {
        ++renewals;
        co_return;
    }

private:
    static QCoro::Task<QString> noCredentials(ScriptedSession *self) {
        self->state.set(Auth::AuthState::noToken());
        throw Auth::AuthError(Auth::AuthError::Kind::noValidCredentialsFound);
        co_return QString();
    }
};

template <typename Error>
QCoro::Task<QString> throwing(Error error) {
    throw error;
    co_return QString();
}
// A token() answer that throws error.
template <typename Error>
std::function<QCoro::Task<QString>()> failing(Error error) {
    return [error] { return throwing(error); };
}

// A token() answer held until release(): the test decides when (and how) it ends.
struct HeldAnswer {
    std::shared_ptr<Platform::Wakeup> wakeup = Platform::Wakeup::make();
    std::shared_ptr<std::exception_ptr> failure = std::make_shared<std::exception_ptr>();

    std::function<QCoro::Task<QString>()> answer() const {
        return [wakeup = wakeup, failure = failure]() { return wait(wakeup, failure); };
    }
    template <typename Error>
    void fail(Error error) {
        *failure = std::make_exception_ptr(error);
        wakeup->wake();
    }
    static QCoro::Task<QString> wait(std::shared_ptr<Platform::Wakeup> wakeup,
                                     std::shared_ptr<std::exception_ptr> failure) {
        co_await wakeup->wait();
        if (*failure)
            std::rethrow_exception(*failure);
        co_return QString();
    }
};

struct ShellFixture {
    QTemporaryDir folder;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Settings::UserDefaultsSettings> settings =
        std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path()), *clock);
    std::shared_ptr<ScriptedSession> session = std::make_shared<ScriptedSession>();
    std::shared_ptr<Auth::Auth> auth = std::make_shared<Auth::Auth>(session);
    Platform::Published<std::optional<API::SunsetResponse>> sunset{std::nullopt};
    Platform::Published<std::optional<API::ServerStatusResponse>> failwhale{std::nullopt};
    Platform::Published<std::optional<Vantrel::UnsupportedCountryState>> country{std::nullopt};
    Platform::Published<Vantrel::NetworkState> network{Vantrel::NetworkState::unknown};
    // What was started, in order (shared: a start may be posted after the test's fixture is gone).
    std::shared_ptr<QStringList> startedList = std::make_shared<QStringList>();
    QStringList &started = *startedList;
    int flagReloads = 0;
    int failwhaleChecks = 0;
    // While set, the remote flags' reload waits for it.
    std::shared_ptr<Platform::Wakeup> holdReload;
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<Vantrel::AppState> appState;

    ShellFixture() {
        Vantrel::AppState::Dependencies d;
        d.auth = auth;
        d.settings = settings;
        d.sunset = sunset;
        d.failwhale = failwhale;
        d.country = country;
        d.network = network;
        d.startSunset = [list = startedList] { *list << "sunset"; };
        d.startFailwhale = [list = startedList] { *list << "failwhale"; };
        d.startNetwork = [list = startedList] { *list << "network"; };
        d.startLoginStateObserver = [list = startedList] { *list << "login"; };
        d.checkFailwhale = [this] { ++failwhaleChecks; };
        d.reloadRemoteFlags = [this] { return reload(this); };
        d.userIdClaimNamespace = claimNamespace;
        d.clock = clock;
        d.recoveryRetry = std::chrono::seconds(5);
        d.maxRecoveryRetry = std::chrono::seconds(20);
        d.log = Logging::Log(logger);
        appState = std::make_shared<Vantrel::AppState>(std::move(d));
    }

    // The app state, preferences, session and log in the tests' world (TestSupport::TestWorld), for
    // what takes its dependencies from there.
    void overrideIn(Platform::Container &services) const {
        services.override(Vantrel::appStateKey, appState);
        services.override(Settings::settingsKey, settings);
        services.override(Auth::authKey, auth);
        services.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
        services.override(Vantrel::loginPageToOpenKey, std::make_shared<Platform::SyncPublished<QUrl>>());
        // Onboarding reads the user id where the app state does; no page is ever shown.
        services.override(
            Vantrel::onboardingConfigKey,
            std::make_shared<Vantrel::OnboardingConfig>(Vantrel::OnboardingConfig{
                .page = QUrl(QStringLiteral("https://vantrel.example/signup_ext?app=ioschat")),
                .claims = {claimNamespace, QStringLiteral("https://vantrel.example/profile")}}));
        services.override(Vantrel::webPagePresenterKey, std::shared_ptr<Platform::WebPagePresenter>());
        // The login screen's greeting types on the test's clock, without taps.
        services.override(Vantrel::clockKey, clock);
        services.override(Vantrel::typingHapticsKey, TestSupport::silentTypingHaptics());
    }

    static QCoro::Task<void> reload(ShellFixture *self) {
        ++self->flagReloads;
        if (const auto hold = self->holdReload)
            co_await hold->wait();
    }

    static API::ServerStatusResponse outage(API::ServerStatus status,
                                            std::optional<QString> message = std::nullopt) {
        API::ServerStatusResponse response;
        response.status = status;
        response.message = std::move(message);
        return response;
    }
    static API::SunsetResponse support(API::SunsetStatus status) {
        API::SunsetResponse response;
        response.status = status;
        return response;
    }
};

} // namespace ShellTestSupport
