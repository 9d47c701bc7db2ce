#pragma once
// The container's domain services around a conversation, over the container's backend client:
// moderation of a message and the rating of a reply with its thank-you, one shared instance each for
// the whole app; the current user, the account's models, the plug-ins and the conversations, one
// instance each per signed-in user (the session scope, shut down and made anew after logout).
#include "Platform/Container/Container.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/FeedbackService.h"
#include "Tarvik/FeedbackStateObserver.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/ModerationService.h"
#include "Tarvik/PluginManager.h"
#include "Tarvik/UserProvider.h"

namespace Tarvik {

inline constexpr Platform::Key<ModerationService> moderationServiceKey{"moderationService"};
inline constexpr Platform::Key<FeedbackStateObserver> feedbackStateObserverKey{"feedbackStateObserver"};
inline constexpr Platform::Key<FeedbackService> feedbackServiceKey{"feedbackService"};
inline constexpr Platform::Key<UserProviderType> userProviderKey{"userProvider"};
inline constexpr Platform::Key<ModelsProvider> modelsProviderKey{"modelsProvider"};
inline constexpr Platform::Key<PluginManager> pluginManagerKey{"pluginManager"};
// The same manager, as the plug-in screens take it.
inline constexpr Platform::Key<PluginService> pluginServiceKey{"pluginService"};
inline constexpr Platform::Key<ConversationRepository> conversationRepositoryKey{"conversationRepository"};

void registerDomainServices(Platform::Container &container);

} // namespace Tarvik
