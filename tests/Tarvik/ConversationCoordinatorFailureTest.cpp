// A failed reply as the coordinator reports it: each shape of the backend's error body, a body that
// is not text, a response without a message, and the client's own failures; the state shown, the
// log line and the completion-error event (which keep only the start of a long text), and nothing
// of a normal end.
#include "ConversationCoordinatorFixture.h"
#include "Support/TestMain.h"

using namespace Tarvik;
using namespace TarvikTest;
using TestSupport::awaitTask;
using ErrorKind = ConversationCoordinatorError::Kind;

namespace {

// Leaving out text gives a state with no message at all, which differs from passing "": the empty
// body row expects an empty message, the row that is not UTF-8 expects none.
ConversationState erroredOut(ErrorKind kind, std::optional<QString> text = std::nullopt) {
    return ConversationState::erroredOut(ConversationCoordinatorError(kind, std::move(text)));
}

} // namespace

class ConversationCoordinatorFailureTest : public QObject {
    Q_OBJECT

    // Submits with the script and waits for the stream's end.
    static std::shared_ptr<ConversationCoordinator> fail(CoordinatorFixture &f, StreamScript script) {
        // Suggestions are switched on so that a missing /generate_suggestions request is down to
        // the failed reply and not to the flag being off.
        f.setFlag(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        auto coordinator = f.coordinator(newConversation());
        // The script has to be queued before the submit, because the fake opener takes the front
        // one when the stream is opened and throws if there is none.
        f.streams->scripts.push_back(std::move(script));
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Hello")));
        // The submit's task can finish before posted deliveries have run, so they are drained
        // before a test looks at state, log or events.
        drainEvents();
        return coordinator;
    }

    // Picks messages by exact level and in call order, so comparing the whole list also proves
    // that no further error was logged.
    static QStringList errorLines(const CoordinatorFixture &f) {
        QStringList lines;
        for (const auto &call : f.logger->calls()) {
            if (call.level == QStringLiteral("error"))
                lines << call.message;
        }
        return lines;
    }

private slots:
    void aRefusedStreamIsReadFromItsBody_data() {
        // Each row must stream its values in the order of these columns, and the test slot fetches
        // them by the same names and types.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ConversationState>("state");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("detail object")
            << 429
            << QByteArray(R"({"detail": {"message": "Slow down", "code": "rate_limited", "clearsIn": 30}})")
            << erroredOut(ErrorKind::httpError, "Slow down") << "rate_limited"
            << "429, object: ConversationStreamDetailError(detail: Detail(message: \"Slow "
               "down\", code: \"rate_limited\", clearsIn: 30)), requestId: ";
        // The misspelt key and the unrelated "other" do not spoil the match: the body still counts
        // as a detail object, with clearsIn logged as none.
        QTest::newRow("snake-case clears_in is not read")
            << 429
            << QByteArray(R"({"detail": {"message": "Wait", "code": "busy", "clears_in": 5}, "other": 1})")
            << erroredOut(ErrorKind::httpError, "Wait") << "busy"
            << "429, object: ConversationStreamDetailError(detail: Detail(message: \"Wait\", code: \"busy\", "
               "clearsIn: "
               "none)), requestId: ";
        // With no code the object form does not match, so the whole JSON body becomes the shown
        // text, the event's reason and the logged string.
        const QByteArray withoutCode = R"({"detail": {"message": "No code"}})";
        QTest::newRow("detail object without a code is read as text")
            << 400 << withoutCode << erroredOut(ErrorKind::httpError, QString::fromUtf8(withoutCode))
            << QString::fromUtf8(withoutCode)
            << "400, string: " + QString::fromUtf8(withoutCode) + ", requestId: ";
        // A number no Int holds is no clearsIn, however whole it looks.
        const QByteArray hugeClearsIn =
            R"({"detail": {"message": "Later", "code": "busy", "clearsIn": 1e300}})";
        QTest::newRow("clearsIn beyond an Int is read as text")
            << 429 << hugeClearsIn << erroredOut(ErrorKind::httpError, QString::fromUtf8(hugeClearsIn))
            << QString::fromUtf8(hugeClearsIn)
            << "429, string: " + QString::fromUtf8(hugeClearsIn) + ", requestId: ";
        // A plain string detail has no separate code, so the same text serves as both the message
        // shown and the reason.
        QTest::newRow("detail text")
            << 503 << QByteArray(R"({"detail": "overloaded"})")
            << erroredOut(ErrorKind::httpError, "overloaded") << "overloaded"
            << "503, object: ConversationStreamStringError(detail: \"overloaded\"), requestId: ";
        // An empty body still counts as text, so this stays an httpError with an empty reason
        // instead of turning into unknown.
        QTest::newRow("empty body") << 500 << QByteArray() << erroredOut(ErrorKind::httpError, "") << ""
                                    << "500, string: , requestId: ";
        // These bytes cannot be decoded, so there is no text to show, the reason falls back to
        // "unknown" and the log line carries no status.
        QTest::newRow("body that is not UTF-8")
            << 502 << QByteArray("\xff\xfe\xfd") << erroredOut(ErrorKind::unknown) << "unknown"
            << "Conversation stream failed, requestId: ";

        // The backend's text may be long and may echo the user's words: the error row shows it whole,
        // the log line and the event keep its first 200 characters.
        const QString longText = QString(200, 'x') + QString(5000, 'y');
        // The ellipsis comes on top of the 200 characters kept, so the 5200 characters of longText
        // become 201.
        const QString cut = QString(200, 'x') + QStringLiteral("…");
        // Message and code are cut separately, each to its own 200 characters, while the state
        // must still hold all 5200 of the message.
        QTest::newRow("long detail message and code")
            << 429
            << QJsonDocument(QJsonObject{{"detail", QJsonObject{{"message", longText}, {"code", longText}}}})
                   .toJson()
            << erroredOut(ErrorKind::httpError, longText) << cut
            << "429, object: ConversationStreamDetailError(detail: Detail(message: \"" + cut +
                   "\", code: \"" + cut + "\", clearsIn: none)), requestId: ";
        QTest::newRow("long detail text")
            << 503 << QJsonDocument(QJsonObject{{"detail", longText}}).toJson()
            << erroredOut(ErrorKind::httpError, longText) << cut
            << "503, object: ConversationStreamStringError(detail: \"" + cut + "\"), requestId: ";
        QTest::newRow("long text") << 500 << longText.toUtf8() << erroredOut(ErrorKind::httpError, longText)
                                   << cut << "500, string: " + cut + ", requestId: ";
        // A cut never splits a character written as two UTF-16 units.
        const QString emoji = QString(199, 'x') + QStringLiteral("\U0001F600") + QString(100, 'y');
        // The emoji takes UTF-16 units 199 and 200, counted from zero. Keeping 200 units would
        // leave half of it, so the cut moves back to 199.
        const QString emojiCut = QString(199, 'x') + QStringLiteral("…");
        QTest::newRow("long text with a character across the cut")
            << 500 << emoji.toUtf8() << erroredOut(ErrorKind::httpError, emoji) << emojiCut
            << "500, string: " + emojiCut + ", requestId: ";
    }
    void aRefusedStreamIsReadFromItsBody() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(ConversationState, state);
        QFETCH(QString, reason);
        QFETCH(QString, logLine);
        CoordinatorFixture f;
        StreamScript script;
        script.status = status;
        // For an empty body the list stays empty, so the first read reports the end of the stream
        // and no empty chunk is delivered.
        if (!body.isEmpty())
            script.chunks = {body};
        auto coordinator = fail(f, script);

        QCOMPARE(coordinator->state(), state);
        QCOMPARE(errorLines(f), QStringList{logLine});
        // The count rules out a second error report; the error event must also be the last one,
        // after whatever the submit tracked.
        QCOMPARE(f.events->size(), 2);
        QCOMPARE(f.events->last().name, QStringLiteral("iOS: Thread: Completion Error"));
        QCOMPARE(f.events->last().properties,
                 std::optional(Analytics::AnalyticsProperties{{"reason", reason}}));
        // Nothing of a normal end: no follow-ups.
        QCOMPARE(f.transport->requestsTo("/generate_suggestions").size(), 0);
        // No message arrived in the stream, so not even the user's prompt is sent to moderation.
        QCOMPARE(f.transport->requestsTo("/moderations").size(), 0);
    }

    void aResponseWithoutAMessageEndsAsAnUnknownFailure() {
        CoordinatorFixture f;
        // The status is 200 and a partial reply comes first, so the failure arises inside an
        // accepted stream and not from a refused one.
        auto coordinator = fail(
            f, StreamScript{200, {line("R-1", "A-1", "assistant", "Hal"), messageLessLine("R-1", "boom")}});
        QCOMPARE(coordinator->state(), erroredOut(ErrorKind::unknown));
        // Two lines are expected in this order, the first carrying the backend's error text. The
        // extra parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(errorLines(f),
                 (QStringList{"Completion missing a message, error: boom", "Other error received"}));
        // Unlike a refused stream, this ending sends no completion-error event; only the event for
        // generating is tracked.
        QCOMPARE(f.eventNames(), QStringList{"iOS: Thread: Generate Completion"});
        // What arrived stays in the tree and is shown.
        QCOMPARE(coordinator->messages().last().text(), QStringLiteral("Hal"));
    }

    void theClientsOwnFailuresEndAsUnknown_data() {
        QTest::addColumn<bool>("tokenMissing");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("no token") << true << "Other API error received";
        QTest::newRow("not an HTTP response") << false << "Other API error received";
    }
    void theClientsOwnFailuresEndAsUnknown() {
        QFETCH(bool, tokenMissing);
        QFETCH(QString, logLine);
        CoordinatorFixture f;
        StreamScript script;
        if (tokenMissing) {
            // The rest of the script keeps its defaults, an accepted reply, so the token is the
            // only thing that fails in this row.
            f.tokens->failure = std::make_exception_ptr(API::APIError::missingAuth());
        } else {
            // Without a status the response is not HTTP, and the scripted body does not count as
            // accepted, so no "[DONE]" follows the chunk.
            script.status = std::nullopt;
            script.chunks = {"220 mail.example ESMTP"};
        }
        auto coordinator = fail(f, script);
        QCOMPARE(coordinator->state(), erroredOut(ErrorKind::unknown));
        QCOMPARE(errorLines(f), QStringList{logLine});
        QCOMPARE(f.eventNames(), QStringList{"iOS: Thread: Generate Completion"});
    }

    void aDroppedTransferIsReportedUnlessSwitchedOff() {
        CoordinatorFixture f;
        StreamScript script{200, {line("R-1", "A-1", "assistant", "Hal")}};
        // The scripted body throws this only after its chunks are used up, so "Hal" is delivered
        // first and the connection then drops without a "[DONE]".
        script.readFailure =
            std::make_exception_ptr(API::TransportError(API::TransportError::Kind::connectionLost));
        auto coordinator = fail(f, script);
        QCOMPARE(coordinator->state(), erroredOut(ErrorKind::unknown));
        // A transport error is logged with the general wording, not the "Other API error received"
        // that a missing token gives.
        QCOMPARE(errorLines(f), QStringList{"Other error received"});
    }
};

// Q_OBJECT in a .cpp file needs the .moc include that follows; without it the class's meta-object
// code is not defined and linking fails.
VANTREL_TEST_CLASS(ConversationCoordinatorFailureTest)
#include "ConversationCoordinatorFailureTest.moc"
