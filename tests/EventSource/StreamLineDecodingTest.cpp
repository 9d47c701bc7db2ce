// The decoder of stream lines (simdjson, with Qt's parser for the text simdjson refuses) against the
// decoder it replaced, kept here as the reference: Qt's parser for every line. On every event line of
// the benchmarks' Markdown replies and on malformed lines both give the same value, or the same error
// type, kind and coding path; through the reader, the same values, skips and log lines.
#include "EventSourceTestSupport.h"
#include "MarkdownCorpus.h"

#include "API/APIStreaming.h"
#include "API/ConversationStreamBodies.h"
#include "Platform/Json/GrowingDocument.h"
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

// An event line split around its text: the bytes before it (through its opening quote) and after it
// (from its closing quote), so a test can put any bytes between them, cut anywhere.
struct Frame {
    QByteArray head;
    QByteArray tail;
    QByteArray line(const QByteArray &escaped) const { return head + escaped + tail; }
};

Frame frame(const QJsonObject &event) {
    const QByteArray marked = compact(event);
    const qsizetype marker = marked.indexOf("\"\\u0001\"");
    return {marked.first(marker + 1), marked.sliced(marker + 7)};
}

Frame frame(int variant) {
    return frame(event(QStringLiteral("\x01"), variant));
}

// A long text as it stands in a line: escaped, without its quotes.
QByteArray escapedText(const QString &text) {
    return compact(QJsonObject{{"s", text}}).sliced(6).chopped(2); // {"s":"..."}
}

// The bytes a reply's text grows by in the sequences below: every kind of escape, a surrogate pair
// written as escapes and characters of two, three and four UTF-8 bytes.
const QByteArray growth = QByteArray(R"(a\nb\"c\\d\/e\u00e9\u6f6E\ud83d\ude00\uD83D\uDE00 \t\u0001)") +
                          "caf\xc3\xa9 \xe6\xbd\xae \xf0\x9f\x92\xa1" + R"(\\n\\\"\\u0041 z)";

// Lines whose text grows by growth, cut after each count of its bytes in cuts.
QList<QByteArray> grownLines(const Frame &frame, const QByteArray &start, const QList<qsizetype> &cuts) {
    QList<QByteArray> lines;
    for (const qsizetype cut : cuts)
        lines << frame.line(start + growth.first(cut));
    return lines;
}

// Four cuts of growth after whole characters: an escape, a surrogate pair, four UTF-8 bytes, the end.
QList<qsizetype> wholeCharacterCuts() {
    return {growth.indexOf(R"(\u00e9)") + 6, growth.indexOf(R"(\uDE00)") + 6, growth.indexOf("\xf0") + 4,
            growth.size()};
}

// Sequences of events whose text grows as a stream's does, is cut anywhere in an escape or a
// character, or changes around the text: the bytes before it, after it, or the text itself.
QList<std::pair<const char *, QList<QByteArray>>> growingSequences() {
    const QByteArray start = escapedText(MarkdownCorpus::mixed(5000));
    const Frame plain = frame(0);
    QList<qsizetype> everyCut;
    for (qsizetype cut = 0; cut <= growth.size(); ++cut)
        everyCut << cut;
    // The cuts whose lines are JSON: one escape or character more each time, or two, or three.
    QList<qsizetype> wholeCuts;
    for (const qsizetype cut : everyCut) {
        if (outcomeOf(referenceDecode, plain.line(start + growth.first(cut))).value)
            wholeCuts << cut;
    }
    const auto every = [](const QList<qsizetype> &cuts, qsizetype step) {
        QList<qsizetype> some;
        for (qsizetype i = 0; i < cuts.size(); i += step)
            some << cuts.at(i);
        return some;
    };
    // Another message's fields around the same text, then the same fields in another order.
    Frame otherMessage = frame(1);
    otherMessage.head.replace("c0ffee00", "decaf000");
    const QByteArray reordered =
        R"({"message": {"author": {"role": "assistant"}, "id": "m-2", "content": {"parts": [")";
    const Frame reorderedParts{reordered, R"("], "content_type": "text"}}, "conversation_id": "c"})"};
    const Frame reorderedKeys{QByteArray(reordered).replace(R"("id": "m-2", )", ""),
                              R"("], "content_type": "text"}, "id": "m-2"}, "conversation_id": "c"})"};
    // A long string after the text, which the decoder reads too.
    QJsonObject longTail = event(QStringLiteral("\x01"), 1);
    QJsonObject message = longTail["message"].toObject();
    QJsonObject metadata = message["metadata"].toObject();
    metadata["citations"] = QJsonArray{QJsonObject{
        {"start_ix", 1},
        {"end_ix", 2},
        {"metadata", QJsonObject{{"title", "t"}, {"url", "u"}, {"text", MarkdownCorpus::longList(60)}}}}};
    message["metadata"] = metadata;
    longTail["message"] = message;
    QByteArray edited = start;
    edited[200] = '#';
    QByteArray shorter = escapedText(MarkdownCorpus::mixed(4700));
    shorter[200] = '#';
    const QList<qsizetype> few = wholeCharacterCuts();
    return {
        {"every cut", grownLines(plain, start, everyCut)},
        {"whole steps", grownLines(plain, start, wholeCuts)},
        {"two steps", grownLines(plain, start, every(wholeCuts, 2))},
        {"three steps", grownLines(plain, start, every(wholeCuts, 3))},
        {"head changes", grownLines(plain, start, few.first(2)) +
                             grownLines(otherMessage, start, few.mid(2)) +
                             grownLines(reorderedParts, start, few) + grownLines(reorderedKeys, start, few)},
        {"tail changes", grownLines(plain, start, few.first(2)) + grownLines(frame(1), start, few.mid(1, 2)) +
                             grownLines(frame(longTail), start, few.mid(2)) +
                             grownLines(frame(2), start, few.mid(3))},
        {"text edited, shortened, replaced",
         grownLines(plain, start, few.first(2)) + grownLines(plain, edited, few) +
             grownLines(plain, shorter, few.first(2)) + grownLines(plain, shorter, few.mid(1, 2)) +
             grownLines(plain, escapedText(MarkdownCorpus::longTable(40)), few)},
        {"malformed between",
         grownLines(plain, start, few.first(2)) + QList<QByteArray>{plain.line(start).chopped(3)} +
             grownLines(plain, start, few.mid(1, 1)) + QList<QByteArray>{plain.line(start + "\"")} +
             grownLines(plain, start, few.mid(2, 1)) + QList<QByteArray>{R"({"conversation_id": 5})"} +
             grownLines(plain, start, few.mid(3))},
    };
}

// JSON texts, a string value of each as the parser names it (its number among the string values, the
// strings after it), and the bytes of that value; none when the text has no such value.
struct ValueBytes {
    std::string json;
    API::GrowingDocument::LongValue value;
    std::optional<std::string> bytes;
};

QList<ValueBytes> valueBytesCases() {
    const std::string x(API::GrowingString::minBytes, 'x');
    return {
        {R"({"a": ")" + x + R"("})", {0, 0}, x},
        {R"({"k": "s", "a": ["t", ")" + x + R"("]})", {2, 0}, x},
        {R"({"a": [{"t": 1}, "s"], "b": ")" + x + R"("})", {1, 0}, x},
        {R"({")" + x + R"(" : "s", "b": ")" + x + R"("})", {1, 0}, x},
        // Here and below, escapes where moc misreads a raw literal.
        {"[\"a\\\"b\\\\\", \"" + x + "\\\\\"]", {1, 0}, x + "\\\\"},
        {R"([")" + x + R"(\"", "c"])", {0, 1}, x + R"(\")"},
        {R"({"a": "\\\\\")" + x + R"(\\\""})", {0, 0}, R"(\\\\\")" + x + R"(\\\")"},
        {"{\"t\": \"" + x + "\", \"u\": \"a\\\"b\\\\\", \"v\": [\"\\\\\\\"\", \"\\\"\"]}", {0, 5}, x},
        {R"(["a", "b"])", {2, 0}, std::nullopt},
    };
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

    // A stream's decoder parses and converts only what an event adds to the text of the one before,
    // once it has checked that the event repeats the one before up to there: every event reads as a
    // fresh decode reads it, whether the values before are still held (their texts shared), the last
    // two are (as the interface holds them while the next event is read) or all are already let go.
    void aStreamsDecoderReadsEveryEventAsAFreshDecodeDoes_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("corpus") << corpusLines();
        QTest::newRow("changing text") << changingTextLines();
        for (const auto &[name, lines] : growingSequences())
            QTest::newRow(name) << lines;
    }

    void aStreamsDecoderReadsEveryEventAsAFreshDecodeDoes() {
        QFETCH(const QList<QByteArray>, lines);
        for (const qsizetype holdValues : {qsizetype(0), qsizetype(2), lines.size()}) {
            // Each line read where it lies, as the reader hands it over: the splitter's room after it.
            const auto stream = API::streamDecoder<ConversationStreamResponse>();
            QList<Outcome> held;
            for (const QByteArray &line : lines) {
                const QByteArray withRoom = line + QByteArray(EventSource::LineSplitter::lineRoom, '}');
                Outcome actual;
                try {
                    actual.value = stream.decode(QByteArrayView(withRoom).first(line.size()));
                } catch (const API::DecodingError &error) {
                    actual.error = QStringLiteral("DecodingError %1 at %2")
                                       .arg(int(error.kind()))
                                       .arg(error.codingPath());
                }
                QVERIFY2(actual == outcomeOf(referenceDecode, line),
                         (line.left(100) + " ... " + line.right(300)).constData());
                held << actual;
                if (held.size() > holdValues)
                    held.removeFirst();
            }
        }
    }

    // What makes a stream's decoder fast: once it has read an event of a long reply, each next event
    // is read shortened, whatever the text adds and whatever follows it.
    void aGrowingReplysEventsAreReadShortened() {
        const QByteArray start = escapedText(MarkdownCorpus::mixed(5000));
        API::GrowingDocument growing;
        int variant = 0;
        for (const qsizetype cut : wholeCharacterCuts()) {
            const QByteArray line = frame(variant++).line(start + growth.first(cut));
            QCOMPARE(growing.shorten(line.toStdString(), API::JsonDocument::parseRoom).has_value(),
                     variant > 1);
            (void)API::apiDecoder.decode<ConversationStreamResponse>(line, &growing);
        }
    }

    // The bytes of the string value a stream's decoder follows are found from the strings before it
    // and after it: keys, escaped quotes and escaped backslashes before a quote are told apart.
    void theFollowedValuesBytesAreFound() {
        for (const ValueBytes &testCase : valueBytesCases()) {
            const auto found = API::GrowingDocument::bytesOf(testCase.json, testCase.value);
            const std::optional<std::string> bytes =
                found ? std::optional(testCase.json.substr(found->first, found->second - found->first))
                      : std::nullopt;
            QVERIFY2(bytes == testCase.bytes, testCase.json.substr(0, 40).c_str());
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
