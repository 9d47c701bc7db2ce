/*
 * Ties a background task to the reply's streaming flag: streaming begins one, and the end of
 * streaming, expiry, stop() or destruction ends it, all through endTask(). Expiry also sets a flag
 * that the foreground handler turns into one refresh, which runs as a spawned coroutine whose
 * errors end in the log.
 */
#include "Vantrel/ConversationObservers/BackgroundTaskConversationObserver.h"

#include "Logging/Log.h"
#include "Platform/Async/Spawn.h"

#include <QPointer>

namespace Vantrel {

namespace {
const Logging::Log &mainLog() {
    static const Logging::Log log(QStringLiteral("main"));
    return log;
}
} // namespace

BackgroundTaskConversationObserver::BackgroundTaskConversationObserver(
    ObservedConversation conversation, std::shared_ptr<Platform::Session::BackgroundTaskSource> tasks,
    std::function<QCoro::Task<Tarvik::Conversation>(Tarvik::Conversation)> refresh,
    std::optional<Logging::Log> log)
    : conversation_(std::move(conversation))
    , tasks_(std::move(tasks))
    , refresh_(std::move(refresh))
    , log_(log ? std::move(*log) : mainLog()) {}

BackgroundTaskConversationObserver::~BackgroundTaskConversationObserver() {
    endTask();
}

void BackgroundTaskConversationObserver::start() {
    if (isStarted_)
        return;
    isStarted_ = true;
    bag_ += conversation_.statePublisher
                .map([](const Tarvik::ConversationState &state) { return state.isStreaming(); })
                .removeDuplicates()
                .subscribe(this, [this](bool streaming) { streamingChanged(streaming); });
    foreground_ =
        connect(tasks_.get(), &Platform::Session::BackgroundTaskSource::willEnterForeground, this, [this] {
            if (!needsConversationRefresh_)
                return;
            // Cleared before the refresh starts, so another return to the front while it runs does
            // not start a second one.
            needsConversationRefresh_ = false;
            Platform::spawn(refreshConversation());
        });
}

void BackgroundTaskConversationObserver::stop() {
    isStarted_ = false;
    endTask();
    bag_.clear();
    disconnect(foreground_);
}

void BackgroundTaskConversationObserver::streamingChanged(bool streaming) {
    if (!streaming) {
        endTask();
        return;
    }
    if (task_)
        return;
    // The callback holds a guarded pointer and its own copy of the log, so it can still log after
    // the observer is gone.
    task_ = tasks_->begin([self = QPointer(this), log = log_] {
        log.info(QStringLiteral("Background task will expire"));
        if (self)
            self->expired();
    });
}

void BackgroundTaskConversationObserver::expired() {
    // Queued, so the cancel and any state change it causes run after this function has set the
    // refresh flag and ended the task. It is dropped if the observer is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { conversation_.cancel(); }, Qt::QueuedConnection);
    needsConversationRefresh_ = true;
    endTask();
}

void BackgroundTaskConversationObserver::endTask() {
    // The id is cleared before end() is called, so a repeated or nested call finds nothing and a
    // task is ended at most once.
    if (const auto task = std::exchange(task_, std::nullopt))
        tasks_->end(*task);
}

QCoro::Task<void> BackgroundTaskConversationObserver::refreshConversation() {
    // The repository stores the refreshed conversation and announces it; the coordinator follows.
    // The log is the task's own: the observer may go while the refresh runs.
    const Logging::Log log = log_;
    try {
        co_await refresh_(conversation_.conversation());
    } catch (...) {
        log.error(QStringLiteral("Unable to refresh conversation"), std::current_exception());
    }
}

} // namespace Vantrel
