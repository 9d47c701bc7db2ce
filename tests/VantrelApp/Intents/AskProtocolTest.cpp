// The lines of the launch socket's ask channel: every message reads back as it was written, unknown
// fields are ignored, and a line that does not fit is refused with AskProtocolError, whichever side
// reads it.
#include "VantrelApp/Intents/AskProtocol.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace VantrelApp;
using Kind = Platform::Intents::IntentParameter::Kind;

// QTest::addColumn and QFETCH look a column's type up in Qt's metatype system. Both types are
// therefore declared here, at global scope, ahead of the class whose tables hold them.
Q_DECLARE_METATYPE(VantrelApp::LaunchRequest)
Q_DECLARE_METATYPE(VantrelApp::AskReply)

class AskProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void requestsReadBack_data() {
        QTest::addColumn<LaunchRequest>("request");
        QTest::newRow("an ask asked for") << LaunchRequest(AskRequest{});
        // The prompt holds quotes, a line break and a tab, the characters an encoder has to
        // escape, and the optional model is set as well, so no field is left at its default.
        QTest::newRow("an ask with everything") << LaunchRequest(AskRequest{
            QStringLiteral("Plan a \"quiet\" week\n\tplease"), true, QStringLiteral("qrm-4"), true});
        QTest::newRow("the models") << LaunchRequest(ModelsRequest{});
    }
    void requestsReadBack() {
        QFETCH(LaunchRequest, request);
        const QByteArray line = encodeRequest(request);
        // A message is one line, so a raw line break inside it would cut it in two for the reader.
        // The break in the prompt above must leave the encoder as an escape, and the decoder must
        // turn it back into the same character.
        QVERIFY(!line.contains('\n'));
        QVERIFY(decodeRequest(line) == request);
    }

    void repliesReadBack_data() {
        QTest::addColumn<AskReply>("reply");
        QTest::newRow("accepted") << AskReply(AskAccepted{});
        QTest::newRow("a text question") << AskReply(
            AskQuestion{QStringLiteral("prompt"), Kind::text, QStringLiteral("What's your question?")});
        QTest::newRow("a yes or no question") << AskReply(
            AskQuestion{QStringLiteral("newChat"), Kind::boolean, QStringLiteral("Start a new chat?")});
        QTest::newRow("a result") << AskReply(
            Platform::Intents::IntentResult{QStringLiteral("Sunny, 21 °C"), QStringLiteral("Sunny, 21 °C")});
        QTest::newRow("models") << AskReply(
            QList<ModelEntity>{{QStringLiteral("qrm-3.5"), QStringLiteral("Quick")},
                               {QStringLiteral("qrm-4"), QStringLiteral("Deep")}});
        // An empty list is a reply in its own right: it has to read back as models, not be refused
        // for having no entries.
        QTest::newRow("no models") << AskReply(QList<ModelEntity>{});
        QTest::newRow("a failure") << AskReply(AskFailure{QStringLiteral("Not logged in")});
    }
    void repliesReadBack() {
        QFETCH(AskReply, reply);
        const QByteArray line = encodeReply(reply);
        // The same one-line rule as for requests holds for what the app sends back.
        QVERIFY(!line.contains('\n'));
        QVERIFY(decodeReply(line) == reply);
    }

    void answersReadBack() {
        // A null QString compares equal to an empty one, so the first round trip holds whichever
        // of the two the decoder returns. The others show that an answer is neither trimmed nor
        // cut at its line break.
        for (const QString &answer :
             {QString(), QStringLiteral("  keeps its spaces  "), QStringLiteral("ja\nnej")})
            QCOMPARE(decodeAnswer(encodeAnswer(answer)), answer);
    }

    // Another version's fields are passed over.
    void unknownFieldsAreIgnored() {
        // Extra fields are tried at both levels, "voice" inside the ask and "from" beside it. The
        // fields left out take their defaults: both flags false and no model.
        QVERIFY(decodeRequest(R"({"ask": {"prompt": "hi", "voice": true}, "from": "terminal"})") ==
                LaunchRequest(AskRequest{QStringLiteral("hi"), false, std::nullopt, false}));
        // The value and the dialog differ here, so a decoder that swapped them would be noticed.
        QVERIFY(decodeReply(R"({"result": {"value": "v", "dialog": "d", "snippet": "s"}})") ==
                AskReply(Platform::Intents::IntentResult{QStringLiteral("v"), QStringLiteral("d")}));
        QCOMPARE(decodeAnswer(R"({"answer": "yes", "at": 3})"), QStringLiteral("yes"));
    }

    void linesThatDoNotFitAreRefused_data() {
        // The three decoders return different types, so a row names its decoder by number and the
        // test function branches on it.
        QTest::addColumn<int>("reader"); // 0: request, 1: reply, 2: answer
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("request: not JSON") << 0 << QByteArrayLiteral("{ask");
        QTest::newRow("request: a list") << 0 << QByteArrayLiteral("[]");
        // A bare string is a complete JSON text, so parsing alone does not refuse it; the decoder
        // must also insist on an object.
        QTest::newRow("request: a bare text") << 0 << QByteArrayLiteral(R"("ask")");
        QTest::newRow("request: a prompt of the wrong type")
            << 0 << QByteArrayLiteral(R"({"ask": {"prompt": 7}})");
        QTest::newRow("request: a flag of the wrong type")
            << 0 << QByteArrayLiteral(R"({"ask": {"newChat": "yes"}})");
        // Here the key is known and only its value has the wrong shape, whereas the "fly" row
        // below has a well-formed object under a key that is not known.
        QTest::newRow("request: an ask that is no object") << 0 << QByteArrayLiteral(R"({"ask": true})");
        QTest::newRow("request: models that are no object") << 0 << QByteArrayLiteral(R"({"models": 1})");
        QTest::newRow("request: unknown") << 0 << QByteArrayLiteral(R"({"fly": {}})");
        QTest::newRow("reply: an unknown kind of question")
            << 1 << QByteArrayLiteral(R"({"question": {"parameter": "p", "kind": "date", "dialog": "d"}})");
        QTest::newRow("reply: a question without its dialog")
            << 1 << QByteArrayLiteral(R"({"question": {"parameter": "p", "kind": "text"}})");
        QTest::newRow("reply: models that are no list") << 1 << QByteArrayLiteral(R"({"models": {}})");
        QTest::newRow("reply: a model without a name")
            << 1 << QByteArrayLiteral(R"({"models": [{"slug": "s"}]})");
        // The presence of the key is not enough to count as an acceptance: its value is checked
        // too, and false is refused.
        QTest::newRow("reply: unknown") << 1 << QByteArrayLiteral(R"({"accepted": false})");
        QTest::newRow("answer: missing") << 2 << QByteArrayLiteral(R"({})");
        QTest::newRow("answer: a number") << 2 << QByteArrayLiteral(R"({"answer": 1})");
        // Each of the two objects would be a good answer alone. The reader must look past the end
        // of the first value and refuse the line, not return "a" and drop the rest.
        QTest::newRow("answer: two values") << 2 << QByteArrayLiteral(R"({"answer": "a"} {"answer": "b"})");
    }
    void linesThatDoNotFitAreRefused() {
        QFETCH(int, reader);
        QFETCH(QByteArray, line);
        // QFAIL is reached only when the chosen decoder returns normally. Just AskProtocolError is
        // caught, so an exception of another type, such as one from a JSON parser, does not pass
        // for a refusal.
        try {
            if (reader == 0)
                decodeRequest(line);
            else if (reader == 1)
                decodeReply(line);
            else
                decodeAnswer(line);
            QFAIL("the line was read");
        } catch (const AskProtocolError &) {
        }
    }
};

VANTREL_TEST_CLASS(AskProtocolTest)
#include "AskProtocolTest.moc"
