// The repository's list operations: the backend's list, page by page, merged with what the device
// holds. A page files its conversations and removes the stored ones that the backend no longer lists
// within the stretch of dates the page covers.
#include "Tarvik/ConversationRepository.h"

#include "Logging/Log.h"

#include <QPointer>

#include <limits>

namespace Tarvik {

namespace {

Instant distantFuture() {
    return {std::numeric_limits<double>::max()};
}

} // namespace

QCoro::Task<void> ConversationRepository::refreshConversationList() {
    return loadListPage(true);
}

QCoro::Task<void> ConversationRepository::fetchMoreItems() {
    if (!hasMoreItems_.get())
        co_return;
    co_await loadListPage(false);
}

QCoro::Task<void> ConversationRepository::loadListPage(bool fromStart) {
    QPointer<QObject> alive(this);
    co_await loadFromCacheIfNeeded();
    // Shut down meanwhile: no request, whose token would come from a session that has ended.
    if (!alive || listStop_.stop_requested())
        co_return;
    std::exception_ptr failure;
    try {
        co_await fetchPage(fromStart ? 0 : currentOffset_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || listStop_.stop_requested() || !failure)
        co_return;
    Logging::Log::main().error(fromStart ? QStringLiteral("Error refreshing conversations")
                                         : QStringLiteral("Error fetching more conversations"),
                               failure);
    fetchState_.set(fromStart ? FetchState::refreshFailed : FetchState::fetchMoreItemsFailed);
}

bool ConversationRepository::hasFetched(const Conversation &conversation) const {
    return syncedToModificationDate_ && conversation.modificationDate >= *syncedToModificationDate_;
}

QCoro::Task<void> ConversationRepository::fetchPage(qint64 offset) {
    // One page at a time: a refresh or a request for more that comes meanwhile is dropped.
    if (fetchState_.get() == FetchState::fetching)
        co_return;
    Logging::Log::main().info(QStringLiteral("Fetching conversations (offset=%1)").arg(offset));
    fetchState_.set(FetchState::fetching);
    const qsizetype countBefore = conversations_.get().size();
    // What the device changes from here on is newer than anything the page can know about.
    const Instant requestedAt = Instant::now();

    QPointer<QObject> alive(this);
    const auto service = service_;
    ConversationPage page = co_await service->fetchConversations(offset, pageSize, listStop_.get_token());
    if (!alive || listStop_.stop_requested())
        throw Platform::CancelledError();

    for (Conversation &conversation : page.conversations)
        conversation = mergeWithStored(conversation, !page.idsWithoutTree.contains(conversation.id));
    if (offset == 0)
        syncedToModificationDate_.reset();
    // Counted in items the backend sent, so a page with an unreadable item still moves on.
    const qint64 newOffset = offset + page.itemCount;
    const bool more = newOffset < page.total;
    co_await merge(std::move(page), conversations_.get(), more, requestedAt);
    if (!alive || listStop_.stop_requested())
        throw Platform::CancelledError();

    currentOffset_ = newOffset;
    hasMoreItems_.set(more);
    // A later page that adds nothing ends the paging; a refresh that finds the list as it was is
    // simply done.
    const bool grew = conversations_.get().size() != countBefore;
    fetchState_.set(offset != 0 && !grew ? FetchState::fetchMoreItemsFailed : FetchState::idle);
}

Conversation ConversationRepository::mergeWithStored(const Conversation &item, bool listedWithTree) const {
    const auto found = conversationsByID_.constFind(RepositoryID::of(item));
    if (found == conversationsByID_.cend())
        return item;
    const Conversation &stored = **found;
    // Listed without its node table, the item carries a placeholder tree: the stored tree, its leaf
    // and the model read from it stay, or an open conversation would lose its messages.
    Conversation merged = listedWithTree ? item : Conversation(stored.id, item.configuration, stored.tree());
    if (!listedWithTree) {
        merged.remoteId = item.remoteId;
        merged.creationDate = item.creationDate;
        merged.modificationDate = item.modificationDate;
        merged.title = item.title;
        merged.moderationResults = item.moderationResults;
        merged.currentLeafNodeId = stored.currentLeafNodeId;
        merged.configuration.model = stored.configuration.model;
    }
    merged.id = stored.id;
    if ((!merged.moderationResults || merged.moderationResults->isEmpty()) && stored.moderationResults &&
        !stored.moderationResults->isEmpty())
        merged.moderationResults = stored.moderationResults;
    if ((!merged.configuration.pluginIDs || merged.configuration.pluginIDs->isEmpty()) &&
        stored.configuration.pluginIDs && !stored.configuration.pluginIDs->isEmpty())
        merged.configuration.pluginIDs = stored.configuration.pluginIDs;
    return merged;
}

// The page's result goes into the live table at the end, key by key: what others filed while the
// files were written stays, and only conversations the backend stopped listing are removed.
QCoro::Task<void> ConversationRepository::merge(ConversationPage page, ConversationList previous,
                                                bool hasMoreItems, Instant requestedAt) {
    if (page.conversations.isEmpty())
        co_return;

    // The dates this page covers: from its oldest conversation (back to the beginning after the
    // last page) up to where the previous page ended. The backend may list other conversations of the
    // page's oldest date on the next page, so that date is in the window of the last page only: an
    // unlisted one of exactly that date is kept until a later refresh rather than deleted while listed.
    // A page that reaches no further back than the previous one (a whole page of the date that page
    // ended on, as when many conversations changed at once) covers no dates of its own and removes
    // nothing: the conversations listed before stay, and what the backend dropped goes at the next
    // refresh.
    const Instant upper = syncedToModificationDate_.value_or(distantFuture());
    const Instant lower = hasMoreItems ? page.conversations.last().modificationDate : Instant::distantPast();
    const auto withinWindow = [&](Instant date) {
        return (hasMoreItems ? lower < date : lower <= date) && date < upper;
    };

    // Only conversations the backend has had (a remoteId) and that did not change on the device
    // since the request went out can be gone from the list; a new conversation waiting for its
    // first reply, or an unreadable item left out of the page, is not.
    const auto mayBeStale = [&](const Conversation &conversation) {
        return conversation.remoteId && conversation.modificationDate < requestedAt &&
               !page.skippedIds.contains(*conversation.remoteId);
    };
    QList<RepositoryID> staleKeys;
    QSet<RepositoryID> listedKeys;
    for (const Conversation &conversation : page.conversations)
        listedKeys.insert(RepositoryID::of(conversation));
    for (const Conversation &conversation : previous) {
        const RepositoryID key = RepositoryID::of(conversation);
        if (withinWindow(conversation.modificationDate) && mayBeStale(conversation) &&
            !listedKeys.contains(key))
            staleKeys.append(key);
    }

    QPointer<QObject> alive(this);
    const auto cache = cache_;
    // Written whatever the history setting: the list is what the history screen shows.
    for (const Conversation &conversation : page.conversations) {
        co_await cache->persist(conversation);
        if (!alive)
            co_return;
        send(Event::Type::update, conversation, Event::Source::list);
    }

    QList<Conversation> removed;
    for (const RepositoryID &key : staleKeys) {
        const auto found = conversationsByID_.constFind(key);
        if (found == conversationsByID_.cend() || !mayBeStale(**found))
            continue;
        const Conversation stale = **found;
        co_await cache->deleteConversation(stale);
        if (!alive)
            co_return;
        removed.append(stale);
        send(Event::Type::remove, stale, Event::Source::list);
    }

    // A page of conversations new to the table, none newer than the last one listed, only adds a
    // tail (the next page while paging back): the list grows by it without sorting the whole table.
    // The published list must hold the table as it is; a pruning under way has removed keys from
    // the table that it publishes only at its end.
    const ConversationList listed = conversations_.get();
    bool appendsOnly = removed.isEmpty() && listed.size() == conversationsByID_.size();
    QList<ConversationList::Shared> added;
    added.reserve(page.conversations.size());
    for (const Conversation &conversation : page.conversations) {
        const RepositoryID key = RepositoryID::of(conversation);
        appendsOnly = appendsOnly && !conversationsByID_.contains(key) &&
                      (listed.isEmpty() || !(listed.last().modificationDate < conversation.modificationDate));
        added.append(std::make_shared<const Conversation>(conversation));
        conversationsByID_.insert(key, added.last());
    }
    for (const Conversation &conversation : removed) {
        // Stored again by its coordinator while its file was being removed: that copy is newer.
        const auto live = conversationsByID_.constFind(RepositoryID::of(conversation));
        if (live != conversationsByID_.cend() && mayBeStale(**live))
            conversationsByID_.erase(live);
    }
    if (appendsOnly)
        publishAppended(std::move(added));
    else
        publishConversations();
    syncedToModificationDate_ = lower;
}

} // namespace Tarvik
