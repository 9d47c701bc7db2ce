#pragma once
// Hands out one coordinator per conversation for the life of a login, tells whether any of them is
// waiting for or receiving a reply, and attaches the app's per-conversation observers to every
// coordinator it makes. Coordinators are never dropped one by one: the map only grows until reset(),
// which the app calls at logout. Main thread.
#include "Platform/Reactive/Published.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/ConversationObserver.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace Tarvik {

class ConversationCoordinatorProvider : public QObject {
public:
    using ObserverBuilder = std::function<std::unique_ptr<ConversationObserver>(
        const std::shared_ptr<ConversationCoordinator> &)>;

    ConversationCoordinatorProvider(std::shared_ptr<ConversationRepository> repository,
                                    ConversationCoordinator::Dependencies dependencies);

    // Whether any coordinator is awaiting or receiving a reply. It trails the coordinators' own state
    // by one delivery.
    bool isStreaming() const { return isStreaming_.get(); }
    // The current value first, then every change (repeats dropped).
    Platform::Publisher<bool> isStreamingPublisher() const {
        return isStreaming_.publisher().removeDuplicates();
    }

    // Only coordinators made after this call get an observer from builder.
    void registerObserver(ObserverBuilder builder);

    // The coordinator for the conversation's device id, made on first use; a later call with a newer
    // value of the same conversation returns it unchanged (the coordinator follows the repository).
    std::shared_ptr<ConversationCoordinator> coordinator(const Conversation &conversation);
    // The coordinator made for this device id, if any; never makes one.
    std::shared_ptr<ConversationCoordinator> coordinator(const QString &conversationId) const;

    // At logout: stops every coordinator's work and storing, forgets the coordinators, stops the
    // observers and counts nothing as streaming any more. Registered builders stay.
    void reset();
    // The session scope's reset at sign-out: reset().
    void shutdown() { reset(); }

private:
    void trackStreamingState(const std::shared_ptr<ConversationCoordinator> &coordinator, const QString &id);
    void startObservers(const std::shared_ptr<ConversationCoordinator> &coordinator);
    void setStreaming(const QString &id, bool streaming);

    std::shared_ptr<ConversationRepository> repository_;
    ConversationCoordinator::Dependencies dependencies_;
    QHash<QString, std::shared_ptr<ConversationCoordinator>> coordinators_;
    Platform::Published<bool> isStreaming_{false};
    Platform::SubscriptionBag bag_;
    // Those of every coordinator, in the order they were made.
    std::vector<std::unique_ptr<ConversationObserver>> observers_;
    std::vector<ObserverBuilder> observerBuilders_;
    QSet<QString> streamingConversations_;
};

} // namespace Tarvik
