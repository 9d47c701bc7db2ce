/*
 * Runs a list's refreshes and page loads in two separate task slots, so starting one kind does not
 * supersede the other. Each start raises its flag and emits before its coroutine is started. After
 * the await, the coroutine touches members only if the object still lives and its generation is
 * current; a superseded load leaves the flag to the newer one.
 */
#include "Vantrel/UI/Plugins/PluginListLoads.h"

#include "Platform/Async/Error.h"

#include <QPointer>

#include <optional>

namespace Vantrel {

PluginListLoads::PluginListLoads(Operations operations, Logging::Log log, QObject *parent)
    : QObject(parent)
    , operations_(std::move(operations))
    , log_(std::move(log)) {}

void PluginListLoads::refresh() {
    refreshError_ = nullptr;
    refreshing_ = true;
    emit changed();
    refreshes_.start([this](std::stop_token, Platform::TaskSlot::Generation generation) {
        return runRefresh(generation);
    });
}

void PluginListLoads::fetchMore() {
    fetchingMore_ = true;
    emit changed();
    pages_.start([this](std::stop_token, Platform::TaskSlot::Generation generation) {
        return runFetchMore(generation);
    });
}

QCoro::Task<> PluginListLoads::runRefresh(Platform::TaskSlot::Generation generation) {
    QPointer<PluginListLoads> self(this);
    // Copied before the await, since the object may be gone when a failure has to be logged.
    const Logging::Log log = log_;
    const QString failure = operations_.refreshFailure;
    // Optional, so that a refresh that loaded an empty list still reaches refreshed, while a
    // cancelled or failed one does not.
    std::optional<QList<Tarvik::Plugin>> plugins;
    std::exception_ptr error;
    try {
        auto load = operations_.refresh();
        plugins = co_await std::move(load);
    } catch (const Platform::CancelledError &) {
        // Ended with the manager (logout): no failure and no list; the flag is cleared below.
    } catch (const std::exception &e) {
        log.error(failure, e);
        error = std::current_exception();
    }
    // A refresh started meanwhile owns the flag and the outcome.
    if (!self || !refreshes_.isCurrent(generation))
        co_return;
    refreshes_.finish(generation);
    refreshing_ = false;
    refreshError_ = error;
    // Runs after the flag and the error are settled and before changed(), so views react once the
    // callback has taken the list.
    if (plugins && operations_.refreshed)
        operations_.refreshed(*plugins);
    emit changed();
}

QCoro::Task<> PluginListLoads::runFetchMore(Platform::TaskSlot::Generation generation) {
    QPointer<PluginListLoads> self(this);
    const Logging::Log log = log_;
    const QString failure = operations_.fetchMoreFailure;
    try {
        auto load = operations_.fetchMore();
        co_await std::move(load);
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &e) {
        log.error(failure, e);
    }
    // Success, failure and cancellation all come here, so the flag does not stay set after a load
    // that ended badly.
    if (!self || !pages_.isCurrent(generation))
        co_return;
    pages_.finish(generation);
    fetchingMore_ = false;
    emit changed();
}

} // namespace Vantrel
