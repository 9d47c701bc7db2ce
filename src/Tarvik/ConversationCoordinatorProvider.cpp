/*
 * Coordinators are made lazily, one per conversation id, and each new one passes through the same
 * steps: its state is subscribed to, its observers are built and started, and only then is it
 * stored for later lookups. The state callbacks keep a set of streaming ids, and the published
 * flag is whether that set has members. reset() takes all of this down but keeps the builders, so
 * coordinators made afterwards are observed too.
 */
#include "Tarvik/ConversationCoordinatorProvider.h"

#include "Platform/Async/MainThread.h"

namespace Tarvik {

ConversationCoordinatorProvider::ConversationCoordinatorProvider(
    std::shared_ptr<ConversationRepository> repository, ConversationCoordinator::Dependencies dependencies)
    : repository_(std::move(repository))
    , dependencies_(std::move(dependencies)) {}

void ConversationCoordinatorProvider::registerObserver(ObserverBuilder builder) {
    Platform::assertMainThread("ConversationCoordinatorProvider::registerObserver");
    observerBuilders_.push_back(std::move(builder));
}

std::shared_ptr<ConversationCoordinator>
ConversationCoordinatorProvider::coordinator(const Conversation &conversation) {
    Platform::assertMainThread("ConversationCoordinatorProvider::coordinator");
    // An absent id yields an empty pointer, which here means that no coordinator has been made
    // yet.
    if (auto known = coordinators_.value(conversation.id))
        return known;
    auto made = std::make_shared<ConversationCoordinator>(conversation, repository_, dependencies_);
    trackStreamingState(made, conversation.id);
    startObservers(made);
    // Until this insert a lookup of the same id finds nothing, so a builder or start() must not
    // ask the provider for this conversation.
    coordinators_.insert(conversation.id, made);
    return made;
}

std::shared_ptr<ConversationCoordinator>
ConversationCoordinatorProvider::coordinator(const QString &conversationId) const {
    return coordinators_.value(conversationId);
}

void ConversationCoordinatorProvider::reset() {
    Platform::assertMainThread("ConversationCoordinatorProvider::reset");
    for (const auto &coordinator : std::as_const(coordinators_))
        coordinator->markAsDeleted();
    coordinators_.clear();
    for (const auto &observer : observers_)
        observer->stop();
    observers_.clear();
    // The subscriptions go before the set is emptied, so that no later state can put an id back.
    bag_.clear();
    // The retired coordinators' last states will never arrive: a reply cut off by the logout must
    // not keep the app counting itself as streaming.
    streamingConversations_.clear();
    isStreaming_.set(false);
}

void ConversationCoordinatorProvider::trackStreamingState(
    const std::shared_ptr<ConversationCoordinator> &coordinator, const QString &id) {
    // The id, not the coordinator: the coordinator's own publisher keeps this callback, and a strong
    // reference back would keep both alive after reset().
    bag_ += coordinator->statePublisher().subscribe(
        this, [this, id](const ConversationState &state) { setStreaming(id, state.isStreaming()); });
}

// A set rather than a counter, because awaiting and receiving both report true for one reply. With
// A and B streaming, A finishing leaves {B} and the flag stays true; B finishing clears it.
void ConversationCoordinatorProvider::setStreaming(const QString &id, bool streaming) {
    if (streaming)
        streamingConversations_.insert(id);
    else
        streamingConversations_.remove(id);
    isStreaming_.set(!streamingConversations_.isEmpty());
}

void ConversationCoordinatorProvider::startObservers(
    const std::shared_ptr<ConversationCoordinator> &coordinator) {
    // All observers are built before the first one starts. They stay in this local list meanwhile,
    // so a start() that obtains another conversation's coordinator appends to observers_ without
    // disturbing the loop.
    std::vector<std::unique_ptr<ConversationObserver>> made;
    made.reserve(observerBuilders_.size());
    for (const auto &builder : observerBuilders_)
        made.push_back(builder(coordinator));
    for (const auto &observer : made)
        observer->start();
    for (auto &observer : made)
        observers_.push_back(std::move(observer));
}

} // namespace Tarvik
