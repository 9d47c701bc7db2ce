#include "Tarvik/DomainServices.h"
#include "Auth/SharedDeviceConfig.h"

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
        return std::make_shared<FeedbackService>(c.resolve(feedbackStateObserverKey), c.resolve(API::apiKey));
    });
    container.registerFactory(userProviderKey, Scope::Session, [](Container &c) {
        return std::make_shared<UserProvider>(c.resolve(API::apiKey),
                                              Auth::SharedDeviceConfig::shared().deviceId());
    });
    container.registerFactory(modelsProviderKey, Scope::Session, [](Container &c) {
        return std::make_shared<ModelsProvider>(c.resolve(API::apiKey));
    });
    container.registerFactory(pluginManagerKey, Scope::Session, [](Container &c) {
        return std::make_shared<PluginManager>(c.resolve(API::apiKey), c.resolve(modelsProviderKey),
                                               PluginManager::openUserDefaults());
    });
}

} // namespace Tarvik
