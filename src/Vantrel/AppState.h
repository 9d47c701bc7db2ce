#pragma once
// What the whole app may show. Three health sources are weighed together (the version's support,
// the service's outage state, the user's country): a full outage, a hard sunset or an unsupported
// country each block, in that order of precedence. While nothing blocks, the app follows the
// sign-in session: no token is logged out, a token whose claims name a user is logged in, a token
// without one is onboarding.
//
// Main thread: the event loop serialises every step, and each value of a source is handled in the
// order it was published. The authentication tracking is a task of its own, replaced when a block
// ends and cancelled when one begins; a step of it writes the state only while it is the current,
// uncancelled task, so a late answer never overwrites a blocking screen. When the session cannot
// be recovered for a reason other than the user's credentials (no network, a time-out, a failing
// server), the credentials are kept and the recovery is tried again after a growing pause, or at
// once when the network comes back.
#include "API/StatusBodies.h"
#include "Auth/Auth.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Settings/SettingsManager.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/Observers/UnsupportedCountryObserver.h"

#include <QMetaType>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace Vantrel {

class AppState : public std::enable_shared_from_this<AppState> {
public:
    struct State {
        enum class Kind {
            sunset,
            failwhale,
            ready,
            healthCheck,
            unsupportedCountry,
            loggedOut,
            onboarding,
            loggedIn
        };
        Kind kind = Kind::ready;
        // Of sunset and failwhale: the answer's message, button title and button link.
        std::optional<QString> message;
        std::optional<QString> title;
        std::optional<QUrl> link;

        static State of(Kind kind) { return State{kind, {}, {}, {}}; }
        bool operator==(const State &) const = default;
    };

    struct Dependencies {
        std::shared_ptr<Auth::Auth> auth;
        std::shared_ptr<Settings::SettingsManager> settings;
        // The observers' published states (copies share the observers' values).
        Platform::Published<std::optional<API::SunsetResponse>> sunset;
        Platform::Published<std::optional<API::ServerStatusResponse>> failwhale;
        Platform::Published<std::optional<UnsupportedCountryState>> country;
        Platform::Published<NetworkState> network;
        // The observers' start() (start begins the sunset, outage and network observers, in that
        // order; the login-state observer is started once nothing blocks).
        std::function<void()> startSunset;
        std::function<void()> startFailwhale;
        std::function<void()> startNetwork;
        std::function<void()> startLoginStateObserver;
        // One outage check now (the outage observer's check()).
        std::function<void()> checkFailwhale;
        // The remote flag manager's forceReloadAllFlags().
        std::function<QCoro::Task<void>()> reloadRemoteFlags;
        // The identity token's claim that holds the user id.
        QString userIdClaimNamespace;
        std::shared_ptr<Platform::Clock> clock;
        // Pause before the first retry of a session recovery that failed for a passing reason; it
        // doubles with each failure up to the maximum.
        std::chrono::milliseconds recoveryRetry{5'000};
        std::chrono::milliseconds maxRecoveryRetry{300'000};
        // Default: Log::appState().
        std::optional<Logging::Log> log;
    };

    explicit AppState(Dependencies dependencies);
    ~AppState();
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    State state() const { return state_.get(); }
    // The current value first, then every write (repeats included), on the main thread.
    Platform::Publisher<State> statePublisher() const { return state_.publisher(); }

    // Clears the stored credentials on the very first launch, then start().
    void beginLifecycle();
    QCoro::Task<void> clearKeychainOnFirstLaunch();
    // Enters the health check and starts the observers. Acts once: a later call does nothing.
    void start();
    // The outage screen's retry: one outage check; its answer decides what follows.
    void retryFailwhale() { dependencies_.checkFailwhale(); }

private:
    class AuthTracking;

    void onHealth(const std::optional<API::SunsetResponse> &sunset,
                  const std::optional<API::ServerStatusResponse> &failwhale,
                  const std::optional<UnsupportedCountryState> &country);
    void block(State state);
    QCoro::Task<void> lifecycle();

    Dependencies dependencies_;
    Logging::Log log_;
    Platform::Published<State> state_{State::of(State::Kind::ready)};
    bool started_ = false;
    Platform::TaskHandle lifecycleTask_;
    Platform::Subscription health_;
    std::unique_ptr<AuthTracking> authTracking_;
};

QString stateName(AppState::State::Kind kind);

inline constexpr Platform::Key<AppState> appStateKey{"appState"};

} // namespace Vantrel

Q_DECLARE_METATYPE(Vantrel::AppState::State::Kind)
