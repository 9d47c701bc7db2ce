#pragma once
// Which conversation the main screen shows: the current coordinator and whether its conversation is
// still new (no remote id, no messages). Everything that changes the conversation on screen assigns
// the current coordinator here; everything that shows it follows the two publishers. One per login
// (session scope), so the next login starts with a fresh, empty conversation. Main thread.
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinatorProvider.h"

#include <memory>

namespace Vantrel {

class ConversationContext {
public:
    using CoordinatorPtr = std::shared_ptr<Tarvik::ConversationCoordinator>;

    // Starts with the coordinator of a new conversation with the default configuration.
    explicit ConversationContext(std::shared_ptr<Tarvik::ConversationCoordinatorProvider> provider);

    CoordinatorPtr currentCoordinator() const { return current_.get(); }
    // The current coordinator first, then every assignment (also of the same one).
    Platform::Publisher<CoordinatorPtr> currentCoordinatorPublisher() const { return current_.publisher(); }
    // Another coordinator gets its isNewThread at once and is followed from then on; assigning the
    // current one again only publishes it again.
    void setCurrentCoordinator(CoordinatorPtr coordinator);

    bool isNewThread() const { return isNewThread_.get(); }
    // The current value first, then one value per message list of the current coordinator, repeats
    // included.
    Platform::Publisher<bool> isNewThreadPublisher() const { return isNewThread_.publisher(); }

    // At sign-out: stops following the coordinator.
    void shutdown() { coordinatorMessages_.cancel(); }

private:
    void bindCurrentCoordinator();

    Platform::Published<bool> isNewThread_{true};
    Platform::Published<CoordinatorPtr> current_;
    Platform::Subscription coordinatorMessages_;
    // Deliveries check it, so none reaches a context that is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

inline constexpr Platform::Key<ConversationContext> conversationContextKey{"conversationContext"};

} // namespace Vantrel
