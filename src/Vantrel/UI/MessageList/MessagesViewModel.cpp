/*
 * Turns one conversation's coordinator into what the message list shows and runs the user's
 * requests against it. Values arrive through publishers, are kept as members and, where rows
 * depend on them, passed to the list model. Submit, reroll and continue are refused while a reply
 * streams, record themselves in lastAction_ and run as spawned tasks. A retry either rerolls the
 * cut reply or refreshes the conversation and replays lastAction_, while heldMessages_ keeps the
 * shown list still. Menu choices come in by message id and end in the same methods.
 */
#include "Vantrel/UI/MessageList/MessagesViewModel.h"

#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Container/Container.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/FeedbackService.h"
#include "Tarvik/UserProvider.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include <QPointer>

namespace Vantrel {

using Analytics::ThreadEvent;
using Tarvik::ConversationState;
using Tarvik::Message;
using Tarvik::MessageList;

namespace {

// The pause of a retry before the replay and before the shown list follows the coordinator again.
constexpr std::chrono::milliseconds retryPause{200};

// A reply that failed (a cut stream, an error event, a refused request) shows as ended where it
// stopped: the coordinator keeps its list as the stream left it, but neither the typing dot (an awaited
// reply's whole row) nor Stop, which follow an incomplete last message, may stay beside the error.
MessageList endedWhereItStopped(const MessageList &messages) {
    if (messages.isEmpty())
        return messages;
    // A null last entry is dropped: a prompt followed by null becomes the prompt alone, and a list
    // of one null entry becomes empty.
    if (messages.last().isNull()) {
        QList<Tarvik::Message> earlier = messages.toList();
        earlier.removeLast();
        return MessageList(std::move(earlier));
    }
    if (messages.last().isComplete)
        return messages;
    // Only a copy is marked complete, so that the coordinator's list still tells regenerate that
    // the reply was cut.
    Tarvik::Message ended = messages.last();
    ended.isComplete = true;
    return messages.withLast(std::move(ended));
}

// A cancelled sleep counts as a finished one, so that the caller goes on to its next step. The
// clock comes by value because this coroutine can outlive the view model.
QCoro::Task<void> sleepIgnoringCancel(std::shared_ptr<Platform::Clock> clock) {
    try {
        QCoro::Task<void> sleeping = clock->sleep(retryPause);
        co_await std::move(sleeping);
    } catch (const Platform::CancelledError &) {
    }
}

// The request tasks hold what they use (the coordinator through conversation, the repository through
// cancelRefresh), so that they end also when the view model goes first.
QCoro::Task<void> submitTask(MessagesConversation conversation,
                             std::function<void(Tarvik::Conversation)> cancelRefresh, QString text) {
    cancelRefresh(conversation.observed.conversation());
    QCoro::Task<void> submitting = conversation.submit(std::move(text));
    co_await std::move(submitting);
}

QCoro::Task<void> rerollTask(MessagesConversation conversation,
                             std::function<void(Tarvik::Conversation)> cancelRefresh, Message message) {
    cancelRefresh(conversation.observed.conversation());
    QCoro::Task<void> rerolling = conversation.reroll(std::move(message));
    co_await std::move(rerolling);
}

using Rating = std::function<QCoro::Task<void>(Tarvik::Conversation, Message)>;

// Works from copies alone, so it does not need the view model. Cancellation passes silently;
// another failure is logged under the given text and goes no further.
QCoro::Task<void> rateTask(Rating send, Tarvik::Conversation conversation, Message message, Logging::Log log,
                           QString failure) {
    try {
        QCoro::Task<void> sending = send(std::move(conversation), std::move(message));
        co_await std::move(sending);
    } catch (const Platform::CancelledError &) {
    } catch (...) {
        log.error(failure, std::current_exception());
    }
}

QString stateName(ConversationState::Kind kind) {
    switch (kind) {
    case ConversationState::Kind::ready:
        return QStringLiteral("ready");
    case ConversationState::Kind::awaitingResponse:
        return QStringLiteral("awaitingResponse");
    case ConversationState::Kind::receivingResponse:
        return QStringLiteral("receivingResponse");
    case ConversationState::Kind::erroredOut:
        return QStringLiteral("erroredOut");
    }
    return {};
}

} // namespace

// Each closure captures its service by value, so that a function copied into a request task does
// not depend on the view model. The empty logger makes the constructor fall back to the main log.
MessagesViewModel::Dependencies MessagesViewModel::Dependencies::resolve(Platform::Container &container) {
    auto provider = container.resolve(conversationCoordinatorProviderKey);
    auto repository = container.resolve(Tarvik::conversationRepositoryKey);
    auto feedback = container.resolve(Tarvik::feedbackServiceKey);
    auto users = container.resolve(Tarvik::userProviderKey);
    auto session = container.resolve(appSessionKey);
    auto flags = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
    return {
        .isStreaming = [provider] { return provider->isStreaming(); },
        .isStreamingPublisher = provider->isStreamingPublisher(),
        .currentUser = [users] { return users->currentUser(); },
        .currentUserPublisher = users->currentUserPublisher(),
        .refresh =
            [repository](Tarvik::Conversation conversation) {
                return repository->refresh(std::move(conversation));
            },
        .cancelRefresh =
            [repository](Tarvik::Conversation conversation) { repository->cancelRefresh(conversation); },
        .thumbsUp =
            [feedback](Tarvik::Conversation conversation, Message message) {
                return feedback->thumbsUp(std::move(conversation), std::move(message));
            },
        .thumbsDown =
            [feedback](Tarvik::Conversation conversation, Message message) {
                return feedback->thumbsDown(std::move(conversation), std::move(message));
            },
        .requestNewThread = [session] { session->setWantsNewThread(); },
        .shareAsImageEnabled =
            [flags] { return flags->boolFor(Flagpole::RemoteFeatureFlagKey::enableShareAsImage); },
        .clock = container.resolve(clockKey),
        .pasteboard = container.resolve(pasteboardKey),
        .track = *container.resolve(trackerKey),
        .logger = {},
    };
}

// The initializers read dependencies_, not the parameter that was moved into it, so dependencies_
// must be declared before the members they fill.
MessagesViewModel::MessagesViewModel(Dependencies dependencies, MessagesConversation conversation,
                                     QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , conversation_(std::move(conversation))
    , log_(dependencies_.logger ? Logging::Log(dependencies_.logger) : Logging::Log::main())
    , listModel_(new MessageListModel(dependencies_.logger, this))
    , isShareEnabled_(dependencies_.shareAsImageEnabled()) {
    // The present values at once, so that the first frame shows them; then every change.
    coordinatorMessages_ = conversation_.observed.messages();
    // setState shows the messages itself, so coordinatorMessages_ must be filled first. It returns
    // early when the state equals the one state_ starts with, which is why showMessages is called
    // again below.
    setState(conversation_.observed.state());
    setStreaming(dependencies_.isStreaming());
    suggestions_ = conversation_.suggestions();
    currentUser_ = dependencies_.currentUser();
    listModel_->setCurrentUser(currentUser_);
    showMessages();

    // Subscribing comes after the present values are stored: a publisher that repeats its current
    // value on subscription then raises no second signal.
    bag_ += conversation_.observed.messagesPublisher.subscribe(this, [this](const MessageList &messages) {
        coordinatorMessages_ = messages;
        showMessages();
    });
    bag_ += conversation_.observed.statePublisher.subscribe(
        this, [this](const ConversationState &state) { setState(state); });
    bag_ += dependencies_.isStreamingPublisher.subscribe(
        this, [this](const bool &streaming) { setStreaming(streaming); });
    bag_ +=
        dependencies_.currentUserPublisher.subscribe(this, [this](const std::optional<Tarvik::User> &user) {
            if (user == currentUser_)
                return;
            currentUser_ = user;
            listModel_->setCurrentUser(user);
            emit currentUserChanged();
        });
    bag_ += conversation_.suggestionsPublisher.subscribe(
        this, [this](const QStringList &suggestions) { setSuggestions(suggestions); });
}

MessagesViewModel::~MessagesViewModel() = default;

QString MessagesViewModel::conversationStateName() const {
    return stateName(state_.kind());
}

// While a retry holds a list, coordinator updates are stored in coordinatorMessages_ but do not
// show. The errored-out ending applies to a held list too, and an unchanged result neither touches
// the model nor signals.
void MessagesViewModel::showMessages() {
    MessageList shown = heldMessages_ ? *heldMessages_ : coordinatorMessages_;
    if (state_.kind() == ConversationState::Kind::erroredOut)
        shown = endedWhereItStopped(shown);
    if (shown == listModel_->messages())
        return;
    listModel_->setMessages(shown);
    emit messagesChanged();
}

// The model gets the error and the streaming flag before the signal, so that listeners find it up
// to date. showMessages is needed even when no message changed: entering or leaving erroredOut
// changes how the same list ends.
void MessagesViewModel::setState(const ConversationState &state) {
    if (state == state_)
        return;
    state_ = state;
    listModel_->setError(state.kind() == ConversationState::Kind::erroredOut ? state.error() : std::nullopt);
    listModel_->setConversationStreaming(state.isStreaming());
    showMessages();
    emit conversationStateChanged();
}

void MessagesViewModel::setStreaming(bool streaming) {
    // The model is told before the comparison, so the constructor's call reaches it even when the
    // flag equals the value isStreaming_ starts with.
    listModel_->setAnyReplyStreaming(streaming);
    if (streaming == isStreaming_)
        return;
    isStreaming_ = streaming;
    emit isStreamingChanged();
}

void MessagesViewModel::setSuggestions(const QStringList &suggestions) {
    if (suggestions == suggestions_)
        return;
    suggestions_ = suggestions;
    emit suggestionsChanged();
}

void MessagesViewModel::setRetrying(bool retrying) {
    if (retrying == isRetrying_)
        return;
    isRetrying_ = retrying;
    listModel_->setRetrying(retrying);
    emit isRetryingChanged();
}

bool MessagesViewModel::isSendBlocked() const {
    // The provider's flag follows each coordinator's state one delivery later; this conversation's
    // own state closes that turn, in which a second tap would otherwise pass.
    return dependencies_.isStreaming() || conversation_.observed.state().isStreaming();
}

// True means refused: the caller must return before it records the action or starts a task.
bool MessagesViewModel::refuseWhileStreaming(const char *request) const {
    if (!isSendBlocked())
        return false;
    log_.warn(QStringLiteral("Refused %1 while a reply streams").arg(QLatin1String(request)));
    return true;
}

void MessagesViewModel::track(ThreadEvent event, std::optional<Analytics::AnalyticsProperties> properties) {
    dependencies_.track(Analytics::AnalyticsEvent::thread(event), properties);
}

// The result tells whether the request was started, not whether it succeeded. The action is
// recorded before the task is spawned, so that a retry after a failure has the text to send again.
bool MessagesViewModel::submit(const QString &text) {
    if (refuseWhileStreaming("submit"))
        return false;
    lastAction_ = SubmitAction{text};
    setSuggestions({});
    Platform::spawn(submitTask(conversation_, dependencies_.cancelRefresh, text));
    return true;
}

bool MessagesViewModel::reroll(const Message &message) {
    if (refuseWhileStreaming("regenerate response"))
        return false;
    // The whole message is kept, not just its id, so that a replay can pass it on even when the
    // refreshed list lacks it.
    lastAction_ = RerollAction{message};
    setSuggestions({});
    track(ThreadEvent::regenerateResult);
    Platform::spawn(rerollTask(conversation_, dependencies_.cancelRefresh, message));
    return true;
}

bool MessagesViewModel::reroll(const QString &messageId) {
    const Message *shown = message(messageId);
    // The copy keeps the request independent of the list the pointer was found in; an unknown id
    // gives false.
    return shown && reroll(Message(*shown));
}

bool MessagesViewModel::continue_(const Message &message) {
    if (refuseWhileStreaming("continue"))
        return false;
    // Recorded like the others, so that Retry after a failed Continue goes on with this reply
    // instead of sending an earlier request again.
    lastAction_ = ContinueAction{message.id};
    Platform::spawn(conversation_.continue_(message));
    return true;
}

bool MessagesViewModel::continueMessage(const QString &messageId) {
    const Message *shown = message(messageId);
    return shown && continue_(Message(*shown));
}

// The body of a retry. A reply cut short is rerolled directly; a list that ends in a prompt or a
// complete reply goes through rebase instead.
QCoro::Task<void> MessagesViewModel::regenerate() {
    if (refuseWhileStreaming("regenerate"))
        co_return;
    // Read from the coordinator, not from the shown list: after an error the shown copy has its
    // last reply marked complete, which would send a cut reply down the rebase branch.
    const MessageList current = conversation_.observed.messages();
    if (current.isEmpty())
        co_return;
    const Message last = current.last();
    track(ThreadEvent::retryGeneration);
    // Holding the list keeps the rows still while the refresh and the new request change the
    // coordinator's list underneath.
    heldMessages_ = current;
    showMessages();

    const QPointer<MessagesViewModel> self(this);
    const std::shared_ptr<Platform::Clock> clock = dependencies_.clock;
    if (!last.isComplete && last.role != Message::Role::user) {
        reroll(last);
    } else {
        QCoro::Task<void> rebasing = rebase();
        co_await std::move(rebasing);
        // The view model can be destroyed during a wait, so self is checked before a member is
        // touched again.
        if (!self)
            co_return;
    }
    QCoro::Task<void> pause = sleepIgnoringCancel(clock);
    co_await std::move(pause);
    if (!self)
        co_return;
    heldMessages_.reset();
    showMessages();
}

// Refreshes the conversation, pauses, then replays the last request. With none recorded it returns
// at once, and the retry ends without sending anything.
QCoro::Task<void> MessagesViewModel::rebase() {
    if (!lastAction_)
        co_return;
    // What is used after the first wait is copied now, since the view model may be gone by then.
    // The copy also keeps the action the retry began with, even if another request overwrites
    // lastAction_ meanwhile.
    const LastAction action = *lastAction_;
    const auto refresh = dependencies_.refresh;
    const std::shared_ptr<Platform::Clock> clock = dependencies_.clock;
    const Logging::Log log = log_;
    const QPointer<MessagesViewModel> self(this);
    try {
        QCoro::Task<Tarvik::Conversation> refreshing = refresh(conversation_.observed.conversation());
        co_await std::move(refreshing);
    } catch (const Platform::CancelledError &) {
        // Without a completed refresh there is no replay; regenerate still goes on to its own
        // pause and releases the held list.
        co_return;
    } catch (...) {
        log.error(QStringLiteral("Rebase last action failed"), std::current_exception());
        co_return;
    }
    // With the pause in regenerate, a retry that replays holds the list for the refresh plus 2 x
    // 200 = 400 ms, unless a sleep is cancelled.
    QCoro::Task<void> pause = sleepIgnoringCancel(clock);
    co_await std::move(pause);
    // A replay is a new request of this view model: none once it is gone.
    if (self)
        self->replay(action);
}

// Goes through the ordinary requests, so a replay is refused like a tap when a reply already
// streams, and otherwise records itself as the last action, ready for another retry.
void MessagesViewModel::replay(const LastAction &action) {
    if (const auto *submitted = std::get_if<SubmitAction>(&action)) {
        submit(submitted->text);
    } else if (const auto *rerolled = std::get_if<RerollAction>(&action)) {
        reroll(rerolled->message);
    } else if (const auto *continued = std::get_if<ContinueAction>(&action)) {
        // The refreshed reply under that id; nothing when the refresh dropped it.
        const MessageList current = conversation_.observed.messages();
        for (const Message &message : current)
            if (message.id == continued->messageId) {
                continue_(message);
                return;
            }
    }
}

void MessagesViewModel::retry() {
    // One retry at a time: a second would overwrite heldMessages_, and the first to end would
    // release the list under the other.
    if (isRetrying_)
        return;
    // Set before the spawn: a QCoro task runs at once up to its first suspension, so a retry
    // refused while streaming ends inside that call, and setting the flag afterwards would leave
    // it on.
    setRetrying(true);
    Platform::spawn(runRetry());
}

QCoro::Task<void> MessagesViewModel::runRetry() {
    const QPointer<MessagesViewModel> self(this);
    QCoro::Task<void> regenerating = regenerate();
    co_await std::move(regenerating);
    if (self)
        self->setRetrying(false);
}

void MessagesViewModel::thumbsUp(const Message &message) {
    rate(message, true);
}

void MessagesViewModel::thumbsDown(const Message &message) {
    rate(message, false);
}

// The event is tracked before the search, so it counts even when no message of the turn is found
// and nothing is sent.
void MessagesViewModel::rate(const Message &message, bool up) {
    track(ThreadEvent::ratedResult,
          Analytics::AnalyticsProperties{
              {QStringLiteral("rating"), up ? QStringLiteral("thumbsUp") : QStringLiteral("thumbsDown")}});
    // The rating belongs to the turn: its last message, which need not be the one touched.
    std::optional<Message> rated;
    const MessageList current = conversation_.observed.messages();
    // The last match wins: with group ids a, b, b and a touch on the second message, the third is
    // rated.
    for (const Message &candidate : current)
        if (candidate.groupId == message.groupId)
            rated = candidate;
    if (!rated)
        return;
    Platform::spawn(rateTask(
        up ? dependencies_.thumbsUp : dependencies_.thumbsDown, conversation_.observed.conversation(), *rated,
        log_, up ? QStringLiteral("Failed to thumbs up") : QStringLiteral("Failed to thumbs down")));
}

void MessagesViewModel::copy(const Message &message, const std::optional<QString> &code) {
    track(ThreadEvent::copyNodeToClipboard);
    dependencies_.pasteboard->setText(code ? *code : MessageDisplay::copiedText(message));
}

void MessagesViewModel::requestNewThread() {
    dependencies_.requestNewThread();
    // The conversation left behind gets its title.
    Platform::spawn(conversation_.generateTitle());
}

// Only asks for the cancel; state_ and the shown list change when the publishers deliver.
void MessagesViewModel::stop() {
    conversation_.observed.cancel();
}

// Asks isSendBlocked rather than isStreaming_, so that the offer follows the same test by which
// requests are refused.
QList<MessageAction> MessagesViewModel::offeredActions(const Message &message) const {
    return Vantrel::offeredActions(message,
                                   {.isStreaming = isSendBlocked(), .isShareEnabled = isShareEnabled_});
}

// Each entry carries its action as an int, which perform turns back into a MessageAction. The
// entries are a snapshot: if a reply starts while the menu is open, the chosen request is refused
// by its own method.
QVariantList MessagesViewModel::menuEntries(const QString &messageId) const {
    const Message *shown = message(messageId);
    if (!shown)
        return {};
    QVariantList entries;
    for (MessageAction action : offeredActions(*shown))
        entries.append(QVariantMap{{QStringLiteral("action"), int(action)},
                                   {QStringLiteral("title"), title(action)},
                                   {QStringLiteral("symbol"), symbolName(action)}});
    return entries;
}

// The results of reroll and continue_ are dropped, since a refusal is already logged. Selecting
// text and sharing are left to the views through signals; code matters only to copy and
// selectText.
void MessagesViewModel::perform(MessageAction action, const Message &message,
                                const std::optional<QString> &code) {
    switch (action) {
    case MessageAction::bookmark:
        return;
    case MessageAction::copy:
        copy(message, code);
        return;
    case MessageAction::reroll:
        reroll(message);
        return;
    case MessageAction::thumbsUp:
        thumbsUp(message);
        return;
    case MessageAction::thumbsDown:
        thumbsDown(message);
        return;
    case MessageAction::selectText:
        emit selectTextRequested(message.id, code ? QVariant(*code) : QVariant());
        return;
    case MessageAction::share:
        emit shareRequested(message.id);
        return;
    case MessageAction::stop:
        stop();
        return;
    case MessageAction::continue_:
        continue_(message);
        return;
    }
}

void MessagesViewModel::perform(int action, const QString &messageId, const QVariant &code) {
    const std::optional<MessageAction> chosen = messageAction(action);
    const Message *shown = message(messageId);
    if (!chosen || !shown)
        return;
    // The menu may be answered after the list moved on: act on a copy.
    const Message target = *shown;
    // Only a QString counts as code: an invalid variant becomes nullopt, so copy takes the
    // message's own text, while an empty string is still passed on as code.
    perform(*chosen, target,
            code.typeId() == QMetaType::QString ? std::optional<QString>(code.toString()) : std::nullopt);
}

} // namespace Vantrel
