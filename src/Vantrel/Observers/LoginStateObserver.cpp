#include "Vantrel/Observers/LoginStateObserver.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Async/Spawn.h"

namespace Vantrel {

LoginStateObserver::LoginStateObserver(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , log_(dependencies_.log.value_or(Logging::Log::main())) {}

void LoginStateObserver::start() {
    Platform::assertMainThread("LoginStateObserver::start");
    if (isStarted_)
        return;
    isStarted_ = true;
    // Held by the observer's bag and served only while it lives.
    bag_ += dependencies_.auth->authStatePublisher().subscribeSink(
        [this](const std::optional<Auth::AuthState> &state) { onAuthState(state); });
}

void LoginStateObserver::shutdown() {
    isStarted_ = true;
    bag_.clear();
}

void LoginStateObserver::onAuthState(const std::optional<Auth::AuthState> &state) {
    // Absent: the session does not know yet, which says nothing about the login that was.
    if (!state)
        return;
    const bool loggedIn = state->isLoggedIn();
    if (isLoggedIn_ && !loggedIn)
        resetAfterLogout();
    isLoggedIn_ = loggedIn;
}

void LoginStateObserver::resetAfterLogout() {
    // The instances of the login that ends, before the scope forgets them.
    const LoginServices ending = dependencies_.currentLogin();
    dependencies_.resetSessionScope();
    ending.conversationCoordinatorProvider->reset();
    ending.pluginManager->resetSelectedPlugins();
    dependencies_.settings->reset();
    dependencies_.emptyImageCache();
    // Started here, so its file removals are queued before anything the next session's cache does.
    Platform::spawn(resetRepository(ending.conversationRepository, log_));
    dependencies_.remoteFeatureFlagManager->reset();
    dependencies_.api->deleteUserCookies();
}

QCoro::Task<void>
LoginStateObserver::resetRepository(std::shared_ptr<Tarvik::ConversationRepository> repository,
                                    Logging::Log log) {
    try {
        co_await repository->reset();
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to reset conversation repository"), error);
    }
}

} // namespace Vantrel
