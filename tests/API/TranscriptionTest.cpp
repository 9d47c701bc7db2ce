// The transcription upload: the multipart form byte for byte, names and values that could forge
// parts refused, and the upload against the emulator with its own time-out, its error record and its
// decoded text.
#include "API/Multipart.h"
#include "EmulatorClient.h"
#include "Support/TestMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace API;
using namespace APITestSupport;
using TestSupport::awaitTask;
using TestSupport::TokenRefused;

namespace {

// The explicit length is needed because the first byte is zero, where a constructor without a
// length would stop. The CR LF followed by two dashes looks like the start of a boundary line, so
// the byte comparisons below show that the recording goes into the form unaltered.
const QByteArray recording("\x00\x01\r\n--AAC", 10);

// Returns what follows the boundary prefix of the content type, or an empty array when the header
// is missing or names another type. The upload test then fails at its pattern check, since an
// empty boundary does not match.
QByteArray boundaryOf(const Emulator::HttpRequest &request) {
    const QByteArray prefix = "multipart/form-data; boundary=";
    const QByteArray type = request.header("Content-Type");
    return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
}

} // namespace

class TranscriptionTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;

private slots:
    // Qt Test calls init before and cleanup after each test function and each data row, so the
    // tests that call Multipart directly also start and stop the emulator.
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void theFormByteForByte_data() {
        // The optional tells three cases apart: a language, an empty language and none.
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<QByteArray>("expected"); // "B" stands for the boundary
        // The head of the file part, shared by the rows. It ends with the blank line that closes
        // the part's headers, so the recording's bytes follow it directly.
        const QByteArray file =
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n"
            "Content-Type: audio/m4a\r\n\r\n";
        // The language comes before the file. Plus binds tighter than the stream operator, so the
        // pieces are joined into one expected value before the row receives it.
        QTest::newRow("with a language")
            << std::optional<QString>(QStringLiteral("sv")) << recording
            << "--B\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\nsv\r\n" + file + recording +
                   "\r\n--B--\r\n";
        // The optional holds a null string here, so it has a value: the part is written with
        // nothing between its blank line and the next boundary. Testing the string for emptiness
        // instead of the optional would drop the part.
        QTest::newRow("an empty language is still sent")
            << std::optional<QString>(QString()) << recording
            << "--B\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\n\r\n" + file + recording +
                   "\r\n--B--\r\n";
        QTest::newRow("no language") << std::optional<QString>() << recording
                                     << file + recording + "\r\n--B--\r\n";
        // Without audio the file part still appears: its blank line is followed at once by the CR
        // LF that belongs to the closing boundary.
        QTest::newRow("an empty recording")
            << std::optional<QString>() << QByteArray() << file + "\r\n--B--\r\n";
    }
    void theFormByteForByte() {
        QFETCH(std::optional<QString>, language);
        QFETCH(QByteArray, audio);
        QFETCH(QByteArray, expected);
        // The caller passes the boundary in, which is what makes an exact comparison possible; an
        // upload picks a new one for itself.
        QCOMPARE(
            Multipart::multipartBody(QStringLiteral("B"), Multipart::transcriptionFields(language, audio)),
            expected);
    }

    // Three places times three texts give nine rows. A line break could end a header or start a
    // new part, and a quote could end a quoted name early.
    void namesAndValuesThatCouldForgePartsAreRefused_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        for (const QString &where :
             {QStringLiteral("key"), QStringLiteral("value"), QStringLiteral("filename")}) {
            QTest::newRow(qPrintable(where + " CR")) << where << QStringLiteral("a\rb");
            // With the boundary B used below, this text would put a line reading --B in the middle
            // of the form. The bare LF shows that a break is refused without a CR before it.
            QTest::newRow(qPrintable(where + " LF")) << where << QStringLiteral("a\n--B\nb");
            // Written unescaped between quotes, this would read as name="a"; name="b", a second
            // name for the same part.
            QTest::newRow(qPrintable(where + " quote")) << where << QStringLiteral("a\"; name=\"b");
        }
    }
    void namesAndValuesThatCouldForgePartsAreRefused() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        // The text goes into one place while the others hold harmless values, so a refusal can
        // come from that place alone. The file's data is left empty for the same reason.
        const Multipart::Field field =
            where == u"filename"
                ? Multipart::Field(
                      Multipart::File{QStringLiteral("file"), {}, text, QStringLiteral("audio/m4a")})
                : Multipart::Field(Multipart::Parameter{where == u"key" ? text : QStringLiteral("k"),
                                                        where == u"value" ? text : QStringLiteral("v")});
        QVERIFY(
            as<EncodingError>(failureOf([&] { Multipart::multipartBody(QStringLiteral("B"), {field}); })));
    }

    void anUploadSendsTheFormAndReturnsTheText() {
        auto api = emulator_.client();
        const auto answer = awaitTask(api->speechToText(recording, QStringLiteral("sv")));
        QCOMPARE(answer.text, QStringLiteral("What is the tallest lighthouse in the world?"));
        // A successful upload leaves no record of the last response either.
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);

        const auto sent = emulator_.only(QStringLiteral("transcribe"));
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/transcribe"));
        const QByteArray boundary = boundaryOf(sent);
        // The boundary is an uppercase UUID, grouped 8-4-4-4-12.
        QVERIFY(QRegularExpression(
                    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(QString::fromLatin1(boundary))
                    .hasMatch());
        // The expected form is rebuilt around the boundary that was actually sent, so the test
        // covers the whole body although the boundary is not known beforehand.
        QCOMPARE(sent.body,
                 Multipart::multipartBody(QString::fromLatin1(boundary),
                                          Multipart::transcriptionFields(QStringLiteral("sv"), recording)));
        QCOMPARE(sent.header("Authorization"), "Bearer " + emulator_.tokens->value.toUtf8());
        QCOMPARE(sent.header("TVK-Device-Id"), QByteArray("DEVICE-1"));

        // A second upload must come with a boundary of its own, not one kept from the first.
        awaitTask(api->speechToText(recording, std::nullopt));
        QVERIFY(boundaryOf(emulator_.server->requests(QStringLiteral("transcribe")).last()) != boundary);
    }

    void aRefusalCarriesTheRequestIdAndIsNotRecorded() {
        emulator_.server->setFault(QStringLiteral("transcribe"), fault([](Emulator::Fault &f) {
                                       f.status = 413;
                                       f.body = R"({"detail": "too large"})";
                                   }));
        auto api = emulator_.client();
        const auto failure = failureOf([&] { awaitTask(api->speechToText(recording, std::nullopt)); });
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 413);
        QCOMPARE(error->body(), QByteArray(R"({"detail": "too large"})"));
        // Unlike a refused stream, a refused upload does give its error the request id.
        QVERIFY(error->requestId() && !error->requestId()->isEmpty());
        QCOMPARE(error->url(), std::optional<QUrl>(api->url({"transcribe"})));
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);
    }

    // A status of 200 is not enough: the answer's text is required, so an empty object fails in
    // decoding rather than giving an empty text.
    void anAnswerWithoutTextFails() {
        emulator_.server->setFault(QStringLiteral("transcribe"), fault([](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = "{}";
                                   }));
        auto api = emulator_.client();
        QVERIFY(as<DecodingError>(failureOf([&] { awaitTask(api->speechToText(recording, std::nullopt)); })));
    }

    void nothingIsSentWithoutATokenOrForAFormThatCannotBeWritten() {
        auto api = emulator_.client();
        QVERIFY(as<EncodingError>(
            failureOf([&] { awaitTask(api->speechToText(recording, QStringLiteral("sv\r\n--x"))); })));
        emulator_.tokens->failure = std::make_exception_ptr(TokenRefused());
        QVERIFY(as<TokenRefused>(failureOf([&] { awaitTask(api->speechToText(recording, std::nullopt)); })));
        // One call after two attempts: the form that could not be written failed before a token
        // was asked for, and the second attempt made the one call, which was refused.
        QCOMPARE(emulator_.tokens->calls, 1);
        QVERIFY(emulator_.server->requests(QStringLiteral("transcribe")).isEmpty());
    }

    // The upload waits by its own time-out, not by that of the other requests.
    void theUploadHasItsOwnTimeOut_data() {
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("transcriptionMs");
        QTest::addColumn<bool>("timesOut");
        // The answer comes after 600 ms. A common limit of 100 ms would end the wait early, so
        // success shows that the upload's own 20 s applied.
        QTest::newRow("longer than the common one") << 100 << 20'000 << false;
        // The reverse: the common 20 s would leave time for the answer, so the time-out has to
        // come from the upload's own 100 ms.
        QTest::newRow("shorter than the answer") << 20'000 << 100 << true;
    }
    void theUploadHasItsOwnTimeOut() {
        QFETCH(int, requestMs);
        QFETCH(int, transcriptionMs);
        QFETCH(bool, timesOut);
        // The delay must stay well between the short limit of 100 ms and the long one of 20,000
        // ms, or one of the rows loses its meaning.
        emulator_.server->setFault(QStringLiteral("transcribe"),
                                   fault([](Emulator::Fault &f) { f.delayMs = 600; }));
        ClientOptions options;
        options.requestTimeout = std::chrono::milliseconds(requestMs);
        options.transcriptionTimeout = std::chrono::milliseconds(transcriptionMs);
        auto api = emulator_.client(options);
        const auto failure = failureOf([&] { awaitTask(api->speechToText(recording, std::nullopt)); });
        QCOMPARE(bool(failure), timesOut);
        if (timesOut)
            QCOMPARE(as<TransportError>(failure)->kind(), TransportError::Kind::timedOut);
    }
};

VANTREL_TEST_CLASS(TranscriptionTest)
#include "TranscriptionTest.moc"
