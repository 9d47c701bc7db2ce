/*
 * Loads a backend list page by page, each load running as a shared task in a slot of State. A
 * public call starts a task or joins the one in the slot, then waits through waitAndClear, which
 * frees the slot. The loads write the list, the offset and the more-items flag only after the
 * reply and a check of the stop token, so a failed or cancelled load leaves them as they were.
 */
#include "Tarvik/PluginFetcher.h"
#include "API/API.h"

#include <QSet>

namespace Tarvik {

PluginFetcher::PluginFetcher(std::shared_ptr<API::API> api, Filter filter, qint64 fetchLimit)
    : api_(std::move(api))
    , filter_(filter)
    , fetchLimit_(fetchLimit) {}

// The running loads share ownership of State, so dropping the fetcher alone would not end them.
PluginFetcher::~PluginFetcher() {
    if (state_->refreshTask)
        state_->refreshTask->cancel();
    if (state_->fetchMoreItemsTask)
        state_->fetchMoreItemsTask->cancel();
}

QCoro::Task<QList<Plugin>> PluginFetcher::loadFirstPage(std::shared_ptr<API::API> api,
                                                        std::shared_ptr<State> state,
                                                        API::PluginListRequest request,
                                                        std::stop_token stop) {
    const API::PluginListResponse page = co_await api->pluginList(request, stop);
    if (stop.stop_requested())
        throw Platform::CancelledError();
    QList<Plugin> plugins;
    for (const API::APIPlugin &wire : page.items)
        plugins.append(Plugin(wire));
    state->nextOffset = page.items.size();
    state->plugins.set(plugins);
    // With a count of 45 and pages of 20, the offset goes 20, 40, 45, and the flag turns false at
    // the third page.
    state->hasMoreItems.set(!page.items.isEmpty() && state->nextOffset < page.count);
    co_return plugins;
}

QCoro::Task<QList<Plugin>> PluginFetcher::loadNextPage(std::shared_ptr<API::API> api,
                                                       std::shared_ptr<State> state,
                                                       API::PluginListRequest request, std::stop_token stop) {
    // Taken from State when the load starts; the 0 that fetchMoreItems puts in the request is only
    // a placeholder.
    request.offset = state->nextOffset;
    const API::PluginListResponse page = co_await api->pluginList(request, stop);
    if (stop.stop_requested())
        throw Platform::CancelledError();
    QList<Plugin> plugins = state->plugins.get();
    QSet<QString> known;
    for (const Plugin &plugin : plugins)
        known.insert(plugin.id);
    qsizetype added = 0;
    for (const API::APIPlugin &wire : page.items) {
        if (known.contains(wire.id))
            continue;
        known.insert(wire.id);
        plugins.append(Plugin(wire));
        ++added;
    }
    // Skipped items count too: a page of 20 with 3 known ones moves the offset by 20 while the
    // list grows by 17.
    state->nextOffset += page.items.size();
    state->plugins.set(plugins);
    state->hasMoreItems.set(added > 0 && state->nextOffset < page.count);
    co_return plugins;
}

QCoro::Task<QList<Plugin>> PluginFetcher::waitAndClear(std::shared_ptr<State> state, Slot State::*slot) {
    // A copy of the handle, because the slot may be emptied or refilled during the wait.
    const Platform::SharedTask<QList<Plugin>> task = *((*state).*slot);
    std::exception_ptr failure;
    QList<Plugin> plugins;
    try {
        plugins = co_await task.wait();
    } catch (...) {
        // Kept until the slot is cleared; a failed task left there would hand its old error to the
        // next caller.
        failure = std::current_exception();
    }
    Slot &running = (*state).*slot;
    // Several callers may wait on one task: the first to resume empties the slot, and the others
    // may find a newer task there, which must stay while it runs.
    if (running && running->isFinished())
        running.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return plugins;
}

QCoro::Task<QList<Plugin>> PluginFetcher::refresh() {
    if (!state_->refreshTask) {
        const API::PluginListRequest request{0, fetchLimit_, filter_.isInstalled};
        auto load = [api = api_, state = state_, request](std::stop_token stop) {
            return loadFirstPage(api, state, request, std::move(stop));
        };
        state_->refreshTask = Platform::SharedTask<QList<Plugin>>::start(load);
        if (state_->fetchMoreItemsTask)
            state_->fetchMoreItemsTask->cancel();
    }
    co_return co_await waitAndClear(state_, &State::refreshTask);
}

QCoro::Task<QList<Plugin>> PluginFetcher::fetchMoreItems() {
    // The list a refresh is loading replaces whatever a next page would append to.
    if (state_->refreshTask)
        co_return co_await waitAndClear(state_, &State::refreshTask);
    if (!state_->fetchMoreItemsTask) {
        const API::PluginListRequest request{0, fetchLimit_, filter_.isInstalled};
        auto load = [api = api_, state = state_, request](std::stop_token stop) {
            return loadNextPage(api, state, request, std::move(stop));
        };
        state_->fetchMoreItemsTask = Platform::SharedTask<QList<Plugin>>::start(load);
    }
    co_return co_await waitAndClear(state_, &State::fetchMoreItemsTask);
}

bool PluginFetcher::invalidate() {
    // Read before the loop empties the slots. A finished refresh that has not been cleared yet
    // does not count.
    const bool refreshing = state_->refreshTask && !state_->refreshTask->isFinished();
    for (Slot *slot : {&state_->refreshTask, &state_->fetchMoreItemsTask}) {
        if (*slot)
            (*slot)->cancel();
        // Emptied here rather than by the waiters, so that a refresh called right afterwards
        // starts a new request instead of joining the cancelled one.
        slot->reset();
    }
    return refreshing;
}

} // namespace Tarvik
