#pragma once
// "Ask Vantrel": sends one prompt to the assistant through the intent service and hands the reply
// back, in the app's current conversation or a new one (with a chosen or the default model). It
// offers a new chat by itself when the current conversation has been quiet for a while, and in
// continuous mode keeps asking for the next prompt, with the last reply as the question, until the
// user answers with nothing. Every prompt of a run goes to the conversation the run started in.
// Main thread.
#include "Platform/Container/Container.h"
#include "Platform/Intents/AppIntent.h"
#include "Vantrel/Intents/IntentService.h"
#include "VantrelApp/Intents/IntentEntities.h"

#include <memory>
#include <optional>

namespace VantrelApp {

class AskIntent final : public Platform::Intents::AppIntent {
public:
    static inline const QString title = QStringLiteral("Ask Vantrel");
    static inline const QString description = QStringLiteral(
        "This action will send a single message to a chat with Vantrel and return the response.");
    static inline const QString continueInAppDialog =
        QStringLiteral("You can continue this chat from the app.");

    // The parameters' names.
    static inline const QString promptParameter = QStringLiteral("prompt");
    static inline const QString newChatParameter = QStringLiteral("newChat");
    static inline const QString modelParameter = QStringLiteral("model");
    static inline const QString continuousParameter = QStringLiteral("continuous");

    struct Dependencies {
        std::shared_ptr<Vantrel::IntentService> intentService;
        std::shared_ptr<Vantrel::Tracker> track;
        Logging::Log log;

        // "intentService", "tracker" and "intentsLog".
        static Dependencies resolve(Platform::Container &container);
    };

    std::optional<QString> prompt;
    bool newChat = false;
    std::optional<ModelEntity> model;
    bool continuous = false;

    explicit AskIntent(Dependencies dependencies, bool newChat = false, bool continuous = false);

    // "Ask Vantrel <prompt>", with " in a new chat" for a new chat and " using <model>" when a model
    // is chosen for it.
    QString parameterSummary() const;
    // The parameters shown under the summary.
    QStringList summaryParameters() const;

    QList<Platform::Intents::IntentParameter> parameters() const override;
    QStringList missingParameters() const override;
    void setParameter(const QString &name, const QString &answer) override;
    QCoro::Task<Platform::Intents::IntentResult> perform(std::shared_ptr<Platform::Intents::IntentHost> host,
                                                         std::stop_token stop) override;

private:
    std::shared_ptr<const Dependencies> dependencies_;
};

} // namespace VantrelApp
