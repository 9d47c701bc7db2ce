/*
 * Asks for the support status until the state holds an answer. start() runs checkUntilAnswered()
 * as a task, and a made-up answer from triggerDebugState() ends the same loop, because the loop
 * looks at the state rather than at its own result. Both writers of the state number their answers
 * through issued_ and record them in applied_, which settles who may overwrite whom.
 */
#include "Vantrel/Observers/SunsetStateObserver.h"

#include "Platform/Async/MainThread.h"
#include "Vantrel/Observers/StatusCheck.h"

#include <QPointer>

namespace Vantrel {

SunsetStateObserver::SunsetStateObserver(std::shared_ptr<API::API> api,
                                         std::shared_ptr<Platform::Clock> clock, Options options)
    : api_(std::move(api))
    , clock_(std::move(clock))
    , options_(std::move(options))
    , log_(options_.log.value_or(Logging::Log::main())) {}

SunsetStateObserver::SunsetStateObserver(std::shared_ptr<API::API> api,
                                         std::shared_ptr<Platform::Clock> clock)
    : SunsetStateObserver(std::move(api), std::move(clock), Options{}) {}

SunsetStateObserver::~SunsetStateObserver() = default;

void SunsetStateObserver::start() {
    Platform::assertMainThread("SunsetStateObserver::start");
    // A finished task no longer runs, so applied_ is what keeps a later call from asking again; it
    // also makes start() do nothing after a made-up answer.
    if (checkTask_.isRunning() || applied_ > 0)
        return;
    checkTask_ = Platform::TaskHandle::start(
        [this](std::stop_token stop) { return checkUntilAnswered(std::move(stop)); });
}

void SunsetStateObserver::triggerDebugState(API::SunsetStatus status) {
    Platform::assertMainThread("SunsetStateObserver::triggerDebugState");
    API::SunsetResponse answer;
    answer.status = status;
    answer.message = QString::fromLatin1(debugMessage);
    answer.buttonUrl = QUrl(QString::fromLatin1(debugHomePage));
    // Takes the newest number, which outranks a check in flight: with check 1 running, applied_
    // becomes 2, and 1 > 2 fails when that check answers.
    applied_ = ++issued_;
    state_.set(std::move(answer));
}

QCoro::Task<std::optional<API::SunsetResponse>> SunsetStateObserver::fetchSunsetStatus(std::stop_token stop) {
    log_.debug(QStringLiteral("Requesting Sunset check"));
    auto request = [api = api_](std::stop_token requestStop) {
        return api->sunsetCheck(API::SunsetRequest{}, std::move(requestStop));
    };
    return detail::answerWithin<API::SunsetResponse>(std::move(request), clock_, options_.requestTimeout,
                                                     std::move(stop));
}

// Tries until an answer is known: a real one, or a made-up one that came meanwhile.
QCoro::Task<void> SunsetStateObserver::checkUntilAnswered(std::stop_token stop) {
    QPointer<SunsetStateObserver> self(this);
    // The coroutine holds its own share of the clock, so the clock stays alive through a sleep
    // during which the observer goes.
    const auto clock = clock_;
    const auto interval = options_.retryInterval;
    for (;;) {
        const quint64 number = ++issued_;
        std::optional<API::SunsetResponse> answer = co_await fetchSunsetStatus(stop);
        if (!self)
            co_return;
        if (number > applied_) {
            applied_ = number;
            state_.set(answer);
        }
        // A failed check leaves the state absent, so the loop goes on to the sleep and tries
        // again.
        if (state_.get())
            co_return;
        co_await clock->sleep(interval, stop);
        // A made-up answer may have come during the sleep, so the state is read again before
        // another request goes out.
        if (!self || state_.get())
            co_return;
    }
}

} // namespace Vantrel
