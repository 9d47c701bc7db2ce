// The coordinator's own work: keeping the conversation and the leaf, deriving everything the screens
// are shown from them in one commit per change, following the repository, the models and the
// installed plug-ins, and the operations that start a reply (submit, continue, reroll). A streamed
// event is one change like any other: the tree grows, commit() derives once, and the shown branch
// rebuilds only the message that grew, so its cost does not depend on the conversation's length.
#include "Tarvik/ConversationCoordinator.h"

#include "API/API.h"
#include "Analytics/Tracker.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/Loggers.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/PluginManager.h"

namespace Tarvik {

namespace {

using API::ConversationMessage;
using API::ConversationMessageAuthorRole;
using Action = API::ConversationStreamRequestAction;

MessageListAdapter::StreamingState streamingState(const ConversationState &state) {
    switch (state.kind()) {
    case ConversationState::Kind::awaitingResponse:
        return MessageListAdapter::StreamingState::awaitingResponse;
    case ConversationState::Kind::receivingResponse:
        return MessageListAdapter::StreamingState::receivingResponse;
    case ConversationState::Kind::erroredOut:
        return MessageListAdapter::StreamingState::erroredOut;
    case ConversationState::Kind::ready:
        break;
    }
    return MessageListAdapter::StreamingState::ready;
}

// The first of models with slug, else the slug as unknown.
ModelState resolveModel(const QString &slug, const QList<Model> &models) {
    for (const Model &model : models) {
        if (model.slug == slug)
            return ModelState::model(model);
    }
    return ModelState::unknownSlug(slug);
}

template <typename T>
void setIfChanged(Platform::Published<T> &published, T value) {
    if (!(*published.share() == value))
        published.set(std::move(value));
}

// Message ids are separate from node ids, both fresh random UUIDs.
ConversationMessage makeMessage(ConversationMessageAuthorRole role, const QString &text) {
    ConversationMessage message;
    message.id = makeDeviceId();
    message.author.role = role;
    message.content = API::Content(API::TextContent::fromText(text));
    message.createTime = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return message;
}

// The nearest assistant message at or above leaf, else leaf itself; the walk ends at the root, at a
// parent id the tree does not hold, or (in a damaged tree whose parents loop) after as many steps
// as the tree has nodes.
TreeNodePtr parentForNewMessage(const TreeNodePtr &leaf, const Tree &tree) {
    qsizetype steps = tree.storage().size();
    for (TreeNodePtr node = leaf; node && steps-- >= 0;) {
        if (node->content().author.role == ConversationMessageAuthorRole::assistant)
            return node;
        node = node->parent() ? tree.node(*node->parent()) : nullptr;
    }
    return leaf;
}

} // namespace

ConversationCoordinator::Dependencies
ConversationCoordinator::Dependencies::resolve(Platform::Container &container) {
    Dependencies dependencies;
    dependencies.api = container.resolve(API::apiKey);
    dependencies.modelsProvider = container.resolve(modelsProviderKey);
    dependencies.moderationService = container.resolve(moderationServiceKey);
    dependencies.pluginManager = container.resolve(pluginManagerKey);
    dependencies.remoteFeatureFlagManager = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
    dependencies.settings = container.resolve(Settings::settingsKey);
    dependencies.track = *container.resolve(Analytics::trackerKey);
    return dependencies;
}

ConversationCoordinator::ConversationCoordinator(Conversation conversation,
                                                 std::shared_ptr<ConversationRepository> repository,
                                                 Dependencies dependencies)
    : state_(ConversationState::ready())
    , titleState_(TitleState::unsupported())
    , conversation_(std::move(conversation))
    , services_(std::move(dependencies))
    , log_(services_.logger ? Logging::Log(services_.logger) : Loggers::conversation())
    , repository_(std::move(repository)) {
    Platform::assertMainThread("ConversationCoordinator");
    currentLeafNode_ = conversation_.currentLeafNode();
    latestModelSlug_.reset(conversation_);
    // The known models are looked at once the provider delivers them, below.
    modelState_.set(ModelState::unknownSlug(latestModelSlug_.slug(conversation_)));
    pluginTypes_.set(resolvePlugins({}));
    commit({.messages = true});

    const QString id = conversation_.id;
    bag_ += repository_->events().subscribe(this, [this, id](const ConversationRepository::Event &event) {
        if (event.conversation.id == id)
            applyRepositoryEvent(event);
    });
    bag_ += services_.modelsProvider->modelsPublisher().subscribe(this, [this](const QList<Model> &models) {
        // A known model stays; only an unknown slug is looked up again.
        if (!modelState_.share()->model())
            setIfChanged(modelState_, resolveModel(latestModelSlug_.slug(conversation_), models));
    });
    bag_ += services_.pluginManager->installedPluginsPublisher().subscribe(
        this, [this](const QList<Plugin> &installed) {
            setIfChanged(pluginTypes_, resolvePlugins(installed));
            commit({.messages = true});
        });
}

ConversationCoordinator::~ConversationCoordinator() {
    // Tasks of a coordinator that is gone can change nothing any more; their requests stop too.
    cancel();
}

void ConversationCoordinator::commit(Change change) {
    if (change.state) {
        // The state goes out first, so that subscribers see it before the messages derived from it.
        conversation_.modificationDate = Instant::now();
        change.conversation = true;
        setIfChanged(state_, std::move(*change.state));
    }
    const auto isGeneratingTitle = [this] {
        return titleState_.share()->kind() == TitleState::Kind::generating;
    };
    if (change.conversation) {
        setIfChanged(modelState_,
                     resolveModel(latestModelSlug_.slug(conversation_), services_.modelsProvider->models()));
        setIfChanged(pluginTypes_, resolvePlugins(services_.pluginManager->installedPlugins()));
        if (!isGeneratingTitle())
            setIfChanged(titleState_, Tarvik::titleState(conversation_));
    }
    if (!change.messages && currentLeafNode_ == shownLeaf_ &&
        conversation_.moderationResults == shownModerationResults_ &&
        conversation_.configuration.pluginIDs == shownPluginIds_)
        return;

    shownLeaf_ = currentLeafNode_;
    shownModerationResults_ = conversation_.moderationResults;
    shownPluginIds_ = conversation_.configuration.pluginIDs;
    const TitleState keptTitle = titleState_.get();
    MessageList messages = shownBranch_.messages(currentLeafNode_, conversation_, pluginsForDisplay(),
                                                 streamingState(state()), modelState_.share()->slug());
    const bool changed = !(messages == *messages_.share());
    if (changed)
        messages_.set(messages);
    if (!isGeneratingTitle())
        setIfChanged(titleState_, Tarvik::titleState(conversation_));
    // Only a complete list is stored: while a reply arrives its last message is incomplete.
    if (messages.size() >= 2 && messages.last().isComplete && (changed || titleState_.get() != keptTitle))
        schedulePersist();
}

void ConversationCoordinator::setConversation(Conversation conversation) {
    const bool isOtherTree = conversation.tree() != conversation_.tree();
    conversation_ = std::move(conversation);
    if (isOtherTree)
        latestModelSlug_.reset(conversation_);
    moveLeaf(conversation_.currentLeafNode());
    commit({.conversation = true});
}

void ConversationCoordinator::setCurrentLeafNode(TreeNodePtr node) {
    if (moveLeaf(std::move(node)))
        commit({.conversation = true});
}

bool ConversationCoordinator::moveLeaf(TreeNodePtr node) {
    const TreeNodePtr previous = std::exchange(currentLeafNode_, std::move(node));
    if (!currentLeafNode_ || (previous && previous->id() == currentLeafNode_->id()))
        return false;
    conversation_.currentLeafNodeId = currentLeafNode_->id();
    return true;
}

void ConversationCoordinator::addUnderLeaf(const TreeNodePtr &node) {
    if (currentLeafNode_)
        currentLeafNode_->add(node);
    else
        node->setTree(conversation_.tree());
    latestModelSlug_.added(node);
    moveLeaf(node);
}

void ConversationCoordinator::replaceContent(const TreeNodePtr &node, API::ConversationMessage content) {
    node->setContent(std::move(content));
    latestModelSlug_.replaced(conversation_, node);
}

bool ConversationCoordinator::isNewThread() const {
    return !conversation_.remoteId && messages_.share()->isEmpty();
}

PluginTable ConversationCoordinator::pluginsForDisplay() const {
    QList<Plugin> plugins;
    for (const PluginType &type : *pluginTypes_.share()) {
        if (type.plugin())
            plugins.append(*type.plugin());
    }
    return pluginTable(plugins);
}

void ConversationCoordinator::setTitleState(TitleState state) {
    if (state.kind() != TitleState::Kind::updating) {
        if (state.kind() == TitleState::Kind::titled)
            conversation_.title = state.title();
        else
            conversation_.title.reset();
        commit({.conversation = true});
    }
    setIfChanged(titleState_, std::move(state));
}

void ConversationCoordinator::schedulePersist() {
    Platform::postToMain([self = QPointer<ConversationCoordinator>(this)] {
        if (self)
            Platform::spawn(self->persist());
    });
}

QCoro::Task<void> ConversationCoordinator::persist() {
    if (isDeleted_)
        co_return;
    const auto repository = repository_;
    const Logging::Log log = log_;
    Conversation conversation = conversation_;
    try {
        co_await repository->update(std::move(conversation), false);
    } catch (...) {
        log.error(QStringLiteral("Unable to update conversation"), std::current_exception());
    }
}

void ConversationCoordinator::applyRepositoryEvent(const ConversationRepository::Event &event) {
    using Event = ConversationRepository::Event;
    // A removal stops the coordinator whoever asked for it, so that nothing stores the
    // conversation again; the coordinator's own operations never remove.
    if (event.type == Event::Type::remove) {
        deferredUpdate_.reset();
        markAsDeleted();
        return;
    }
    if (event.source == Event::Source::external)
        return;
    // A reply grows nodes in the tree it started in; a conversation replaced under it would lose
    // them. The newest change waits until the stream has ended.
    if (state().isStreaming()) {
        deferredUpdate_ = event.conversation;
        return;
    }
    setConversation(event.conversation);
}

void ConversationCoordinator::applyDeferredUpdate() {
    if (!deferredUpdate_ || state().isStreaming())
        return;
    Conversation update = std::move(*deferredUpdate_);
    deferredUpdate_.reset();
    setConversation(std::move(update));
}

QList<PluginType> ConversationCoordinator::resolvePlugins(const QList<Plugin> &installed) const {
    QList<PluginType> types;
    const QList<QString> ids = conversation_.configuration.pluginIDs.value_or(QList<QString>{});
    for (const QString &id : ids) {
        const auto found = std::find_if(installed.cbegin(), installed.cend(),
                                        [&id](const Plugin &plugin) { return plugin.id == id; });
        types.append(found == installed.cend() ? PluginType::unknownID(id) : PluginType::plugin(*found));
    }
    return types;
}

API::ConversationStreamRequest
ConversationCoordinator::makeRequest(QString parentMessageId, Action action,
                                     std::optional<QList<ConversationMessage>> messages,
                                     std::optional<QList<QString>> pluginIds) const {
    return API::ConversationStreamRequest(conversation_.remoteId, std::move(parentMessageId), action,
                                          std::move(messages), modelState_.share()->slug(),
                                          std::move(pluginIds), !services_.settings->historyEnabled());
}

QCoro::Task<void> ConversationCoordinator::submit(QString prompt) {
    const ConversationMessage userMessage = makeMessage(ConversationMessageAuthorRole::user, prompt);
    QList<ConversationMessage> messages{userMessage};

    const TreeNodePtr leaf = currentLeafNode_;
    const TreeNodePtr parent = leaf ? parentForNewMessage(leaf, *conversation_.tree()) : nullptr;

    const bool isNewOnBackend = !conversation_.remoteId;
    const std::optional<QString> systemPromptText = systemPrompt_.get();
    if (isNewOnBackend && systemPromptText && !systemPromptText->isEmpty())
        messages.prepend(makeMessage(ConversationMessageAuthorRole::system, *systemPromptText));

    std::optional<QList<QString>> pluginIds;
    if (isNewOnBackend && modelState_.share()->supportsPlugins()) {
        pluginIds.emplace();
        for (const PluginType &type : *pluginTypes_.share())
            pluginIds->append(type.id());
    }

    auto request = makeRequest(parent ? parent->content().id : QString(), Action::next, std::move(messages),
                               std::move(pluginIds));
    // The new node hangs under the leaf even when the parent sent is an assistant message above it.
    addUnderLeaf(TreeNode::make(makeDeviceId(), Instant::now(), userMessage));
    commit({.state = ConversationState::awaitingResponse(), .conversation = true});
    stream_.start(std::move(request));
    co_return;
}

QCoro::Task<void> ConversationCoordinator::continue_(Message message) {
    stream_.start(makeRequest(message.id, Action::continue_, std::nullopt, std::nullopt));
    co_return;
}

QCoro::Task<void> ConversationCoordinator::reroll(Message message) {
    const TreeNodePtr userNode = nearestUserAncestor(message.id);
    if (!userNode)
        co_return;
    moveLeaf(userNode);
    commit({.state = ConversationState::awaitingResponse(), .conversation = true});
    stream_.start(makeRequest(userNode->content().id, Action::variant,
                              QList<ConversationMessage>{userNode->content()}, std::nullopt));
}

QCoro::Task<void> ConversationCoordinator::singleShotSubmit(QString prompt) {
    co_await submit(std::move(prompt));
    // The wait belongs to the reply, not to the coordinator, which may go meanwhile.
    co_await stream_.finished();
}

QCoro::Task<void> ConversationCoordinator::generateTitle() {
    return titles_.generate();
}

QCoro::Task<void> ConversationCoordinator::update(QString title) {
    return titles_.rename(std::move(title));
}

void ConversationCoordinator::select(const Model &model) {
    conversation_.configuration.model = model.slug;
    commit({.conversation = true});
}

void ConversationCoordinator::select(const QList<Plugin> &plugins) {
    QList<QString> ids;
    for (const Plugin &plugin : plugins)
        ids.append(plugin.id);
    conversation_.configuration.pluginIDs = std::move(ids);
    commit({.conversation = true});
}

void ConversationCoordinator::edit(QString systemPrompt) {
    systemPrompt_.set(std::move(systemPrompt));
}

void ConversationCoordinator::cancel() {
    stream_.stop();
    titles_.cancel();
    followUps_.cancel();
}

void ConversationCoordinator::markAsDeleted() {
    cancel();
    isDeleted_ = true;
}

TreeNodePtr ConversationCoordinator::nearestUserAncestor(const QString &messageId) const {
    const TreeNodePtr node = conversation_.tree()->first(
        [&messageId](const TreeNode &candidate) { return candidate.content().id == messageId; });
    if (!node)
        return nullptr;
    const QList<TreeNodePtr> ancestors = node->collapseParentsIntoList();
    for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it) {
        if ((*it)->content().author.role == API::ConversationMessageAuthorRole::user)
            return *it;
    }
    return nullptr;
}

void ConversationCoordinator::track(Analytics::ThreadEvent event,
                                    std::optional<Analytics::AnalyticsProperties> properties) const {
    const auto analyticsEvent = Analytics::AnalyticsEvent::thread(event);
    if (services_.track)
        services_.track(analyticsEvent, properties);
}

} // namespace Tarvik
