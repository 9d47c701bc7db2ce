/*
 * Backs the data controls: the history switch, the data export, the account deletion and the
 * clearing of conversations. Each network job sets its state first, runs as a detached coroutine,
 * and uses members after its await only once it knows the model still exists. Clearing has two
 * stages, the backend and then the local repository, and isClearing_ keeps a second clear or a
 * retry out until the run has ended. A failure in either stage is stored as an exception, from
 * which the alert's text and the right to retry are derived.
 */
#include "Vantrel/UI/Settings/DataControlsViewModel.h"

#include "API/ConversationBodies.h"
#include "Platform/Async/Spawn.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Tarvik/DomainServices.h"

#include <QMetaEnum>
#include <QPointer>

namespace Vantrel {

using Analytics::AccountEvent;

DataControlsViewModel::Dependencies
DataControlsViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .api = container.resolve(API::apiKey),
        .auth = container.resolve(Auth::authKey),
        .conversationRepository = container.resolve(Tarvik::conversationRepositoryKey),
        .settings = container.resolve(Settings::settingsKey),
        .track = *container.resolve(trackerKey),
        .log = *container.resolve(logKey),
        .linkPolicy = container.resolve(linkPolicyKey),
        .helpCenterURL = container.resolve(deploymentKey)->helpCenterURL,
    };
}

DataControlsViewModel::DataControlsViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    historyEnabled_ = dependencies_.settings->historyEnabled();
    // A change stored elsewhere (the reset at sign-out) reaches the switch; the switch's own write
    // comes back here as the value it already shows, so it is reported and stored once.
    bag_ += dependencies_.settings->changePublisher().subscribe(this, [this](const std::monostate &) {
        assignHistoryEnabled(dependencies_.settings->historyEnabled());
    });
}

// Updates the shown value alone; it neither stores nor tracks, so changes coming from the settings
// can use it too.
void DataControlsViewModel::assignHistoryEnabled(bool enabled) {
    if (enabled == historyEnabled_)
        return;
    historyEnabled_ = enabled;
    emit historyEnabledChanged();
}

void DataControlsViewModel::setHistoryEnabled(bool enabled) {
    assignHistoryEnabled(enabled);
    // Compared with the stored value and not the switch, because the line above has already made
    // the switch equal.
    if (dependencies_.settings->historyEnabled() == enabled)
        return;
    track(enabled ? AccountEvent::historyEnabled : AccountEvent::historyDisabled);
    dependencies_.settings->setHistoryEnabled(enabled);
}

void DataControlsViewModel::setShowsClearConversationsError(bool shows) {
    if (shows == showsClearConversationsError_)
        return;
    showsClearConversationsError_ = shows;
    emit showsClearConversationsErrorChanged();
}

bool DataControlsViewModel::localCopiesRemain() const {
    if (!clearConversationsError_)
        return false;
    // An exception_ptr cannot be inspected directly; rethrowing it here and catching by type is
    // how its kind is read.
    try {
        std::rethrow_exception(clearConversationsError_);
    } catch (const DataControlsError &error) {
        return error.kind() == DataControlsError::Kind::localCopiesRemain;
    } catch (...) {
        return false;
    }
}

QString DataControlsViewModel::clearConversationsErrorMessage() const {
    if (!clearConversationsError_)
        return {};
    // The first handler that matches wins, so the specific types come before the general ones. A
    // refusal by the backend shows the detail it sent, or the fixed text if it sent none.
    try {
        std::rethrow_exception(clearConversationsError_);
    } catch (const DataControlsError &error) {
        if (error.kind() == DataControlsError::Kind::localCopiesRemain)
            return QString::fromLatin1(localCopiesRemainText);
        return error.detail().value_or(QString::fromLatin1(clearFailedText));
    } catch (const Platform::Error &error) {
        const QString description = error.errorDescription();
        return description.isEmpty() ? QString::fromUtf8(error.what()) : description;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return {};
    }
}

// Keeps the scheme, host and port of the configured address, so that a path, query or fragment in
// the configuration does not carry over into the links built from it.
QUrl DataControlsViewModel::helpCenterHome() const {
    return dependencies_.helpCenterURL.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QUrl DataControlsViewModel::learnMoreURL() const {
    QUrl url = helpCenterHome();
    url.setPath(QStringLiteral("/en/articles/7730893-data-controls-faq"));
    return url;
}

// The address lands inside an HTML attribute, so it is fully encoded and then escaped: an
// ampersand becomes an entity, and a quote cannot end the attribute early.
QString DataControlsViewModel::historyFooter() const {
    return QStringLiteral(
               "Save new chats on this device to your history and allow them to be used to improve our "
               "models. Unsaved chats will be deleted from our systems within 30 days. This setting does "
               "not sync across devices. <a href=\"%1\">Learn more</a>")
        .arg(learnMoreURL().toString(QUrl::FullyEncoded).toHtmlEscaped());
}

bool DataControlsViewModel::openPage(const QUrl &url) const {
    return dependencies_.linkPolicy->open(url);
}

void DataControlsViewModel::appeared() {
    dependencies_.track(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::account),
                        std::nullopt);
}

void DataControlsViewModel::setScreenShown(bool shown) {
    screenShown_ = shown;
}

QString DataControlsViewModel::accountDeletionStatusName() const {
    return QString::fromLatin1(
        QMetaEnum::fromType<AccountDeletionStatus>().valueToKey(int(accountDeletionStatus_)));
}

QString DataControlsViewModel::dataExportStatusName() const {
    return QString::fromLatin1(QMetaEnum::fromType<DataExportStatus>().valueToKey(int(dataExportStatus_)));
}

void DataControlsViewModel::track(AccountEvent event) const {
    dependencies_.track(Analytics::AnalyticsEvent::account(event), std::nullopt);
}

void DataControlsViewModel::setDataExportStatus(DataExportStatus status) {
    dataExportStatus_ = status;
    emit dataExportStatusChanged();
}

void DataControlsViewModel::setAccountDeletionStatus(AccountDeletionStatus status) {
    accountDeletionStatus_ = status;
    emit accountDeletionStatusChanged();
}

void DataControlsViewModel::exportData() {
    // Only a running export blocks a new one; after exported or failed the user may ask again. The
    // status is set before the task starts, so a second tap already finds it.
    if (dataExportStatus_ == DataExportStatus::exporting)
        return;
    setDataExportStatus(DataExportStatus::exporting);
    track(AccountEvent::dataExportRequest);
    Platform::spawn(runExport());
}

QCoro::Task<void> DataControlsViewModel::runExport() {
    QPointer<DataControlsViewModel> self(this);
    std::exception_ptr failure;
    try {
        co_await dependencies_.api->exportAccountData();
    } catch (...) {
        // Kept for later, because the log, the status and the tracker belong to the model and may
        // be used only once self is known to be alive.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        setDataExportStatus(DataExportStatus::exported);
        track(AccountEvent::dataExportSuccess);
        co_return;
    }
    dependencies_.log.error(QStringLiteral("Unable to export account data"), failure);
    setDataExportStatus(DataExportStatus::failed);
    track(AccountEvent::dataExportError);
}

void DataControlsViewModel::deleteAccount() {
    if (accountDeletionStatus_ == AccountDeletionStatus::deleting)
        return;
    setAccountDeletionStatus(AccountDeletionStatus::deleting);
    track(AccountEvent::accountDeletionRequest);
    Platform::spawn(runDeletion());
}

QCoro::Task<void> DataControlsViewModel::runDeletion() {
    QPointer<DataControlsViewModel> self(this);
    std::exception_ptr failure;
    try {
        co_await dependencies_.api->deleteAccount();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        dependencies_.log.error(QStringLiteral("Unable to delete account"), failure);
        setAccountDeletionStatus(AccountDeletionStatus::failed);
        track(AccountEvent::accountDeletionError);
        co_return;
    }
    setAccountDeletionStatus(AccountDeletionStatus::deleted);
    track(AccountEvent::accountDeletionSuccess);
    // The account is gone: with no alert on screen to offer it, the user is signed out now, which
    // also removes the local copies of the account's data.
    if (!screenShown_)
        logout();
}

void DataControlsViewModel::startClearConversations() {
    Platform::spawn(clearConversations());
}

// The conversations count as cleared only when the backend agreed and the local copies are gone as
// well, so the success event is left to runLocalReset.
QCoro::Task<void> DataControlsViewModel::clearConversations() {
    if (isClearing_)
        co_return;
    isClearing_ = true;
    QPointer<DataControlsViewModel> self(this);
    track(AccountEvent::clearConversationsRequest);
    std::exception_ptr failure;
    bool clearedOnBackend = false;
    try {
        const API::UpdateConversationResponse response = co_await dependencies_.api->clearConversations();
        // A reply that arrives but does not say true is a failure too. Throwing puts it on the
        // same path as a network error, with the backend's detail kept for the message.
        if (response.success != true)
            throw DataControlsError::clearConversationFailed(response.detail);
        clearedOnBackend = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (clearedOnBackend) {
        co_await runLocalReset();
    } else {
        clearFailed(failure);
    }
    // The model may have gone during the awaited reset, so self is checked a second time before
    // the flag is released.
    if (self)
        isClearing_ = false;
}

// Repeats just the local stage, and only after an error which says that the backend stage had
// succeeded, so the backend is not asked again.
void DataControlsViewModel::retryLocalReset() {
    if (isClearing_ || !localCopiesRemain())
        return;
    isClearing_ = true;
    QPointer<DataControlsViewModel> self(this);
    // The lambda captures nothing: it is a temporary that can be gone while its coroutine is still
    // suspended, and captures would go with it. A parameter is copied into the coroutine frame and
    // lasts as long as the coroutine.
    Platform::spawn([](QPointer<DataControlsViewModel> model) -> QCoro::Task<void> {
        co_await model->runLocalReset();
        if (model)
            model->isClearing_ = false;
    }(self));
}

// Leaves isClearing_ to its two callers, which set it before the call and clear it afterwards.
QCoro::Task<void> DataControlsViewModel::runLocalReset() {
    QPointer<DataControlsViewModel> self(this);
    std::exception_ptr failure;
    try {
        co_await dependencies_.conversationRepository->reset();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        track(AccountEvent::clearConversationsSuccess);
        co_return;
    }
    // Told apart from a backend failure: the chats are gone there, only this device's copies remain.
    dependencies_.log.error(QStringLiteral("Failed to clear conversations."), failure);
    track(AccountEvent::clearConversationsError);
    // The repository's own error goes to the log alone; this one takes its place so that
    // localCopiesRemain turns true and retryLocalReset is let through.
    clearConversationsError_ = std::make_exception_ptr(DataControlsError::localCopiesRemain());
    // Lowered without a signal, so that the setter below sees a change and signals even if the
    // flag was still up from an earlier failure.
    showsClearConversationsError_ = false;
    setShowsClearConversationsError(true);
}

void DataControlsViewModel::clearFailed(std::exception_ptr error) {
    dependencies_.log.error(QStringLiteral("Failed to clear conversations."), error);
    track(AccountEvent::clearConversationsError);
    // The error first, then the flag, so the alert reads the new message when it opens.
    clearConversationsError_ = std::move(error);
    showsClearConversationsError_ = false;
    setShowsClearConversationsError(true);
}

void DataControlsViewModel::logout() {
    Platform::spawn(dependencies_.auth->logout());
}

} // namespace Vantrel
