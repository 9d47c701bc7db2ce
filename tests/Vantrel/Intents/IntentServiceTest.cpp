// The intent service over real coordinators: the shared retry counter, what counts as a reply, the
// new-chat check and its boundaries, the model lookups and the one-per-category choices, all with
// their log lines and events; a run stays in the conversation it started in.
#include "IntentFixture.h"

#include <QJsonArray>
#include <QTest>

using IntentTest::IntentFixture;
using IntentTest::Outcome;
using Kind = Vantrel::IntentsError::Kind;
using TarvikTest::StreamScript;
using TestSupport::awaitTask;

namespace {

const QString errorRetry = QStringLiteral("info: Attempting to recover from error by retrying a submit.");
const QString nullRetry =
    QStringLiteral("info: Attempting to recover from null message by retrying a submit.");

StreamScript failing() {
    return StreamScript{500, {QByteArrayLiteral("{\"detail\":\"Something went wrong\"}")}};
}
// A stream that ends without any message: the conversation ends with the user's own prompt.
StreamScript silent() {
    return StreamScript{200, {}};
}
StreamScript answering(const QString &text) {
    return StreamScript{200, {IntentTest::assistantLine(text)}};
}

std::optional<Kind> failureOf(const std::exception_ptr &error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Vantrel::IntentsError &e) {
        return e.kind();
    }
    return std::nullopt;
}

bool isCancelled(const std::exception_ptr &error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Platform::CancelledError &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Runs submit in the background: its end once it has ended, nullptr for a value.
std::shared_ptr<std::optional<std::exception_ptr>>
inBackground(QCoro::Task<Vantrel::SendableMessage> submit) {
    auto ended = std::make_shared<std::optional<std::exception_ptr>>();
    Platform::spawn([](QCoro::Task<Vantrel::SendableMessage> submit,
                       std::shared_ptr<std::optional<std::exception_ptr>> ended) -> QCoro::Task<void> {
        try {
            co_await submit;
            *ended = nullptr;
        } catch (...) {
            *ended = std::current_exception();
        }
    }(std::move(submit), ended));
    return ended;
}

} // namespace

Q_DECLARE_METATYPE(QList<StreamScript>)

class IntentServiceTest : public QObject {
    Q_OBJECT

private slots:
    void submitRetries_data() {
        QTest::addColumn<QList<StreamScript>>("scripts");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<QStringList>("logLines");
        QTest::addColumn<QStringList>("events");

        const QString errorsExceeded = QStringLiteral("error: Retries on error were exceeded.");
        const QString nullsExceeded = QStringLiteral("error: Retries on null message were exceeded.");
        QTest::newRow("a reply at once") << QList<StreamScript>{answering("Hi")} << QStringLiteral("Hi") << -1
                                         << QStringList{} << QStringList{};
        QTest::newRow("four failures")
            << QList<StreamScript>{failing(), failing(), failing(), failing()} << QString()
            << int(Kind::erroredOut) << QStringList{errorRetry, errorRetry, errorRetry, errorsExceeded}
            << QStringList{"Intent Error"};
        // The stream brings no assistant message: the prompt is never taken for the reply.
        QTest::newRow("four replies without a message")
            << QList<StreamScript>{silent(), silent(), silent(), silent()} << QString()
            << int(Kind::emptyResponse) << QStringList{nullRetry, nullRetry, nullRetry, nullsExceeded}
            << QStringList{};
        QTest::newRow("an error and no messages share the counter")
            << QList<StreamScript>{failing(), silent(), silent(), silent()} << QString()
            << int(Kind::emptyResponse) << QStringList{errorRetry, nullRetry, nullRetry, nullsExceeded}
            << QStringList{};
        QTest::newRow("a reply on the last attempt")
            << QList<StreamScript>{silent(), failing(), silent(), answering("Late")} << QStringLiteral("Late")
            << -1 << QStringList{nullRetry, errorRetry, nullRetry} << QStringList{};
    }

    void submitRetries() {
        QFETCH(QList<StreamScript>, scripts);
        QFETCH(QString, reply);
        QFETCH(int, failure);
        QFETCH(QStringList, logLines);
        QFETCH(QStringList, events);
        IntentFixture f;
        for (const StreamScript &script : scripts)
            f.streams->scripts.push_back(script);

        const Outcome outcome = f.submit(QStringLiteral("Hello"));

        QCOMPARE(f.streams->requests.size(), scripts.size());
        QCOMPARE(outcome.waits, int(scripts.size()) - 1);
        QCOMPARE(outcome.reply ? outcome.reply->text : QString(), reply);
        QCOMPARE(outcome.error ? int(*outcome.error) : -1, failure);
        QCOMPARE(f.intentsLog->lines(), logLines);
        QCOMPARE(f.intentEvents(), events);
        if (outcome.reply) {
            const auto coordinator = f.context->currentCoordinator();
            QCOMPARE(outcome.reply->conversationId, coordinator->conversation().id);
            QCOMPARE(outcome.reply->messageId, QStringLiteral("A-") + reply);
        }
    }

    // A refresh replaces the conversation with an empty copy while the reply streams; the copy is
    // taken once the reply has ended, so the conversation then has no message at all. That is no
    // reply to retry: the submit fails at once with noResponse, logged and counted.
    void aConversationLeftWithoutMessagesFailsAtOnce() {
        IntentFixture f;
        const auto coordinator = f.context->currentCoordinator();
        const StreamScript held = StreamScript::heldAt(0, {IntentTest::assistantLine("Hi")});
        f.streams->scripts.push_back(held);
        const auto ended = inBackground(f.service->submit(QStringLiteral("Hello"), coordinator));
        QVERIFY(TestSupport::runUntil([&] { return coordinator->state().isStreaming(); },
                                      TestSupport::eventWaitMs));

        awaitTask(f.repository->update(
            Tarvik::Conversation(coordinator->conversation().id, Tarvik::ConversationConfig::defaultConfig()),
            true));
        held.holdGate->wake();
        QVERIFY(TestSupport::runUntil([&] { return ended->has_value(); }, TestSupport::eventWaitMs));

        QCOMPARE(failureOf(**ended), Kind::noResponse);
        QVERIFY(coordinator->messages().isEmpty());
        QCOMPARE(f.streams->requests.size(), 1);
        QCOMPARE(f.sharedClock->pendingSleepers(), 0);
        QCOMPARE(f.intentsLog->lines(),
                 QStringList{"error: Conversation coordinator did not have a message"});
        QCOMPARE(f.intentEvents(), QStringList{"Intent Error"});
    }

    // A stop during a reply ends it as the app's stop button does: the reply keeps what has arrived,
    // nothing is tried again, and the submit ends with CancelledError, which is no failure.
    void aStopEndsTheReplyAndKeepsIt() {
        IntentFixture f;
        const auto coordinator = f.context->currentCoordinator();
        f.streams->scripts.push_back(
            StreamScript::heldAt(1, {IntentTest::assistantLine("Half"), IntentTest::assistantLine("Whole")}));
        std::stop_source stop;
        const auto ended =
            inBackground(f.service->submit(QStringLiteral("Hello"), coordinator, stop.get_token()));
        const auto lastText = [&] {
            const Tarvik::MessageList messages = coordinator->messages();
            return messages.isEmpty() ? QString() : messages.last().text();
        };
        QVERIFY(TestSupport::runUntil([&] { return lastText() == QLatin1String("Half"); },
                                      TestSupport::eventWaitMs));

        stop.request_stop();
        QVERIFY(TestSupport::runUntil([&] { return ended->has_value(); }, TestSupport::eventWaitMs));
        QVERIFY(isCancelled(**ended));
        QCOMPARE(lastText(), QStringLiteral("Half"));
        QVERIFY(!coordinator->state().isStreaming());
        QCOMPARE(f.streams->requests.size(), 1);
        QCOMPARE(f.intentsLog->lines(), QStringList());
        QCOMPARE(f.intentEvents(), QStringList());
    }

    // The app shows another conversation while a run retries: the retry stays where it began.
    void aRetryStaysInTheConversationItBegan() {
        IntentFixture f;
        const auto begun = f.context->currentCoordinator();
        const auto other = f.provider->coordinator(TarvikTest::newConversation(QStringLiteral("C-other")));
        f.streams->scripts.push_back(failing());
        f.streams->scripts.push_back(answering("Here"));
        auto [value, error] = f.drive(f.service->submit(QStringLiteral("Hello"), begun));
        Q_UNUSED(error);
        QVERIFY(value);
        QCOMPARE(value->conversationId, begun->conversation().id);
        f.context->setCurrentCoordinator(other);
        QVERIFY(other->messages().isEmpty());

        // Switched between the failure and its retry.
        f.streams->scripts.push_back(failing());
        f.streams->scripts.push_back(answering("Again"));
        f.context->setCurrentCoordinator(begun);
        auto task = f.service->submit(QStringLiteral("More"), begun);
        f.context->setCurrentCoordinator(other);
        auto [again, againError] = f.drive(std::move(task));
        QVERIFY(again);
        QCOMPARE(again->text, QStringLiteral("Again"));
        QVERIFY(other->messages().isEmpty());
    }

    void newChatCheck_data() {
        QTest::addColumn<double>("offset"); // of the last message from now, in seconds
        QTest::addColumn<bool>("asks");
        QTest::newRow("exactly 300 s ago") << -300.0 << false;
        QTest::newRow("301 s ago") << -301.0 << true;
        QTest::newRow("a minute ago") << -60.0 << false;
        QTest::newRow("301 s ahead") << 301.0 << true;
    }

    void newChatCheck() {
        QFETCH(double, offset);
        QFETCH(bool, asks);
        IntentFixture f;
        const double now = f.sharedClock->now().toMSecsSinceEpoch() / 1000.0;
        TarvikTest::reply(f, *f.context->currentCoordinator(), QStringLiteral("Hello"),
                          {IntentTest::assistantLine(QStringLiteral("Hi"), now + offset)});
        QCOMPARE(f.service->shouldAskForNewChat(), asks);
        // Asked once until the next submit ends, also when that submit fails.
        QCOMPARE(f.service->shouldAskForNewChat(), false);
        f.streams->scripts.push_back(StreamScript{200, {IntentTest::assistantLine("Later", now + offset)}});
        f.submit(QStringLiteral("Again"));
        QCOMPARE(f.service->shouldAskForNewChat(), asks);
        QCOMPARE(f.service->shouldAskForNewChat(), false);
        for (int i = 0; i < 4; ++i)
            f.streams->scripts.push_back(failing());
        QVERIFY(f.submit(QStringLiteral("Fails")).error == Kind::erroredOut);
        // Looked at again after the failed submit: its prompts carry the wall clock's date, years
        // after the test clock's now.
        QCOMPARE(f.service->shouldAskForNewChat(), true);
    }

    void anEmptyConversationIsNeverOfferedANewChat() {
        IntentFixture f;
        QCOMPARE(f.service->shouldAskForNewChat(), false);
    }

    void newChat_data() {
        QTest::addColumn<QString>("slug"); // empty: none given
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("logLines");
        QTest::addColumn<int>("errorEvents");
        QTest::newRow("no slug: the default") << QString() << QStringLiteral("qrm-3.5") << QStringList{} << 0;
        QTest::newRow("a known slug")
            << QStringLiteral("qrm-4") << QStringLiteral("qrm-4") << QStringList{} << 0;
        QTest::newRow("an unknown slug")
            << QStringLiteral("qrm-9") << QString()
            << QStringList{"error: Missing models for passed slug", "error: Cannot fetch models for slug"}
            << 2;
        QTest::newRow("a slug in another case")
            << QStringLiteral("QRM-4") << QString()
            << QStringList{"error: Missing models for passed slug", "error: Cannot fetch models for slug"}
            << 2;
    }

    // Right after the first fetch of the models a known slug is found (the provider's own list).
    void newChat() {
        QFETCH(QString, slug);
        QFETCH(QString, model);
        QFETCH(QStringList, logLines);
        QFETCH(int, errorEvents);
        IntentFixture f;
        const auto before = f.context->currentCoordinator();
        std::exception_ptr error;
        try {
            awaitTask(f.service->setUpNewChat(slug.isEmpty() ? std::nullopt : std::optional<QString>(slug)));
        } catch (...) {
            error = std::current_exception();
        }
        TarvikTest::drainEvents();
        QCOMPARE(f.intentsLog->lines(), logLines);
        // The log names the slug asked for and the models there are.
        if (!logLines.isEmpty()) {
            const QJsonObject attributes = f.intentsLog->calls().front().attributes;
            QCOMPARE(attributes.value(QStringLiteral("slug")).toString(), slug);
            QCOMPARE(attributes.value(QStringLiteral("models")).toArray(),
                     (QJsonArray{QStringLiteral("qrm-3.5"), QStringLiteral("qrm-4")}));
        }
        QCOMPARE(f.intentEvents().count(QStringLiteral("Intent Error")), errorEvents);
        if (model.isEmpty()) {
            QVERIFY(failureOf(error) == Kind::noModel);
            QCOMPARE(f.context->currentCoordinator(), before);
            return;
        }
        QVERIFY(!error);
        const auto current = f.context->currentCoordinator();
        QVERIFY(current != before);
        QCOMPARE(current->conversation().configuration.model, model);
        QCOMPARE(f.provider->coordinator(current->conversation().id), current);
    }

    void modelsThatCannotBeFetched() {
        IntentFixture f;
        f.transport->route(QStringLiteral("/models"), QByteArrayLiteral("{}"), 500);
        // Each failure's text hides its cause, which the log keeps.
        QVERIFY(failureOf(f.drive(f.service->defaultModel()).second) == Kind::noModel);
        QCOMPARE(f.intentsLog->lines(), QStringList{"error: Cannot fetch the default model"});
        QVERIFY(!f.intentsLog->calls().front().error.isEmpty());
        QCOMPARE(f.intentEvents(), QStringList{"Intent Error"});

        f.intentsLog->clear();

        f.events->clear();
        QVERIFY(failureOf(f.drive(f.service->setUpNewChat(std::nullopt)).second) == Kind::noModel);
        QCOMPARE(f.intentsLog->lines(), QStringList{"error: Cannot fetch models for slug"});
        QCOMPARE(f.intentEvents(), QStringList{"Intent Error"});

        f.intentsLog->clear();
        f.events->clear();
        QVERIFY(failureOf(f.drive(f.service->fetchDefaultModels()).second) == Kind::noModel);
        QCOMPARE(f.intentsLog->lines(), QStringList{"error: Could not fetch default models for the intents"});
        QCOMPARE(f.intentEvents(), QStringList{"Intent Error"});
    }

    void defaultModelsOnePerCategory() {
        IntentFixture f;
        // The third category names a model the account does not have.
        f.transport->route(QStringLiteral("/models"),
                           IntentTest::modelsList({{QStringLiteral("qrm-3.5"), QStringLiteral("Default")},
                                                   {QStringLiteral("qrm-4"), QStringLiteral("Advanced")}},
                                                  {{QStringLiteral("Deep"), QStringLiteral("qrm-4")},
                                                   {QStringLiteral("Quick"), QStringLiteral("qrm-3.5")},
                                                   {QStringLiteral("Gone"), QStringLiteral("qrm-0")}}));
        const auto models = f.drive(f.service->fetchDefaultModels()).first;
        QVERIFY(models);
        const QList<Vantrel::SendableModel> expected{{QStringLiteral("qrm-4"), QStringLiteral("Deep")},
                                                     {QStringLiteral("qrm-3.5"), QStringLiteral("Quick")}};
        QCOMPARE(*models, expected);
    }

    // Signed out is told before anything is fetched.
    void signedOut() {
        IntentFixture f;
        f.signOut();
        f.transport->route(QStringLiteral("/models"), QByteArrayLiteral("{}"), 500);
        QVERIFY(failureOf(f.drive(f.service->checkIfLoggedIn()).second) == Kind::notLoggedIn);
        QVERIFY(failureOf(f.drive(f.service->fetchDefaultModels()).second) == Kind::notLoggedIn);
        QCOMPARE(f.intentsLog->lines(), (QStringList{"error: Using intents while logged out",
                                                     "error: Using intents while logged out"}));
        // Why: nothing stored, which a keyring that could not be reached would not say.
        QVERIFY(f.intentsLog->calls().front().error.contains(QStringLiteral("AuthError")));
        QCOMPARE(f.intentEvents(), (QStringList{"Intent Error", "Intent Error"}));
        QCOMPARE(f.transport->requests.size(), 0);
    }

    // After a sign-out and a new sign-in the service works on the new session's services.
    void aNewSessionIsUsed() {
        IntentFixture f;
        auto newContext = std::make_shared<Vantrel::ConversationContext>(f.provider);
        f.services.override(Vantrel::conversationContextKey, newContext);
        QCOMPARE(f.service->currentCoordinator(), newContext->currentCoordinator());
    }
};

VANTREL_TEST_CLASS(IntentServiceTest)
#include "IntentServiceTest.moc"
