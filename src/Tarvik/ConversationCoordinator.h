#pragma once
// The state machine of one conversation: it owns the conversation value and its tree, knows the
// node at the end of the branch being shown, sends the user's messages, grows the streamed reply in
// the tree, keeps title, suggestions and moderation results, and publishes what the screens show.
// One per conversation id (the provider keeps them). Main thread: every field is read and written
// there, and every coroutine re-checks that the coordinator is alive after each await, since the
// provider drops its coordinators at logout while their tasks still run.
//
// Ownership of tasks: the stream, the title operations and the suggestions request each have one
// slot. A stream replaced by a newer one leaves everything to the newer one (no end steps, no failure
// handling, the slot untouched); a stream the user stops still finishes its reply as usual.
#include "API/API.h"
#include "API/ConversationStreamBodies.h"
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/Message.h"
#include "Tarvik/MessageListAdapter.h"
#include "Tarvik/Model.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/ModerationService.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace Tarvik {

class PluginManager;

// A failed request of a coordinator. Carried by the erroredOut state; also thrown inside the stream
// for a response without a message. Equal when case and text are equal.
class ConversationCoordinatorError : public Platform::Error {
public:
    enum class Kind {
        httpError,            // the stream failed with an HTTP status; text read from the error body
        streamingError,       // a stream response arrived without a message; its error text
        missingNode,          // a tree node is missing
        titleGenerationError, // the title endpoint answered without a title
        titleUpdateError,     // the backend did not confirm a rename
        unknown,              // any other stream failure
    };

    explicit ConversationCoordinatorError(Kind kind, std::optional<QString> text = std::nullopt);
    Kind kind() const { return kind_; }
    const std::optional<QString> &text() const { return text_; }

    bool operator==(const ConversationCoordinatorError &other) const {
        return kind_ == other.kind_ && text_ == other.text_;
    }

private:
    Kind kind_;
    std::optional<QString> text_;
};

// Where the conversation stands.
class ConversationState {
public:
    enum class Kind { ready, awaitingResponse, receivingResponse, erroredOut };

    ConversationState() = default;
    static ConversationState ready() { return ConversationState(Kind::ready); }
    static ConversationState awaitingResponse() { return ConversationState(Kind::awaitingResponse); }
    static ConversationState receivingResponse() { return ConversationState(Kind::receivingResponse); }
    static ConversationState erroredOut(ConversationCoordinatorError error);

    Kind kind() const { return kind_; }
    // The failure of erroredOut; absent in the other states.
    const std::optional<ConversationCoordinatorError> &error() const { return error_; }
    // A reply is awaited or arriving.
    bool isStreaming() const { return kind_ == Kind::awaitingResponse || kind_ == Kind::receivingResponse; }

    bool operator==(const ConversationState &) const = default;

private:
    explicit ConversationState(Kind kind)
        : kind_(kind) {}

    Kind kind_ = Kind::ready;
    std::optional<ConversationCoordinatorError> error_;
};

// The title situation of a conversation.
class TitleState {
public:
    enum class Kind {
        updating,    // a rename to text is in progress
        titled,      // the conversation has the real title text
        unsupported, // not on the backend yet: no title can be had
        empty,       // on the backend, without a real title yet
        generating,  // a title is being generated
    };

    TitleState() = default;
    static TitleState updating(QString newTitle) { return TitleState(Kind::updating, std::move(newTitle)); }
    static TitleState titled(QString title) { return TitleState(Kind::titled, std::move(title)); }
    static TitleState unsupported() { return TitleState(Kind::unsupported); }
    static TitleState empty() { return TitleState(Kind::empty); }
    static TitleState generating() { return TitleState(Kind::generating); }

    Kind kind() const { return kind_; }
    // The text of updating and titled; "New Chat" for the other cases.
    QString title() const;

    bool operator==(const TitleState &) const = default;

private:
    explicit TitleState(Kind kind, QString text = {})
        : kind_(kind)
        , text_(std::move(text)) {}

    Kind kind_ = Kind::unsupported;
    QString text_;
};

// The title state a conversation implies: titled with its title unless that is absent or exactly
// "New chat"; else empty with a remoteId, unsupported without.
TitleState titleState(const Conversation &conversation);

// The model of a conversation: a known model, or a slug the models provider does not know (yet).
class ModelState {
public:
    ModelState() = default;
    static ModelState unknownSlug(QString slug);
    static ModelState model(Model model);

    QString slug() const { return model_ ? model_->slug : unknownSlug_; }
    const std::optional<Model> &model() const { return model_; }
    bool supportsPlugins() const { return model_ && model_->supportsPlugins(); }

    bool operator==(const ModelState &) const = default;

private:
    QString unknownSlug_;
    std::optional<Model> model_;
};

// A plug-in of a conversation: an installed plug-in, or an id that is not among them.
class PluginType {
public:
    PluginType() = default;
    static PluginType unknownID(QString id);
    static PluginType plugin(Plugin plugin);

    QString id() const { return plugin_ ? plugin_->id : unknownID_; }
    const std::optional<Plugin> &plugin() const { return plugin_; }

    bool operator==(const PluginType &) const = default;

private:
    QString unknownID_;
    std::optional<Plugin> plugin_;
};

class ConversationCoordinator : public QObject {
public:
    using Error = ConversationCoordinatorError;
    using AnalyticsTracker = std::function<void(const Analytics::AnalyticsEvent &,
                                                const std::optional<Analytics::AnalyticsProperties> &)>;

    // The services a coordinator works with.
    struct Dependencies {
        std::shared_ptr<API::API> api;
        std::shared_ptr<ModelsProvider> modelsProvider;
        std::shared_ptr<ModerationService> moderationService;
        std::shared_ptr<PluginManager> pluginManager;
        std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager;
        std::shared_ptr<Settings::SettingsManager> settings;
        // Where product events go; empty: the process-wide analytics facade.
        AnalyticsTracker track;
        // Where the coordinator logs; nullptr: the category "conversation".
        std::shared_ptr<Logging::LoggerProtocol> logger;

        // The services registered under "api", "modelsProvider", "moderationService",
        // "pluginManager", "remoteFeatureFlagManager" and "settings".
        static Dependencies resolve(Platform::Container &container);
    };

    // Publishes the conversation's messages at once. The provider makes coordinators; a shared_ptr
    // with a plain deleter is fine, since nothing of the coordinator runs inside its own deletion.
    ConversationCoordinator(Conversation conversation, std::shared_ptr<ConversationRepository> repository,
                            Dependencies dependencies);
    ~ConversationCoordinator() override;

    // Published values: get() is immediate; publishers deliver the current value first, then every
    // write, on the main thread. The state is always written before the messages derived from it.
    ConversationState state() const { return state_.get(); }
    Platform::Publisher<ConversationState> statePublisher() const { return state_.publisher(); }
    QList<Message> messages() const { return messages_.get(); }
    Platform::Publisher<QList<Message>> messagesPublisher() const { return messages_.publisher(); }
    TitleState titleState() const { return titleState_.get(); }
    Platform::Publisher<TitleState> titleStatePublisher() const { return titleState_.publisher(); }
    ModelState modelState() const { return modelState_.get(); }
    Platform::Publisher<ModelState> modelStatePublisher() const { return modelState_.publisher(); }
    std::optional<QString> systemPrompt() const { return systemPrompt_.get(); }
    Platform::Publisher<std::optional<QString>> systemPromptPublisher() const {
        return systemPrompt_.publisher();
    }
    QList<PluginType> pluginTypes() const { return pluginTypes_.get(); }
    Platform::Publisher<QList<PluginType>> pluginTypesPublisher() const { return pluginTypes_.publisher(); }
    QStringList suggestions() const { return suggestions_.get(); }
    Platform::Publisher<QStringList> suggestionsPublisher() const { return suggestions_.publisher(); }

    // The conversation value. Every assignment re-derives the leaf, model, plug-ins and title state
    // and rebuilds the messages when moderation results or plug-in ids changed.
    const Conversation &conversation() const { return conversation_; }
    void setConversation(Conversation conversation);
    // The node at the end of the shown branch. A new leaf is written to the conversation at once; the
    // re-derivation and the rebuild follow on a later turn.
    const TreeNodePtr &currentLeafNode() const { return currentLeafNode_; }
    void setCurrentLeafNode(TreeNodePtr node);

    bool isDeleted() const { return isDeleted_; }
    // Not on the backend yet and nothing shown.
    bool isNewThread() const;
    // The installed plug-ins of the conversation by namespace, the first of each.
    PluginTable pluginsForDisplay() const;

    // Sends a new user message under the current leaf; returns once the stream has started.
    QCoro::Task<void> submit(QString prompt);
    // Asks the backend to go on with an unfinished reply; the state is left as it is.
    QCoro::Task<void> continue_(Message message);
    // Asks for a new variant of a reply: the branch moves to the user message above it. Does nothing
    // when there is none.
    QCoro::Task<void> reroll(Message message);
    // submit(), then waits until the stream it started has ended.
    QCoro::Task<void> singleShotSubmit(QString prompt);

    // Titles: generation from the current leaf's message, and renaming on the backend. They share
    // titleUpdateTask_; a task that was cancelled or replaced changes no state.
    QCoro::Task<void> generateTitle();
    QCoro::Task<void> update(QString title);

    void select(const Model &model);
    void select(const QList<Plugin> &plugins);
    void edit(QString systemPrompt);

    // Stops the stream, title and suggestions tasks. The state is left to the stream, which finishes
    // its reply as it stands.
    void cancel();
    // cancel(), then stores nothing any more.
    void markAsDeleted();

    // The nearest user-authored ancestor of the node holding messageId (the node itself excluded).
    TreeNodePtr nearestUserAncestor(const QString &messageId) const;

private:
    // One run of the stream slot. Waiters (singleShotSubmit) are woken when the run has ended,
    // whichever way it ended.
    struct StreamRun {
        quint64 generation = 0;
        std::stop_source stop;
        bool finished = false;
        std::vector<std::shared_ptr<Platform::Wakeup>> waiters;
        void finish();
    };

    void setState(ConversationState state);
    void setTitleState(TitleState state);
    void rebuildMessages();
    // Stores the conversation through the repository unless deleted; a failure is only logged.
    QCoro::Task<void> persist();
    void schedulePersist();

    void rederive(const Conversation &previous);
    void applyRepositoryEvent(const ConversationRepository::Event &event);
    void applyDeferredUpdate();
    QList<PluginType> resolvePlugins(const QList<Plugin> &installed) const;
    ModelState resolveModel(const QString &slug) const;
    QList<Plugin> installedPlugins() const;

    // Streaming.
    void stream(API::ConversationStreamRequest request);
    static QCoro::Task<void> runStream(QPointer<ConversationCoordinator> self,
                                       API::ConversationStreamRequest request,
                                       std::shared_ptr<StreamRun> run);
    bool ownsStream(const StreamRun &run) const;
    void applyResponse(const API::ConversationMessage &received, const QString &remoteConversationId,
                       TreeNodePtr &responseNode);
    void runEndSteps();
    // Publishes the failure (erroredOut) unless it is one that ends a stream silently (a cancelled
    // load, or any transport failure while the remote switch says so); returns whether it published.
    bool handleStreamError(std::exception_ptr error);
    // A request with the conversation's remote id, the model's slug and the history setting.
    API::ConversationStreamRequest makeRequest(QString parentMessageId,
                                               API::ConversationStreamRequestAction action,
                                               std::optional<QList<API::ConversationMessage>> messages,
                                               std::optional<QList<QString>> pluginIds) const;

    // Suggestions and moderation.
    QCoro::Task<QStringList> fetchSuggestions(QString messageId);
    void requestSuggestions(TreeNodePtr node);
    void moderateLatest(bool isNewConversation);
    void moderate(TreeNodePtr node);
    static QCoro::Task<void> runSuggestions(QPointer<ConversationCoordinator> self, QString messageId);
    static QCoro::Task<void> runModeration(QPointer<ConversationCoordinator> self, TreeNodePtr node);

    // Titles: the bodies of the title slot's tasks. done is woken when the task has ended, however it
    // ended, for the caller waiting on it.
    static QCoro::Task<void> runTitleGeneration(QPointer<ConversationCoordinator> self, QString remoteId,
                                                QString messageId, std::stop_token stop,
                                                Platform::TaskSlot::Generation generation,
                                                std::shared_ptr<Platform::Wakeup> done);
    static QCoro::Task<void> runTitleUpdate(QPointer<ConversationCoordinator> self, QString remoteId,
                                            QString title, std::stop_token stop,
                                            Platform::TaskSlot::Generation generation,
                                            std::shared_ptr<Platform::Wakeup> done);
    // Called by a title task that no longer holds the slot.
    void settleStoppedTitleTask(const TitleState &setByTask, TitleState settled);

    void track(Analytics::ThreadEvent event,
               std::optional<Analytics::AnalyticsProperties> properties = {}) const;
    const Logging::Log &log() const { return log_; }

    Platform::Published<ConversationState> state_;
    Platform::Published<QList<Message>> messages_;
    Platform::Published<TitleState> titleState_;
    Platform::Published<ModelState> modelState_;
    Platform::Published<std::optional<QString>> systemPrompt_{std::nullopt};
    Platform::Published<QList<PluginType>> pluginTypes_;
    Platform::Published<QStringList> suggestions_;

    Conversation conversation_;
    TreeNodePtr currentLeafNode_;
    Dependencies services_;
    Logging::Log log_;
    bool isDeleted_ = false;
    std::shared_ptr<ConversationRepository> repository_;
    MessageListAdapter messageListAdapter_;

    // The running stream; replaced (and so cancelled) by each new one, emptied by cancel().
    std::shared_ptr<StreamRun> streamTask_;
    // Counts streams started: a stream owns the slot while no newer one has started.
    quint64 streamGeneration_ = 0;
    // The running title generation or rename.
    Platform::TaskSlot titleUpdateTask_;
    // The running suggestions request.
    std::optional<Platform::SharedTask<QStringList>> suggestionsTask_;
    // A change from elsewhere that arrived while a reply streamed; applied once the stream ends.
    std::optional<Conversation> deferredUpdate_;
    Platform::SubscriptionBag bag_;
};

} // namespace Tarvik
