#include "Vantrel/UI/Main/LoggedInScreens.h"

#include "Tarvik/DomainServices.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

namespace Vantrel {

namespace {

ConversationRootViewModel *makeConversationRoot(Platform::Container &container,
                                                std::shared_ptr<Platform::Clock> clock, QObject *parent) {
    auto dependencies = ConversationRootViewModel::Dependencies::resolve(container);
    dependencies.clock = std::move(clock);
    dependencies.makeMessagesViewModel =
        [&container](const ConversationViewModel::CoordinatorPtr &coordinator) {
            return ConversationMessages::make(container, coordinator).release();
        };
    dependencies.makeShareViewModel = [users = container.resolve(Tarvik::userProviderKey)](
                                          const ConversationViewModel::CoordinatorPtr &coordinator,
                                          const QString &messageId) {
        return ShareMessageViewModel::make(*coordinator, *users, messageId).release();
    };
    return new ConversationRootViewModel(std::move(dependencies), parent);
}

} // namespace

PageHostViewModel *makePageHost(Platform::Container &container, std::shared_ptr<Platform::Clock> clock,
                                QObject *parent) {
    PageHostViewModel::Dependencies host;
    host.auth = container.resolve(Auth::authKey);
    host.repository = container.resolve(Tarvik::conversationRepositoryKey);
    host.modelsProvider = container.resolve(Tarvik::modelsProviderKey);
    host.userProvider = container.resolve(Tarvik::userProviderKey);
    host.settings = container.resolve(Settings::settingsKey);
    host.clock = clock;
    host.makeConversationRootViewModel = [&container, clock](QObject *parent) {
        return makeConversationRoot(container, clock, parent);
    };
    return new PageHostViewModel(std::move(host), parent);
}

} // namespace Vantrel
