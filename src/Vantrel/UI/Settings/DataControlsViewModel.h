#pragma once
// The data controls' model, one per settings model (so one per login): the chat-history switch, the
// export and deletion requests with their statuses, clearing every conversation (on the backend,
// then on this device), and signing out. Every request is reported to analytics, every failure
// logged and turned into state the screen shows. A request of a kind already running is ignored.
// The statuses pass through their running value on every request, so each outcome is a change.
// Main thread.
#include "API/API.h"
#include "Auth/Auth.h"
#include "Logging/Log.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ConversationRepository.h"
#include "Vantrel/SharedServices.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <exception>

namespace Vantrel {

// A clear that did not complete, for the text the alert shows.
class DataControlsError : public Platform::Error {
public:
    enum class Kind {
        // The backend answered without success; its detail, if any, is the text shown.
        clearConversationFailed,
        // The backend cleared the chats, but this device's copies could not be removed.
        localCopiesRemain,
    };
    static DataControlsError clearConversationFailed(std::optional<QString> detail) {
        return DataControlsError(Kind::clearConversationFailed, std::move(detail));
    }
    static DataControlsError localCopiesRemain() { return DataControlsError(Kind::localCopiesRemain, {}); }

    Kind kind() const { return kind_; }
    const std::optional<QString> &detail() const { return detail_; }

private:
    DataControlsError(Kind kind, std::optional<QString> detail)
        : Error(kind == Kind::clearConversationFailed ? "clear conversations failed" : "local copies remain")
        , kind_(kind)
        , detail_(std::move(detail)) {}
    Kind kind_;
    std::optional<QString> detail_;
};

class DataControlsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings' model")
    // The statuses by their case names ("idle", "exporting", ...), as QML names no lower-case value.
    Q_PROPERTY(
        QString accountDeletionStatus READ accountDeletionStatusName NOTIFY accountDeletionStatusChanged)
    Q_PROPERTY(QString dataExportStatus READ dataExportStatusName NOTIFY dataExportStatusChanged)
    Q_PROPERTY(bool historyEnabled READ historyEnabled WRITE setHistoryEnabled NOTIFY historyEnabledChanged)
    Q_PROPERTY(bool showsClearConversationsError READ showsClearConversationsError WRITE
                   setShowsClearConversationsError NOTIFY showsClearConversationsErrorChanged)
    Q_PROPERTY(bool hasClearConversationsError READ hasClearConversationsError NOTIFY
                   showsClearConversationsErrorChanged)
    Q_PROPERTY(bool localCopiesRemain READ localCopiesRemain NOTIFY showsClearConversationsErrorChanged)
    Q_PROPERTY(QString clearConversationsErrorMessage READ clearConversationsErrorMessage NOTIFY
                   showsClearConversationsErrorChanged)
    Q_PROPERTY(QUrl helpCenterHome READ helpCenterHome CONSTANT)
    Q_PROPERTY(QString helpCenterHost READ helpCenterHost CONSTANT)
    Q_PROPERTY(QString historyFooter READ historyFooter CONSTANT)

public:
    enum class DataExportStatus { idle, exporting, exported, failed };
    Q_ENUM(DataExportStatus)
    enum class AccountDeletionStatus { idle, deleting, deleted, failed };
    Q_ENUM(AccountDeletionStatus)

    static constexpr const char *clearFailedText = "Could not clear the conversations.";
    static constexpr const char *localCopiesRemainText =
        "Your chats were cleared from your history, but the copies on this device could not be removed.";

    struct Dependencies {
        std::shared_ptr<API::API> api;
        std::shared_ptr<Auth::Auth> auth;
        // The login's repository: the model dies with its login.
        std::shared_ptr<Tarvik::ConversationRepository> conversationRepository;
        std::shared_ptr<Settings::SettingsManager> settings;
        Tracker track;
        Logging::Log log;
        // Where the links it opens go.
        std::shared_ptr<TVKMarkdown::LinkPolicy> linkPolicy;
        // The help centre's page of the app; its origin is the centre's home page.
        QUrl helpCenterURL;

        static Dependencies resolve(Platform::Container &container);
    };

    // Makes the data controls' view model as a child of parent.
    using Factory = std::function<DataControlsViewModel *(QObject *parent)>;

    explicit DataControlsViewModel(Dependencies dependencies, QObject *parent = nullptr);

    AccountDeletionStatus accountDeletionStatus() const { return accountDeletionStatus_; }
    DataExportStatus dataExportStatus() const { return dataExportStatus_; }
    QString accountDeletionStatusName() const;
    QString dataExportStatusName() const;
    bool historyEnabled() const { return historyEnabled_; }
    // The switch: reported and stored only when it differs from the stored preference.
    void setHistoryEnabled(bool enabled);
    bool showsClearConversationsError() const { return showsClearConversationsError_; }
    // The screen dismissed the alert (false); the next failure shows it again.
    void setShowsClearConversationsError(bool shows);
    const std::exception_ptr &clearConversationsError() const { return clearConversationsError_; }
    bool hasClearConversationsError() const { return bool(clearConversationsError_); }
    bool localCopiesRemain() const;
    // The last clear failure's text; empty when there has been none.
    QString clearConversationsErrorMessage() const;

    // The help centre's home page, and its article on these controls.
    QUrl helpCenterHome() const;
    QString helpCenterHost() const { return helpCenterHome().host(); }
    QUrl learnMoreURL() const;
    // The history switch's note as styled text, linking to that article. The article's address comes
    // from the deployment's settings, so it goes in escaped: the note's only markup is the app's own.
    QString historyFooter() const;
    // Opens a help-centre page in the browser, through the app's link policy.
    Q_INVOKABLE bool openPage(const QUrl &url) const;

    // The screen came on screen: reported as a visit to the account's screen.
    Q_INVOKABLE void appeared();
    // The screen shows (true) or has closed (false): a deletion that succeeds while it is closed
    // signs out at once, as no alert offers it.
    Q_INVOKABLE void setScreenShown(bool shown);

    Q_INVOKABLE void exportData();
    Q_INVOKABLE void deleteAccount();
    // Clears on the backend, then on this device; done when the task ends (a test awaits it).
    QCoro::Task<void> clearConversations();
    Q_INVOKABLE void startClearConversations();
    // After a clear whose backend part succeeded: removes this device's copies again.
    Q_INVOKABLE void retryLocalReset();
    Q_INVOKABLE void logout();

signals:
    void accountDeletionStatusChanged();
    void dataExportStatusChanged();
    void historyEnabledChanged();
    void showsClearConversationsErrorChanged();

private:
    void setDataExportStatus(DataExportStatus status);
    void setAccountDeletionStatus(AccountDeletionStatus status);
    void assignHistoryEnabled(bool enabled);
    QCoro::Task<void> runExport();
    QCoro::Task<void> runDeletion();
    QCoro::Task<void> runLocalReset();
    void clearFailed(std::exception_ptr error);
    void track(Analytics::AccountEvent event) const;

    Dependencies dependencies_;
    AccountDeletionStatus accountDeletionStatus_ = AccountDeletionStatus::idle;
    DataExportStatus dataExportStatus_ = DataExportStatus::idle;
    bool historyEnabled_ = false;
    bool showsClearConversationsError_ = false;
    std::exception_ptr clearConversationsError_;
    bool isClearing_ = false;
    bool screenShown_ = false;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<DataControlsViewModel::Factory> dataControlsViewModelFactoryKey{
    "dataControlsViewModelFactory"};

} // namespace Vantrel
