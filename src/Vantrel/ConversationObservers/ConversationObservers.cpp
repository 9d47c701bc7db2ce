/*
 * Gathers the registered services from the container and turns them into observers for each
 * coordinator. resolve() fills the service struct, conversationObserverBuilders() captures it in
 * one factory per observer, and attachConversationObservers() registers those factories with the
 * provider. Registration builds no observer: a factory does so when it is called with a
 * coordinator, which it sees through ObservedConversation::of().
 */
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Container/Container.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/ConversationObservers/AnnouncementConversationObserver.h"
#include "Vantrel/ConversationObservers/BackgroundTaskConversationObserver.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/ConversationObservers/HapticConversationObserver.h"
#include "Vantrel/ConversationObservers/IdleStateConversationObserver.h"

namespace Vantrel {

ConversationObserverServices ConversationObserverServices::resolve(Platform::Container &container) {
    const auto repository = container.resolve(Tarvik::conversationRepositoryKey);
    // Captured below and asked at each call, so a switch changed after resolve() counts for the
    // next observer started.
    const auto flags = container.resolve(Flagpole::localFeatureFlagManagerKey);
    // Filled by position, so the order here must follow the order in which the struct declares its
    // fields.
    return {
        [repository](Tarvik::Conversation conversation) {
            return repository->refresh(std::move(conversation));
        },
        container.resolve(Platform::Haptics::hapticEngineKey),
        [flags] { return flags->boolFor(Flagpole::LocalFeatureFlagKey::typingHapticsLevel1); },
        container.resolve(backgroundTaskSourceKey),
        container.resolve(screenSleepInhibitorKey),
        container.resolve(screenReaderKey),
    };
}

std::vector<ObserverBuilder> conversationObserverBuilders(const ConversationObserverServices &services) {
    // Each lambda copies the struct, since it outlives the caller's reference. The copies share
    // the services behind the pointers, so observers of different conversations use the same
    // engine, inhibitor and reader.
    return {
        [services](
            const ObservedConversation &conversation) -> std::unique_ptr<Tarvik::ConversationObserver> {
            return std::make_unique<BackgroundTaskConversationObserver>(
                conversation, services.backgroundTasks, services.refresh);
        },
        [services](
            const ObservedConversation &conversation) -> std::unique_ptr<Tarvik::ConversationObserver> {
            return std::make_unique<HapticConversationObserver>(conversation, services.hapticEngine,
                                                                services.typingHapticsEnabled);
        },
        [services](
            const ObservedConversation &conversation) -> std::unique_ptr<Tarvik::ConversationObserver> {
            return std::make_unique<AnnouncementConversationObserver>(conversation, services.screenReader);
        },
        [services](
            const ObservedConversation &conversation) -> std::unique_ptr<Tarvik::ConversationObserver> {
            return std::make_unique<IdleStateConversationObserver>(conversation, services.screenSleep);
        },
    };
}

void attachConversationObservers(Tarvik::ConversationCoordinatorProvider &provider,
                                 const ConversationObserverServices &services) {
    for (auto &builder : conversationObserverBuilders(services)) {
        // The builder is moved out of the temporary vector, which lives until the loop ends; the
        // registered lambda then owns it.
        provider.registerObserver([builder = std::move(builder)](const auto &coordinator) {
            return builder(ObservedConversation::of(coordinator));
        });
    }
}

} // namespace Vantrel
