/*
 * Builds the objects behind one conversation's message view and joins them with callbacks and
 * signals. The view model is made first, because the callbacks of the slide, the controller and
 * the host lead back to it, and the host last, because it takes the composer, the strip and a way
 * to the controller. Afterwards changes flow from the view model through connections to the
 * controller and the host, and one first push hands both the values that exist already.
 */
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Settings/SettingsManager.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/Observers/KeyboardStateObserver.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Voice/VeliskViewModel.h"

#include <QPointer>

namespace Vantrel {

// Only the view model's dependencies and the conversation are moved from; the other fields are
// copied, since several parts share them. Each part has this object as its parent and is deleted
// with it. The inset flag is asked once, an empty function counting as false, so a later change of
// the flag does not reach this conversation.
ConversationMessages::ConversationMessages(Dependencies dependencies, MessagesConversation conversation,
                                           QObject *parent)
    : QObject(parent)
    , viewModel_(new MessagesViewModel(std::move(dependencies.viewModel), std::move(conversation), this))
    , composer_(new ComposerLogic(
          {dependencies.haptics, dependencies.track, dependencies.keyboardState, dependencies.screenReader},
          this))
    , strip_(new SuggestionStripModel({dependencies.haptics, dependencies.track}, this))
    , insetsInContent_(dependencies.insetsInContent && dependencies.insetsInContent()) {
    // The callbacks hold guarded pointers because QObject deletes the parts one after another: a
    // part that calls back during that time finds null and does nothing.
    QPointer<MessagesViewModel> viewModel(viewModel_);
    slide_ = new NewChatSlideModel({dependencies.haptics, dependencies.track,
                                    [viewModel] {
                                        if (viewModel)
                                            viewModel->requestNewThread();
                                    },
                                    dependencies.markNewChatSlidePerformed},
                                   this);
    // A composer that is already gone counts as one without text.
    QPointer<ComposerLogic> composer(composer_);
    controller_ =
        new MessageListController({[viewModel](const Tarvik::Message &message) {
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
                                   dependencies.hasPerformedNewChatSlide,
                                   [composer] { return composer && !composer->text().isEmpty(); },
                                   dependencies.drawPercent, dependencies.clock, dependencies.cursorEvents},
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
                              dependencies.bannerVoiceUI, dependencies.voiceKillswitch,
                              dependencies.makePanel, dependencies.keyboard,
                              [controller] {
                                  if (controller)
                                      controller->pinToEnd();
                              }},
                             this);

    // The view model's values into the controller and the host, the state before the messages.
    const auto state = [this] { controller_->setState(viewModel_->conversationState()); };
    // The controller picks the scroll lock for new messages from the state it holds. If the
    // messages came first, a list that has begun to await a reply would be locked by the old state
    // and not to the top of its last item.
    const auto messages = [this] { controller_->setMessages(viewModel_->messages()); };
    connect(viewModel_, &MessagesViewModel::conversationStateChanged, this, state);
    connect(viewModel_, &MessagesViewModel::messagesChanged, this, messages);
    connect(viewModel_, &MessagesViewModel::isStreamingChanged, this,
            [this] { host_->setStreaming(viewModel_->isStreaming()); });
    connect(viewModel_, &MessagesViewModel::suggestionsChanged, this,
            [this] { host_->setSuggestions(viewModel_->suggestions()); });
    // Connected before the first push, whose messages may bring a Continue or Stop button at once;
    // the host would miss that signal otherwise.
    connect(controller_, &MessageListController::trailingItemChanged, this, [this] {
        host_->setHasTrailingItem(controller_->trailingItem() != MessageListController::TrailingItem::None);
    });
    // Signals tell only of changes, so the present values are pushed by hand. A ready state
    // arrives here while the controller still has no messages, so opening an existing conversation
    // draws no new-chat hint.
    state();
    messages();
    host_->setStreaming(viewModel_->isStreaming());
    host_->setSuggestions(viewModel_->suggestions());
}

ConversationMessages::~ConversationMessages() = default;

// The functions built here ask the settings and flag managers at each call, so they give the value
// of that moment. The slide gets the setter of the same preference that the controller reads
// before it hints. The initialisers have to follow the order of the struct's fields, as C++
// requires.
ConversationMessages::Dependencies
ConversationMessages::Dependencies::resolve(Platform::Container &container) {
    const auto settings = container.resolve(Settings::settingsKey);
    const auto local = container.resolve(Flagpole::localFeatureFlagManagerKey);
    const auto remote = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
    return {
        .viewModel = MessagesViewModel::Dependencies::resolve(container),
        .haptics = container.resolve(Platform::Haptics::hapticEngineKey),
        .screenReader = container.resolve(screenReaderKey),
        .clock = container.resolve(clockKey),
        .cursorEvents = container.resolve(cursorEventsKey),
        .hasPerformedNewChatSlide = [settings] { return settings->hasPerformedSwipeNewThread(); },
        .markNewChatSlidePerformed = [settings] { settings->setHasPerformedSwipeNewThread(true); },
        .insetsInContent =
            [remote] { return remote->boolFor(Flagpole::RemoteFeatureFlagKey::disableMessageInsetIncrease); },
        .bannerVoiceUI = [local] { return local->boolFor(Flagpole::LocalFeatureFlagKey::bannerVeliskUI); },
        .voiceKillswitch =
            [remote] { return remote->boolFor(Flagpole::RemoteFeatureFlagKey::veliskKillswitch); },
        // Resolved when the user asks for voice input: the engine and its recorder are made then.
        // The panel's height comes from where the view shows it. A call after the container has gone
        // fails with ContainerError.
        .makePanel = [weak = container.weak()](bool errorOnly, double) -> std::unique_ptr<VoicePanel> {
            return std::make_unique<VeliskViewModel>(VeliskViewModel::Dependencies::resolve(weak.container()),
                                                     errorOnly);
        },
        .keyboard = container.resolve(keyboardSourceKey)->events(),
        .keyboardState = container.resolve(keyboardStateObserverKey)->state().publisher(),
        .drawPercent = {},
        .track = *container.resolve(trackerKey),
    };
}

} // namespace Vantrel
