#pragma once
// The one way the intents reach the conversations: checks that a user is signed in, picks the
// default model or the one a shortcut names, starts a new conversation and makes it the app's
// current one, decides whether to offer a new chat, and sends a prompt and waits for the whole
// reply, retrying a failed or empty reply. It works on the signed-in session's own context,
// coordinator provider and models provider, looked up at each operation after the sign-in check, so
// a sign-out and a new sign-in never leave it holding the old session's services.
//
// One per process (container key "intentService"). Main thread: every coroutine copies what it
// needs before its first suspension and touches no member after it.
#include "Auth/Auth.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Container/Container.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/ModelsProvider.h"
#include "Vantrel/ConversationContext.h"
#include "Vantrel/Intents/IntentsError.h"
#include "Vantrel/SharedServices.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Vantrel {

class IntentService {
public:
    using CoordinatorPtr = std::shared_ptr<Tarvik::ConversationCoordinator>;

    // The signed-in session's services.
    struct Session {
        std::shared_ptr<ConversationContext> context;
        std::shared_ptr<Tarvik::ConversationCoordinatorProvider> provider;
        std::shared_ptr<Tarvik::ModelsProvider> modelsProvider;
    };

    struct Dependencies {
        std::shared_ptr<Auth::Auth> auth;
        std::shared_ptr<Settings::SettingsManager> settings;
        // Looked up at each use; only after the sign-in check, since it makes the session's services.
        std::function<Session()> session;
        std::shared_ptr<Platform::Clock> clock;
        std::shared_ptr<Tracker> track;
        Logging::Log log;

        // "auth", "settings", "clock", "tracker", "intentsLog" and the session's "conversationContext",
        // "conversationCoordinatorProvider" and "modelsProvider".
        static Dependencies resolve(Platform::Container &container);
    };

    // A prompt is sent at most this often, with a wait before each repeat.
    static constexpr int maxAttempts = 4;
    static constexpr std::chrono::seconds retryDelay{1};
    // A conversation whose last message is further than this from now is offered a new chat.
    static constexpr std::chrono::seconds newChatAfter{300};

    explicit IntentService(Dependencies dependencies);

    // Throws notLoggedIn without an access token.
    QCoro::Task<void> checkIfLoggedIn();
    // The provider's default model (fetching first when it has none); noModel when there is none.
    QCoro::Task<SendableModel> defaultModel();
    // A new conversation with the named model (the default without a slug) becomes the current one.
    // The model is checked first: noModel leaves the current conversation and the provider as they were.
    QCoro::Task<void> setUpNewChat(std::optional<QString> slug);
    // The current conversation's coordinator: a run takes it once and sends every prompt there, even
    // when the app shows another conversation meanwhile.
    CoordinatorPtr currentCoordinator() const;
    // Sends prompt to coordinator and answers the assistant's reply, trying up to maxAttempts times
    // when the reply fails (then erroredOut) or brings no assistant text (then emptyResponse); a
    // conversation without messages fails at once with noResponse. Every end clears the new-chat check.
    // A stop ends the reply under way as the app's stop button does (it keeps what it has received)
    // and the submit with CancelledError.
    QCoro::Task<SendableMessage> submit(QString prompt, CoordinatorPtr coordinator,
                                        std::stop_token stop = {});
    // Whether the current conversation's last message lies more than newChatAfter from now, in either
    // direction. Asked again only after the next submit has ended; until then false.
    bool shouldAskForNewChat();
    // One choice per model category whose default model the account has, titled with the category's
    // name, in category order. notLoggedIn signed out, noModel when the fetch fails.
    QCoro::Task<QList<SendableModel>> fetchDefaultModels();

private:
    struct State {
        bool ranNewChatCheck = false;
    };

    static QCoro::Task<Tarvik::Model> model(std::shared_ptr<const Dependencies> dependencies,
                                            std::shared_ptr<Tarvik::ModelsProvider> provider,
                                            std::optional<QString> slug);

    std::shared_ptr<const Dependencies> dependencies_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline constexpr Platform::Key<IntentService> intentServiceKey{"intentService"};
// Where the intents log (the category "intents" in the app).
inline constexpr Platform::Key<Logging::Log> intentsLogKey{"intentsLog"};

} // namespace Vantrel
