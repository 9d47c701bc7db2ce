#include "Vantrel/UI/History/HistoryViewModel.h"

#include "Platform/Async/Error.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Worker.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/ConversationContext.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/UI/History/HistoryCellViewModel.h"
#include "Vantrel/UI/History/HistoryListController.h"
#include "Vantrel/UI/History/HistoryListModel.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"

namespace Vantrel {

namespace {

// How many of the newest conversations are looked at for a missing title.
constexpr qsizetype titleScanCount = 5;

QCoro::Task<void> generateTitle(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator) {
    co_await coordinator->generateTitle();
}

QCoro::Task<void> renameTo(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator, QString title) {
    co_await coordinator->update(std::move(title));
}

QCoro::Task<void> ignoreResult(QCoro::Task<bool> task) {
    co_await std::move(task);
}

} // namespace

HistoryViewModel::Dependencies HistoryViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .coordinatorProvider = container.resolve(conversationCoordinatorProviderKey),
        .repository = container.resolve(Tarvik::conversationRepositoryKey),
        .context = container.resolve(conversationContextKey),
        .settings = container.resolve(Settings::settingsKey),
        .track = *container.resolve(trackerKey),
        .clock = container.resolve(clockKey),
        .timeZone = *container.resolve(timeZoneKey),
        .keyboard = container.resolve(keyboardSourceKey)->events(),
        .makeMessagesViewModel = *container.resolve(messagesViewModelFactoryKey),
        .log = *container.resolve(logKey),
    };
}

HistoryViewModel::HistoryViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , dateFormatter_(dependencies_.timeZone)
    , index_(dateFormatter_) {
    listModel_ = new HistoryListModel(this);
    connect(listModel_, &HistoryListModel::updated, this, &HistoryViewModel::finishPublishing);
    controller_ = new HistoryListController(this, dependencies_.track, dependencies_.keyboard, this);
    historyEnabled_ = dependencies_.settings->historyEnabled();
    list_ = dependencies_.repository->conversations().subscribe(
        this, [this](const Tarvik::ConversationList &conversations) {
            index_.update(conversations);
            updateContent();
            scheduleSectionsUpdate();
        });
    historySetting_ =
        dependencies_.settings->changePublisher().subscribe(this, [this](const std::monostate &) {
            historyEnabled_ = dependencies_.settings->historyEnabled();
            updateContent();
        });
    paging_ = Platform::combineLatest(dependencies_.repository->hasMoreItems().publisher(),
                                      dependencies_.repository->fetchState().publisher())
                  .subscribe(
                      this, [this](const std::pair<bool, Tarvik::ConversationRepository::FetchState> &state) {
                          setFetchState(fetchState(state.first, state.second));
                      });
}

HistoryViewModel::~HistoryViewModel() = default;

HistoryViewModel::FetchState HistoryViewModel::fetchState(bool hasMoreItems,
                                                          Tarvik::ConversationRepository::FetchState state) {
    using Repository = Tarvik::ConversationRepository::FetchState;
    if (!hasMoreItems)
        return NoMoreItems;
    switch (state) {
    case Repository::idle:
        return Idle;
    case Repository::fetching:
        return Fetching;
    case Repository::refreshFailed:
    case Repository::fetchMoreItemsFailed:
        break;
    }
    return FetchFailed;
}

void HistoryViewModel::setFetchState(FetchState state) {
    if (state == fetchState_)
        return;
    fetchState_ = state;
    emit fetchStateChanged();
}

void HistoryViewModel::updateContent() {
    HistoryContent content = List;
    if (!historyEnabled_)
        content = HistoryOff;
    else if (index_.list().isEmpty())
        content = NoChats;
    if (content == content_)
        return;
    content_ = content;
    emit historyContentChanged();
}

void HistoryViewModel::updateSearch(const QString &text) {
    const bool wasSearching = searching();
    const std::optional<QString> searchText = text.isNull() ? std::nullopt : std::optional<QString>(text);
    // A search for another text may have its items ready to publish before the rebuild runs: they
    // are stale from this keystroke on.
    if (searchText != searchText_)
        rebuild_.cancel();
    searchText_ = searchText;
    if (searching() != wasSearching)
        emit searchingChanged();
    scheduleSectionsUpdate();
}

void HistoryViewModel::scheduleSectionsUpdate() {
    if (updatePending_)
        return;
    updatePending_ = true;
    // Every list and keystroke that comes before the posted call runs is read by it: one rebuild.
    Platform::postToMain([self = QPointer<HistoryViewModel>(this)] {
        if (!self)
            return;
        self->updatePending_ = false;
        self->rebuildSections();
    });
}

void HistoryViewModel::rebuildSections() {
    const QDate today = this->today();
    const HistorySearchSnapshot &entries = index_.entries();
    // Titles read relative to the day, so a new day titles every section anew.
    if (!searching() && shown_ && shown_->generation == index_.generation() && shown_->today == today) {
        if (entries.size() > shown_->count)
            appendSections(searchHistoryByDay(entries.mid(shown_->count), QString()), today);
        else
            emit sectionsChanged();
        shown_->count = entries.size();
        return;
    }
    // Everything else is rebuilt whole on a worker. The trees change on the main thread meanwhile:
    // the worker reads the index's entries, made as the conversations were listed and shared with it
    // as they are, and plans the change from the rows as they stand now.
    shown_.reset();
    publishing_.reset();
    listModel_->stopUpdate();
    HistoryRebuildInput input{entries,
                              searchText_.value_or(QString()),
                              dependencies_.timeZone,
                              today,
                              listModel_->rows(),
                              listModel_->revision()};
    const std::optional<Shown> shown =
        searching() ? std::nullopt : std::optional<Shown>(Shown{index_.generation(), entries.size(), today});
    rebuild_.start([this, input = std::move(input), shown](std::stop_token stop,
                                                           Platform::TaskSlot::Generation generation) {
        return rebuildOnWorker(generation, input, shown, std::move(stop));
    });
}

QCoro::Task<void> HistoryViewModel::rebuildOnWorker(Platform::TaskSlot::Generation generation,
                                                    HistoryRebuildInput input, std::optional<Shown> shown,
                                                    std::stop_token stop) {
    QPointer<HistoryViewModel> self(this);
    // The input goes to the worker whole: were this frame to keep the rows shown, it could hold their
    // last reference once the plan is over, and free them on the main thread as it ends.
    auto work = [input = std::move(input), stop] { return rebuildHistory(input, stop); };
    HistoryRebuild rebuilt = co_await Platform::onWorker(std::move(work));
    if (!self || !self->rebuild_.isCurrent(generation)) {
        // Gone, or a later keystroke or list came first. A result of the whole list is large: it is
        // freed on a worker.
        Platform::releaseOnWorker(std::move(rebuilt));
        co_return;
    }
    self->rebuild_.finish(generation);
    // A row taken out meanwhile (a swipe's deletion) makes the plan stale: plan again.
    if (!self->listModel_->beginUpdate(std::move(rebuilt.plan))) {
        self->scheduleSectionsUpdate();
        co_return;
    }
    self->publishing_ = Publishing{std::move(rebuilt.sections), shown};
    self->listModel_->runUpdate();
}

void HistoryViewModel::finishPublishing() {
    if (!publishing_)
        return;
    // The sections shown until now are as long as the list: freed on a worker.
    Platform::releaseOnWorker(std::exchange(sections_, std::move(publishing_->sections)));
    shown_ = publishing_->shown;
    publishing_.reset();
    emit sectionsChanged();
}

QString HistoryViewModel::sectionTitle(QDate day, QDate today) {
    if (!titles_ || titles_->today() != today)
        titles_.emplace(dateFormatter_, today);
    return (*titles_)(day);
}

QDate HistoryViewModel::today() const {
    return dateFormatter_.localDate(Tarvik::Instant::fromDateTime(dependencies_.clock->now()));
}

void HistoryViewModel::appendSections(const QList<HistoryDayRun> &runs, QDate today) {
    const auto titleOf = [this, today](QDate day) { return sectionTitle(day, today); };
    appendHistoryDayRuns(sections_, runs, titleOf);
    QList<HistorySection> tail;
    appendHistoryDayRuns(tail, runs, titleOf);
    listModel_->appendSections(tail);
    emit sectionsChanged();
}

void HistoryViewModel::fetchMore() {
    if (pageLoading_ || fetchState_ == Fetching || fetchState_ == NoMoreItems)
        return;
    // The row that shows the end of the list and a row not yet covered by the pages may both ask in
    // one turn, before the repository says it is fetching: they share the one load.
    pageLoading_ = true;
    Platform::spawn(loadPage(this, dependencies_.repository, dependencies_.log));
}

QCoro::Task<void> HistoryViewModel::loadPage(QPointer<HistoryViewModel> self,
                                             std::shared_ptr<Tarvik::ConversationRepository> repository,
                                             Logging::Log log) {
    try {
        co_await repository->fetchMoreItems();
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to fetch more conversation history"), error);
    }
    if (self)
        self->pageLoading_ = false;
}

void HistoryViewModel::select(const QString &conversationId) {
    const auto &found = index_.conversation(conversationId);
    if (!found)
        return;
    dependencies_.track(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::loadThread), std::nullopt);
    dependencies_.context->setCurrentCoordinator(dependencies_.coordinatorProvider->coordinator(*found));
}

bool HistoryViewModel::hasFetched(const QString &conversationId) const {
    const auto &found = index_.conversation(conversationId);
    if (!found)
        return true;
    return dependencies_.repository->hasFetched(*found);
}

HistoryCellViewModel *HistoryViewModel::historyCellViewModel(const QString &conversationId) {
    if (const auto found = cellViewModels_.constFind(conversationId); found != cellViewModels_.cend())
        return *found;
    const auto coordinator = this->coordinator(conversationId);
    if (!coordinator)
        return nullptr;
    auto *cell = new HistoryCellViewModel(coordinator, dependencies_.clock, this);
    cellViewModels_.insert(conversationId, cell);
    return cell;
}

void HistoryViewModel::generateMissingTitle() {
    const Tarvik::ConversationList &conversations = index_.list();
    const qsizetype count = std::min(conversations.size(), titleScanCount);
    for (qsizetype i = 0; i < count; ++i) {
        const Tarvik::Conversation &conversation = conversations.at(i);
        // "New chat" is the backend's placeholder; "New Chat", the one shown here, is a real title.
        const bool untitled = !conversation.title || *conversation.title == QLatin1String("New chat");
        if (!untitled || !conversation.remoteId)
            continue;
        Platform::spawn(generateTitle(dependencies_.coordinatorProvider->coordinator(conversation)));
        return;
    }
}

bool HistoryViewModel::canRename(const QString &conversationId) const {
    const auto coordinator = this->coordinator(conversationId);
    return coordinator && coordinator->conversation().remoteId.has_value();
}

QString HistoryViewModel::renameText(const QString &conversationId) const {
    const auto coordinator = this->coordinator(conversationId);
    // The title state's title is the text of a rename under way or of a title, else "New Chat".
    return coordinator ? coordinator->titleState().title() : QString();
}

void HistoryViewModel::rename(const QString &conversationId, const QString &title) {
    // The coordinator ignores an empty title, a second rename under way and a conversation that is
    // not on the backend.
    if (const auto coordinator = this->coordinator(conversationId))
        Platform::spawn(renameTo(coordinator, title.trimmed()));
}

void HistoryViewModel::confirmDelete(const QString &conversationId) {
    Platform::spawn(ignoreResult(deleteConversation(conversationId)));
}

void HistoryViewModel::swipeDelete(const QString &conversationId) {
    Platform::spawn(deleteFromSwipe(this, conversationId));
}

QCoro::Task<void> HistoryViewModel::deleteFromSwipe(QPointer<HistoryViewModel> self, QString conversationId) {
    const bool deleted = co_await self->deleteConversation(conversationId);
    if (!self)
        co_return;
    if (deleted)
        self->listModel_->removeConversation(conversationId);
    emit self->swipeDeleteFinished(conversationId, deleted);
}

ConversationMessages *HistoryViewModel::openPreview(const QString &conversationId) {
    closePreview();
    const auto coordinator = this->coordinator(conversationId);
    if (!coordinator || !dependencies_.makeMessagesViewModel)
        return nullptr;
    preview_ = makeOrNull(dependencies_.makeMessagesViewModel, coordinator);
    if (!preview_)
        return nullptr;
    preview_->setParent(this);
    // The list holds a summary of each conversation: the preview fills in once the whole one is here.
    Platform::spawn(refresh(conversationId));
    return preview_;
}

void HistoryViewModel::closePreview() {
    if (preview_)
        preview_->deleteLater();
    preview_ = nullptr;
}

std::shared_ptr<Tarvik::ConversationCoordinator>
HistoryViewModel::coordinator(const QString &conversationId) const {
    const auto &found = index_.conversation(conversationId);
    if (!found)
        return nullptr;
    return dependencies_.coordinatorProvider->coordinator(*found);
}

QCoro::Task<bool> HistoryViewModel::deleteConversation(QString conversationId) {
    const auto coordinator = this->coordinator(conversationId);
    if (!coordinator)
        co_return false;
    coordinator->markAsDeleted();
    const auto repository = dependencies_.repository;
    const Logging::Log log = dependencies_.log;
    try {
        co_await repository->remove(coordinator->conversation());
    } catch (const Platform::CancelledError &) {
        co_return false;
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to delete conversation"), error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> HistoryViewModel::refresh(QString conversationId) {
    const auto coordinator = this->coordinator(conversationId);
    if (!coordinator)
        co_return;
    const auto repository = dependencies_.repository;
    const Logging::Log log = dependencies_.log;
    try {
        co_await repository->refresh(coordinator->conversation());
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to refresh conversation"), error);
    }
}

QCoro::Task<void> HistoryViewModel::refreshList() {
    const auto repository = dependencies_.repository;
    co_await repository->refreshConversationList();
}

} // namespace Vantrel
