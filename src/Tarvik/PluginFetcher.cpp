#include "Tarvik/PluginFetcher.h"

#include <QSet>

namespace Tarvik {

PluginFetcher::PluginFetcher(std::shared_ptr<API::API> api, Filter filter, qint64 fetchLimit)
    : api_(std::move(api))
    , filter_(filter)
    , fetchLimit_(fetchLimit) {}

PluginFetcher::~PluginFetcher() {
    if (refreshTask_)
        refreshTask_->cancel();
    if (fetchMoreItemsTask_)
        fetchMoreItemsTask_->cancel();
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
    state->hasMoreItems.set(!page.items.isEmpty() && state->nextOffset < page.count);
    co_return plugins;
}

QCoro::Task<QList<Plugin>> PluginFetcher::loadNextPage(std::shared_ptr<API::API> api,
                                                       std::shared_ptr<State> state,
                                                       API::PluginListRequest request, std::stop_token stop) {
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
    state->nextOffset += page.items.size();
    state->plugins.set(plugins);
    state->hasMoreItems.set(added > 0 && state->nextOffset < page.count);
    co_return plugins;
}

QCoro::Task<QList<Plugin>> PluginFetcher::waitAndClear(Slot &slot) {
    const Platform::SharedTask<QList<Plugin>> task = *slot;
    std::exception_ptr failure;
    QList<Plugin> plugins;
    try {
        plugins = co_await task.wait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (slot && slot->isFinished())
        slot.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return plugins;
}

QCoro::Task<QList<Plugin>> PluginFetcher::refresh() {
    if (!refreshTask_) {
        const API::PluginListRequest request{0, fetchLimit_, filter_.isInstalled};
        auto load = [api = api_, state = state_, request](std::stop_token stop) {
            return loadFirstPage(api, state, request, std::move(stop));
        };
        refreshTask_ = Platform::SharedTask<QList<Plugin>>::start(load);
        if (fetchMoreItemsTask_)
            fetchMoreItemsTask_->cancel();
    }
    co_return co_await waitAndClear(refreshTask_);
}

QCoro::Task<QList<Plugin>> PluginFetcher::fetchMoreItems() {
    // The list a refresh is loading replaces whatever a next page would append to.
    if (refreshTask_)
        co_return co_await waitAndClear(refreshTask_);
    if (!fetchMoreItemsTask_) {
        const API::PluginListRequest request{0, fetchLimit_, filter_.isInstalled};
        auto load = [api = api_, state = state_, request](std::stop_token stop) {
            return loadNextPage(api, state, request, std::move(stop));
        };
        fetchMoreItemsTask_ = Platform::SharedTask<QList<Plugin>>::start(load);
    }
    co_return co_await waitAndClear(fetchMoreItemsTask_);
}

} // namespace Tarvik
