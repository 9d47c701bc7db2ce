#include "Tarvik/ConversationCoordinator.h"

#include "Analytics/Analytics.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/Loggers.h"
#include "Tarvik/PluginManager.h"

namespace Tarvik {

namespace {

// The title a conversation shows before it has one of its own; the backend's placeholder differs
// from it in one letter and counts as no title.
const QString &shownPlaceholderTitle() {
    static const QString text = QStringLiteral("New Chat");
    return text;
}

const QString &backendPlaceholderTitle() {
    static const QString text = QStringLiteral("New chat");
    return text;
}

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

template <typename T>
void setIfChanged(Platform::Published<T> &published, T value) {
    if (!(*published.share() == value))
        published.set(std::move(value));
}

} // namespace

ConversationCoordinatorError::ConversationCoordinatorError(Kind kind, std::optional<QString> text)
    : Error("conversation coordinator error " + std::to_string(int(kind)))
    , kind_(kind)
    , text_(std::move(text)) {}

ConversationState ConversationState::erroredOut(ConversationCoordinatorError error) {
    ConversationState state(Kind::erroredOut);
    state.error_ = std::move(error);
    return state;
}

QString TitleState::title() const {
    return kind_ == Kind::updating || kind_ == Kind::titled ? text_ : shownPlaceholderTitle();
}

TitleState titleState(const Conversation &conversation) {
    if (conversation.title && *conversation.title != backendPlaceholderTitle())
        return TitleState::titled(*conversation.title);
    return conversation.remoteId ? TitleState::empty() : TitleState::unsupported();
}

ModelState ModelState::unknownSlug(QString slug) {
    ModelState state;
    state.unknownSlug_ = std::move(slug);
    return state;
}

ModelState ModelState::model(Model model) {
    ModelState state;
    state.model_ = std::move(model);
    return state;
}

PluginType PluginType::unknownID(QString id) {
    PluginType type;
    type.unknownID_ = std::move(id);
    return type;
}

PluginType PluginType::plugin(Plugin plugin) {
    PluginType type;
    type.plugin_ = std::move(plugin);
    return type;
}

void ConversationCoordinator::StreamRun::finish() {
    finished = true;
    for (const auto &waiter : std::exchange(waiters, {}))
        waiter->wake();
}

ConversationCoordinator::Dependencies
ConversationCoordinator::Dependencies::resolve(Platform::Container &container) {
    Dependencies dependencies;
    dependencies.api = container.resolve(API::apiKey);
    dependencies.modelsProvider = container.resolve(modelsProviderKey);
    dependencies.moderationService = container.resolve(moderationServiceKey);
    dependencies.pluginManager = container.resolve(pluginManagerKey);
    dependencies.remoteFeatureFlagManager = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
    dependencies.settings = container.resolve(Settings::settingsKey);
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
    modelState_.set(ModelState::unknownSlug(conversation_.latestModelSlug()));
    pluginTypes_.set(resolvePlugins({}));
    rebuildMessages();

    const QString id = conversation_.id;
    bag_ += repository_->events().subscribe(this, [this, id](const ConversationRepository::Event &event) {
        if (event.conversation.id == id)
            applyRepositoryEvent(event);
    });
    bag_ += services_.modelsProvider->modelsPublisher().subscribe(this, [this](const QList<Model> &models) {
        // A known model stays; only an unknown slug is looked up again.
        if (modelState_.get().model())
            return;
        const QString slug = conversation_.latestModelSlug();
        for (const Model &model : models) {
            if (model.slug == slug) {
                modelState_.set(ModelState::model(model));
                return;
            }
        }
        setIfChanged(modelState_, ModelState::unknownSlug(slug));
    });
    bag_ += services_.pluginManager->installedPluginsPublisher().subscribe(
        this, [this](const QList<Plugin> &installed) {
            pluginTypes_.set(resolvePlugins(installed));
            rebuildMessages();
        });
}

ConversationCoordinator::~ConversationCoordinator() {
    // Tasks of a coordinator that is gone can change nothing any more; their requests stop too.
    cancel();
}

void ConversationCoordinator::setConversation(Conversation conversation) {
    const Conversation previous = std::exchange(conversation_, std::move(conversation));
    rederive(previous);
}

void ConversationCoordinator::rederive(const Conversation &previous) {
    setCurrentLeafNode(conversation_.currentLeafNode());
    setIfChanged(modelState_, resolveModel(conversation_.latestModelSlug()));
    setIfChanged(pluginTypes_, resolvePlugins(installedPlugins()));
    if (titleState_.get().kind() != TitleState::Kind::generating)
        setIfChanged(titleState_, Tarvik::titleState(conversation_));
    if (conversation_.moderationResults != previous.moderationResults ||
        conversation_.configuration.pluginIDs != previous.configuration.pluginIDs)
        rebuildMessages();
}

void ConversationCoordinator::setCurrentLeafNode(TreeNodePtr node) {
    const TreeNodePtr previous = std::exchange(currentLeafNode_, std::move(node));
    if (!currentLeafNode_ || (previous && previous->id() == currentLeafNode_->id()))
        return;
    // The leaf id goes into the conversation at once: an assignment of the conversation before the
    // deferred step below (a stream response setting the remote id) re-derives the leaf from it and
    // must find this node, not the one before it.
    conversation_.currentLeafNodeId = currentLeafNode_->id();
    Platform::postToMain([self = QPointer<ConversationCoordinator>(this)] {
        if (!self || !self->currentLeafNode_)
            return;
        Conversation changed = self->conversation_;
        changed.currentLeafNodeId = self->currentLeafNode_->id();
        self->setConversation(std::move(changed));
        self->rebuildMessages();
    });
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

void ConversationCoordinator::setState(ConversationState state) {
    // The state goes out first, so that a rebuild started by the assignment below already shows it
    // and subscribers see the state before the messages derived from it.
    state_.set(std::move(state));
    Conversation changed = conversation_;
    changed.modificationDate = Instant::now();
    setConversation(std::move(changed));
}

void ConversationCoordinator::setTitleState(TitleState state) {
    if (state.kind() != TitleState::Kind::updating) {
        Conversation changed = conversation_;
        if (state.kind() == TitleState::Kind::titled)
            changed.title = state.title();
        else
            changed.title.reset();
        setConversation(std::move(changed));
    }
    titleState_.set(std::move(state));
}

void ConversationCoordinator::rebuildMessages() {
    const std::shared_ptr<const QList<Message>> keptMessages = messages_.share();
    const TitleState keptTitle = titleState_.get();

    QList<Message> messages;
    if (currentLeafNode_) {
        const auto path = messageListAdapter_.pathMessages(currentLeafNode_);
        messages = messageListAdapter_.applyStreamingState(
            messageListAdapter_.messages(path, conversation_, pluginsForDisplay()), conversation_,
            streamingState(state()), modelState_.share()->slug());
    }
    messages_.set(messages);
    if (titleState_.get().kind() != TitleState::Kind::generating)
        setIfChanged(titleState_, Tarvik::titleState(conversation_));

    // Only a complete list is stored; the comparison comes last since it walks the whole list.
    if (messages.size() >= 2 && messages.constLast().isComplete &&
        (titleState_.get() != keptTitle || messages != *keptMessages))
        schedulePersist();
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

ModelState ConversationCoordinator::resolveModel(const QString &slug) const {
    for (const Model &model : services_.modelsProvider->models()) {
        if (model.slug == slug)
            return ModelState::model(model);
    }
    return ModelState::unknownSlug(slug);
}

QList<Plugin> ConversationCoordinator::installedPlugins() const {
    return services_.pluginManager->installedPlugins();
}

void ConversationCoordinator::select(const Model &model) {
    modelState_.set(ModelState::model(model));
    Conversation changed = conversation_;
    changed.configuration.model = model.slug;
    setConversation(std::move(changed));
}

void ConversationCoordinator::select(const QList<Plugin> &plugins) {
    QList<PluginType> types;
    QList<QString> ids;
    for (const Plugin &plugin : plugins) {
        types.append(PluginType::plugin(plugin));
        ids.append(plugin.id);
    }
    pluginTypes_.set(std::move(types));
    Conversation changed = conversation_;
    changed.configuration.pluginIDs = std::move(ids);
    setConversation(std::move(changed));
}

void ConversationCoordinator::edit(QString systemPrompt) {
    systemPrompt_.set(std::move(systemPrompt));
}

void ConversationCoordinator::cancel() {
    if (const auto run = std::exchange(streamTask_, nullptr))
        run->stop.request_stop();
    titleUpdateTask_.cancel();
    if (suggestionsTask_) {
        suggestionsTask_->cancel();
        suggestionsTask_.reset();
    }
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
    else
        Analytics::track(analyticsEvent, properties);
}

} // namespace Tarvik
