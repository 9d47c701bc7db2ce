#pragma once
// The intent service over the real coordinators, context and models provider of the main screen's
// fixture (the network scripted), a scripted session that is signed in unless told otherwise, and the
// intents' own log recorded. Submits are driven to their end with the manual clock, which counts the
// retry waits.
#include "Support/RecordingLogger.h"
#include "Vantrel/Intents/IntentService.h"
#include "Vantrel/Main/MainFixture.h"
#include "Vantrel/ShellFixture.h"

namespace IntentTest {

// A models list of the given (slug, title) pairs and categories naming (name, default slug).
inline QByteArray modelsList(const QList<std::pair<QString, QString>> &models,
                             const QList<std::pair<QString, QString>> &categories) {
    QJsonArray modelArray;
    for (const auto &[slug, title] : models) {
        modelArray.append(QJsonObject{{"slug", slug},
                                      {"max_tokens", 1},
                                      {"title", title},
                                      {"description", ""},
                                      {"tags", QJsonArray()}});
    }
    QJsonArray categoryArray;
    for (const auto &[name, slug] : categories) {
        categoryArray.append(QJsonObject{
            {"category", name.toLower()}, {"human_category_name", name}, {"default_model", slug}});
    }
    return QJsonDocument(QJsonObject{{"models", modelArray}, {"categories", categoryArray}}).toJson();
}

inline QByteArray assistantLine(const QString &text, double createTime = 1700000000.0) {
    return TarvikTest::line(QStringLiteral("R-1"), QStringLiteral("A-") + text, QStringLiteral("assistant"),
                            text, createTime);
}

// A submit's end as the test sees it: its value or its failure, and the waits it went through.
struct Outcome {
    std::optional<Vantrel::SendableMessage> reply;
    std::optional<Vantrel::IntentsError::Kind> error;
    int waits = 0;
};

class IntentFixture : public MainTest::MainFixture {
public:
    std::shared_ptr<ShellTestSupport::ScriptedSession> authSession =
        std::make_shared<ShellTestSupport::ScriptedSession>();
    std::shared_ptr<TestSupport::RecordingLogger> intentsLog =
        std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<Vantrel::IntentService> service;

    IntentFixture() {
        transport->route(QStringLiteral("/models"),
                         modelsList({{QStringLiteral("qrm-3.5"), QStringLiteral("Default")},
                                     {QStringLiteral("qrm-4"), QStringLiteral("Advanced")}},
                                    {{QStringLiteral("Quick"), QStringLiteral("qrm-3.5")},
                                     {QStringLiteral("Deep"), QStringLiteral("qrm-4")}}));
        signIn();
        services.override(Auth::authKey, std::make_shared<Auth::Auth>(authSession));
        services.override(Vantrel::intentsLogKey, std::make_shared<Logging::Log>(intentsLog));
        service =
            std::make_shared<Vantrel::IntentService>(Vantrel::IntentService::Dependencies::resolve(services));
        services.override(Vantrel::intentServiceKey, service);
    }

    // Every later token() call answers a token, until signOut().
    void signIn() {
        authSession->tokenAnswers.clear();
        for (int i = 0; i < 50; ++i)
            authSession->tokenAnswers.push_back(
                []() -> QCoro::Task<QString> { co_return QStringLiteral("token"); });
    }
    void signOut() { authSession->tokenAnswers.clear(); }

    QStringList intentEvents() const {
        QStringList names;
        for (const QString &name : eventNames()) {
            if (name.startsWith(QStringLiteral("iOS: Intents: ")))
                names << name.mid(14);
        }
        return names;
    }

    // Runs task to its end, letting each retry wait pass once it has lasted exactly its second.
    // A task without a value gives true.
    template <typename T, typename Value = std::conditional_t<std::is_void_v<T>, bool, T>>
    std::pair<std::optional<Value>, std::exception_ptr> drive(QCoro::Task<T> task, int *waits = nullptr) {
        struct State {
            bool done = false;
            std::optional<Value> value;
            std::exception_ptr error;
        };
        auto state = std::make_shared<State>();
        auto run = [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<void> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await task;
                    state->value.emplace(true);
                } else {
                    state->value.emplace(co_await task);
                }
            } catch (...) {
                state->error = std::current_exception();
            }
            state->done = true;
        };
        Platform::spawn(run(std::move(task), state));
        while (TestSupport::runUntil([&] { return state->done || sharedClock->pendingSleepers() > 0; },
                                     TestSupport::eventWaitMs) &&
               !state->done) {
            sharedClock->advance(std::chrono::milliseconds(999));
            TarvikTest::drainEvents();
            if (state->done || sharedClock->pendingSleepers() == 0)
                throw std::logic_error("a retry wait ended before its second");
            sharedClock->advance(std::chrono::milliseconds(1));
            if (waits)
                ++*waits;
        }
        if (!state->done)
            throw TestSupport::AwaitTimeout();
        return {std::move(state->value), state->error};
    }

    Outcome submit(const QString &prompt, Vantrel::IntentService::CoordinatorPtr coordinator = nullptr) {
        Outcome outcome;
        if (!coordinator)
            coordinator = context->currentCoordinator();
        auto [value, error] = drive(service->submit(prompt, coordinator), &outcome.waits);
        outcome.reply = value;
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const Vantrel::IntentsError &e) {
                outcome.error = e.kind();
            }
        }
        return outcome;
    }
};

} // namespace IntentTest
