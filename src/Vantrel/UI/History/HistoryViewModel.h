#pragma once
// The model behind the history list. It mirrors the repository's list of conversations (the first
// conversation of each id, in list order), turns it and the search text into date sections, reduces
// the repository's paging state to what the list's last row shows, and carries out the list's
// actions: the next page, deletion, refreshing one conversation, opening one, whether the fetched
// pages reach a conversation, the rows' cell view models and a title for a recent untitled
// conversation. It also says what the history shows: the list, "No chats" or "Chat History is
// off.". Main thread; a rebuild other than a page's tail runs on a worker, over the entries made of
// the listed conversations, and the list model shows its result a piece per turn.
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"
#include "Styleguide/Keyboard.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/ConversationRepository.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/History/HistoryDateFormatter.h"
#include "Vantrel/UI/History/HistoryIndex.h"
#include "Vantrel/UI/History/HistoryRows.h"
#include "Vantrel/UI/MessageList/MessagesViewModelFactory.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

Q_MOC_INCLUDE("Vantrel/UI/MessageList/ConversationMessages.h")

namespace Vantrel {

class ConversationContext;
class HistoryCellViewModel;
class HistoryListController;
class HistoryListModel;

class HistoryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main screen's view model")
    Q_PROPERTY(FetchState fetchState READ fetchState NOTIFY fetchStateChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(HistoryContent historyContent READ historyContent NOTIFY historyContentChanged)
    Q_PROPERTY(Vantrel::HistoryListModel *listModel READ listModel CONSTANT)
    Q_PROPERTY(Vantrel::HistoryListController *controller READ controller CONSTANT)
    Q_MOC_INCLUDE("Vantrel/UI/History/HistoryListController.h")
    Q_MOC_INCLUDE("Vantrel/UI/History/HistoryListModel.h")

public:
    // The list's paging state, as its last row shows it.
    enum FetchState { Idle, NoMoreItems, Fetching, FetchFailed };
    Q_ENUM(FetchState)
    // What the history shows: the list; "No chats" while history is on and the list is empty;
    // "Chat History is off." while it is off, whatever the list holds.
    enum HistoryContent { List, NoChats, HistoryOff };
    Q_ENUM(HistoryContent)

    struct Dependencies {
        std::shared_ptr<Tarvik::ConversationCoordinatorProvider> coordinatorProvider;
        std::shared_ptr<Tarvik::ConversationRepository> repository;
        std::shared_ptr<ConversationContext> context;
        // Whether history is on, which the content follows.
        std::shared_ptr<Settings::SettingsManager> settings;
        Tracker track;
        std::shared_ptr<Platform::Clock> clock;
        // The zone whose calendar dates name the sections.
        QTimeZone timeZone;
        // The keyboard, which the search's keyboard insets follow.
        std::optional<Platform::Publisher<Styleguide::KeyboardEvent>> keyboard;
        // The message list's view model of a conversation, for its preview.
        MessagesViewModelFactory makeMessagesViewModel;
        Logging::Log log;

        static Dependencies resolve(Platform::Container &container);
    };

    // Makes the history's view model as a child of parent.
    using Factory = std::function<HistoryViewModel *(QObject *parent)>;

    explicit HistoryViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~HistoryViewModel() override;

    static FetchState fetchState(bool hasMoreItems, Tarvik::ConversationRepository::FetchState state);

    const QList<HistorySection> &sections() const { return sections_; }
    // The sections as the list's rows, and what the list decides while it scrolls.
    HistoryListModel *listModel() const { return listModel_; }
    HistoryListController *controller() const { return controller_; }
    FetchState fetchState() const { return fetchState_; }
    // Whether a non-empty search text is given (the list then never pages).
    bool searching() const { return searchText_ && !searchText_->isEmpty(); }
    HistoryContent historyContent() const { return content_; }

    // A null text is no search. Every change before the pending rebuild runs joins that rebuild. A
    // rebuild (a search, or any list change but a page's tail) runs on a worker and publishes once the
    // list model shows it, unless the text or the list changed meanwhile.
    Q_INVOKABLE void updateSearch(const QString &text);
    // The next page, unless the list is at its end or a page is loading (a call meanwhile joins it).
    Q_INVOKABLE void fetchMore();
    // Makes a listed conversation the current one ("Load Thread"); an unknown id does nothing.
    Q_INVOKABLE void select(const QString &conversationId);
    // Whether the pages fetched from the backend reach back to the conversation; true for an id the
    // list does not hold.
    Q_INVOKABLE bool hasFetched(const QString &conversationId) const;
    // The row's model of a listed conversation, made on first use and kept; null for an unknown id.
    Q_INVOKABLE Vantrel::HistoryCellViewModel *historyCellViewModel(const QString &conversationId);
    // Has the newest of the first five conversations that is on the backend and has no title (or
    // the backend's placeholder "New chat") given one; at most one per call.
    Q_INVOKABLE void generateMissingTitle();

    // A row's actions. Rename needs the conversation on the backend; its field starts with the title
    // or the pending new one, else "New Chat"; the text goes trimmed.
    Q_INVOKABLE bool canRename(const QString &conversationId) const;
    Q_INVOKABLE QString renameText(const QString &conversationId) const;
    Q_INVOKABLE void rename(const QString &conversationId, const QString &title);
    // Deletes after the menu's confirmation; the row goes once the repository's list says so.
    Q_INVOKABLE void confirmDelete(const QString &conversationId);
    // A swipe's Delete: the row goes at once when the deletion succeeded, and stays when it failed;
    // swipeDeleteFinished tells either way.
    Q_INVOKABLE void swipeDelete(const QString &conversationId);
    // The message list of a listed conversation in preview, refreshed from the backend as it opens;
    // null for an unknown id. One preview at a time: the next one, or closePreview(), ends it.
    Q_INVOKABLE Vantrel::ConversationMessages *openPreview(const QString &conversationId);
    Q_INVOKABLE void closePreview();

    // The coordinator of a listed conversation (made from the list's copy when the provider has
    // none); nullptr for an id the list does not hold.
    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator(const QString &conversationId) const;
    // Stops the conversation's work and its storing first, so that a reply finishing meanwhile
    // cannot file it again once the repository has forgotten it, then deletes it through the
    // repository. False for an id the list does not hold and for a deletion that failed (logged);
    // the conversation then stays listed, but its coordinator stores nothing more this session. The
    // list changes only through the repository.
    QCoro::Task<bool> deleteConversation(QString conversationId);
    // Fetches the whole conversation again (for its preview); a failure is logged.
    QCoro::Task<void> refresh(QString conversationId);
    // The first page again; ends whatever the repository did (it logs its own failures).
    QCoro::Task<void> refreshList();

    const Tarvik::ConversationList &conversations() const { return index_.list(); }
    // How many cell view models exist (one per conversation a row has shown).
    qsizetype cellViewModelCount() const { return cellViewModels_.size(); }

signals:
    // Once per rebuild, also when nothing changed; once the list model shows it.
    void sectionsChanged();
    void fetchStateChanged();
    void searchingChanged();
    void historyContentChanged();
    void swipeDeleteFinished(const QString &conversationId, bool deleted);

private:
    // What the sections show: all of the index's entries up to count, of its generation, titled for
    // that day; the next rebuild adds only the rows of a tail when nothing else changed.
    struct Shown {
        quint64 generation = 0;
        qsizetype count = 0;
        QDate today;
    };
    // A rebuild's sections, published once the list model shows them; what they show when unsearched.
    struct Publishing {
        QList<HistorySection> sections;
        std::optional<Shown> shown;
    };

    void scheduleSectionsUpdate();
    void rebuildSections();
    QCoro::Task<void> rebuildOnWorker(Platform::TaskSlot::Generation generation, HistoryRebuildInput input,
                                      std::optional<Shown> shown, std::stop_token stop);
    void finishPublishing();
    // Adds the rows of the runs after the ones shown.
    void appendSections(const QList<HistoryDayRun> &runs, QDate today);
    QString sectionTitle(QDate day, QDate today);
    QDate today() const;
    void setFetchState(FetchState state);
    void updateContent();
    static QCoro::Task<void> deleteFromSwipe(QPointer<HistoryViewModel> self, QString conversationId);
    static QCoro::Task<void> loadPage(QPointer<HistoryViewModel> self,
                                      std::shared_ptr<Tarvik::ConversationRepository> repository,
                                      Logging::Log log);

    Dependencies dependencies_;
    HistoryDateFormatter dateFormatter_;
    QList<HistorySection> sections_;
    FetchState fetchState_ = Idle;
    bool historyEnabled_ = true;
    HistoryContent content_ = List;
    std::optional<QString> searchText_;
    QHash<QString, HistoryCellViewModel *> cellViewModels_;
    // The repository's list with what a search reads of each conversation, made as each is listed (a
    // reply still streaming is searched as it was then, until its conversation is listed again).
    HistoryIndex index_;
    std::optional<Shown> shown_;
    std::optional<Publishing> publishing_;
    // Section titles of the appended rows, for one day.
    std::optional<HistorySectionTitles> titles_;
    bool updatePending_ = false;
    // The rebuild on its worker; every rebuild replaces it, so a stale one never publishes.
    Platform::TaskSlot rebuild_;
    bool pageLoading_ = false;
    HistoryListModel *listModel_ = nullptr;
    HistoryListController *controller_ = nullptr;
    QPointer<ConversationMessages> preview_;
    Platform::Subscription list_;
    Platform::Subscription paging_;
    Platform::Subscription historySetting_;
};

inline constexpr Platform::Key<HistoryViewModel::Factory> historyViewModelFactoryKey{
    "historyViewModelFactory"};

} // namespace Vantrel
