/*
 * Turns the health answers and the sign-in session into the one published state. beginLifecycle
 * leads through the first-launch clearing to start, which subscribes to the health sources before
 * starting their observers; each combination then reaches onHealth. That either blocks, dropping
 * the tracking and writing the blocking state, or creates a tracking when there is none. The
 * tracking queues session values in an inbox that a single coroutine empties in order, so a slow
 * step delays later values instead of overlapping them. Its writes go through a check of the stop
 * token.
 */
#include "Vantrel/AppState.h"

#include "Auth/AuthError.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Http/TransportError.h"
#include "Platform/Identity/IdentityError.h"
#include "Platform/Jwt/JwtClaims.h"
#include "Tarvik/Utilities.h"

namespace Vantrel {

using Kind = AppState::State::Kind;

QString stateName(Kind kind) {
    switch (kind) {
    case Kind::sunset:
        return QStringLiteral("sunset");
    case Kind::failwhale:
        return QStringLiteral("failwhale");
    case Kind::ready:
        return QStringLiteral("ready");
    case Kind::healthCheck:
        return QStringLiteral("healthCheck");
    case Kind::unsupportedCountry:
        return QStringLiteral("unsupportedCountry");
    case Kind::loggedOut:
        return QStringLiteral("loggedOut");
    case Kind::onboarding:
        return QStringLiteral("onboarding");
    case Kind::loggedIn:
        return QStringLiteral("loggedIn");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a kind left out.
    return {};
}

namespace {

// Whether a failed recovery of the session says nothing about the credentials: the identity
// service could not be reached, did not answer in time, or failed itself. Those credentials may well
// be good, so they are kept.
bool isPassingFailure(const std::exception_ptr &error) {
    try {
        // Rethrowing is the way to read the type behind an exception_ptr; the pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const Platform::IdentityError &e) {
        // A server answer of 503 passes, one of 400 does not.
        return e.kind() == Platform::IdentityError::Kind::transport ||
               (e.kind() == Platform::IdentityError::Kind::server && e.httpStatus() >= 500);
    } catch (const Platform::Http::TransportError &) {
        return true;
    } catch (...) {
        // Everything unrecognised counts as lasting, and recover then resets the credentials.
        return false;
    }
}

// This failure is an ordinary signed-out session: recover writes loggedOut for it without logging
// an error or resetting anything.
bool isNoCredentials(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Auth::AuthError &e) {
        return e.kind() == Auth::AuthError::Kind::noValidCredentialsFound;
    } catch (...) {
        return false;
    }
}

// A token that cannot be decoded gives no id instead of an exception, so track treats it as
// onboarding.
std::optional<QString> userIdOf(const QString &token, const QString &claimNamespace) {
    try {
        return Tarvik::userId(Platform::JwtClaims::decode(token), claimNamespace);
    } catch (const Platform::JwtError &) {
        return std::nullopt;
    }
}

// The parameters are taken by value: the coroutine's frame must keep the clock and the wakeup
// alive while it sleeps.
QCoro::Task<void> wakeAfter(std::shared_ptr<Platform::Clock> clock, std::chrono::milliseconds pause,
                            std::shared_ptr<Platform::Wakeup> wakeup, std::stop_token stop) {
    co_await clock->sleep(pause, stop);
    wakeup->wake();
}

} // namespace

// The authentication tracking: the session's values, handled one after the other by one task. The
// object lives as long as the tracking; destroying it cancels the task, which then writes nothing.
class AppState::AuthTracking {
public:
    // Shared by the subscription, which fills it, and the task, which empties it.
    struct Inbox {
        // Oldest first. An empty optional is a real entry: it sends the loop into recover.
        std::deque<std::optional<Auth::AuthState>> values;
        // Woken by the next value (or by a retry's pause or reconnection).
        std::shared_ptr<Platform::Wakeup> wakeup;

        // The value is queued before the wake, so whoever wakes finds it. There is no wakeup until
        // the loop first has to wait.
        void push(std::optional<Auth::AuthState> value) {
            values.push_back(std::move(value));
            if (wakeup)
                wakeup->wake();
        }
    };

    explicit AuthTracking(const std::shared_ptr<AppState> &owner)
        : inbox_(std::make_shared<Inbox>()) {
        // Subscribed before the task starts, so a value delivered while subscribing is already
        // queued when the loop first looks.
        subscription_ = owner->dependencies_.auth->authStatePublisher().subscribe(
            std::weak_ptr<void>(inbox_),
            [inbox = std::weak_ptr<Inbox>(inbox_)](const std::optional<Auth::AuthState> &value) {
                if (const auto strong = inbox.lock())
                    strong->push(value);
            });
        // The task holds the owner weakly: the owner holds this tracking, and a strong pointer
        // back would keep both alive.
        task_ = Platform::TaskHandle::start(
            [owner = std::weak_ptr<AppState>(owner), inbox = inbox_](std::stop_token stop) {
                return track(owner, inbox, std::move(stop));
            });
    }

private:
    // Writes state unless this task was cancelled or replaced meanwhile.
    static bool write(const std::shared_ptr<AppState> &self, const std::stop_token &stop, State state) {
        // Nothing suspends between this check and the write, so no block can slip in between on
        // the main thread.
        if (stop.stop_requested())
            return false;
        self->state_.set(std::move(state));
        return true;
    }

    static QCoro::Task<void> track(std::weak_ptr<AppState> owner, std::shared_ptr<Inbox> inbox,
                                   std::stop_token stop) {
        while (!stop.stop_requested()) {
            if (inbox->values.empty()) {
                // Each wait gets a fresh wakeup, stored in the inbox where push can reach it.
                inbox->wakeup = Platform::Wakeup::make();
                try {
                    co_await inbox->wakeup->wait(stop);
                } catch (const Platform::CancelledError &) {
                    co_return;
                }
                // The queue is looked at again after a wake; the wake itself carries no value.
                continue;
            }
            // Copied before the pop, which destroys the queued element.
            const std::optional<Auth::AuthState> value = inbox->values.front();
            inbox->values.pop_front();
            if (!value) {
                co_await recover(owner, inbox, stop);
                continue;
            }
            auto self = owner.lock();
            if (!self)
                co_return;
            if (!value->isLoggedIn()) {
                write(self, stop, State::of(Kind::loggedOut));
                continue;
            }
            const Kind current = self->state_.get().kind;
            // Once logged in, a further token leaves the state and its screens alone.
            if (current == Kind::loggedIn)
                continue;
            // Relies on isLoggedIn() meaning that a token is present.
            if (!userIdOf(*value->token(), self->dependencies_.userIdClaimNamespace)) {
                write(self, stop, State::of(Kind::onboarding));
                continue;
            }
            // From the health check at launch, or from a block that has ended, the state goes
            // straight to loggedIn. Only from loggedOut or onboarding does it pass through
            // healthCheck while the flags load.
            if (current != Kind::loggedOut && current != Kind::onboarding) {
                write(self, stop, State::of(Kind::loggedIn));
                continue;
            }
            // A new login: the switches of the account are fetched before its screens show.
            write(self, stop, State::of(Kind::healthCheck));
            QCoro::Task<void> reload = self->dependencies_.reloadRemoteFlags();
            // Released so that the wait does not keep the app state alive; it is locked again
            // afterwards. Session values that arrive meanwhile stay queued for the next rounds.
            self.reset();
            co_await reload;
            const auto after = owner.lock();
            if (!after)
                co_return;
            write(after, stop, State::of(Kind::loggedIn));
        }
    }

    // The session does not know its state yet: asking for a token settles it. On success the
    // session publishes its new state, which the loop handles next.
    static QCoro::Task<void> recover(std::weak_ptr<AppState> owner, std::shared_ptr<Inbox> inbox,
                                     std::stop_token stop) {
        // Empty until the first passing failure. It belongs to this recovery, so the next one
        // starts from the short pause again.
        std::optional<std::chrono::milliseconds> pause;
        while (true) {
            std::shared_ptr<Auth::Auth> auth;
            if (const auto self = owner.lock())
                auth = self->dependencies_.auth;
            else
                co_return;
            std::exception_ptr failure;
            try {
                co_await auth->token();
                co_return;
            } catch (...) {
                // Kept for after the handler, because co_await is not allowed inside a catch
                // block.
                failure = std::current_exception();
            }
            // The wait for the token may have outlasted the owner or this tracking.
            auto self = owner.lock();
            if (!self || stop.stop_requested())
                co_return;
            if (isNoCredentials(failure)) {
                write(self, stop, State::of(Kind::loggedOut));
                co_return;
            }
            self->log_.error(QStringLiteral("Auth recovery failed"), failure);
            if (!isPassingFailure(failure)) {
                QCoro::Task<void> reset = auth->reset();
                co_await reset;
                // The reset suspends too, so write has to check the stop token once more: a block
                // may have begun.
                if (const auto after = owner.lock())
                    write(after, stop, State::of(Kind::loggedOut));
                co_return;
            }
            // The credentials stay; the state stays where it was (the health check) until a retry
            // settles it.
            const Dependencies &dependencies = self->dependencies_;
            // With the default settings the pauses are 5, 10, 20, 40, 80 and 160 seconds, then
            // 300, since 320 exceeds the maximum.
            pause = pause ? std::min(*pause * 2, dependencies.maxRecoveryRetry) : dependencies.recoveryRetry;
            const auto retry = Platform::Wakeup::make();
            // The timer, a reconnection and a new session value share this wakeup; the first of
            // them ends the pause.
            inbox->wakeup = retry;
            Platform::TaskHandle timer = Platform::TaskHandle::start(
                [clock = dependencies.clock, pause = *pause, retry](std::stop_token timerStop) {
                    return wakeAfter(clock, pause, retry, std::move(timerStop));
                });
            // Only a change to a connection counts: the value current now is the one that failed.
            auto last = std::make_shared<std::optional<NetworkState>>();
            // The subscription and the timer are locals of this round, so neither reaches into the
            // next attempt.
            Platform::Subscription reconnection = dependencies.network.publisher().subscribe(
                std::weak_ptr<void>(retry), [retry, last](const NetworkState &state) {
                    // The first delivery finds last empty and is only recorded.
                    if (*last && **last != NetworkState::available && state == NetworkState::available)
                        retry->wake();
                    *last = state;
                });
            // Released before the pause, which may last minutes. The dependencies reference must
            // not be used from here on.
            self.reset();
            try {
                co_await retry->wait(stop);
            } catch (const Platform::CancelledError &) {
                co_return;
            }
            // A newer state of the session replaces the recovery.
            if (!inbox->values.empty())
                co_return;
        }
    }

    std::shared_ptr<Inbox> inbox_;
    Platform::Subscription subscription_;
    // Declared last, so destroyed first: the task is cancelled before the subscription and the
    // inbox go.
    Platform::TaskHandle task_;
};

// The log is read from the member, since the parameter has been moved from; dependencies_ must
// therefore stay declared before log_.
AppState::AppState(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , log_(dependencies_.log.value_or(Logging::Log::appState())) {
    if (!dependencies_.clock)
        dependencies_.clock = std::make_shared<Platform::SystemClock>();
}

// Defined here because the unique_ptr needs the complete AuthTracking to delete it.
AppState::~AppState() = default;

void AppState::beginLifecycle() {
    Platform::spawn(lifecycle());
}

QCoro::Task<void> AppState::lifecycle() {
    // Needs an owning shared_ptr; without one the weak pointer is empty and start is never
    // reached.
    const std::weak_ptr<AppState> owner = weak_from_this();
    co_await clearKeychainOnFirstLaunch();
    if (const auto self = owner.lock())
        self->start();
}

QCoro::Task<void> AppState::clearKeychainOnFirstLaunch() {
    // Keeps the object alive over the reset, since members are used after it.
    const auto self = shared_from_this();
    if (!dependencies_.settings->firstLaunch())
        co_return;
    log_.debug(QStringLiteral("Clearing the Keychain on the first launch."));
    co_await dependencies_.auth->reset();
    // Cleared only after the reset, so a launch that ends midway clears the credentials again next
    // time.
    dependencies_.settings->setFirstLaunch(false);
}

void AppState::start() {
    Platform::assertMainThread("AppState::start");
    if (started_)
        return;
    started_ = true;
    // Written before subscribing: a blocking answer delivered at once must not be overwritten by
    // the health check.
    state_.set(State::of(Kind::healthCheck));
    using Health =
        std::pair<std::pair<std::optional<API::SunsetResponse>, std::optional<API::ServerStatusResponse>>,
                  std::optional<UnsupportedCountryState>>;
    const Platform::Publisher<Health> health = Platform::combineLatest(
        Platform::combineLatest(dependencies_.sunset.publisher(), dependencies_.failwhale.publisher()),
        dependencies_.country.publisher());
    health_ = health.subscribe(weak_from_this(), [this](const Health &element) {
        onHealth(element.first.first, element.first.second, element.second);
    });
    dependencies_.startSunset();
    dependencies_.startFailwhale();
    dependencies_.startNetwork();
}

// A source without an answer does not block, so the tracking can begin before all three have
// answered.
void AppState::onHealth(const std::optional<API::SunsetResponse> &sunset,
                        const std::optional<API::ServerStatusResponse> &failwhale,
                        const std::optional<UnsupportedCountryState> &country) {
    if (failwhale && failwhale->status == API::ServerStatus::fullOutage) {
        block(State{Kind::failwhale, failwhale->message, failwhale->buttonTitle, failwhale->buttonUrl});
    } else if (sunset && sunset->status == API::SunsetStatus::hardDeprecation) {
        block(State{Kind::sunset, sunset->message, sunset->buttonTitle, sunset->buttonUrl});
    } else if (country == UnsupportedCountryState::unsupported) {
        block(State::of(Kind::unsupportedCountry));
    } else if (!authTracking_) {
        // A running tracking is left alone by further healthy values and keeps its queue and its
        // retry pause.
        authTracking_ = std::make_unique<AuthTracking>(shared_from_this());
        // Started once the tracking runs; later requests do nothing.
        Platform::postToMain([start = dependencies_.startLoginStateObserver] { start(); });
    }
}

void AppState::block(State state) {
    // The tracking goes before the write, so none of its steps can replace the blocking state. The
    // next healthy combination builds a new one.
    authTracking_.reset();
    state_.set(std::move(state));
}

} // namespace Vantrel
