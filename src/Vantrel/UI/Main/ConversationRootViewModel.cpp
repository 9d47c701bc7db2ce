/*
 * Keeps the conversation screen's root state in step with the current conversation and carries out
 * its menu actions. Subscriptions made in the constructor feed small setters that signal only real
 * changes, and follow() moves the title and model subscriptions to each new coordinator. A new
 * thread runs from startNewThread through newThread, which awaits the default model, to
 * applyNewThread, which retargets the current coordinator or sets a new one in the context.
 * Asynchronous work is spawned as separate coroutines, which hold shared or guarded pointers
 * because the screen may go away first.
 */
#include "Vantrel/UI/Main/ConversationRootViewModel.h"

#include "Platform/Async/Error.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/StartThenRelease.h"
#include "Tarvik/Constants.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/UI/Banners/BannerSources.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"

namespace Vantrel {

using Tarvik::ConversationCoordinator;

namespace {

// Holding the coordinator by value keeps it alive until the title is done, even if the context has
// moved to another conversation.
QCoro::Task<void> generateTitleOf(std::shared_ptr<ConversationCoordinator> coordinator) {
    co_await coordinator->generateTitle();
}

// The conversation is looked up by id in the history, not taken from the context. If the history
// is gone or has no coordinator for the id, the rename ends without effect.
QCoro::Task<void> rename(QPointer<HistoryViewModel> history, QString conversationId, QString title) {
    if (!history)
        co_return;
    const auto coordinator = history->coordinator(conversationId);
    if (!coordinator)
        co_return;
    co_await coordinator->update(std::move(title));
}

QCoro::Task<void> remove(QPointer<HistoryViewModel> history, QString conversationId) {
    if (!history)
        co_return;
    co_await history->deleteConversation(std::move(conversationId));
}

// The repository's life is its session's, never this task's.
QCoro::Task<void> refreshList(std::shared_ptr<Tarvik::ConversationRepository> repository) {
    co_await Platform::startThenRelease(repository, &Tarvik::ConversationRepository::refreshConversationList);
}

// Only the updating and titled states use their own title; in any other state the default
// conversation title is shown.
QString titleOf(const Tarvik::TitleState &state) {
    using Kind = Tarvik::TitleState::Kind;
    return state.kind() == Kind::updating || state.kind() == Kind::titled
               ? state.title()
               : Tarvik::Constants::DefaultConversationTitle;
}

// While the state carries no model, its slug stands in for the title.
QString nameOf(const Tarvik::ModelState &state) {
    return state.model() ? state.model()->title : state.slug();
}

} // namespace

ConversationRootViewModel::Dependencies
ConversationRootViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .context = container.resolve(conversationContextKey),
        .coordinatorProvider = container.resolve(conversationCoordinatorProviderKey),
        .repository = container.resolve(Tarvik::conversationRepositoryKey),
        .modelsProvider = container.resolve(Tarvik::modelsProviderKey),
        .pluginManager = container.resolve(Tarvik::pluginManagerKey),
        .appSession = container.resolve(appSessionKey),
        .remoteFlags = container.resolve(Flagpole::remoteFeatureFlagManagerKey),
        .localFlags = container.resolve(Flagpole::localFeatureFlagManagerKey),
        .settings = container.resolve(Settings::settingsKey),
        .bannerManager = container.resolve(bannerManagerKey),
        .microphone = container.resolve(microphoneAccessKey),
        .haptics = container.resolve(Platform::Haptics::hapticEngineKey),
        .clock = container.resolve(clockKey),
        .linkPolicy = container.resolve(linkPolicyKey),
        .makeConversation = *container.resolve(conversationViewModelFactoryKey),
        .makeHistory = *container.resolve(historyViewModelFactoryKey),
        .makeSettings = *container.resolve(settingsViewModelFactoryKey),
        .track = *container.resolve(trackerKey),
        .log = *container.resolve(logKey),
        .makeConfigurator = *container.resolve(conversationConfiguratorFactoryKey),
    };
}

ConversationRootViewModel::ConversationRootViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    auto &d = dependencies_;
    // Read without a signal, since nothing can be connected to this object yet. Later changes come
    // through readSettings.
    historyEnabled_ = d.settings->historyEnabled();

    bag_ += d.context->isNewThreadPublisher().subscribe(
        this, [this](const bool &value) { setContextIsNewThread(value); });
    // One of the two conditions for a new thread; the other, contextIsNewThread_, comes from the
    // subscription above. Each recomputes the result, so their order of arrival does not matter.
    bag_ += d.modelsProvider->modelsPublisher().subscribe(this, [this](const QList<Tarvik::Model> &models) {
        hasModels_ = !models.isEmpty();
        updateCanAddNewThread();
    });
    bag_ += d.context->currentCoordinatorPublisher().subscribe(
        this, [this](const std::shared_ptr<ConversationCoordinator> &coordinator) { follow(coordinator); });
    bag_ += d.modelsProvider->categoriesPublisher().subscribe(
        this, [this](const QList<Tarvik::ModelCategory> &categories) {
            // A picker needs something to choose from: two categories show it, one does not, and
            // the remote flag hides it in either case. The flag is read when categories arrive, so
            // a change of the flag alone takes effect with the next categories value.
            const bool display =
                categories.size() >= 2 &&
                !dependencies_.remoteFlags->boolFor(Flagpole::RemoteFeatureFlagKey::disableModelPicker);
            if (display == shouldDisplayConfigurator_)
                return;
            shouldDisplayConfigurator_ = display;
            emit shouldDisplayConfiguratorChanged();
        });
    // This thread counts as auto-created and leaves conversationActive_ alone, while the
    // subscription below counts as the user's wish and also makes the conversation active.
    bag_ += d.appSession->shouldStartWithNewThreadPublisher().subscribe(this, [this](const bool &value) {
        if (value)
            startNewThread(true);
    });
    bag_ += d.appSession->wantsNewThreadPublisher().subscribe(this, [this](const bool &value) {
        if (!value)
            return;
        startNewThread(false);
        setConversationActive(true);
    });
    bag_ +=
        d.repository->events()
            .filter([this](const Tarvik::ConversationRepository::Event &event) {
                // The current id is read anew for each event, so the comparison is with the
                // conversation open at that moment. Removing any other conversation starts no new
                // thread.
                return event.type == Tarvik::ConversationRepository::Event::Type::remove &&
                       event.conversation.id ==
                           dependencies_.context->currentCoordinator()->conversation().id;
            })
            .subscribe(this, [this](const Tarvik::ConversationRepository::Event &) { startNewThread(true); });
    // The change notice carries no value, so the settings are read again.
    bag_ += d.settings->changePublisher().subscribe(this, [this](const std::monostate &) { readSettings(); });

    // The local flag shows the disclosures even when they were already seen.
    showsDisclosures_ = !d.settings->seenDisclosures() ||
                        d.localFlags->boolFor(Flagpole::LocalFeatureFlagKey::forceDisclosures);
    d.remoteFlags->loadFlags();
    bannerCard_ = new BannerCardModel(
        d.bannerManager->currentBannerPublisher(),
        [manager = std::weak_ptr<BannerManager>(d.bannerManager)](const BannerWithType &banner) {
            // The weak pointer keeps this callback from prolonging the manager's life; once the
            // manager is gone, a dismissal does nothing.
            if (const auto strong = manager.lock())
                strong->dismiss(banner);
        },
        d.clock, [microphone = d.microphone] { microphone->openPage(); }, d.linkPolicy, this);
    d.bannerManager->start();
    // Rename and delete find the conversation in the history's mirror of the list, which fills on
    // a later turn: made on the menu's first use, it would still be empty then.
    historyViewModel();
}

// A null coordinator is ignored, so the last title and model name stay on show. The same
// coordinator again is ignored too, which saves renewing the subscriptions.
void ConversationRootViewModel::follow(const std::shared_ptr<ConversationCoordinator> &coordinator) {
    if (!coordinator || coordinator == coordinator_)
        return;
    coordinator_ = coordinator;
    // The old subscriptions must go before the new ones are added, or the previous conversation
    // could still write its title and model name here.
    coordinatorBag_.clear();
    coordinatorBag_ += coordinator->titleStatePublisher().subscribe(
        this, [this](const Tarvik::TitleState &state) { setThreadTitle(titleOf(state)); });
    coordinatorBag_ += coordinator->modelStatePublisher().subscribe(
        this, [this](const Tarvik::ModelState &state) { setModelName(nameOf(state)); });
    // Makes readers call the getter again, which is where the configurator for the new
    // conversation gets made.
    emit conversationConfiguratorViewModelChanged();
}

// Returns a cached configurator as long as it belongs to the current conversation, and null before
// the first coordinator arrives.
ConversationConfiguratorViewModel *ConversationRootViewModel::conversationConfiguratorViewModel() {
    if (!coordinator_)
        return nullptr;
    // Compared by conversation id, not by coordinator pointer, so a different coordinator for the
    // same conversation keeps the existing panel.
    if (configurator_ &&
        configurator_->conversationCoordinator()->conversation().id == coordinator_->conversation().id)
        return configurator_;
    // The panel may still hold the previous one while it is redrawn.
    if (configurator_)
        configurator_->deleteLater();
    // The member is overwritten at once, so later calls do not hand out the configurator that is
    // waiting for deletion.
    configurator_ = makeOrNull(dependencies_.makeConfigurator, coordinator_, this);
    return configurator_;
}

// The two flags are compared separately, so each signal is sent only if its own flag changed.
void ConversationRootViewModel::setContextIsNewThread(bool value) {
    if (value != contextIsNewThread_) {
        contextIsNewThread_ = value;
        emit allowsThreadActionsChanged();
    }
    if (value != isNewThread_) {
        isNewThread_ = value;
        emit isNewThreadChanged();
    }
    updateCanAddNewThread();
}

void ConversationRootViewModel::updateCanAddNewThread() {
    // An existing thread with models loaded gives true; a new thread, or an empty model list,
    // gives false.
    const bool value = !contextIsNewThread_ && hasModels_;
    if (value == canAddNewThread_)
        return;
    canAddNewThread_ = value;
    emit canAddNewThreadChanged();
}

void ConversationRootViewModel::setThreadTitle(const QString &title) {
    if (title == threadTitle_)
        return;
    threadTitle_ = title;
    emit threadTitleChanged();
    // setModelName sends this signal as well, so the header follows a change of either text.
    emit menuHeaderChanged();
}

void ConversationRootViewModel::setModelName(const QString &name) {
    if (name == modelName_)
        return;
    modelName_ = name;
    emit modelNameChanged();
    emit menuHeaderChanged();
}

// The setting is read once, on first use, and then kept: a later change does not alter what this
// object returns.
bool ConversationRootViewModel::experimentalInterface() {
    if (!experimentalInterface_)
        experimentalInterface_ = dependencies_.settings->experimentalInterfaceEnabled();
    return *experimentalInterface_;
}

void ConversationRootViewModel::readSettings() {
    const bool history = dependencies_.settings->historyEnabled();
    if (history != historyEnabled_) {
        historyEnabled_ = history;
        emit historyEnabledChanged();
    }
}

// Hiding the disclosures also stores that they were seen. Showing them again does not undo that,
// and a call that changes nothing stores nothing.
void ConversationRootViewModel::setShowsDisclosures(bool value) {
    if (value == showsDisclosures_)
        return;
    showsDisclosures_ = value;
    if (!value)
        dependencies_.settings->setSeenDisclosures(true);
    emit showsDisclosuresChanged();
}

void ConversationRootViewModel::setConversationActive(bool value) {
    if (value == conversationActive_)
        return;
    conversationActive_ = value;
    emit conversationActiveChanged();
}

// Made on first use and then reused, like the two getters below. If making it yields null, the
// next call tries again.
HistoryViewModel *ConversationRootViewModel::historyViewModel() {
    if (!history_)
        history_ = makeOrNull(dependencies_.makeHistory, this);
    return history_;
}

SettingsViewModel *ConversationRootViewModel::settingsViewModel() {
    if (!settings_)
        settings_ = makeOrNull(dependencies_.makeSettings, this);
    return settings_;
}

ConversationViewModel *ConversationRootViewModel::conversationViewModel() {
    if (!conversationViewModel_)
        conversationViewModel_ = makeOrNull(dependencies_.makeConversation, this);
    return conversationViewModel_;
}

void ConversationRootViewModel::refreshHistory() {
    Platform::spawn(refreshList(dependencies_.repository));
}

void ConversationRootViewModel::generateTitle() {
    // The coordinator is picked at the time of the call, so a new thread started right afterwards
    // does not change which conversation gets the title.
    Platform::spawn(generateTitleOf(dependencies_.context->currentCoordinator()));
}

// The event is tracked before the default model is fetched, so a new thread that then fails to
// start is counted too.
void ConversationRootViewModel::startNewThread(bool isAutoCreated) {
    track(Analytics::ThreadEvent::createNewThread,
          Analytics::AnalyticsProperties{{"is_auto_created", isAutoCreated}});
    // The history setting is read now and passed by value, so the coroutine works with its value
    // at the time of the request.
    Platform::spawn(newThread(this, dependencies_.modelsProvider, dependencies_.settings->historyEnabled(),
                              dependencies_.log));
}

// Waits for the default model and then applies it. The provider and the log are passed in, so the
// wait and the error message do not depend on the view model still being there.
QCoro::Task<void> ConversationRootViewModel::newThread(QPointer<ConversationRootViewModel> self,
                                                       std::shared_ptr<Tarvik::ModelsProvider> modelsProvider,
                                                       bool historyEnabled, Logging::Log log) {
    std::optional<Tarvik::Model> model;
    try {
        model = co_await modelsProvider->requireDefaultModel(historyEnabled);
    } catch (const Platform::CancelledError &) {
        co_return;
    } catch (const std::exception &error) {
        // A failed fetch is only logged; the current conversation stays as it is.
        log.error(QStringLiteral("Failed to fetch default model"), error);
        co_return;
    }
    // The view model may have been destroyed during the wait. The model is set here, since both
    // handlers return.
    if (self)
        self->applyNewThread(*model);
}

void ConversationRootViewModel::applyNewThread(const Tarvik::Model &model) {
    // Selected plugins count only for a model that supports them; for others the list is empty,
    // which also clears the selection on a reused coordinator.
    const QList<Tarvik::Plugin> plugins =
        model.supportsPlugins() ? dependencies_.pluginManager->selectedPlugins() : QList<Tarvik::Plugin>();
    const auto current = dependencies_.context->currentCoordinator();
    // A conversation that is still new is retargeted instead of replaced, so asking twice for a
    // new thread keeps the same coordinator. The remote flag turns this reuse off.
    if (current->isNewThread() && !dependencies_.remoteFlags->boolFor(
                                      Flagpole::RemoteFeatureFlagKey::disableConversationCoordinatorReuse)) {
        current->select(model);
        current->select(plugins);
        return;
    }
    // No list and an empty list differ: a model without plugin support leaves this unset, while a
    // supporting model with nothing selected gives an empty list, and with two selected a list of
    // two ids.
    std::optional<QList<QString>> pluginIds;
    if (model.supportsPlugins()) {
        pluginIds.emplace();
        for (const auto &plugin : plugins)
            pluginIds->append(plugin.id);
    }
    const Tarvik::Conversation conversation(Tarvik::makeDeviceId(),
                                            Tarvik::ConversationConfig{model.slug, pluginIds});
    // Title, model name and configurator are not set here; they change when the context's
    // publisher brings the new coordinator to follow().
    dependencies_.context->setCurrentCoordinator(
        dependencies_.coordinatorProvider->coordinator(conversation));
}

// The id is taken at the time of the call, so switching conversations afterwards does not redirect
// the rename. Blanks around the title are dropped: "  Trip " becomes "Trip", and a title of blanks
// becomes empty.
void ConversationRootViewModel::renameConversation(const QString &title) {
    Platform::spawn(rename(historyViewModel(), dependencies_.context->currentCoordinator()->conversation().id,
                           title.trimmed()));
}

// The replacement thread is not started here: the repository's remove event does that, through the
// subscription in the constructor.
void ConversationRootViewModel::deleteConversation() {
    Platform::spawn(
        remove(historyViewModel(), dependencies_.context->currentCoordinator()->conversation().id));
}

void ConversationRootViewModel::turnOnHistory() {
    // Only the setting is written; historyEnabled_ follows when the settings report the change and
    // readSettings runs.
    dependencies_.settings->setHistoryEnabled(true);
}

void ConversationRootViewModel::menuTapped() {
    track(Analytics::ThreadEvent::tapMenu);
    playMediumImpact();
    // Opening the menu also asks the current coordinator for a title.
    generateTitle();
}

void ConversationRootViewModel::newChatChosen() {
    track(Analytics::ThreadEvent::tapNewThread);
    // In a thread that is already new, or with no models, the tap is tracked and the conversation
    // made active, but no thread is started. Otherwise the title is requested first, while the
    // context still points at the conversation being left.
    if (canAddNewThread_) {
        generateTitle();
        startNewThread(false);
    }
    setConversationActive(true);
}

// Unlike newChatChosen, this neither looks at canAddNewThread_ nor asks for a title. If the
// current thread is still new, applyNewThread can reuse it.
void ConversationRootViewModel::startNewChatAfterHistory() {
    startNewThread(false);
    setConversationActive(true);
}

void ConversationRootViewModel::playMediumImpact() {
    dependencies_.haptics->mediumImpactOccurred();
    // Prepared after the impact, so that it serves the next tap.
    dependencies_.haptics->prepareMediumImpact();
}

void ConversationRootViewModel::disclosuresShown() {
    dependencies_.track(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::welcomeModal),
                        std::nullopt);
}

void ConversationRootViewModel::disclosuresContinue() {
    dependencies_.track(
        Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::welcomeModalContinue),
        std::nullopt);
    // This also records the disclosures as seen, so they are not shown at the next start unless
    // the local flag forces them.
    setShowsDisclosures(false);
}

void ConversationRootViewModel::track(Analytics::ThreadEvent event,
                                      std::optional<Analytics::AnalyticsProperties> properties) {
    dependencies_.track(Analytics::AnalyticsEvent::thread(event), properties);
}

} // namespace Vantrel
