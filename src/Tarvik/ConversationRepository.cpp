// The repository's work on single conversations: storing one (in the files while chat history is
// on) and announcing it, loading and pruning the files once, refreshing one from the backend, removing
// one, and the reset at logout. The files follow the history setting: a change clears them, and
// turning history on lists the backend's conversations again. The backend's list, page by page, is
// ConversationRepositoryList.cpp.
#include "Tarvik/ConversationRepository.h"

#include "API/API.h"
#include "Logging/Log.h"

#include <QPointer>

#include <algorithm>

namespace Tarvik {

namespace {
// A shared task needs a value; the load has none.
QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}
} // namespace

RepositoryID RepositoryID::of(const Conversation &conversation) {
    if (conversation.remoteId)
        return {Kind::remote, *conversation.remoteId};
    return {Kind::local, conversation.id};
}

size_t qHash(const RepositoryID &key, size_t seed) {
    return qHashMulti(seed, int(key.kind), key.value);
}

ConversationRepository::ConversationRepository(std::shared_ptr<ConversationService> service,
                                               std::shared_ptr<ConversationCache> cache,
                                               std::function<bool()> readHistoryEnabled,
                                               Platform::Publisher<std::monostate> settingsChanged,
                                               std::function<bool()> pruningDisabled)
    : service_(std::move(service))
    , cache_(std::move(cache))
    , readHistoryEnabled_(std::move(readHistoryEnabled))
    , pruningDisabled_(std::move(pruningDisabled)) {
    // Held by the repository and bound to it: it ends with the repository or at shutdown, so a
    // repository replaced at logout never acts on the next user's setting. The sink captures no
    // owner of the settings: the subject keeps a sink until its next signal, even after the
    // subscription has ended.
    historySubscription_ = settingsChanged.subscribe(this, [this](const std::monostate &) {
        const bool enabled = readHistoryEnabled_();
        if (lastSettingValue_ == enabled)
            return;
        lastSettingValue_ = enabled;
        followHistorySetting(enabled);
    });
}

ConversationRepository::~ConversationRepository() {
    shutdown();
}

void ConversationRepository::shutdown() {
    historySubscription_ = {};
    pendingHistoryValues_.clear();
    historyTask_.cancel();
    listStop_.request_stop();
    // A fetch still running finds the repository gone or shut down and drops its result.
    refreshTasks_.cancelAll();
}

void ConversationRepository::followHistorySetting(bool enabled) {
    pendingHistoryValues_.append(enabled);
    if (!historyTask_.isRunning())
        historyTask_ = Platform::TaskHandle::start(
            [this](std::stop_token stop) { return applyHistorySettings(std::move(stop)); });
}

// One value after the other, so a reset and the list refresh that follows it never overlap. The
// repository's own copy changes only at the end: what coordinators store while the list is
// reloaded after turning history on is not written to files.
QCoro::Task<void> ConversationRepository::applyHistorySettings(std::stop_token stop) {
    QPointer<QObject> alive(this);
    const auto ended = [&] { return !alive || stop.stop_requested(); };
    while (!ended() && !pendingHistoryValues_.isEmpty()) {
        const bool enabled = pendingHistoryValues_.takeFirst();
        if (enabled != historyEnabled()) {
            try {
                co_await reset();
            } catch (const std::exception &) {
                // What could not be removed stays; the setting is followed all the same.
            }
            if (ended())
                co_return;
            if (enabled) {
                co_await refreshConversationList();
                if (ended())
                    co_return;
            }
        }
        historyEnabled_ = enabled;
    }
}

bool ConversationRepository::historyEnabled() {
    if (!historyEnabled_)
        historyEnabled_ = readHistoryEnabled_();
    return *historyEnabled_;
}

void ConversationRepository::publishConversations() {
    QList<ConversationList::Shared> list = conversationsByID_.values();
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a->modificationDate > b->modificationDate; });
    conversations_.set(ConversationList(std::move(list)));
}

void ConversationRepository::publishAppended(QList<ConversationList::Shared> tail) {
    std::stable_sort(tail.begin(), tail.end(),
                     [](const auto &a, const auto &b) { return a->modificationDate > b->modificationDate; });
    conversations_.set(conversations_.get().appended(std::move(tail)));
}

void ConversationRepository::file(const Conversation &conversation) {
    conversationsByID_.insert(RepositoryID::of(conversation),
                              std::make_shared<const Conversation>(conversation));
}

void ConversationRepository::send(Event::Type type, const Conversation &conversation, Event::Source source) {
    events_.send(Event{type, conversation, source});
}

QCoro::Task<void> ConversationRepository::update(Conversation conversation, bool isRefresh) {
    if (historyEnabled()) {
        QPointer<QObject> alive(this);
        auto cache = cache_;
        co_await cache->persist(conversation);
        if (!alive)
            co_return;
    }
    // Removed under the local key whatever the conversation's own key: one that has just gained
    // its remoteId must not stay listed twice.
    conversationsByID_.remove(RepositoryID{RepositoryID::Kind::local, conversation.id});
    publishConversations();
    file(conversation);
    publishConversations();
    send(Event::Type::update, conversation, isRefresh ? Event::Source::refresh : Event::Source::external);
}

QCoro::Task<void> ConversationRepository::loadFromCacheIfNeeded() {
    if (hasLoadedFromCache_.get())
        co_return;
    QPointer<QObject> alive(this);
    if (pruningDisabled_()) {
        co_await loadFromCache(false);
    } else {
        if (!loadFromCacheTask_.isValid()) {
            auto load = [this](std::stop_token) { return finished(loadFromCache(true)); };
            loadFromCacheTask_ = Platform::SharedTask<bool>::start(load);
        }
        const auto task = loadFromCacheTask_;
        co_await task.wait();
    }
    if (alive)
        hasLoadedFromCache_.set(true);
}

// The files only add what the table does not hold yet: a conversation a coordinator stored while
// the files were read is newer than its file.
QCoro::Task<void> ConversationRepository::loadFromCache(bool prune) {
    QPointer<QObject> alive(this);
    auto cache = cache_;
    std::exception_ptr failure;
    QList<Conversation> loaded;
    try {
        loaded = co_await cache->loadConversations();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // The files may hold what the backend no longer lists: nothing counts as matching its list
    // until a page has been merged.
    syncedToModificationDate_.reset();
    if (failure) {
        Logging::Log::main().error(QStringLiteral("Error loading conversations from file service"), failure);
    } else {
        // Newest first: of two files with one key, the newer is kept (the other file stays).
        for (const auto &conversation : loaded) {
            const RepositoryID key = RepositoryID::of(conversation);
            if (!conversationsByID_.contains(key))
                conversationsByID_.insert(key, std::make_shared<const Conversation>(conversation));
        }
        publishConversations();
    }
    if (prune)
        co_await pruneCache();
}

// Removes the files beyond the newest prunedToCount one at a time, each key from the live table as
// its file goes, so what others filed in between stays.
QCoro::Task<void> ConversationRepository::pruneCache() {
    const ConversationList listed = conversations_.get();
    if (listed.size() <= prunedToCount)
        co_return;
    Logging::Log::main().info(
        QStringLiteral("Pruning conversation cache %1").arg(listed.size() - prunedToCount));
    QPointer<QObject> alive(this);
    auto cache = cache_;
    for (qsizetype index = prunedToCount; index < listed.size(); ++index) {
        std::exception_ptr failure;
        try {
            co_await cache->deleteConversation(listed[index]);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure) {
            Logging::Log::main().error(QStringLiteral("Error pruning conversation cache"), failure);
            break;
        }
        conversationsByID_.remove(RepositoryID::of(listed[index]));
    }
    publishConversations();
}

QCoro::Task<Conversation> ConversationRepository::refresh(Conversation conversation) {
    QPointer<QObject> alive(this);
    co_await loadFromCacheIfNeeded();
    if (!alive)
        throw Platform::CancelledError();
    if (!conversation.remoteId)
        co_return conversation;
    const Platform::SharedTask<Conversation> task =
        refreshTasks_.join(RepositoryID::of(conversation), [this, conversation](std::stop_token stop) {
            return fetchConversation(conversation, std::move(stop));
        });
    Conversation fetched = co_await task.wait();
    co_return fetched;
}

void ConversationRepository::cancelRefresh(const Conversation &conversation) {
    refreshTasks_.cancel(RepositoryID::of(conversation));
}

QCoro::Task<Conversation> ConversationRepository::fetchConversation(Conversation given,
                                                                    std::stop_token stop) {
    QPointer<QObject> alive(this);
    const auto api = service_->api();
    auto cache = cache_;
    // Cancelled (by cancelRefresh, a removal, a reset) or the repository is gone: nothing more may
    // be written or filed, or a removed conversation would come back.
    const auto ended = [&] { return !alive || stop.stop_requested(); };

    std::exception_ptr failure;
    std::optional<Conversation> fetched;
    try {
        const API::ConversationResponse body = co_await api->conversation(*given.remoteId, stop);
        fetched = toConversation(body, given.id, *given.remoteId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ended())
        throw Platform::CancelledError();
    if (failure) {
        Logging::Log::main().error(QStringLiteral("Unable to fetch the conversation from the API service"),
                                   failure);
        std::rethrow_exception(failure);
    }

    try {
        co_await cache->persist(*fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ended())
        throw Platform::CancelledError();
    if (failure) {
        Logging::Log::main().error(QStringLiteral("Unable to persist the conversation to cache"), failure);
        std::rethrow_exception(failure);
    }

    file(*fetched);
    publishConversations();
    send(Event::Type::update, *fetched, Event::Source::refresh);
    Conversation result = *fetched;
    co_return result;
}

QCoro::Task<void> ConversationRepository::remove(Conversation conversation) {
    QPointer<QObject> alive(this);
    const auto api = service_->api();
    auto cache = cache_;
    if (conversation.remoteId) {
        const API::UpdateConversationResponse answer =
            co_await api->deleteConversation(*conversation.remoteId);
        if (!answer.success.value_or(false))
            throw ConversationServiceError(ConversationServiceError::Kind::couldNotDelete);
    }
    co_await cache->deleteConversation(conversation);
    if (!alive)
        co_return;
    cancelRefresh(conversation);
    conversationsByID_.remove(RepositoryID::of(conversation));
    publishConversations();
    send(Event::Type::remove, conversation, Event::Source::external);
}

QCoro::Task<void> ConversationRepository::reset() {
    QPointer<QObject> alive(this);
    auto cache = cache_;
    std::exception_ptr failure;
    try {
        co_await cache->deleteAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    for (const auto &conversation : conversations_.get())
        send(Event::Type::remove, conversation, Event::Source::reset);
    conversationsByID_.clear();
    publishConversations();
    refreshTasks_.cancelAll();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Tarvik
