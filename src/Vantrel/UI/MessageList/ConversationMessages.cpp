#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Settings/SettingsManager.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"

#include <QPointer>

namespace Vantrel {

ConversationMessages::ConversationMessages(Parts parts, QObject *parent)
    : QObject(parent)
    , viewModel_(new MessagesViewModel(std::move(parts.viewModel), this))
    , composer_(new ComposerLogic({parts.haptics, parts.track, std::nullopt, parts.screenReader}, this))
    , strip_(new SuggestionStripModel({parts.haptics, parts.track}, this))
    , insetsInContent_(parts.insetsInContent && parts.insetsInContent()) {
    QPointer<MessagesViewModel> viewModel(viewModel_);
    slide_ = new NewChatSlideModel({parts.haptics, parts.track,
                                    [viewModel] {
                                        if (viewModel)
                                            viewModel->requestNewThread();
                                    },
                                    parts.markNewChatSlidePerformed},
                                   this);
    QPointer<ComposerLogic> composer(composer_);
    controller_ = new MessageListController({[viewModel](const Tarvik::Message &message) {
                                                 if (viewModel)
                                                     viewModel->continue_(message);
                                             },
                                             [viewModel] {
                                                 if (viewModel)
                                                     viewModel->stop();
                                             },
                                             [viewModel] {
                                                 if (viewModel)
                                                     viewModel->requestNewThread();
                                             },
                                             parts.hasPerformedNewChatSlide,
                                             [composer] { return composer && !composer->text().isEmpty(); },
                                             parts.drawPercent, parts.clock, parts.cursorEvents},
                                            this);
    QPointer<MessageListController> controller(controller_);
    host_ = new ComposerHost(composer_, strip_,
                             {[viewModel](const QString &text) {
                                  if (viewModel)
                                      viewModel->submit(text);
                              },
                              [viewModel] {
                                  if (viewModel)
                                      viewModel->requestNewThread();
                              },
                              parts.bannerVoiceUI, parts.voiceKillswitch, parts.makePanel, parts.keyboard,
                              [controller] {
                                  if (controller)
                                      controller->pinToEnd();
                              }},
                             this);

    // The view model's values into the controller and the host, the state before the messages.
    const auto state = [this] { controller_->setState(viewModel_->conversationState()); };
    const auto messages = [this] { controller_->setMessages(viewModel_->messages()); };
    connect(viewModel_, &MessagesViewModel::conversationStateChanged, this, state);
    connect(viewModel_, &MessagesViewModel::messagesChanged, this, messages);
    connect(viewModel_, &MessagesViewModel::isStreamingChanged, this,
            [this] { host_->setStreaming(viewModel_->isStreaming()); });
    connect(viewModel_, &MessagesViewModel::suggestionsChanged, this,
            [this] { host_->setSuggestions(viewModel_->suggestions()); });
    connect(controller_, &MessageListController::trailingItemChanged, this, [this] {
        host_->setHasTrailingItem(controller_->trailingItem() != MessageListController::TrailingItem::None);
    });
    state();
    messages();
    host_->setStreaming(viewModel_->isStreaming());
    host_->setSuggestions(viewModel_->suggestions());
}

ConversationMessages::~ConversationMessages() = default;

std::unique_ptr<ConversationMessages>
ConversationMessages::make(Platform::Container &container,
                           const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator,
                           std::optional<Platform::Publisher<Styleguide::KeyboardEvent>> keyboard) {
    const auto settings = container.resolve(Settings::settingsKey);
    const auto local = container.resolve(Flagpole::localFeatureFlagManagerKey);
    const auto remote = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
    Parts parts(MessagesViewModel::Services::resolve(container, coordinator));
    parts.haptics = container.resolve(Platform::Haptics::hapticEngineKey);
    parts.screenReader = container.resolve(screenReaderKey);
    parts.clock = parts.viewModel.clock;
    parts.cursorEvents = container.resolve(cursorEventsKey);
    parts.hasPerformedNewChatSlide = [settings] { return settings->hasPerformedSwipeNewThread(); };
    parts.markNewChatSlidePerformed = [settings] { settings->setHasPerformedSwipeNewThread(true); };
    parts.insetsInContent = [remote] {
        return remote->boolFor(Flagpole::RemoteFeatureFlagKey::disableMessageInsetIncrease);
    };
    parts.bannerVoiceUI = [local] { return local->boolFor(Flagpole::LocalFeatureFlagKey::bannerVeliskUI); };
    parts.voiceKillswitch = [remote] {
        return remote->boolFor(Flagpole::RemoteFeatureFlagKey::veliskKillswitch);
    };
    parts.keyboard = std::move(keyboard);
    return std::make_unique<ConversationMessages>(std::move(parts));
}

} // namespace Vantrel
