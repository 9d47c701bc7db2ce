/*
 * Runs one ask from login check to final reply, against the intent service. perform() copies the
 * parameters, may stop to have the new-chat question answered, sets up a chat if one is wanted,
 * then submits the prompt to the coordinator it picked up. In continuous mode it goes on trading
 * replies for further prompts through the host. The remaining methods describe the parameters to
 * the runtime and take its answers as text.
 */
#include "VantrelApp/Intents/AskIntent.h"

namespace VantrelApp {

using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;

namespace {

void track(const AskIntent::Dependencies &dependencies, Analytics::IntentEvent event) {
    (*dependencies.track)(Analytics::AnalyticsEvent::intents(event), std::nullopt);
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

AskIntent::Dependencies AskIntent::Dependencies::resolve(Platform::Container &container) {
    return Dependencies{container.resolve(Vantrel::intentServiceKey), container.resolve(Vantrel::trackerKey),
                        *container.resolve(Vantrel::intentsLogKey)};
}

// The dependencies are shared and const, so a run can hold on to them by copying one pointer.
AskIntent::AskIntent(Dependencies dependencies, bool newChat, bool continuous)
    : newChat(newChat)
    , continuous(continuous)
    , dependencies_(std::make_shared<const Dependencies>(std::move(dependencies))) {}

// The model is named only along with a new chat, since perform() ignores it otherwise.
QString AskIntent::parameterSummary() const {
    QString summary = QStringLiteral("Ask Vantrel ") + prompt.value_or(QString());
    if (newChat && model)
        summary += QStringLiteral(" in a new chat using ") + model->displayTitle();
    else if (newChat)
        summary += QStringLiteral(" in a new chat");
    return summary;
}

QStringList AskIntent::summaryParameters() const {
    if (newChat)
        return {newChatParameter, modelParameter, continuousParameter};
    return {newChatParameter, continuousParameter};
}

// The prompt has to stay first: perform() takes the first entry as the question it repeats in
// continuous mode.
QList<IntentParameter> AskIntent::parameters() const {
    return {
        {promptParameter, QStringLiteral("Message"), QStringLiteral("Message to send to Vantrel"),
         QStringLiteral("What would you like to ask Vantrel about?"), IntentParameter::Kind::text},
        {newChatParameter, QStringLiteral("Start new chat"),
         QStringLiteral("Indicates whether a new chat should be started"),
         QStringLiteral("Would you like to start a new chat?"), IntentParameter::Kind::boolean},
        {modelParameter, QStringLiteral("Model"), QStringLiteral("Model to use with the new chat"),
         QStringLiteral("Which model would you like to use?"), IntentParameter::Kind::text},
        {continuousParameter, QStringLiteral("Continuous chat"),
         QStringLiteral(
             "Whether to enable back-and-forth chat or complete the Shortcut immediately after response"),
         QStringLiteral("Is there anything else you would like to ask about?"),
         IntentParameter::Kind::boolean},
    };
}

// Only the prompt can be missing. The flags have defaults, and without a model the service's
// default is used. An empty prompt counts as given.
QStringList AskIntent::missingParameters() const {
    if (prompt)
        return {};
    return {promptParameter};
}

// A flag becomes true only on exactly "true"; "True" or "yes" sets it to false. A model answer
// serves as both slug and name, and an unknown parameter name changes nothing.
void AskIntent::setParameter(const QString &name, const QString &answer) {
    if (name == promptParameter)
        prompt = answer;
    else if (name == newChatParameter)
        newChat = answer == QLatin1String("true");
    else if (name == modelParameter)
        model = ModelEntity{answer, answer};
    else if (name == continuousParameter)
        continuous = answer == QLatin1String("true");
}

QCoro::Task<IntentResult> AskIntent::perform(std::shared_ptr<Platform::Intents::IntentHost> host,
                                             std::stop_token stop) {
    // Copies: the intent value may be changed by its runtime while this run waits.
    const auto dependencies = dependencies_;
    const QString firstPrompt = prompt.value_or(QString());
    const bool wantsNewChat = newChat;
    const std::optional<ModelEntity> chosenModel = model;
    const bool isContinuous = continuous;
    // References into what the local dependencies pointer keeps alive, so they hold across every
    // co_await below.
    const auto &service = dependencies->intentService;
    const Logging::Log &log = dependencies->log;
    const IntentParameter promptRequest = parameters().constFirst();

    // Prompts are the user's own words: only their length goes to the log.
    log.debug(QStringLiteral("Performing intent. Prompt length: %1, newChat: %2, model: %3, continuous: %4")
                  .arg(QString::number(firstPrompt.size()), boolText(wantsNewChat),
                       ModelEntity::describe(chosenModel), boolText(isContinuous)));
    // Sent before the login check, so a run that fails there still counts as activated.
    track(*dependencies, Analytics::IntentEvent::intentActivated);
    co_await service->checkIfLoggedIn();

    // Throwing ends this run before anything is submitted. A later run with newChat set to true
    // skips the question; with false the service is consulted again.
    if (!wantsNewChat && service->shouldAskForNewChat()) {
        log.debug(QStringLiteral("Might need a new chat, inquiring."));
        throw Platform::Intents::NeedsValueError(newChatParameter);
    }
    if (wantsNewChat) {
        log.debug(QStringLiteral("Requested new chat, setting it up."));
        QString slug;
        if (chosenModel) {
            slug = chosenModel->slug;
        } else {
            const Vantrel::SendableModel fallback = co_await service->defaultModel();
            slug = fallback.slug;
        }
        co_await service->setUpNewChat(slug);
    }

    // Fetched after the new chat is set up, so that it belongs to that chat, and kept for the
    // whole run: switching conversations in the app does not redirect later prompts.
    const auto coordinator = service->currentCoordinator();
    Vantrel::SendableMessage reply = co_await service->submit(firstPrompt, coordinator, stop);
    if (isContinuous) {
        for (;;) {
            const std::optional<QString> answer = co_await host->askValue(promptRequest, reply.text);
            // No answer at all means the user dismissed the run, which ends as an error without
            // the completed event. A blank answer such as "  " is the normal way out and still
            // returns the last reply.
            if (!answer)
                throw Platform::Intents::DismissedError();
            if (answer->trimmed().isEmpty()) {
                track(*dependencies, Analytics::IntentEvent::intentContinousResponseInterrupted);
                break;
            }
            track(*dependencies, Analytics::IntentEvent::intentContinuousRequest);
            // The answer goes out as typed; trimming served only the blank test. If submit throws,
            // the request event stays without its response event.
            reply = co_await service->submit(*answer, coordinator, stop);
            track(*dependencies, Analytics::IntentEvent::intentContinuousResponse);
        }
    }
    track(*dependencies, Analytics::IntentEvent::intentCompleted);
    // In continuous mode the last reply was already shown as the question, so the dialog points to
    // the app instead, while the value is still that reply.
    co_return IntentResult{reply.text, isContinuous ? continueInAppDialog : reply.text};
}

} // namespace VantrelApp
