#pragma once
// Watches the service's health: the public server-status document, checked at start(), then every
// interval, and once more whenever the outage screen's retry calls check(). It publishes the last
// answer; an absent value means no answer yet, or that the last check failed (so a check that
// cannot reach the service lifts an outage rather than inventing one). The app state turns a full
// outage into the outage screen, the banners a partial one into a banner.
//
// Checks may overlap (the immediate one, a retry, the poll's), so each is numbered when it starts,
// and an answer older than the last one applied is dropped: a slow, stale answer never overwrites
// a newer one. Every check has a time-out: one that runs out counts as failed, so a request that
// hangs cannot stop the poll, which waits for its check before the next interval begins. Main thread.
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

class FailwhaleStateObserver : public QObject {
public:
    struct Options {
        // From the end of one poll's check to the next request.
        std::chrono::milliseconds interval{60'000};
        // Longest wait for one answer.
        std::chrono::milliseconds requestTimeout{30'000};
        // Where the checks log; nothing: the category "main".
        std::optional<Logging::Log> log;
    };

    // The made-up answer of triggerDebugState(): this message and the service's status page.
    static constexpr const char *debugMessage = "Vantrel is experiencing intermittent failures";
    static constexpr const char *debugStatusPage = "https://status.vantrel.example/";

    FailwhaleStateObserver(std::shared_ptr<API::API> api, std::shared_ptr<Platform::Clock> clock,
                           Options options);
    FailwhaleStateObserver(std::shared_ptr<API::API> api, std::shared_ptr<Platform::Clock> clock);
    ~FailwhaleStateObserver() override;

    const Platform::Published<std::optional<API::ServerStatusResponse>> &state() const { return state_; }

    // One check now, then the poll. A second call does nothing: there is one poll per observer.
    void start();
    // One check, started at once; returns before it ends. The poll's timing stays as it was.
    void check();
    // Replaces the state at once with a made-up answer of that status (the staff debug screen),
    // which lasts until a check started after it answers.
    void triggerDebugState(API::ServerStatus status);
    // The answer of one request, or nothing when it failed, timed out or was stopped.
    QCoro::Task<std::optional<API::ServerStatusResponse>> fetchServerStatus(std::stop_token stop = {});

private:
    QCoro::Task<void> runCheck(quint64 number, std::stop_token stop);
    QCoro::Task<void> poll(std::stop_token stop);
    void apply(quint64 number, std::optional<API::ServerStatusResponse> answer);

    std::shared_ptr<API::API> api_;
    std::shared_ptr<Platform::Clock> clock_;
    Options options_;
    Logging::Log log_;
    Platform::Published<std::optional<API::ServerStatusResponse>> state_{std::nullopt};
    Platform::TaskHandle refreshTask_;
    // Ends the checks still running when the observer goes.
    std::stop_source lifetime_;
    quint64 issued_ = 0;
    quint64 applied_ = 0;
};

inline constexpr Platform::Key<FailwhaleStateObserver> failwhaleStateObserverKey{"failwhaleStateObserver"};

} // namespace Vantrel
