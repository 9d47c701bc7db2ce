/*
 * Turns an intent's request into calls on the signed-in session's services: a sign-in check, a
 * model choice, a new conversation, then a loop that submits the prompt until a usable reply
 * arrives. Service failures are logged with their cause and rethrown as an IntentsError that
 * carries just a kind, while CancelledError passes through unchanged, so a cancelled run is not
 * reported as a failure. fetchDefaultModels runs the sign-in check itself; the other methods leave
 * it to the caller. shouldAskForNewChat and submit share one flag: the first sets it, the end of
 * the second clears it.
 */
#include "Vantrel/Intents/IntentService.h"

#include "Analytics/AnalyticsEvent.h"
#include "Platform/Async/MainThread.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"

#include <QJsonArray>

#include <cmath>

namespace Vantrel {

namespace {

using Dependencies = IntentService::Dependencies;

void trackError(const Dependencies &dependencies) {
    (*dependencies.track)(Analytics::AnalyticsEvent::intents(Analytics::IntentEvent::intentError),
                          std::nullopt);
}

// The reply an attempt ended with: the last message, when the assistant wrote it and it holds text.
// Anything else (the typing indicator, the user's own prompt after a stream without a reply) is no
// reply at all.
std::optional<Tarvik::Message> assistantReply(const Tarvik::MessageList &messages) {
    // last() must not be called on an empty list, so this test comes first.
    if (messages.isEmpty())
        return std::nullopt;
    const Tarvik::Message &last = messages.last();
    if (last.role != Tarvik::Message::Role::assistant || last.isNull() || last.text().isEmpty())
        return std::nullopt;
    return last;
}

// Clears the new-chat check however a submit ends.
struct NewChatCheckReset {
    // Shares ownership of the flag, so the write in the destructor stays valid even when the
    // service is gone by then.
    std::shared_ptr<bool> flag;
    ~NewChatCheckReset() { *flag = false; }
};

} // namespace

IntentService::Dependencies IntentService::Dependencies::resolve(Platform::Container &container) {
    Dependencies dependencies{.auth = container.resolve(Auth::authKey),
                              .settings = container.resolve(Settings::settingsKey),
                              .session = {},
                              .clock = container.resolve(clockKey),
                              .track = container.resolve(trackerKey),
                              .log = *container.resolve(intentsLogKey)};
    // The container is captured weakly and asked again at each call: nothing of a session is kept
    // between operations, and this lambda does not keep the container alive.
    dependencies.session = [weak = container.weak()] {
        return Session{weak.resolve(conversationContextKey), weak.resolve(conversationCoordinatorProviderKey),
                       weak.resolve(Tarvik::modelsProviderKey)};
    };
    return dependencies;
}

IntentService::IntentService(Dependencies dependencies)
    : dependencies_(std::make_shared<const Dependencies>(std::move(dependencies))) {}

QCoro::Task<void> IntentService::checkIfLoggedIn() {
    // This copy lives in the coroutine's frame, so the handlers below can still log and track if
    // the service is destroyed during the wait.
    const auto dependencies = dependencies_;
    try {
        co_await dependencies->auth->token();
    } catch (const Platform::CancelledError &) {
        throw;
    } catch (...) {
        // The user is only told to sign in; the log keeps why: no sign-in stored, or a keyring or
        // identity service that could not be reached.
        dependencies->log.error(QStringLiteral("Using intents while logged out"), std::current_exception());
        trackError(*dependencies);
        throw IntentsError(IntentsError::Kind::notLoggedIn);
    }
}

QCoro::Task<SendableModel> IntentService::defaultModel() {
    const auto dependencies = dependencies_;
    const auto provider = dependencies->session().modelsProvider;
    std::optional<Tarvik::Model> model;
    try {
        model = co_await provider->requireDefaultModel(dependencies->settings->historyEnabled());
    } catch (const Platform::CancelledError &) {
        throw;
    } catch (...) {
        // The user is told only that there is no model; the log keeps why (the service unreachable).
        dependencies->log.error(QStringLiteral("Cannot fetch the default model"), std::current_exception());
        trackError(*dependencies);
        throw IntentsError(IntentsError::Kind::noModel);
    }
    co_return SendableModel{model->slug, model->title};
}

// Static and fed by value: the frame owns all it uses across the wait, and the caller decides
// which session's provider is asked. Without a slug the default model is the answer; with one, the
// default is fetched all the same, because that fills the list searched below.
QCoro::Task<Tarvik::Model> IntentService::model(std::shared_ptr<const Dependencies> dependencies,
                                                std::shared_ptr<Tarvik::ModelsProvider> provider,
                                                std::optional<QString> slug) {
    try {
        Tarvik::Model fallback =
            co_await provider->requireDefaultModel(dependencies->settings->historyEnabled());
        if (!slug)
            co_return fallback;
        // The provider's list itself, which the fetch above has just filled.
        for (const Tarvik::Model &model : provider->models()) {
            if (model.slug == *slug)
                co_return model;
        }
        // The models that exist, so that the log shows what the name should have been.
        QJsonArray slugs;
        for (const Tarvik::Model &model : provider->models())
            slugs.append(model.slug);
        dependencies->log.error(QStringLiteral("Missing models for passed slug"), {},
                                {{QStringLiteral("slug"), *slug}, {QStringLiteral("models"), slugs}});
        trackError(*dependencies);
        throw IntentsError(IntentsError::Kind::noModel);
    } catch (const Platform::CancelledError &) {
        throw;
    } catch (...) {
        dependencies->log.error(QStringLiteral("Cannot fetch models for slug"), std::current_exception());
        trackError(*dependencies);
        throw IntentsError(IntentsError::Kind::noModel);
    }
}

QCoro::Task<void> IntentService::setUpNewChat(std::optional<QString> slug) {
    const auto dependencies = dependencies_;
    // Taken once, before the wait: the model, the coordinator and the context then belong to the
    // same session, even if the user signs out while the model is being fetched.
    const Session session = dependencies->session();
    const Tarvik::Model chosen = co_await model(dependencies, session.modelsProvider, std::move(slug));
    const Tarvik::Conversation conversation(Tarvik::makeDeviceId(),
                                            Tarvik::ConversationConfig::defaultConfig());
    const CoordinatorPtr coordinator = session.provider->coordinator(conversation);
    // The model is selected before the coordinator becomes current, so code that reads the current
    // coordinator does not meet it without the chosen model.
    coordinator->select(chosen);
    session.context->setCurrentCoordinator(coordinator);
}

IntentService::CoordinatorPtr IntentService::currentCoordinator() const {
    return dependencies_->session().context->currentCoordinator();
}

QCoro::Task<SendableMessage> IntentService::submit(QString prompt, CoordinatorPtr coordinator,
                                                   std::stop_token stop) {
    const auto dependencies = dependencies_;
    // An aliasing pointer: it points at the flag but owns the whole State. As a local of the
    // coroutine it runs its reset on a reply, on a throw and when the frame is destroyed early.
    const NewChatCheckReset reset{std::shared_ptr<bool>(state_, &state_->ranNewChatCheck)};
    const Logging::Log &log = dependencies->log;
    // Weak, because the cancel posted below may run after this submit has ended and must not keep
    // the coordinator alive until then.
    const std::weak_ptr<Tarvik::ConversationCoordinator> stopped = coordinator;
    for (int attempt = 0;; ++attempt) {
        // With maxAttempts 4, attempts 0 to 2 may be followed by another and attempt 3 may not (3
        // + 1 < 4 is false), which makes three waits of retryDelay at most.
        const bool mayRetry = attempt + 1 < maxAttempts;
        if (stop.stop_requested())
            throw Platform::CancelledError();
        {
            // A stop ends the reply as the app's stop button does: it keeps what it has received.
            const std::stop_callback stopReply(stop, [stopped] {
                // A stop callback runs on the thread that requests the stop, or right here if the
                // stop came first, so the cancel is posted to the main thread. The enclosing block
                // unregisters the callback once the submit returns: a stop during the retry wait
                // no longer reaches the coordinator.
                Platform::postToMain([stopped] {
                    if (const auto strong = stopped.lock())
                        strong->cancel();
                });
            });
            co_await coordinator->singleShotSubmit(prompt);
        }
        // A stopped reply may already hold some text; without this test it would be returned as a
        // complete answer or sent again.
        if (stop.stop_requested())
            throw Platform::CancelledError();
        const Tarvik::ConversationState state = coordinator->state();
        if (state.kind() == Tarvik::ConversationState::Kind::erroredOut) {
            if (!mayRetry) {
                log.error(QStringLiteral("Retries on error were exceeded."), *state.error());
                trackError(*dependencies);
                throw IntentsError(IntentsError::Kind::erroredOut);
            }
            log.info(QStringLiteral("Attempting to recover from error by retrying a submit."));
        } else {
            const Tarvik::MessageList messages = coordinator->messages();
            if (messages.isEmpty()) {
                log.error(QStringLiteral("Conversation coordinator did not have a message"));
                trackError(*dependencies);
                throw IntentsError(IntentsError::Kind::noResponse);
            }
            if (const auto reply = assistantReply(messages))
                co_return SendableMessage{reply->conversationId, reply->id, reply->text()};
            if (!mayRetry) {
                log.error(QStringLiteral("Retries on null message were exceeded."));
                throw IntentsError(IntentsError::Kind::emptyResponse);
            }
            log.info(QStringLiteral("Attempting to recover from null message by retrying a submit."));
        }
        // Reached after a failed or an empty reply. The loop tests the stop again before it sends
        // the same prompt once more.
        co_await dependencies->clock->sleep(retryDelay, stop);
    }
}

bool IntentService::shouldAskForNewChat() {
    if (state_->ranNewChatCheck)
        return false;
    const Tarvik::MessageList messages = currentCoordinator()->messages();
    // Set before the test for an empty conversation, so that a conversation without messages uses
    // up the check as well.
    state_->ranNewChatCheck = true;
    if (messages.isEmpty())
        return false;
    // Both sides are in seconds. With the last message at 1000 s, a clock at 1300.0 gives 300,
    // which is not above newChatAfter, so false; 1300.5 gives true. The absolute value also
    // catches a message dated ahead of the clock.
    const double age =
        dependencies_->clock->now().toMSecsSinceEpoch() / 1000.0 - messages.last().date.unixSeconds();
    return std::abs(age) > double(newChatAfter.count());
}

QCoro::Task<QList<SendableModel>> IntentService::fetchDefaultModels() {
    const auto dependencies = dependencies_;
    // Has to come before session(), which makes the signed-in session's services.
    co_await checkIfLoggedIn();
    const auto provider = dependencies->session().modelsProvider;
    try {
        co_await provider->fetchModels(dependencies->settings->historyEnabled());
    } catch (const Platform::CancelledError &) {
        throw;
    } catch (...) {
        dependencies->log.error(QStringLiteral("Could not fetch default models for the intents"),
                                std::current_exception());
        trackError(*dependencies);
        throw IntentsError(IntentsError::Kind::noModel);
    }
    const QList<Tarvik::Model> models = provider->models();
    QList<SendableModel> choices;
    for (const Tarvik::ModelCategory &category : provider->categories()) {
        for (const Tarvik::Model &model : models) {
            // A category whose default is not in the list adds no choice. Two categories with the
            // same default add two choices with one slug and different titles; the break keeps it
            // to one choice per category.
            if (model.slug == category.defaultModelSlug) {
                choices.append(SendableModel{model.slug, category.humanCategoryName});
                break;
            }
        }
    }
    co_return choices;
}

} // namespace Vantrel
