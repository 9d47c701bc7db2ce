/*
 * Starts the background refreshes of a login's shared data and makes the main screen's view model.
 * The public methods only spawn coroutines and return at once, so results reach the screens
 * through the services and not through this class. The coroutines are static and get what they
 * need as arguments, so none of them touches the view model after it is gone.
 */
#include "Vantrel/UI/Main/PageHostViewModel.h"

#include "Platform/Async/Error.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/StartThenRelease.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"

namespace Vantrel {

// The factory and the log are dereferenced and held as copies; the services stay shared.
PageHostViewModel::Dependencies PageHostViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .repository = container.resolve(Tarvik::conversationRepositoryKey),
        .modelsProvider = container.resolve(Tarvik::modelsProviderKey),
        .userProvider = container.resolve(Tarvik::userProviderKey),
        .settings = container.resolve(Settings::settingsKey),
        .clock = container.resolve(clockKey),
        .makeConversationRootViewModel = *container.resolve(conversationRootFactoryKey),
        .log = *container.resolve(logKey),
    };
}

PageHostViewModel::PageHostViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {}

// The pointer is a QPointer, so it turns null if the child is deleted, and the next read makes a
// new one. A failed make leaves it null too, and is tried again on the next read.
ConversationRootViewModel *PageHostViewModel::conversationRootViewModel() {
    if (!root_)
        root_ = makeOrNull(dependencies_.makeConversationRootViewModel, this);
    return root_;
}

void PageHostViewModel::appeared() {
    refresh();
    fetchModels();
}

// Before any fetch the time is invalid and the fetch goes ahead. After one at 12:00:00, an
// activation at 12:00:59 is skipped (59000 < 60000) and one at 12:01:00 fetches.
void PageHostViewModel::becameActive() {
    if (lastModelsFetch_.isValid() && lastModelsFetch_.msecsTo(dependencies_.clock->now()) <
                                          std::chrono::milliseconds(activationFetchInterval).count())
        return;
    fetchModels();
}

void PageHostViewModel::refresh() {
    Platform::spawn(refreshList(dependencies_.repository));
    Platform::spawn(refreshUser(dependencies_.userProvider, dependencies_.log));
}

void PageHostViewModel::fetchModels() {
    // Stamped before the task starts, so a fetch that is still running or has failed also holds
    // back the next activation; a fetch from appeared() counts as well.
    lastModelsFetch_ = dependencies_.clock->now();
    Platform::spawn(
        fetch(dependencies_.modelsProvider, dependencies_.settings->historyEnabled(), dependencies_.log));
}

// The tasks never keep a session's service alive: each is started, then the service is let go, so
// one that ends with its session (or the app) finds itself gone and stops.
QCoro::Task<void> PageHostViewModel::refreshList(std::shared_ptr<Tarvik::ConversationRepository> repository) {
    co_await Platform::startThenRelease(repository, &Tarvik::ConversationRepository::refreshConversationList);
}

QCoro::Task<void> PageHostViewModel::refreshUser(std::shared_ptr<Tarvik::UserProviderType> userProvider,
                                                 Logging::Log log) {
    // Cancellation is the normal end of a session and stays out of the log; other standard
    // exceptions are logged and end here.
    try {
        co_await Platform::startThenRelease(userProvider, &Tarvik::UserProviderType::refreshCurrentUser);
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to refresh current user"), error);
    }
}

QCoro::Task<void> PageHostViewModel::fetch(std::shared_ptr<Tarvik::ModelsProvider> modelsProvider,
                                           bool historyEnabled, Logging::Log log) {
    try {
        co_await Platform::startThenRelease(modelsProvider, &Tarvik::ModelsProvider::fetchModels,
                                            historyEnabled);
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to fetch the list of available models"), error);
    }
}

} // namespace Vantrel
