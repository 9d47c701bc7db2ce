#pragma once
// Watches whether this version of the app is still supported: the public app-support-status
// document, checked at start(). It publishes the answer; an absent value means no answer yet. A
// check that fails (no network at start, a time-out, an error status) is tried again every retry
// interval until one answer arrives; from then on nothing is asked again during this run. The app
// state turns a hard sunset into the sunset screen, the banners a soft one into a banner. Answers
// are numbered like the outage checks', so a made-up answer of the debug screen is never
// overwritten by a check that started before it. Main thread.
#include "API/API.h"
#include "API/StatusBodies.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Published.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace Vantrel {

class SunsetStateObserver : public QObject {
public:
    struct Options {
        // From a failed check to the next try; the outage poll's cadence.
        std::chrono::milliseconds retryInterval{60'000};
        // Longest wait for one answer.
        std::chrono::milliseconds requestTimeout{30'000};
        // Where the checks log; nothing: the category "main".
        std::optional<Logging::Log> log;
    };

    // The made-up answer of triggerDebugState(): this message and the maker's home page.
    static constexpr const char *debugMessage = "This version of the app will be sunset soon!";
    static constexpr const char *debugHomePage = "https://tarvik.example/";

    SunsetStateObserver(std::shared_ptr<API::API> api, std::shared_ptr<Platform::Clock> clock,
                        Options options);
    SunsetStateObserver(std::shared_ptr<API::API> api, std::shared_ptr<Platform::Clock> clock);
    ~SunsetStateObserver() override;

    const Platform::Published<std::optional<API::SunsetResponse>> &state() const { return state_; }

    // Starts the check (and its retries) and returns at once. A second call does nothing.
    void start();
    // Replaces the state at once with a made-up answer of that status, for the rest of the run.
    void triggerDebugState(API::SunsetStatus status);
    // The answer of one request, or nothing when it failed, timed out or was stopped.
    QCoro::Task<std::optional<API::SunsetResponse>> fetchSunsetStatus(std::stop_token stop = {});

private:
    QCoro::Task<void> checkUntilAnswered(std::stop_token stop);

    std::shared_ptr<API::API> api_;
    std::shared_ptr<Platform::Clock> clock_;
    Options options_;
    Logging::Log log_;
    Platform::Published<std::optional<API::SunsetResponse>> state_{std::nullopt};
    Platform::TaskHandle checkTask_;
    quint64 issued_ = 0;
    quint64 applied_ = 0;
};

inline constexpr Platform::Key<SunsetStateObserver> sunsetStateObserverKey{"sunsetStateObserver"};

} // namespace Vantrel
