#pragma once
// The one owner of the signed-in user's conversations on the device: a table keyed by
// RepositoryID, published as a list newest first, with every change of a single conversation
// announced on events(). Main thread only; every await lets other operations run in between, so
// each operation re-checks the table after it resumes.
#include "Platform/Async/KeyedSharedTasks.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Reactive/EventStream.h"
#include "Platform/Reactive/Published.h"
#include "Tarvik/ConversationCache.h"
#include "Tarvik/ConversationList.h"
#include "Tarvik/ConversationService.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

namespace Tarvik {

// A conversation's key: its remoteId once it has one, else its device-made id.
struct RepositoryID {
    enum class Kind { local, remote };
    Kind kind = Kind::local;
    QString value;

    static RepositoryID of(const Conversation &conversation);
    bool operator==(const RepositoryID &) const = default;
};

size_t qHash(const RepositoryID &key, size_t seed = 0);

class ConversationRepository : public QObject {
public:
    enum class FetchState { idle, fetching, refreshFailed, fetchMoreItemsFailed };

    struct Event {
        enum class Type { update, remove };
        // Coordinators ignore their own stores and deletions (external) and adopt the rest.
        enum class Source { refresh, list, external, reset };
        Type type;
        Conversation conversation;
        Source source;
    };

    // The files kept on the device are trimmed to the newest ones once per repository.
    static constexpr qsizetype prunedToCount = 1000;
    static constexpr qint64 pageSize = 20;

    // readHistoryEnabled is asked once, on first need; the repository keeps its own copy after that,
    // which only the history-setting observer changes: each signal of settingsChanged is read as the
    // setting's value, and a changed value forgets everything on the device (and, when history has
    // been turned on, loads the list again). pruningDisabled is the remote switch that keeps every
    // file, asked at the cache load.
    ConversationRepository(std::shared_ptr<ConversationService> service,
                           std::shared_ptr<ConversationCache> cache, std::function<bool()> readHistoryEnabled,
                           Platform::Publisher<std::monostate> settingsChanged,
                           std::function<bool()> pruningDisabled);
    ~ConversationRepository() override;

    // At logout: the repository of the previous user stops following the setting and ends its running
    // fetches, so it can touch neither the shared cache folder nor the backend with the next user's
    // token. reset() still works afterwards.
    void shutdown();

    const Platform::Published<ConversationList> &conversations() const { return conversations_; }
    const Platform::Published<bool> &hasMoreItems() const { return hasMoreItems_; }
    const Platform::Published<bool> &hasLoadedFromCache() const { return hasLoadedFromCache_; }
    const Platform::Published<FetchState> &fetchState() const { return fetchState_; }
    // No replay: a subscriber sees only the events sent after it subscribed.
    Platform::Publisher<Event> events() const { return events_.publisher(); }

    // Reads the cache first, then fetches the first page of the backend's list and merges it. Never
    // fails: a failure is logged and shows as refreshFailed.
    QCoro::Task<void> refreshConversationList();
    // The next page, while the backend has more. Never fails: a failure is logged and shows as
    // fetchMoreItemsFailed, as does a page that adds nothing (which ends endless paging).
    QCoro::Task<void> fetchMoreItems();
    // Whether the conversation lies in the part of the list known to match the backend's, so the
    // stored copy can be shown without fetching it.
    bool hasFetched(const Conversation &conversation) const;

    // Files a conversation a caller hands in (a coordinator after a reply). Writes its file only
    // while chat history is on; a failed write changes nothing and reaches the caller. A conversation
    // that has just gained its remoteId leaves its local key.
    QCoro::Task<void> update(Conversation conversation, bool isRefresh);
    // Reads the cache first, once per repository. Fetches the conversation in full, writes its file whatever
    // the history setting and files it. Callers that arrive while a fetch of the same backend id runs share
    // it. One without a remoteId is returned as it is.
    QCoro::Task<Conversation> refresh(Conversation conversation);
    // Ends the fetch of the conversation, if one runs: its waiters get CancelledError and it files
    // and writes nothing afterwards.
    void cancelRefresh(const Conversation &conversation);

    // Hides the conversation on the backend first (when it has a remoteId), then forgets it here;
    // its running fetch is cancelled so that it cannot file the conversation again. A
    // refusal or a backend that does not confirm changes nothing on the device. A conversation
    // stored while history was off has no file; that counts as removed.
    QCoro::Task<void> remove(Conversation conversation);
    // Forgets every conversation on the device (after logout, after the backend cleared them all).
    // Best effort: the table is emptied and every listed conversation announced as removed even
    // when a file could not be removed, so nothing of the previous user stays in memory; the first
    // failure is thrown at the end.
    QCoro::Task<void> reset();

private:
    // Reads the cache first, then the first page (fromStart) or the next one; a failure is logged and
    // shown in the fetch state, never thrown.
    QCoro::Task<void> loadListPage(bool fromStart);
    QCoro::Task<void> fetchPage(qint64 offset);
    QCoro::Task<void> merge(ConversationPage page, ConversationList previous, bool hasMoreItems,
                            Instant requestedAt);
    Conversation mergeWithStored(const Conversation &item, bool listedWithTree) const;
    void followHistorySetting(bool enabled);
    QCoro::Task<void> applyHistorySettings(std::stop_token stop);
    QCoro::Task<Conversation> fetchConversation(Conversation given, std::stop_token stop);
    QCoro::Task<void> loadFromCacheIfNeeded();
    QCoro::Task<void> loadFromCache(bool prune);
    QCoro::Task<void> pruneCache();
    bool historyEnabled();
    // The whole table, sorted.
    void publishConversations();
    // The published list followed by conversations the table did not hold and that are no newer than
    // its last one: what publishConversations() would give, for the cost of the tail.
    void publishAppended(QList<ConversationList::Shared> tail);
    void file(const Conversation &conversation);
    void send(Event::Type type, const Conversation &conversation, Event::Source source);

    std::shared_ptr<ConversationService> service_;
    std::shared_ptr<ConversationCache> cache_;
    std::function<bool()> readHistoryEnabled_;
    std::function<bool()> pruningDisabled_;
    // Shared by the callers that arrive while the pruning load runs.
    Platform::SharedTask<bool> loadFromCacheTask_;
    std::optional<bool> historyEnabled_;

    Platform::Published<ConversationList> conversations_;
    Platform::Published<bool> hasMoreItems_{true};
    Platform::Published<bool> hasLoadedFromCache_{false};
    Platform::Published<FetchState> fetchState_{FetchState::idle};
    Platform::EventStream<Event> events_;

    qint64 currentOffset_ = 0;
    // Down to this date the table matches the backend's list.
    std::optional<Instant> syncedToModificationDate_;
    // Ends the list request running at shutdown.
    std::stop_source listStop_;

    // Setting values not applied yet, in order; one task applies them one after the other. A signal
    // that repeats the value read before it is dropped.
    std::optional<bool> lastSettingValue_;
    QList<bool> pendingHistoryValues_;
    Platform::TaskHandle historyTask_;
    Platform::Subscription historySubscription_;

    QHash<RepositoryID, ConversationList::Shared> conversationsByID_;
    Platform::KeyedSharedTasks<RepositoryID, Conversation> refreshTasks_;
};

} // namespace Tarvik
