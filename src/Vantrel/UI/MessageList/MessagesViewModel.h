#pragma once
// The model behind one conversation's message list and composer. It republishes the coordinator's
// messages (or, while a retry rebuilds the conversation, the list held when it began), the
// conversation's state, whether any reply streams, the follow-up suggestions, the signed-in user and
// whether sharing as an image is offered (read once), and feeds the list's rows (listModel). It turns
// the user's gestures into requests to the coordinator, the repository and the feedback service, and
// remembers the last submit, regenerate or continue so that Retry can replay it after a refresh.
//
// Every send path goes through one gate: submit, continue, reroll and regenerate refuse (and log)
// while a reply streams, read at the moment of the call. Operations return at once; their tasks hold
// the services they use and run to their end when the view model goes, touching it only while it
// lives. A property notifies only when its value changed. Main thread.
#include "Analytics/AnalyticsProperties.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/Conversation.h"
#include "Tarvik/ConversationCoordinatorState.h"
#include "Tarvik/MessageList.h"
#include "Tarvik/User.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/MessageList/MessageActions.h"
#include "Vantrel/UI/MessageList/MessageListModel.h"
#include "Vantrel/UI/MessageList/MessagesConversation.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Platform {
class Container;
}

namespace Vantrel {

class MessagesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its conversation's coordinator")
    Q_PROPERTY(Vantrel::MessageListModel *listModel READ listModel CONSTANT)
    // "ready", "awaitingResponse", "receivingResponse" or "erroredOut".
    Q_PROPERTY(QString conversationState READ conversationStateName NOTIFY conversationStateChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool isShareEnabled READ isShareEnabled CONSTANT)
    // The error row's Retry is running.
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY isRetryingChanged)

public:
    struct Dependencies {
        // The provider's flag (any conversation awaits or receives a reply), read at the moment of a
        // request, and its publisher.
        std::function<bool()> isStreaming;
        Platform::Publisher<bool> isStreamingPublisher;
        std::function<std::optional<Tarvik::User>()> currentUser;
        Platform::Publisher<std::optional<Tarvik::User>> currentUserPublisher;
        // The repository: reload a conversation from the backend; stop a reload that runs.
        std::function<QCoro::Task<Tarvik::Conversation>(Tarvik::Conversation)> refresh;
        std::function<void(Tarvik::Conversation)> cancelRefresh;
        // The feedback service, without a comment.
        std::function<QCoro::Task<void>(Tarvik::Conversation, Tarvik::Message)> thumbsUp;
        std::function<QCoro::Task<void>(Tarvik::Conversation, Tarvik::Message)> thumbsDown;
        // Asks the app for a new conversation.
        std::function<void()> requestNewThread;
        // The remote switch for sharing a message as an image; read once, at construction.
        std::function<bool()> shareAsImageEnabled;
        std::shared_ptr<Platform::Clock> clock;
        std::shared_ptr<Platform::Pasteboard> pasteboard;
        Tracker track;
        // Empty: the category "main".
        std::shared_ptr<Logging::LoggerProtocol> logger;

        // The provider, repository, feedback service, user provider, app session and remote
        // switches of the container, with its clock, clipboard and tracker.
        static Dependencies resolve(Platform::Container &container);
    };

    // Over the conversation of one coordinator.
    MessagesViewModel(Dependencies dependencies, MessagesConversation conversation,
                      QObject *parent = nullptr);
    ~MessagesViewModel() override;

    MessageListModel *listModel() const { return listModel_; }
    // What the list shows: the coordinator's messages, or the held list during a retry.
    const Tarvik::MessageList &messages() const { return listModel_->messages(); }
    const Tarvik::ConversationState &conversationState() const { return state_; }
    QString conversationStateName() const;
    bool isStreaming() const { return isStreaming_; }
    QStringList suggestions() const { return suggestions_; }
    const std::optional<Tarvik::User> &currentUser() const { return currentUser_; }
    bool isShareEnabled() const { return isShareEnabled_; }
    bool isRetrying() const { return isRetrying_; }
    // The message shown under an id; null when none is.
    const Tarvik::Message *message(const QString &id) const { return listModel_->message(id); }

    // The send gate: a reply of any conversation is awaited or arriving, read now.
    bool isSendBlocked() const;

    // The requests. Each returns false, logs and does nothing else while the gate is closed.
    // Records the prompt, empties the suggestions, stops a refresh of the conversation, submits.
    Q_INVOKABLE bool submit(const QString &text);
    // Records the message, empties the suggestions, tracks "Regenerate Result", stops a refresh,
    // asks for a new variant.
    bool reroll(const Tarvik::Message &message);
    Q_INVOKABLE bool reroll(const QString &messageId);
    // Records the message's id and asks the backend to go on with it.
    bool continue_(const Tarvik::Message &message);
    Q_INVOKABLE bool continueMessage(const QString &messageId);
    // The retry of a failed exchange: tracks "Retry Generation", holds the shown list, rerolls an
    // unfinished reply or else refreshes the conversation and replays the last request, and releases
    // the hold 0.2 s later. Nothing without messages.
    QCoro::Task<void> regenerate();
    // The error row's Retry: regenerate() unless one runs already; isRetrying meanwhile.
    Q_INVOKABLE void retry();

    // Rate the last message of the rated message's group (the final message of its turn).
    void thumbsUp(const Tarvik::Message &message);
    void thumbsDown(const Tarvik::Message &message);
    // Copies a code block's code when one is given, else the message's text (the notice for a blocked
    // message); tracks "Copy Node to Clipboard".
    void copy(const Tarvik::Message &message, const std::optional<QString> &code = std::nullopt);
    // Asks for a new conversation; the one left gets its title.
    Q_INVOKABLE void requestNewThread();
    // Stops the conversation's reply.
    Q_INVOKABLE void stop();

    // The message menu: the offered actions of a shown message, each {action, title, symbol}, in menu
    // order; empty for an unknown id.
    QList<MessageAction> offeredActions(const Tarvik::Message &message) const;
    Q_INVOKABLE QVariantList menuEntries(const QString &messageId) const;
    // Runs an action chosen in the menu of a shown message; code is the code of the code block whose
    // menu it was (a string), else null. Select Text and Share are the host's: they are signalled.
    void perform(MessageAction action, const Tarvik::Message &message, const std::optional<QString> &code);
    Q_INVOKABLE void perform(int action, const QString &messageId, const QVariant &code = QVariant());

signals:
    void messagesChanged();
    void conversationStateChanged();
    void isStreamingChanged();
    void suggestionsChanged();
    void currentUserChanged();
    void isRetryingChanged();
    // Select Text and Share chosen in a message's menu; code as handed to perform().
    void selectTextRequested(const QString &messageId, const QVariant &code);
    void shareRequested(const QString &messageId);

private:
    // The request Retry replays after a refresh.
    struct SubmitAction {
        QString text;
    };
    struct RerollAction {
        Tarvik::Message message;
    };
    struct ContinueAction {
        QString messageId;
    };
    using LastAction = std::variant<SubmitAction, RerollAction, ContinueAction>;

    void showMessages();
    void setState(const Tarvik::ConversationState &state);
    void setStreaming(bool streaming);
    void setRetrying(bool retrying);
    void setSuggestions(const QStringList &suggestions);
    bool refuseWhileStreaming(const char *request) const;
    void rate(const Tarvik::Message &message, bool up);
    QCoro::Task<void> rebase();
    QCoro::Task<void> runRetry();
    void replay(const LastAction &action);
    void track(Analytics::ThreadEvent event, std::optional<Analytics::AnalyticsProperties> properties = {});

    Dependencies dependencies_;
    MessagesConversation conversation_;
    Logging::Log log_;
    MessageListModel *listModel_;
    Tarvik::MessageList coordinatorMessages_;
    std::optional<Tarvik::MessageList> heldMessages_;
    Tarvik::ConversationState state_;
    bool isStreaming_ = true;
    QStringList suggestions_;
    std::optional<Tarvik::User> currentUser_;
    const bool isShareEnabled_;
    bool isRetrying_ = false;
    std::optional<LastAction> lastAction_;
    Platform::SubscriptionBag bag_;
};

} // namespace Vantrel
