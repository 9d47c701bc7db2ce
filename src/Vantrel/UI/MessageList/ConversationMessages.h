#pragma once
// Everything one conversation's messages view works with, made together and wired: the view model,
// the list's controller, the composer with its new-chat slide and suggestions strip, and the host
// between them. The controller follows the view model (its state before its messages); the composer
// sends and continues through the view model's gate; Stop stops the conversation's reply. One per
// conversation on screen. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Session/ScreenReader.h"
#include "Styleguide/Keyboard.h"
#include "Vantrel/UI/MessageInput/ComposerLogic.h"
#include "Vantrel/UI/MessageInput/NewChatSlideModel.h"
#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"
#include "Vantrel/UI/MessageList/ComposerHost.h"
#include "Vantrel/UI/MessageList/CursorEvents.h"
#include "Vantrel/UI/MessageList/MessageListController.h"
#include "Vantrel/UI/MessageList/MessagesViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Tarvik {
class ConversationCoordinator;
}

namespace Vantrel {

class ConversationMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for the conversation on screen")
    Q_PROPERTY(Vantrel::MessagesViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(Vantrel::MessageListController *controller READ controller CONSTANT)
    Q_PROPERTY(Vantrel::ComposerHost *host READ host CONSTANT)
    Q_PROPERTY(Vantrel::ComposerLogic *composer READ composer CONSTANT)
    Q_PROPERTY(Vantrel::NewChatSlideModel *slide READ slide CONSTANT)
    // The top padding lives in the list's content instead of its top margin (a remote flag).
    Q_PROPERTY(bool insetsInContent READ insetsInContent CONSTANT)

public:
    struct Dependencies {
        MessagesViewModel::Dependencies viewModel;
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        // The composer follows its starts and stops.
        std::shared_ptr<Platform::Session::ScreenReader> screenReader;
        std::shared_ptr<Platform::Clock> clock;
        std::shared_ptr<CursorEvents> cursorEvents;
        // The preference of the new-chat slide.
        std::function<bool()> hasPerformedNewChatSlide;
        std::function<void()> markNewChatSlidePerformed;
        std::function<bool()> insetsInContent;
        std::function<bool()> bannerVoiceUI;
        std::function<bool()> voiceKillswitch;
        // Empty while no voice input is installed.
        VoicePanelFactory makePanel;
        // The keyboard's will-show and will-hide events, which the composer rides on.
        std::optional<Platform::Publisher<Styleguide::KeyboardEvent>> keyboard;
        // The writing direction of the chosen keyboard, which the composer's layout follows.
        std::optional<Platform::Publisher<KeyboardState>> keyboardState;
        // Empty: the hint's draw comes from the system's random source.
        std::function<int()> drawPercent;
        Tracker track;

        // The container's services.
        static Dependencies resolve(Platform::Container &container);
    };

    // The objects of one conversation's view.
    ConversationMessages(Dependencies dependencies, MessagesConversation conversation,
                         QObject *parent = nullptr);
    ~ConversationMessages() override;

    MessagesViewModel *viewModel() const { return viewModel_; }
    MessageListController *controller() const { return controller_; }
    ComposerHost *host() const { return host_; }
    ComposerLogic *composer() const { return composer_; }
    NewChatSlideModel *slide() const { return slide_; }
    bool insetsInContent() const { return insetsInContent_; }

private:
    MessagesViewModel *viewModel_;
    ComposerLogic *composer_;
    SuggestionStripModel *strip_;
    NewChatSlideModel *slide_;
    MessageListController *controller_;
    ComposerHost *host_;
    bool insetsInContent_;
};

} // namespace Vantrel
