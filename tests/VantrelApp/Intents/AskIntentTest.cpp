// The Ask intent run by the intent runtime for a host that answers from a script: the sign-in check,
// the new-chat question and the run after it, a new chat with a model, the continuous loop and how it
// ends, the result and its dialog, with the intent's log lines and events.
#include "VantrelApp/Intents/AskIntent.h"
#include "Platform/Intents/IntentRunner.h"
#include "Vantrel/Intents/IntentFixture.h"

#include <QJsonArray>
#include <QTest>

#include <deque>

using IntentTest::IntentFixture;
using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;
using TarvikTest::StreamScript;
using VantrelApp::AskIntent;

namespace {

// Answers each question from its script (nothing left: a dismissal) and keeps what it was asked and told.
class ScriptedIntentHost final : public Platform::Intents::IntentHost {
public:
    // Taken from the front, one for each question, so the order must match the order of asking. An
    // entry holding an empty string is still an answer; only a missing entry or a nullopt one
    // counts as a dismissal.
    std::deque<std::optional<QString>> answers;
    QStringList asked; // "<parameter>: <dialog>"
    // Stays nullopt until a result is presented, so comparing it with the value a run returns also
    // proves that present was called.
    std::optional<IntentResult> presented;
    QStringList failures;

    // The arguments come by value because a coroutine's frame keeps its own copies of them, while
    // references could outlive what they refer to. The question is recorded before the script is
    // consulted, so a dismissed one shows up in asked too.
    QCoro::Task<std::optional<QString>> askValue(IntentParameter parameter, QString dialog) override {
        asked << parameter.name + QStringLiteral(": ") + dialog;
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    void present(const IntentResult &result) override { presented = result; }
    void fail(const QString &text) override { failures << text; }
};

// A stream that opens with status 200 and carries the whole reply in a single assistant line.
StreamScript answering(const QString &text) {
    return StreamScript{200, {IntentTest::assistantLine(text)}};
}

// One host serves every run a test makes, so asked and failures add up across runs.
// theNewChatQuestionDismissed relies on this to show that its second run asked nothing more.
struct AskFixture : IntentFixture {
    std::shared_ptr<ScriptedIntentHost> host = std::make_shared<ScriptedIntentHost>();

    // newChat and continuous go in through the constructor, the prompt is set afterwards. Passing
    // nullopt leaves the prompt unset, which makes the runtime ask the host for it.
    std::shared_ptr<AskIntent> intent(std::optional<QString> prompt, bool newChat = false,
                                      bool continuous = false) {
        auto made =
            std::make_shared<AskIntent>(AskIntent::Dependencies::resolve(services), newChat, continuous);
        made->prompt = std::move(prompt);
        return made;
    }
    // Drives the run to its end and flattens the outcome: nullopt means the run gave no result,
    // and the reason is then in the host's failures. An exception is rethrown so that it can't
    // pass for an ordinary failed run.
    std::optional<IntentResult> run(const std::shared_ptr<AskIntent> &intent) {
        auto [value, error] = drive(Platform::Intents::IntentRunner::run(intent, host));
        if (error)
            std::rethrow_exception(error);
        return value ? *value : std::nullopt;
    }
    // The prompt sent by the stream request at index.
    QString sentPrompt(qsizetype index) const {
        // The last message of the body is the one just sent, after any earlier turns. The index
        // counts from the latest clearing of requests, and the body must hold at least one message
        // with one part, since last() and first() need a non-empty array.
        const QJsonArray messages = streams->sentBody(index).value("messages").toArray();
        return messages.last()
            .toObject()
            .value("content")
            .toObject()
            .value("parts")
            .toArray()
            .first()
            .toString();
    }
    // The current conversation last heard of long ago.
    void makeConversationOld() {
        // Milliseconds become seconds with their fraction kept, the unit of the time given to
        // assistantLine: 1500 ms is 1.5.
        const double now = sharedClock->now().toMSecsSinceEpoch() / 1000.0;
        // The exchange goes through the current coordinator, and its reply is stamped 301 seconds
        // before the shared clock's present. With the clock at 1000.5 the stamp is 699.5. That age
        // is what brings up the new-chat question in the tests that call this.
        TarvikTest::reply(*this, *context->currentCoordinator(), QStringLiteral("Earlier"),
                          {IntentTest::assistantLine(QStringLiteral("Before"), now - 301)});
        // Drops the request made by this set-up, so that a test's requests hold only what the
        // intent sent and an empty list means it sent nothing.
        streams->requests.clear();
    }
};

// Written in the form the host records, parameter name first, so it can be compared with asked
// directly.
const QString newChatQuestion = QStringLiteral("newChat: Would you like to start a new chat?");
const QString dismissed = QStringLiteral("The question was dismissed.");

} // namespace

// Each test builds its own AskFixture, so no conversation, script or log carries over between
// tests or data rows.
class AskIntentTest : public QObject {
    Q_OBJECT

private slots:
    void oneReply() {
        AskFixture f;
        f.streams->scripts.push_back(answering(QStringLiteral("Hi there")));
        const auto result = f.run(f.intent(QStringLiteral("Hello")));
        // Outside the continuous mode the reply serves as both the value and the dialog;
        // continuousChat shows the two differing.
        QCOMPARE(result, (IntentResult{QStringLiteral("Hi there"), QStringLiteral("Hi there")}));
        QCOMPARE(f.host->presented, result);
        QCOMPARE(f.intentEvents(), (QStringList{"Intent Activated", "Intent Completed"}));
        // The logged length is that of the prompt, 5 for "Hello", and the prompt itself is not in
        // the line.
        QCOMPARE(
            f.intentsLog->lines(),
            QStringList{
                "debug: Performing intent. Prompt length: 5, newChat: false, model: nil, continuous: false"});
        QVERIFY(f.host->asked.isEmpty());
    }

    // No reply is scripted because the run must stop at the sign-in check, before any question to
    // the host and any request.
    void signedOut() {
        AskFixture f;
        f.signOut();
        QVERIFY(!f.run(f.intent(QStringLiteral("Hello"))));
        QCOMPARE(f.host->failures, QStringList{"You are logged out. Please open the Vantrel app to log in."});
        QCOMPARE(f.intentEvents(), (QStringList{"Intent Activated", "Intent Error"}));
        QVERIFY(f.host->asked.isEmpty());
        QVERIFY(f.streams->requests.isEmpty());
    }

    // A blank ask is asked for with the prompt's request dialog.
    void aMissingPromptIsAskedFor() {
        AskFixture f;
        f.host->answers = {QStringLiteral("Hello")};
        f.streams->scripts.push_back(answering(QStringLiteral("Hi")));
        // With no prompt given, the host's one answer becomes the prompt, which the request body
        // then confirms.
        QVERIFY(f.run(f.intent(std::nullopt)));
        QCOMPARE(f.host->asked, QStringList{"prompt: What would you like to ask Vantrel about?"});
        QCOMPARE(f.sentPrompt(0), QStringLiteral("Hello"));
    }

    // The answers are text even though the parameter is a flag, because the host replies to every
    // question with a string.
    void theNewChatQuestion_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sameConversation");
        QTest::newRow("no") << QStringLiteral("false") << true;
        QTest::newRow("yes") << QStringLiteral("true") << false;
    }

    // Asked once; the second run sends into the conversation the answer chose.
    void theNewChatQuestion() {
        QFETCH(QString, answer);
        QFETCH(bool, sameConversation);
        AskFixture f;
        f.makeConversationOld();
        const auto old = f.context->currentCoordinator();
        f.host->answers = {answer};
        f.streams->scripts.push_back(answering(QStringLiteral("Hi")));
        QVERIFY(f.run(f.intent(QStringLiteral("Hello"))));
        QCOMPARE(f.host->asked, QStringList{newChatQuestion});
        // Coordinators are compared by identity: "false" must leave the same one current, "true"
        // must have put another in its place.
        QCOMPARE(f.context->currentCoordinator() == old, sameConversation);
        QCOMPARE(f.context->currentCoordinator()->messages().last().text(), QStringLiteral("Hi"));
        // Activated appears twice because the intent is performed once up to the question and
        // again with the answer; only the second pass completes.
        QCOMPARE(f.intentEvents(), (QStringList{"Intent Activated", "Intent Activated", "Intent Completed"}));
        QVERIFY(f.intentsLog->lines().contains("debug: Might need a new chat, inquiring."));
    }

    // Dismissed: nothing is sent, and the next run is not asked again.
    void theNewChatQuestionDismissed() {
        AskFixture f;
        f.makeConversationOld();
        const auto old = f.context->currentCoordinator();
        // The host has no answers, so the question is dismissed and the run fails without a
        // result.
        QVERIFY(!f.run(f.intent(QStringLiteral("Hello"))));
        QCOMPARE(f.host->failures, QStringList{dismissed});
        QVERIFY(f.streams->requests.isEmpty());
        QVERIFY(!f.intentEvents().contains("Intent Completed"));

        f.streams->scripts.push_back(answering(QStringLiteral("Hi")));
        QVERIFY(f.run(f.intent(QStringLiteral("Hello"))));
        // Still a single entry after both runs, so the second went straight to sending, and into
        // the old conversation.
        QCOMPARE(f.host->asked, QStringList{newChatQuestion});
        QCOMPARE(f.context->currentCoordinator(), old);
    }

    void aNewChatWithAModel_data() {
        QTest::addColumn<QString>("slug");  // empty: none chosen
        QTest::addColumn<QString>("model"); // empty: the run fails
        QTest::newRow("the default") << QString() << QStringLiteral("qrm-3.5");
        QTest::newRow("a chosen model") << QStringLiteral("qrm-4") << QStringLiteral("qrm-4");
        QTest::newRow("an unknown model") << QStringLiteral("qrm-9") << QString();
    }

    void aNewChatWithAModel() {
        QFETCH(QString, slug);
        QFETCH(QString, model);
        AskFixture f;
        const auto before = f.context->currentCoordinator();
        auto intent = f.intent(QStringLiteral("Hello"), true);
        if (!slug.isEmpty())
            intent->model = VantrelApp::ModelEntity{slug, QStringLiteral("Some model")};
        f.streams->scripts.push_back(answering(QStringLiteral("Hi")));
        const auto result = f.run(intent);
        // The row with an unknown slug ends here: the run fails and the conversation that was
        // current before stays current, so a failed choice leaves no new chat behind.
        if (model.isEmpty()) {
            QVERIFY(!result);
            QCOMPARE(f.host->failures,
                     QStringList{"Can't determine the right Vantrel model to use. Please try again."});
            QCOMPARE(f.context->currentCoordinator(), before);
            return;
        }
        QVERIFY(result);
        QVERIFY(f.context->currentCoordinator() != before);
        QCOMPARE(f.streams->sentBody(0).value("model").toString(), model);
        QVERIFY(f.intentsLog->lines().contains("debug: Requested new chat, setting it up."));
    }

    // Without a new chat the model is not used.
    void aModelWithoutANewChatIsIgnored() {
        AskFixture f;
        const auto before = f.context->currentCoordinator();
        auto intent = f.intent(QStringLiteral("Hello"));
        intent->model = VantrelApp::ModelEntity{QStringLiteral("qrm-4"), QStringLiteral("Deep")};
        f.streams->scripts.push_back(answering(QStringLiteral("Hi")));
        QVERIFY(f.run(intent));
        QCOMPARE(f.context->currentCoordinator(), before);
        // Only rules out the model set on the intent; which model the conversation uses by itself
        // is not pinned here.
        QVERIFY(f.streams->sentBody(0).value("model").toString() != QStringLiteral("qrm-4"));
    }

    // Both endings are answers, not dismissals: the first row gives an empty string inside a
    // filled optional, the second only whitespace.
    void continuousChat_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("an empty answer") << QString();
        QTest::newRow("spaces and newlines") << QStringLiteral("  \n\t ");
    }

    // Two follow-ups, then a blank answer: each reply is the next question; an answer keeps its spaces.
    void continuousChat() {
        QFETCH(QString, ending);
        AskFixture f;
        f.host->answers = {QStringLiteral("Second"), QStringLiteral("  third  "), ending};
        for (const char *reply : {"One", "Two", "Three"})
            f.streams->scripts.push_back(answering(QString::fromLatin1(reply)));
        const auto result = f.run(f.intent(QStringLiteral("First"), false, true));
        // The value is the last reply, while the dialog is the fixed continue-in-app text, as the
        // host has already shown "Three" as a question.
        QCOMPARE(result, (IntentResult{QStringLiteral("Three"), AskIntent::continueInAppDialog}));
        QCOMPARE(f.host->asked, (QStringList{"prompt: One", "prompt: Two", "prompt: Three"}));
        QCOMPARE(f.sentPrompt(1), QStringLiteral("Second"));
        // Whitespace decides only whether an answer is blank; an answer that isn't goes out
        // untrimmed.
        QCOMPARE(f.sentPrompt(2), QStringLiteral("  third  "));
        QCOMPARE(f.streams->requests.size(), 3);
        // Each of the two follow-ups adds a Request and Response pair. The opening prompt adds
        // none, and the blank third answer adds Interrupted before the run completes normally.
        QCOMPARE(f.intentEvents(),
                 (QStringList{"Intent Activated", "Intent Continuous Request", "Intent Continuous Response",
                              "Intent Continuous Request", "Intent Continuous Response",
                              "Intent Continuous Response Interrupted", "Intent Completed"}));
    }

    void continuousChatDismissed() {
        AskFixture f;
        f.streams->scripts.push_back(answering(QStringLiteral("One")));
        // Unlike a blank answer, a dismissal fails the run: the reply "One" has arrived, yet there
        // is no result and neither Interrupted nor Completed is recorded.
        QVERIFY(!f.run(f.intent(QStringLiteral("First"), false, true)));
        QCOMPARE(f.host->failures, QStringList{dismissed});
        QCOMPARE(f.intentEvents(), QStringList{"Intent Activated"});
    }

    // Every follow-up of a run goes to the conversation the run started in.
    void aRunKeepsItsConversation() {
        AskFixture f;
        const auto begun = f.context->currentCoordinator();
        const auto other = f.provider->coordinator(TarvikTest::newConversation(QStringLiteral("C-other")));
        // The first reply's head waits until the app has switched conversations, so the switch
        // comes while the run is under way however few turns the reply takes.
        StreamScript first = answering(QStringLiteral("One"));
        first.openGate = Platform::Wakeup::make();
        // Kept separately so that the timer below can wake the gate that the queued script waits
        // on.
        const auto arrived = first.openGate;
        f.streams->scripts.push_back(first);
        f.streams->scripts.push_back(answering(QStringLiteral("Two")));
        f.host->answers = {QStringLiteral("Second"), QString()};
        auto intent = f.intent(QStringLiteral("First"), false, true);
        // A zero timer fires only when an event loop turns, which happens inside the run. The
        // switch comes before the wake, so the first reply arrives with the other conversation
        // already current.
        QTimer::singleShot(0, [context = f.context, other, arrived] {
            context->setCurrentCoordinator(other);
            arrived->wake();
        });
        QVERIFY(f.run(intent));
        QVERIFY(other->messages().isEmpty());
        // "Two" answers the follow-up, so finding it here shows that the question sent after the
        // switch still went to the starting conversation.
        QCOMPARE(begun->messages().last().text(), QStringLiteral("Two"));
    }

    void summary_data() {
        QTest::addColumn<bool>("newChat");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("shown");
        // A model is set in this row, but without a new chat it appears neither in the sentence
        // nor among the parameters shown.
        QTest::newRow("current chat")
            << false << true << QStringLiteral("Ask Vantrel Hello") << QStringList{"newChat", "continuous"};
        QTest::newRow("new chat") << true << false << QStringLiteral("Ask Vantrel Hello in a new chat")
                                  << QStringList{"newChat", "model", "continuous"};
        QTest::newRow("new chat with a model")
            << true << true << QStringLiteral("Ask Vantrel Hello in a new chat using Deep")
            << QStringList{"newChat", "model", "continuous"};
    }

    void summary() {
        QFETCH(bool, newChat);
        QFETCH(bool, withModel);
        QFETCH(QString, summary);
        QFETCH(QStringList, shown);
        AskFixture f;
        auto intent = f.intent(QStringLiteral("Hello"), newChat);
        if (withModel)
            intent->model = VantrelApp::ModelEntity{QStringLiteral("qrm-4"), QStringLiteral("Deep")};
        QCOMPARE(intent->parameterSummary(), summary);
        // The lists compare in order, so the sequence of the parameters is checked along with
        // their presence.
        QCOMPARE(intent->summaryParameters(), shown);
    }
};

VANTREL_TEST_CLASS(AskIntentTest)
#include "AskIntentTest.moc"
