/*
 * Runs status checks as coroutines and brings their results, real or made up, together in apply(),
 * which alone writes the state. Each check takes the next number from issued_ before its request
 * goes out, and apply() compares it with applied_, so the order of starting decides, not the order
 * of answering. Checks made through check() stop with lifetime_, those of the poll with the token
 * of refreshTask_.
 */
#include "Vantrel/Observers/FailwhaleStateObserver.h"

#include "Platform/Async/MainThread.h"
#include "Vantrel/Observers/Polling.h"
#include "Vantrel/Observers/StatusCheck.h"

#include <QPointer>

namespace Vantrel {

FailwhaleStateObserver::FailwhaleStateObserver(std::shared_ptr<API::API> api,
                                               std::shared_ptr<Platform::Clock> clock, Options options)
    : api_(std::move(api))
    , clock_(std::move(clock))
    , options_(std::move(options))
    , log_(options_.log.value_or(Logging::Log::main())) {}

FailwhaleStateObserver::FailwhaleStateObserver(std::shared_ptr<API::API> api,
                                               std::shared_ptr<Platform::Clock> clock)
    : FailwhaleStateObserver(std::move(api), std::move(clock), Options{}) {}

FailwhaleStateObserver::~FailwhaleStateObserver() {
    // Checks spawned by check() are held by no task handle, so this token is what asks their
    // requests to stop.
    lifetime_.request_stop();
}

void FailwhaleStateObserver::start() {
    Platform::assertMainThread("FailwhaleStateObserver::start");
    if (refreshTask_.isRunning())
        return;
    // The poll sleeps before its first step, so without this check the state would stay absent for
    // a whole interval.
    check();
    refreshTask_ =
        Platform::TaskHandle::start([this](std::stop_token stop) { return poll(std::move(stop)); });
}

void FailwhaleStateObserver::check() {
    Platform::assertMainThread("FailwhaleStateObserver::check");
    Platform::spawn(runCheck(++issued_, lifetime_.get_token()));
}

void FailwhaleStateObserver::triggerDebugState(API::ServerStatus status) {
    Platform::assertMainThread("FailwhaleStateObserver::triggerDebugState");
    API::ServerStatusResponse answer;
    answer.status = status;
    answer.message = QString::fromLatin1(debugMessage);
    answer.buttonUrl = QUrl(QString::fromLatin1(debugStatusPage));
    apply(++issued_, std::move(answer));
}

QCoro::Task<std::optional<API::ServerStatusResponse>>
FailwhaleStateObserver::fetchServerStatus(std::stop_token stop) {
    log_.debug(QStringLiteral("Requesting Failwhale check"));
    // The lambda takes its own share of the API, so the request does not reach through the
    // observer.
    auto request = [api = api_](std::stop_token requestStop) {
        return api->failwhaleCheck(API::ServerStatusRequest{}, std::move(requestStop));
    };
    return detail::answerWithin<API::ServerStatusResponse>(std::move(request), clock_,
                                                           options_.requestTimeout, std::move(stop));
}

QCoro::Task<void> FailwhaleStateObserver::runCheck(quint64 number, std::stop_token stop) {
    // The observer may be destroyed while the answer is awaited; the guard is made before that
    // wait and tested before any member is touched again.
    QPointer<FailwhaleStateObserver> self(this);
    std::optional<API::ServerStatusResponse> answer = co_await fetchServerStatus(std::move(stop));
    if (!self)
        co_return;
    apply(number, std::move(answer));
}

// The next request goes out one interval after the previous check has ended, so a slow answer
// delays the poll instead of overlapping it, and a retry in between leaves its timing alone.
QCoro::Task<void> FailwhaleStateObserver::poll(std::stop_token stop) {
    return detail::repeatEvery(this, clock_, options_.interval, stop,
                               [this, stop] { return runCheck(++issued_, stop); });
}

void FailwhaleStateObserver::apply(quint64 number, std::optional<API::ServerStatusResponse> answer) {
    // If check 2 answers before check 1, applied_ is 2, and the late 1 is dropped because 1 < 2,
    // even when it failed and carries no answer.
    if (number < applied_)
        return;
    applied_ = number;
    state_.set(std::move(answer));
}

} // namespace Vantrel
