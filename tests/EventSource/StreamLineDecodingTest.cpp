// The decoder of stream lines (simdjson, with Qt's parser for the text simdjson refuses) against the
// decoder it replaced, kept here as the reference: Qt's parser for every line. On every event line of
// the benchmarks' Markdown replies and on malformed lines both give the same value, or the same error
// type, kind and coding path; through the reader, the same values, skips and log lines.
#include "EventSourceTestSupport.h"
#include "MarkdownCorpus.h"

#include "API/APIStreaming.h"
#include "API/ConversationStreamBodies.h"
#include "Platform/Json/GrowingString.h"
#include "Platform/Json/JsonCoding.h"

#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace EventSourceTestSupport;
using API::ConversationStreamResponse;
using TestSupport::awaitTask;

namespace {

// The decoder before simdjson: Qt's parser, then the same codecs over Qt's values.
ConversationStreamResponse referenceDecode(QByteArrayView text) {
    std::optional<ConversationStreamResponse> value;
    API::JsonDocument::readValue(API::JsonDocument::parse(text.toByteArray()),
                                 [&value](const API::JsonDecoder &root) {
                                     value.emplace(API::JsonCodec<ConversationStreamResponse>::decode(root));
                                 });
    return std::move(*value);
}

ConversationStreamResponse productDecode(QByteArrayView text) {
    return API::apiDecoder.decode<ConversationStreamResponse>(text);
}

// The same, reading the text where it lies, followed (as a line in the reader is) by bytes it must not
// take for a part of it: a digit or a letter first, which would lengthen a number or a word the text
// ends with, then closing brackets and quotes.
template <char first>
ConversationStreamResponse inPlaceDecode(QByteArrayView text) {
    const QByteArray buffer = text.toByteArray() + first + QByteArray("0e]}\"").repeated(13);
    return API::apiDecoder.decode<ConversationStreamResponse>(QByteArrayView(buffer).first(text.size()),
                                                              nullptr, API::JsonDocument::parseRoom);
}

// What a decode gave: the value, or the error as the reader and its callers tell errors apart.
struct Outcome {
    std::optional<ConversationStreamResponse> value;
    QString error; // "DecodingError <kind> at <path>", or the type of any other error
    bool operator==(const Outcome &) const = default;
};

Outcome outcomeOf(ConversationStreamResponse (*decode)(QByteArrayView), QByteArrayView text) {
    try {
        return {decode(text), {}};
    } catch (const API::DecodingError &error) {
        return {std::nullopt,
                QStringLiteral("DecodingError %1 at %2").arg(int(error.kind())).arg(error.codingPath())};
    } catch (const std::exception &error) {
        return {std::nullopt, QString::fromLatin1(typeid(error).name())};
    }
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An event as the backend writes it, around a text and with the fields a reply's message carries.
QJsonObject event(const QString &text, int variant) {
    QJsonObject metadata{{"model_slug", "qrm-3.5"}, {"timestamp_", "absolute"}};
    if (variant % 3 == 1) {
        metadata["citations"] =
            QJsonArray{QJsonObject{{"start_ix", 12},
                                   {"end_ix", 40},
                                   {"metadata", QJsonObject{{"title", "Harbour lights"},
                                                            {"url", "https://lights.example/a"},
                                                            {"text", "Beacons \"at\" dusk"}}}}};
        metadata["finish_details"] = QJsonObject{{"type", "stop"}, {"stop", "<|end|>"}};
    } else if (variant % 3 == 2) {
        metadata["invoked_plugin"] = QJsonObject{{"namespace", "tide_tables"}, {"plugin_id", "p-1"}};
        metadata["aggregate_result"] = QJsonObject{{"status", "success"}, {"final_expression_output", "42"}};
        metadata["_cite_metadata"] = QJsonObject{{"metadata_list", QJsonArray{}}};
    }
    const QJsonObject message{
        {"id", "a3f1c9e0-5b7d-4c2a-9e8f-1d2c3b4a5f60"},
        {"author", QJsonObject{{"role", "assistant"}, {"name", QJsonValue()}, {"metadata", QJsonObject{}}}},
        {"create_time", variant % 2 ? QJsonValue(1702486800.123456) : QJsonValue(1702486800)},
        {"update_time", QJsonValue()},
        {"content", QJsonObject{{"content_type", "text"}, {"parts", QJsonArray{text}}}},
        {"status", "in_progress"},
        {"end_turn", variant % 2 ? QJsonValue() : QJsonValue(true)},
        {"weight", 1.0},
        {"metadata", metadata},
        {"recipient", "all"}};
    return {{"message", message},
            {"conversation_id", "c0ffee00-1234-4abc-8def-00000000beef"},
            {"error", QJsonValue()}};
}

// Every event of the corpus replies, the text growing 97 characters at a time.
QList<QByteArray> corpusLines() {
    const QString unusual =
        QString::fromUtf8("Quotes \" and \\ backslashes, tabs\t, line\nbreaks, \u2028 separators, "
                          "control \x01 characters, caf\u00e9, \u6f6e\u6c50 and \U0001F4A1 emoji. ");
    const QList<QString> replies{MarkdownCorpus::mixed(6000), MarkdownCorpus::longList(40),
                                 MarkdownCorpus::longTable(40), unusual.repeated(20)};
    QList<QByteArray> lines;
    int variant = 0;
    for (const QString &reply : replies) {
        for (qsizetype length = 1; length < reply.size() + 97; length += 97) {
            // A cut between the halves of a surrogate pair is no text the backend sends.
            qsizetype end = std::min(length, reply.size());
            if (end < reply.size() && reply.at(end - 1).isHighSurrogate())
                ++end;
            lines << compact(event(reply.left(end), variant++));
        }
    }
    return lines;
}

// Lines that are not a stream response, or only nearly one: broken JSON, the corners where Qt's
// parser is more lenient than simdjson, wrong types at every depth.
QList<QByteArray> malformedLines() {
    const QByteArray good = compact(event(MarkdownCorpus::mixed(300), 1));
    const auto withText = [](const QByteArray &text) {
        return R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "assistant"}, "content": {"content_type": "text", "parts": [")" +
               text + R"("]}}})";
    };
    const auto withCreateTime = [](const QByteArray &number) {
        return R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "assistant"}, "create_time": )" +
               number + R"(, "content": {"content_type": "text", "parts": []}}})";
    };
    const auto withStartIx = [](const QByteArray &number) {
        return R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "tool"}, "content": {"content_type": "code", "text": "x"}, "metadata": {"citations": [{"start_ix": )" +
               number + R"(, "end_ix": 3}]}}})";
    };
    QList<QByteArray> lines{
        "", "   ", "{", "}", "{}", "[]", "null", "\"text\"", "12", "[DONE]", "ping", "\xef\xbb\xbf{}", "tru",
        "1e", "-", "\"text", R"({"message": null})", R"({"conversation_id": 5})",
        R"({"conversation_id": null})", R"({"conversation_id": "c", "message": "m"})",
        R"({"conversation_id": "c", "message": {"id": "m"}})",
        R"({"conversation_id": "c", "message": {"id": "m", "author": {}, "content": {}}})",
        R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "narrator"}, "content": {"content_type": "text", "parts": []}}})",
        R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "user"}, "content": {"content_type": "text", "parts": "x"}}})",
        R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "user"}, "content": {"content_type": "text", "parts": ["a", 2]}}})",
        R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "user"}, "content": {"content_type": "hologram"}}})",
        R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "user"}, "end_turn": "yes", "content": {"content_type": "system_error"}}})",
        R"({"conversation_id": "c", "error": "Something went wrong."})",
        R"({"conversation_id": "c", "error": 7})",
        // A key written twice, and two keys for one field.
        R"({"conversation_id": "first", "conversation_id": "second"})",
        R"({"conversationId": "camel", "conversation_id": "snake"})",
        R"({"conversation_id": "snake", "conversationId": "camel"})",
        R"({"conversation_id": "c", "conversation_id": 5})",
        R"({"conversation_id": 5, "conversation_id": "c"})",
        // Strings.
        withText("\\ud800"), withText("\\udc00x"), withText("\\ud800\\u0041"), withText("\\ud83d\\ude00"),
        withText("\\x"), withText("\\u00e9\\u0000\\/"), withText("a\tb"), withText("\xff"),
        withText("\xc0\xaf"), withText("\xed\xa0\x80"), withText(QByteArray("a\0b", 3)),
        withText("\xe2\x80\xa8"), withText("\x7f"), withText("\xef\xbf\xbf"), withText("\xef\xbf\xbe"),
        withText("\xf4\x8f\xbf\xbf"), withText("\xf4\x90\x80\x80"), withText("\xf0\x9f\x92"),
        withText("\\u12"), withText("\\uD83D\\uDE00"),
        // Numbers.
        withCreateTime("1."), withCreateTime("01"), withCreateTime("-"), withCreateTime("+1"),
        withCreateTime("NaN"), withCreateTime("1e400"), withCreateTime("-0"), withCreateTime("1E2"),
        withCreateTime("1e-400"), withCreateTime("1e-310"), withCreateTime("4.9e-324"),
        withCreateTime("2e-324"), withCreateTime("0.0"), withCreateTime("-0.0e-5"), withCreateTime("0e400"),
        withCreateTime("1.7976931348623157e308"), withCreateTime("1.7976931348623159e308"),
        withCreateTime("0.1e1"), withCreateTime("\"1702486800\""), withCreateTime("true"),
        withCreateTime("18446744073709551616"), withStartIx("3"), withStartIx("1.5"), withStartIx("1e3"),
        withStartIx("-0"), withStartIx("9223372036854775807"), withStartIx("9223372036854775808"),
        withStartIx("-9223372036854775808"), withStartIx("-9223372036854775809"),
        withStartIx("12345678901234567890"), withStartIx("\"3\""),
        // Around a good line.
        good + " ", " " + good, good + " x", good + good, good + ",", "[" + good + "]",
        QByteArray(2000, '[') + QByteArray(2000, ']'), QByteArray(1023, '[') + QByteArray(1023, ']'),
        QByteArray(1024, '[') + QByteArray(1024, ']'), QByteArray(1025, '[') + QByteArray(1025, ']'),
        R"({"conversation_id": "c", "unused": 1e-400})",
        R"({"conversation_id": "c", "unused": [0.0, 2e-400]})",
        R"({"conversation_id": "c", "deep": )" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}"};
    // Every cut of a good line.
    for (qsizetype cut = 0; cut < good.size(); cut += 7)
        lines << good.first(cut);
    return lines;
}

// The values and log lines of a body of data lines read with decode.
struct Read {
    QStringList values;
    QStringList logs;
    bool operator==(const Read &) const = default;
};

Read readThrough(const QList<QByteArray> &lines,
                 EventSource::ValueDecoder<ConversationStreamResponse> decoder) {
    auto logger = std::make_shared<CapturingLogger>();
    auto transfer = std::make_shared<Transfer>();
    for (const QByteArray &line : lines)
        transfer->chunks.push_back("data: " + line + "\n\n");
    const EventSource::EventSource reader({}, Logging::Log(logger));
    auto stream = awaitTask(reader.objects(200, std::make_unique<FakeBody>(transfer), std::move(decoder)));
    const auto drained = awaitTask(drain(std::move(stream)));
    Read read{{}, logger->lines()};
    for (const ConversationStreamResponse &value : drained.values)
        read.values << value.conversationId + u'|' + (value.message ? value.message->id : QString()) + u'|' +
                           QString::number(value.message && value.message->content.text()
                                               ? value.message->content.text()->parts().value(0).size()
                                               : -1);
    if (drained.error)
        read.values << QStringLiteral("error");
    return read;
}

// Events whose long text grows, is edited, shrinks or is replaced, as a stream's decoder meets them
// one after the other: each must read as if it were the first.
QList<QByteArray> changingTextLines() {
    const QString base = MarkdownCorpus::mixed(5000);
    const QString unusual = QString::fromUtf8("caf\u00e9 \u6f6e\u6c50 \U0001F4A1 \" \\ \n\t\x01 ");
    QList<QString> texts{base, base + u'a', base + u'a' + unusual, base + u'a' + unusual + unusual};
    QString edited = texts.last();
    edited[100] = u'#';
    texts << edited << edited + u'z';
    texts << edited.left(4500) << edited.left(4500);                      // shorter, then the same
    texts << edited.left(4499) + u'!' << edited.left(4499) + u'!' + u'!'; // same length, last changed
    QString wide = base.left(4096);
    texts << wide + QString::fromUtf8("\u00e9") << wide + QString::fromUtf8("\u00e9\u00e9")
          << wide + QString::fromUtf8("\u00e8"); // the same first byte, another character
    texts << base.left(100) << base;             // below the size kept, then back
    // A byte order mark is a character of the text: first, and where an event's growth starts.
    const QString mark(QChar(0xFEFF));
    texts << mark + base << mark + base + mark + u'b';
    texts << MarkdownCorpus::longList(80) << MarkdownCorpus::longList(81); // another reply
    QList<QByteArray> lines;
    int variant = 0;
    for (const QString &text : texts)
        lines << compact(event(text, variant++));
    // Two long texts in one event, a line that does not decode, then the growth goes on.
    QJsonObject twoParts = event(base, 0);
    QJsonObject message = twoParts["message"].toObject();
    message["content"] = QJsonObject{{"content_type", "text"}, {"parts", QJsonArray{base + u'x', base}}};
    twoParts["message"] = message;
    lines << compact(twoParts) << compact(event(base + u'y', 1)) << "{\"conversation_id\": 5}"
          << compact(event(base + u'y' + u'y', 2));
    return lines;
}

} // namespace

class StreamLineDecodingTest : public QObject {
    Q_OBJECT

private slots:
    void corpusLinesDecodeAsBefore() {
        const QList<QByteArray> lines = corpusLines();
        QVERIFY(lines.size() > 100);
        for (const QByteArray &line : lines) {
            const Outcome expected = outcomeOf(referenceDecode, line);
            QVERIFY2(expected.value, qPrintable(expected.error));
            for (const auto decode : {productDecode, inPlaceDecode<'0'>, inPlaceDecode<'e'>})
                QVERIFY2(outcomeOf(decode, line) == expected, line.left(200).constData());
        }
    }

    // A stream's decoder converts only the text an event adds to the one before, once it has checked
    // that the event's text starts with all of it: every event reads as a fresh decode reads it,
    // whether the values before are still held (their texts shared), the last two are (as the
    // interface holds them while the next event is read) or all are already let go.
    void aStreamsDecoderReadsEveryEventAsAFreshDecodeDoes() {
        for (const QList<QByteArray> &lines : {corpusLines(), changingTextLines()}) {
            for (const qsizetype holdValues : {qsizetype(0), qsizetype(2), lines.size()}) {
                API::GrowingString growing;
                QList<Outcome> held;
                for (const QByteArray &line : lines) {
                    Outcome actual;
                    try {
                        actual.value = API::apiDecoder.decode<ConversationStreamResponse>(line, &growing);
                    } catch (const API::DecodingError &error) {
                        actual.error = QStringLiteral("DecodingError %1 at %2")
                                           .arg(int(error.kind()))
                                           .arg(error.codingPath());
                    }
                    QVERIFY2(actual == outcomeOf(referenceDecode, line), line.left(200).constData());
                    held << actual;
                    if (held.size() > holdValues)
                        held.removeFirst();
                }
            }
        }
    }

    void malformedLinesFailOrDecodeAsBefore() {
        int failures = 0;
        QStringList differences;
        for (const QByteArray &line : malformedLines()) {
            const Outcome expected = outcomeOf(referenceDecode, line);
            failures += expected.value ? 0 : 1;
            for (const auto decode : {productDecode, inPlaceDecode<'0'>, inPlaceDecode<'e'>}) {
                const Outcome actual = outcomeOf(decode, line);
                if (actual != expected)
                    differences << QStringLiteral("%1: expected %2, got %3")
                                       .arg(QString::fromUtf8(line.left(160)), expected.error, actual.error);
            }
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
        QVERIFY(failures > 50);
    }

    // Through the reader: what each line becomes and what is logged for it, skips included.
    void theReaderDeliversAndSkipsAsBefore() {
        QList<QByteArray> lines = corpusLines().mid(0, 40);
        for (const QByteArray &line : malformedLines()) {
            if (!line.contains('\n') && !line.contains('\r'))
                lines << line;
        }
        const QString name = QStringLiteral("ConversationStreamResponse");
        const Read expected = readThrough(lines, {name, referenceDecode});
        QCOMPARE(readThrough(lines, {name, productDecode}), expected);
        // And with a stream's own decoder, which reads each line where the reader holds it.
        QCOMPARE(readThrough(lines, API::streamDecoder<ConversationStreamResponse>()), expected);
        QVERIFY(expected.logs.contains(QStringLiteral(
            "info: Could not decode the expected object ConversationStreamResponse. Continuing.")));
    }
};

VANTREL_TEST_CLASS(StreamLineDecodingTest)
#include "StreamLineDecodingTest.moc"
