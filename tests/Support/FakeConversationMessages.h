#pragma once
// What one conversation's messages view is made with over any conversation (a fake's or a real
// coordinator's), for the tests, scenes and benchmarks of the message list: no other conversation
// streams, nobody is signed in, refreshes and ratings do nothing, a manual clock, a haptic engine that
// plays nothing, a pasteboard that records, analytics that go nowhere, the new-chat slide already
// learnt, the voice switches off and no voice panel. The caller changes what its case needs before
// making the view's objects. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Reactive/Published.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"

#include <memory>
#include <optional>

namespace TestSupport {

struct FakeConversationMessages {
    Platform::Published<bool> anyStreaming{false};
    Platform::Published<std::optional<Tarvik::User>> user{std::nullopt};
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    int newThreads = 0;

    // Valid while this object lives.
    Vantrel::ConversationMessages::Dependencies dependencies() {
        const auto ignore = [](const Analytics::AnalyticsEvent &,
                               const std::optional<Analytics::AnalyticsProperties> &) {};
        return {
            .viewModel =
                {
                    .isStreaming = [this] { return anyStreaming.get(); },
                    .isStreamingPublisher = anyStreaming.publisher(),
                    .currentUser = [this] { return user.get(); },
                    .currentUserPublisher = user.publisher(),
                    .refresh = [](Tarvik::Conversation c) -> QCoro::Task<Tarvik::Conversation> {
                        co_return c;
                    },
                    .cancelRefresh = [](Tarvik::Conversation) {},
                    .thumbsUp = [](Tarvik::Conversation, Tarvik::Message) -> QCoro::Task<void> { co_return; },
                    .thumbsDown = [](Tarvik::Conversation, Tarvik::Message) -> QCoro::Task<void> {
                        co_return;
                    },
                    .requestNewThread = [this] { ++newThreads; },
                    .shareAsImageEnabled = [] { return true; },
                    .clock = clock,
                    .pasteboard = std::make_shared<Platform::RecordingPasteboard>(),
                    .track = ignore,
                    .logger = {},
                },
            .haptics = std::make_shared<Platform::Haptics::SilentHapticEngine>(),
            .screenReader = {},
            .clock = clock,
            .cursorEvents = std::make_shared<Vantrel::CursorEvents>(),
            .hasPerformedNewChatSlide = [] { return true; },
            .markNewChatSlidePerformed = [] {},
            .insetsInContent = {},
            .bannerVoiceUI = [] { return false; },
            .voiceKillswitch = [] { return false; },
            .makePanel = {},
            .keyboard = std::nullopt,
            .keyboardState = std::nullopt,
            .drawPercent = {},
            .track = ignore,
        };
    }
};

} // namespace TestSupport
