#pragma once
// Clears a login's data when its user signs out: the login's services of the container's session
// scope, its conversation coordinators and plug-in selection, the user preferences, the image
// cache, the conversations kept on the device, the remote switches and the backend's session cookie.
// It follows the session from start() on; a sign-out is a step from signed in to no token, and a
// state the session does not know yet (absent) is no step at all: signed in, then absent, then no
// token still clears, and the first no-token after launch does not.
//
// The session scope is reached through two functions rather than the container itself, so that the
// observer depends on no registration: currentLogin() resolves the session instances of the login
// that ends, resetSessionScope() drops them (the container's resetScope(Session) in the app). The
// clean-up takes the instances first and resets the scope next, so it always acts on the login that
// ends, never on instances made for the next one.
//
// The conversations' files are removed by the old repository's reset, which runs on after the
// clean-up returns; the cache folder is shared by whoever signs in next, and the next session's
// cache operations wait until that reset has finished (FileConversationCache queues every operation
// on one folder in call order, and the reset is queued before the clean-up returns). Main thread.
#include "API/API.h"
#include "Auth/Auth.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/Log.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/PluginManager.h"

#include <functional>
#include <memory>
#include <optional>

namespace Vantrel {

class LoginStateObserver {
public:
    // The session-scope services of one login.
    struct LoginServices {
        std::shared_ptr<Tarvik::ConversationCoordinatorProvider> conversationCoordinatorProvider;
        std::shared_ptr<Tarvik::ConversationRepository> conversationRepository;
        std::shared_ptr<Tarvik::PluginManager> pluginManager;
    };

    struct Dependencies {
        std::shared_ptr<API::API> api;
        std::shared_ptr<Auth::Auth> auth;
        std::shared_ptr<Settings::SettingsManager> settings;
        std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager;
        // The session instances of the current login (resolved from the container in the app).
        std::function<LoginServices()> currentLogin;
        // Drops every session instance (the container's session-scope reset in the app).
        std::function<void()> resetSessionScope;
        // Empties the image loader's cache: memory first, then disk, without waiting for the disk.
        std::function<void()> emptyImageCache;
        // Where a failed repository reset is logged; nothing: the category "main".
        std::optional<Logging::Log> log;
    };

    explicit LoginStateObserver(Dependencies dependencies);

    // Follows the session's state from now on. A second call does nothing.
    void start();
    // Stops following it for good (the container's end).
    void shutdown();

private:
    void onAuthState(const std::optional<Auth::AuthState> &state);
    void resetAfterLogout();
    static QCoro::Task<void> resetRepository(std::shared_ptr<Tarvik::ConversationRepository> repository,
                                             Logging::Log log);

    Dependencies dependencies_;
    Logging::Log log_;
    bool isStarted_ = false;
    // The last known state: signed in or not. Absent values of the session leave it as it is.
    bool isLoggedIn_ = false;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<LoginStateObserver> loginStateObserverKey{"loginStateObserver"};

} // namespace Vantrel
