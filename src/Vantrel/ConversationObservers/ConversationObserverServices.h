#pragma once
// The services the per-conversation observers work with, and the order in which every coordinator
// gets them: background task, haptics, screen-reader announcements, screen kept awake.
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Session/BackgroundTaskSource.h"
#include "Platform/Session/ScreenReader.h"
#include "Platform/Session/ScreenSleepInhibitor.h"
#include "Tarvik/Conversation.h"
#include "Tarvik/ConversationCoordinatorProvider.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace Platform {
class Container;
}

namespace Vantrel {

struct ObservedConversation;

inline constexpr Platform::Key<Platform::Session::BackgroundTaskSource> backgroundTaskSourceKey{
    "backgroundTaskSource"};
inline constexpr Platform::Key<Platform::Session::ScreenSleepInhibitor> screenSleepInhibitorKey{
    "screenSleepInhibitor"};
inline constexpr Platform::Key<Platform::Session::ScreenReader> screenReaderKey{"screenReader"};

struct ConversationObserverServices {
    // The repository's refresh of a conversation (its answer is stored there, not used here).
    std::function<QCoro::Task<Tarvik::Conversation>(Tarvik::Conversation)> refresh;
    std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine;
    // The local switch typingHapticsLevel1, read when an observer starts.
    std::function<bool()> typingHapticsEnabled;
    std::shared_ptr<Platform::Session::BackgroundTaskSource> backgroundTasks;
    std::shared_ptr<Platform::Session::ScreenSleepInhibitor> screenSleep;
    std::shared_ptr<Platform::Session::ScreenReader> screenReader;

    // Over the registered conversation repository, haptic engine, local switches and the session
    // services above.
    static ConversationObserverServices resolve(Platform::Container &container);
};

using ObserverBuilder =
    std::function<std::unique_ptr<Tarvik::ConversationObserver>(const ObservedConversation &)>;

// The four, in the order each coordinator gets them.
std::vector<ObserverBuilder> conversationObserverBuilders(const ConversationObserverServices &services);

// Has provider attach the four to every coordinator it makes from now on.
void attachConversationObservers(Tarvik::ConversationCoordinatorProvider &provider,
                                 const ConversationObserverServices &services);

} // namespace Vantrel
