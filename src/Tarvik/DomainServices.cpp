/*
 * Registers the factories by which the container builds the domain services, each resolving what
 * it needs through the container's keys. The two app-wide services built on others resolve only
 * the backend client and the feedback observer, not a session service, which they would otherwise
 * hold on to after its user had logged out.
 */
#include "Tarvik/DomainServices.h"
#include "API/API.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/FileConversationCache.h"

namespace Tarvik {

using Platform::Container;
using Platform::Scope;

void registerDomainServices(Container &container) {
    container.registerFactory(moderationServiceKey, Scope::Singleton, [](Container &c) {
        return std::make_shared<ModerationService>(c.resolve(API::apiKey));
    });
    container.registerFactory(feedbackStateObserverKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<FeedbackStateObserver>(); });
    container.registerFactory(feedbackServiceKey, Scope::Singleton, [](Container &c) {
        // The observer comes from its own singleton key, so the thank-you is triggered on the same
        // instance that others resolve there.
        return std::make_shared<FeedbackService>(c.resolve(feedbackStateObserverKey), c.resolve(API::apiKey));
    });
    // The device id is the one the app shell gave the backend client.
    container.registerFactory(userProviderKey, Scope::Session, [](Container &c) {
        const auto api = c.resolve(API::apiKey);
        return std::make_shared<UserProvider>(api, api->deviceId());
    });
    container.registerFactory(modelsProviderKey, Scope::Session, [](Container &c) {
        return std::make_shared<ModelsProvider>(c.resolve(API::apiKey));
    });
    container.registerFactory(pluginManagerKey, Scope::Session, [](Container &c) {
        return std::make_shared<PluginManager>(c.resolve(API::apiKey), c.resolve(modelsProviderKey),
                                               PluginManager::openUserDefaults());
    });
    container.registerFactory(pluginServiceKey, Scope::Session, [](Container &c) {
        // Resolves the manager by its key instead of making a second one, so within a session both
        // keys lead to the same object.
        return std::shared_ptr<PluginService>(c.resolve(pluginManagerKey));
    });
    // The files live in one folder for whoever signs in; the previous user's repository is shut
    // down with its scope and reset by the logout handling.
    container.registerFactory(conversationRepositoryKey, Scope::Session, [](Container &c) {
        // Both lambdas below capture these and ask them at each call, so a history setting or
        // pruning flag that changes after the repository is built still takes effect.
        const auto settings = c.resolve(Settings::settingsKey);
        const auto flags = c.resolve(Flagpole::remoteFeatureFlagManagerKey);
        return Platform::makeService<ConversationRepository>(
            std::make_shared<ConversationService>(c.resolve(API::apiKey)),
            std::make_shared<FileConversationCache>(), [settings] { return settings->historyEnabled(); },
            settings->changePublisher(),
            [flags] { return flags->boolFor(Flagpole::RemoteFeatureFlagKey::disableConversationPruning); });
    });
}

} // namespace Tarvik
