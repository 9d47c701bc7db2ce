#pragma once
// Pages one of the backend's plug-in lists (the user's installed plug-ins, or the approved store)
// into a published list. Overlapping calls of one kind share one request. A refresh cancels a
// fetch-more that is still waiting for its page; a fetch-more asked for during a refresh waits for
// the refresh and answers its list, so infinite scrolling never spoils a pull-to-refresh. Main
// thread; subscribers are served on the main thread.
#include "Platform/Async/SharedTask.h"
#include "Platform/Reactive/Published.h"
#include "Tarvik/Plugin.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace API {
class API;
}

namespace Tarvik {

class PluginFetcher {
public:
    struct Filter {
        bool isInstalled = false; // true: the user's installed plug-ins; false: the approved store
    };

    PluginFetcher(std::shared_ptr<API::API> api, Filter filter, qint64 fetchLimit);
    ~PluginFetcher();
    PluginFetcher(const PluginFetcher &) = delete;
    PluginFetcher &operator=(const PluginFetcher &) = delete;

    QList<Plugin> plugins() const { return state_->plugins.get(); }
    Platform::Publisher<QList<Plugin>> pluginsPublisher() const { return state_->plugins.publisher(); }
    // False until a page has been loaded.
    bool hasMoreItems() const { return state_->hasMoreItems.get(); }
    Platform::Publisher<bool> hasMoreItemsPublisher() const { return state_->hasMoreItems.publisher(); }

    // Replaces the list with the first page. A failure passes unchanged and changes nothing.
    QCoro::Task<QList<Plugin>> refresh();
    // Appends the plug-ins of the next page that are not in the list yet. The page is asked for at
    // the backend's offset (what the earlier pages held), not at the length of the list, so a page
    // of known plug-ins cannot make the same page be asked for again; a page that is empty or adds
    // nothing ends the paging. Throws CancelledError when a refresh starts while it waits.
    QCoro::Task<QList<Plugin>> fetchMoreItems();
    // The list changed at the backend: pages being read now may predate the change, so their loads
    // end unapplied (their waiters get CancelledError) and the next refresh reads anew. Returns
    // whether a refresh was cut short.
    bool invalidate();
    // Shows a change the user made here (an install or uninstall) until the list is read again. It
    // reaches subscribers after any page applied before it, so such a page cannot undo it.
    void setPlugins(QList<Plugin> plugins) { state_->plugins.set(std::move(plugins)); }

private:
    using Slot = std::optional<Platform::SharedTask<QList<Plugin>>>;
    // What the pages build and the running tasks, shared with the requests and the waiting callers,
    // so that neither touches a fetcher that was dropped while they waited.
    struct State {
        Platform::Published<QList<Plugin>> plugins;
        Platform::Published<bool> hasMoreItems{false};
        qint64 nextOffset = 0; // the backend's offset of the next page
        Slot refreshTask;
        Slot fetchMoreItemsTask;
    };

    static QCoro::Task<QList<Plugin>> loadFirstPage(std::shared_ptr<API::API> api,
                                                    std::shared_ptr<State> state,
                                                    API::PluginListRequest request, std::stop_token stop);
    static QCoro::Task<QList<Plugin>> loadNextPage(std::shared_ptr<API::API> api,
                                                   std::shared_ptr<State> state,
                                                   API::PluginListRequest request, std::stop_token stop);
    // Waits for the task in state's slot, then empties the slot once that task is over.
    static QCoro::Task<QList<Plugin>> waitAndClear(std::shared_ptr<State> state, Slot State::*slot);

    std::shared_ptr<API::API> api_;
    Filter filter_;
    qint64 fetchLimit_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Tarvik
