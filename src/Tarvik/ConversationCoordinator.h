#pragma once
// The state machine of one conversation: it owns the conversation value and its tree, knows the
// node at the end of the branch being shown, sends the user's messages, grows the streamed reply in
// the tree, keeps title, suggestions and moderation results, and publishes what the screens show.
// One per conversation id (the provider keeps them). Main thread: every field is read and written
// there, and every coroutine re-checks that the coordinator is alive after each await, since the
// provider drops its coordinators at logout while their tasks still run.
//
// The coordinator keeps the conversation, the leaf and the published values; its parts do the work,
// each in a file of its own: ReplyStream runs a reply, ConversationTitles generates and renames
// titles, FollowUps fetches suggestions and moderates. Every change, whoever makes it, ends in one
// commit(), which derives the published values once and publishes each only when it changed.
#include "API/ConversationStreamBodies.h"
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/Log.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinatorState.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/ConversationTitles.h"
#include "Tarvik/FollowUps.h"
#include "Tarvik/LatestModelSlug.h"
#include "Tarvik/MessageList.h"
#include "Tarvik/ReplyStream.h"
#include "Tarvik/ShownBranch.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace API {
class API;
}
namespace Platform {
class Container;
}
namespace Settings {
class SettingsManager;
}

namespace Tarvik {

class ModelsProvider;
class ModerationService;
class PluginManager;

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
        // Where product events go; empty: nowhere (tests that do not watch them).
        AnalyticsTracker track;
        // Where the coordinator logs; nullptr: the category "conversation".
        std::shared_ptr<Logging::LoggerProtocol> logger;

        // The services registered under "api", "modelsProvider", "moderationService",
        // "pluginManager", "remoteFeatureFlagManager", "settings" and "tracker".
        static Dependencies resolve(Platform::Container &container);
    };

    // Publishes the conversation's messages at once. The provider makes coordinators; a shared_ptr
    // with a plain deleter is fine, since nothing of the coordinator runs inside its own deletion.
    ConversationCoordinator(Conversation conversation, std::shared_ptr<ConversationRepository> repository,
                            Dependencies dependencies);
    ~ConversationCoordinator() override;

    // Published values: get() is immediate; publishers deliver the current value first, then every
    // change, on the main thread. A value is published only when it changed; the state is always
    // published before the messages derived from it.
    ConversationState state() const { return state_.get(); }
    Platform::Publisher<ConversationState> statePublisher() const { return state_.publisher(); }
    // The last message of a list that grows a reply is the only one it does not share with the list
    // before (MessageList::sharesEarlierMessages).
    MessageList messages() const { return messages_.get(); }
    Platform::Publisher<MessageList> messagesPublisher() const { return messages_.publisher(); }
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

    // The conversation value. An assignment takes the leaf from it and re-derives the model, the
    // plug-ins and the title state; the messages are rebuilt when the leaf, the moderation results
    // or the plug-in ids changed.
    const Conversation &conversation() const { return conversation_; }
    void setConversation(Conversation conversation);
    // The node at the end of the shown branch. A leaf with another id is written to the conversation
    // and shown at once.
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

    // Titles: generation from the current leaf's message, and renaming on the backend; each returns
    // when its task has ended (ConversationTitles).
    QCoro::Task<void> generateTitle();
    QCoro::Task<void> update(QString title);

    void select(const Model &model);
    void select(const QList<Plugin> &plugins);
    void edit(QString systemPrompt);

    // Stops the stream, the title task, the suggestions request and the moderation requests. The
    // state is left to the stream, which finishes its reply as it stands.
    void cancel();
    // cancel(), then stores nothing and starts no follow-up work any more.
    void markAsDeleted();

    // The nearest user-authored ancestor of the node holding messageId (the node itself excluded).
    TreeNodePtr nearestUserAncestor(const QString &messageId) const;

private:
    friend class ReplyStream;
    friend class ConversationTitles;
    friend class FollowUps;

    // One change of the conversation, for the derivation that ends it.
    struct Change {
        // The new state; it stamps the conversation's modification date.
        std::optional<ConversationState> state = std::nullopt;
        // The conversation value changed: the model, the plug-ins and the title state follow it.
        bool conversation = false;
        // The messages are rebuilt even when neither the leaf, the verdicts nor the plug-in ids changed.
        bool messages = false;
    };
    // Derives the published values from the conversation, the leaf and the state once, and publishes
    // each that changed. Starts storing when the rebuilt list is complete and changed.
    void commit(Change change);

    // Makes node the leaf; returns whether its id differs from the previous leaf's (then the
    // conversation's leaf id follows it).
    bool moveLeaf(TreeNodePtr node);
    // Files node under the leaf (or in the tree when there is none) and makes it the leaf.
    void addUnderLeaf(const TreeNodePtr &node);
    void replaceContent(const TreeNodePtr &node, API::ConversationMessage content);
    // The title written to the conversation (except while updating, which keeps the old one), then
    // published.
    void setTitleState(TitleState state);
    // Stores the conversation through the repository unless deleted; a failure is only logged.
    QCoro::Task<void> persist();
    void schedulePersist();

    void applyRepositoryEvent(const ConversationRepository::Event &event);
    void applyDeferredUpdate();
    QList<PluginType> resolvePlugins(const QList<Plugin> &installed) const;
    // A request with the conversation's remote id, the model's slug and the history setting.
    API::ConversationStreamRequest makeRequest(QString parentMessageId,
                                               API::ConversationStreamRequestAction action,
                                               std::optional<QList<API::ConversationMessage>> messages,
                                               std::optional<QList<QString>> pluginIds) const;

    void track(Analytics::ThreadEvent event,
               std::optional<Analytics::AnalyticsProperties> properties = {}) const;
    const Logging::Log &log() const { return log_; }

    Platform::Published<ConversationState> state_;
    Platform::Published<MessageList> messages_;
    Platform::Published<TitleState> titleState_;
    Platform::Published<ModelState> modelState_;
    Platform::Published<std::optional<QString>> systemPrompt_{std::nullopt};
    Platform::Published<QList<PluginType>> pluginTypes_;
    Platform::Published<QStringList> suggestions_;

    Conversation conversation_;
    TreeNodePtr currentLeafNode_;
    LatestModelSlug latestModelSlug_;
    // The shown messages, and what beside the state they were last rebuilt from.
    ShownBranch shownBranch_;
    TreeNodePtr shownLeaf_;
    std::optional<QList<API::ModerationResult>> shownModerationResults_;
    std::optional<QList<QString>> shownPluginIds_;

    Dependencies services_;
    Logging::Log log_;
    bool isDeleted_ = false;
    std::shared_ptr<ConversationRepository> repository_;
    // A change from elsewhere that arrived while a reply streamed; applied once the stream ends.
    std::optional<Conversation> deferredUpdate_;

    ReplyStream stream_{*this};
    ConversationTitles titles_{*this};
    FollowUps followUps_{*this};
    Platform::SubscriptionBag bag_;
};

} // namespace Tarvik
