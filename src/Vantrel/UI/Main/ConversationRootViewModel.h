#pragma once
// The main screen's state and actions: title and model name of the current conversation, whether a
// new chat may start and whether the thread actions apply, the banner, whether history is on, the
// configurator's visibility, the first-run disclosures, and the actions of the menu, the capsule and
// the presentations: new chat, rename, delete, history on, title generation. New conversations start
// here, and when the current one is deleted (from the menu or the history list) or a
// new-conversation link arrives. It owns the view models of the conversation area and of the sheets
// it presents (the history, the settings), each made on first use, the history's with it (rename and
// delete look into its list). Main thread.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/PluginManager.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Banners/BannerCardModel.h"
#include "Vantrel/UI/Banners/BannerManager.h"
#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Vantrel/UI/Settings/SettingsViewModel.h")

namespace Vantrel {

class SettingsViewModel;

class ConversationRootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page host")
    Q_PROPERTY(bool canAddNewThread READ canAddNewThread NOTIFY canAddNewThreadChanged)
    Q_PROPERTY(
        bool showsDisclosures READ showsDisclosures WRITE setShowsDisclosures NOTIFY showsDisclosuresChanged)
    Q_PROPERTY(bool allowsThreadActions READ allowsThreadActions NOTIFY allowsThreadActionsChanged)
    Q_PROPERTY(QString threadTitle READ threadTitle NOTIFY threadTitleChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY modelNameChanged)
    Q_PROPERTY(QString menuHeader READ menuHeader NOTIFY menuHeaderChanged)
    Q_PROPERTY(bool conversationActive READ conversationActive WRITE setConversationActive NOTIFY
                   conversationActiveChanged)
    Q_PROPERTY(
        bool shouldDisplayConfigurator READ shouldDisplayConfigurator NOTIFY shouldDisplayConfiguratorChanged)
    Q_PROPERTY(bool isNewThread READ isNewThread NOTIFY isNewThreadChanged)
    Q_PROPERTY(bool historyEnabled READ historyEnabled NOTIFY historyEnabledChanged)
    // Read once, on first use: a change on the debug screen applies to a new main screen (at the
    // next start).
    Q_PROPERTY(bool experimentalInterface READ experimentalInterface CONSTANT)
    Q_PROPERTY(Vantrel::BannerCardModel *bannerCard READ bannerCard CONSTANT)
    Q_PROPERTY(Vantrel::ConversationViewModel *conversationViewModel READ conversationViewModel CONSTANT)
    Q_PROPERTY(Vantrel::HistoryViewModel *historyViewModel READ historyViewModel CONSTANT)
    Q_PROPERTY(Vantrel::SettingsViewModel *settingsViewModel READ settingsViewModel CONSTANT)
    // The configurator of the current conversation, made when first read and kept while the
    // conversation stays the same.
    Q_PROPERTY(Vantrel::ConversationConfiguratorViewModel *conversationConfiguratorViewModel READ
                   conversationConfiguratorViewModel NOTIFY conversationConfiguratorViewModelChanged)

public:
    // Makes the main screen's view model as a child of parent.
    using Factory = std::function<ConversationRootViewModel *(QObject *parent)>;

    struct Dependencies {
        std::shared_ptr<ConversationContext> context;
        std::shared_ptr<Tarvik::ConversationCoordinatorProvider> coordinatorProvider;
        std::shared_ptr<Tarvik::ConversationRepository> repository;
        std::shared_ptr<Tarvik::ModelsProvider> modelsProvider;
        std::shared_ptr<Tarvik::PluginManager> pluginManager;
        std::shared_ptr<AppSession> appSession;
        std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFlags;
        std::shared_ptr<Flagpole::LocalFeatureFlagManager> localFlags;
        std::shared_ptr<Settings::SettingsManager> settings;
        std::shared_ptr<BannerManager> bannerManager;
        // The microphone banner's link opens its page.
        std::shared_ptr<MicrophoneAccess> microphone;
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        std::shared_ptr<Platform::Clock> clock;
        // Where the banners' links go.
        std::shared_ptr<TVKMarkdown::LinkPolicy> linkPolicy;
        // The factories of the conversation area's and the sheets' view models.
        ConversationViewModel::Factory makeConversation;
        HistoryViewModel::Factory makeHistory;
        std::function<SettingsViewModel *(QObject *parent)> makeSettings;
        Tracker track;
        Logging::Log log;
        ConversationConfiguratorViewModel::Factory makeConfigurator;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit ConversationRootViewModel(Dependencies dependencies, QObject *parent = nullptr);

    bool canAddNewThread() const { return canAddNewThread_; }
    bool showsDisclosures() const { return showsDisclosures_; }
    // Closing the disclosures, by whatever means, marks them as seen.
    void setShowsDisclosures(bool value);
    bool allowsThreadActions() const { return !contextIsNewThread_; }
    QString threadTitle() const { return threadTitle_; }
    QString modelName() const { return modelName_; }
    // "title • model", the thread section's header.
    QString menuHeader() const { return threadTitle_ + QStringLiteral(" \u2022 ") + modelName_; }
    bool conversationActive() const { return conversationActive_; }
    void setConversationActive(bool value);
    bool shouldDisplayConfigurator() const { return shouldDisplayConfigurator_; }
    bool isNewThread() const { return isNewThread_; }
    bool historyEnabled() const { return historyEnabled_; }
    bool experimentalInterface();
    BannerCardModel *bannerCard() const { return bannerCard_; }
    const std::shared_ptr<Tarvik::ConversationCoordinator> &conversationCoordinator() const {
        return coordinator_;
    }

    // Each made on first use and kept while this view model lives.
    HistoryViewModel *historyViewModel();
    SettingsViewModel *settingsViewModel();
    ConversationViewModel *conversationViewModel();
    ConversationConfiguratorViewModel *conversationConfiguratorViewModel();

    Q_INVOKABLE void refreshHistory();
    // Asks the current coordinator for a title; it decides whether one is due.
    Q_INVOKABLE void generateTitle();
    // Once the default model is known: a still new conversation takes it and the selected plug-ins
    // (unless reuse is switched off remotely); otherwise a new conversation becomes current.
    Q_INVOKABLE void startNewThread(bool isAutoCreated);
    // Leading and trailing white space is dropped: a title of only spaces is no title, which the
    // coordinator refuses.
    Q_INVOKABLE void renameConversation(const QString &title);
    Q_INVOKABLE void deleteConversation();
    Q_INVOKABLE void turnOnHistory();

    // A tap on the menu button: its event, a medium impact, the title of the conversation.
    Q_INVOKABLE void menuTapped();
    // "New chat" from the menu: starts one only when allowed; always asks for the composer's focus.
    Q_INVOKABLE void newChatChosen();
    // The new chat of the empty history, after its presentation closed.
    Q_INVOKABLE void startNewChatAfterHistory();
    Q_INVOKABLE void playMediumImpact();
    // The disclosures came on screen; their Continue button.
    Q_INVOKABLE void disclosuresShown();
    Q_INVOKABLE void disclosuresContinue();

signals:
    void canAddNewThreadChanged();
    void showsDisclosuresChanged();
    void allowsThreadActionsChanged();
    void threadTitleChanged();
    void modelNameChanged();
    void menuHeaderChanged();
    void conversationActiveChanged();
    void shouldDisplayConfiguratorChanged();
    void isNewThreadChanged();
    void historyEnabledChanged();
    void conversationConfiguratorViewModelChanged();

private:
    void follow(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator);
    void setContextIsNewThread(bool value);
    void updateCanAddNewThread();
    void setThreadTitle(const QString &title);
    void setModelName(const QString &name);
    void readSettings();
    void applyNewThread(const Tarvik::Model &model);
    void track(Analytics::ThreadEvent event, std::optional<Analytics::AnalyticsProperties> properties = {});
    static QCoro::Task<void> newThread(QPointer<ConversationRootViewModel> self,
                                       std::shared_ptr<Tarvik::ModelsProvider> modelsProvider,
                                       bool historyEnabled, Logging::Log log);

    Dependencies dependencies_;
    bool canAddNewThread_ = false;
    bool showsDisclosures_ = false;
    QString threadTitle_;
    QString modelName_;
    bool conversationActive_ = false;
    bool shouldDisplayConfigurator_ = false;
    bool isNewThread_ = true;
    bool contextIsNewThread_ = true;
    bool hasModels_ = false;
    bool historyEnabled_ = true;
    std::optional<bool> experimentalInterface_;
    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator_;
    BannerCardModel *bannerCard_ = nullptr;
    QPointer<HistoryViewModel> history_;
    QPointer<SettingsViewModel> settings_;
    QPointer<ConversationViewModel> conversationViewModel_;
    QPointer<ConversationConfiguratorViewModel> configurator_;
    Platform::SubscriptionBag bag_;
    Platform::SubscriptionBag coordinatorBag_;
};

inline constexpr Platform::Key<ConversationRootViewModel::Factory> conversationRootFactoryKey{
    "conversationRootFactory"};

} // namespace Vantrel
