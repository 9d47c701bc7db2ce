// The wire types as the backend, the stream and the cache files write them: content, message,
// metadata, conversation bodies and moderation results, with the round trips the cache relies on.
#include "API/ConversationBodies.h"
#include "API/ConversationStreamBodies.h"
#include "Platform/Json/JsonCoding.h"
#include "Support/TestMain.h"

#include <QJsonDocument>

using namespace API;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object without an
// error. A typing mistake in an expected literal therefore shows up as a mismatch against an empty
// object, not as a parse failure.
QJsonObject objectOf(const QByteArray &json) {
    return QJsonDocument::fromJson(json).object();
}
// QJsonObject returns its keys sorted, so expected lists must be in alphabetical order, whatever
// order the encoder wrote.
QStringList keysOf(const QByteArray &json) {
    return objectOf(json).keys();
}

// Encodes and decodes again with the client's own coders. Comparing the result with the input
// shows that what is written can be read back with nothing lost that the type's equality looks at.
template <typename T>
T roundTrip(const T &value) {
    return apiDecoder.decode<T>(apiEncoder.encode(value));
}

// True when decoding throws DecodingError. Another kind of exception is not caught here and breaks
// the running test, so a refusal counts only when it has the expected type.
template <typename T>
bool fails(const QByteArray &json) {
    try {
        apiDecoder.decode<T>(json);
    } catch (const DecodingError &) {
        return true;
    }
    return false;
}

// Builds an assistant message whose text parts are "a" and "b". The extra argument is raw JSON
// members without a leading comma, such as "end_turn": 1, and an empty one adds nothing. The role
// is pasted between quotes unescaped, so it must be plain text.
QByteArray message(const QByteArray &extra, const QByteArray &role = "assistant") {
    return R"({"id": "m1", "author": {"role": ")" + role +
           R"("}, "content": {"content_type": "text", "parts": ["a", "b"]})" +
           (extra.isEmpty() ? "" : ", " + extra) + "}";
}

// A message carrying every optional field, metadata with every field.
const QByteArray fullMessage = R"({
    "id": "m1", "author": {"role": "tool"}, "user": {"name": "python"},
    "content": {"content_type": "execution_output", "text": "42"},
    "create_time": 1682586902.125, "end_turn": false, "recipient": "all",
    "metadata": {
        "aggregate_result": {"status": "failed_with_system_exception", "final_expression_output": "x"},
        "citations": [{"start_ix": 9, "end_ix": -2, "metadata": {"title": "t", "url": "u", "text": "x", "pub_date": "p"}},
                      {"start_ix": 0, "end_ix": 1, "invalid_reason": "r"}],
        "_cite_metadata": {"metadata_list": [{"title": "t", "url": "u", "text": "x"}]},
        "model_slug": "model-a", "finish_details": {"type": "interrupted"},
        "invoked_plugin": {"namespace": "weather"}, "unlisted": {"kept": false}
    }
})";

} // namespace

class WireFormatTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without _data once for each row added here.
    void contentDecodesByItsType_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind");
        // The type and keys expected after encoding again, which differ from the input where
        // content is dropped or its type is not known.
        QTest::addColumn<QString>("writtenType");
        QTest::addColumn<QStringList>("writtenKeys");
        using K = Content::Kind;
        QTest::newRow("text") << QByteArray(R"({"content_type": "text", "parts": ["a", "b"]})")
                              << int(K::text) << "text" << QStringList{"content_type", "parts"};
        QTest::newRow("text, no parts") << QByteArray(R"({"content_type": "text", "parts": []})")
                                        << int(K::text) << "text" << QStringList{"content_type", "parts"};
        QTest::newRow("execution output")
            << QByteArray(R"({"content_type": "execution_output", "text": "1"})") << int(K::executionOutput)
            << "execution_output" << QStringList{"content_type", "text"};
        QTest::newRow("code") << QByteArray(R"({"content_type": "code", "text": "x"})") << int(K::code)
                              << "code" << QStringList{"content_type", "text"};
        // Shares the kind "code" with the row above but must be written back under its own type
        // name, so the kind alone does not decide what is encoded.
        QTest::newRow("browsing code")
            << QByteArray(R"({"content_type": "tether_browsing_code", "text": "x"})") << int(K::code)
            << "tether_browsing_code" << QStringList{"content_type", "text"};
        // Just the type of a system error survives; its name and text are gone after one decode
        // and encode.
        QTest::newRow("system error, extra keys dropped")
            << QByteArray(R"({"content_type": "system_error", "name": "x", "text": "y"})")
            << int(K::systemError) << "system_error" << QStringList{"content_type"};
        // An unknown type is not an error: it becomes unsupported content and its payload is not
        // examined, so parts that are not strings do no harm. The original type name is lost, and
        // "unsupported" is written instead.
        QTest::newRow("unknown type") << QByteArray(R"({"content_type": "multimodal_text", "parts": [{}]})")
                                      << int(K::unsupported) << "unsupported" << QStringList{"content_type"};
        // Type names match by exact case, so "Text" is an unknown type, not text content.
        QTest::newRow("other letter case")
            << QByteArray(R"({"content_type": "Text", "parts": ["a"]})") << int(K::unsupported)
            << "unsupported" << QStringList{"content_type"};
    }
    void contentDecodesByItsType() {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(QString, writtenType);
        QFETCH(QStringList, writtenKeys);
        const auto content = apiDecoder.decode<Content>(json);
        QCOMPARE(int(content.kind()), kind);
        const QByteArray written = apiEncoder.encode(content);
        QCOMPARE(keysOf(written), writtenKeys);
        QCOMPARE(objectOf(written).value("content_type").toString(), writtenType);
        // This holds for unsupported content as well: the written "unsupported" is itself read
        // back as unsupported, so a second pass changes nothing.
        QCOMPARE(roundTrip(content), content);
    }

    // The limit of the leniency above: an unknown type name is tolerated, but a type that is
    // missing, null or not a string fails, and so does a known type without its payload.
    void contentWithoutItsRequiredKeysFails_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("text without parts") << QByteArray(R"({"content_type": "text"})");
        // The elements are checked too: one number among the parts fails the content and is not
        // turned into text.
        QTest::newRow("parts not strings") << QByteArray(R"({"content_type": "text", "parts": [1]})");
        QTest::newRow("code without text") << QByteArray(R"({"content_type": "code"})");
        QTest::newRow("output without text") << QByteArray(R"({"content_type": "execution_output"})");
        QTest::newRow("no type") << QByteArray(R"({"parts": ["a"]})");
        QTest::newRow("null type") << QByteArray(R"({"content_type": null, "parts": ["a"]})");
        QTest::newRow("number type") << QByteArray(R"({"content_type": 1, "parts": ["a"]})");
    }
    void contentWithoutItsRequiredKeysFails() {
        QFETCH(QByteArray, json);
        QVERIFY(fails<Content>(json));
    }

    void contentValuesAndEquality() {
        const auto text = apiDecoder.decode<Content>(R"({"content_type": "text", "parts": ["a", "b"]})");
        QCOMPARE(text.text()->parts(), (QStringList{"a", "b"}));
        // A null string still makes one part, an empty one, rather than an empty list of parts.
        QCOMPARE(TextContent::fromText(QString()).parts(), QStringList{QString()});
        const auto code = apiDecoder.decode<Content>(R"({"content_type": "code", "text": "x"})");
        const auto browsing =
            apiDecoder.decode<Content>(R"({"content_type": "tether_browsing_code", "text": "x"})");
        QCOMPARE(browsing.code()->contentType(), ContentCase::tetherBrowsingCode);
        // Both have the kind "code" and the text "x", yet they differ, because the content type
        // takes part in the comparison.
        QVERIFY(code != browsing);
        // Code content built from text alone gets the plain "code" type.
        QCOMPARE(code, Content(CodeContent(QStringLiteral("x"))));
        QVERIFY(Content(Content::SystemError{}) != Content(Content::Unsupported{}));
        // The raw value lookup reports an unknown name as no value; turning it into unsupported
        // content is done when Content is decoded.
        QCOMPARE(fromRawValue<ContentCase>(u"multimodal_text"), std::optional<ContentCase>());
    }

    // Two inputs that must give the same message: optional keys left out, and the same keys
    // present as null. The second also has "weight", which the type does not read and must not
    // write.
    void aMinimalMessageWritesOnlyItsRequiredKeys_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("absent") << message({});
        QTest::newRow("null") << message(R"("create_time": null, "end_turn": null, "metadata": null,
                                            "recipient": null, "user": null, "weight": 1.0)");
    }
    void aMinimalMessageWritesOnlyItsRequiredKeys() {
        QFETCH(QByteArray, json);
        const auto decoded = apiDecoder.decode<ConversationMessage>(json);
        QCOMPARE(decoded.user, std::nullopt);
        QCOMPARE(decoded.createTime, std::nullopt);
        QCOMPARE(decoded.endTurn, std::nullopt);
        QCOMPARE(decoded.metadata, std::nullopt);
        QCOMPARE(decoded.recipient, std::nullopt);
        // An empty optional is left out when written, not written as null, so these three keys are
        // the whole object.
        QCOMPARE(keysOf(apiEncoder.encode(decoded)), (QStringList{"author", "content", "id"}));
    }

    // Five optional fields give 2^5 = 32 combinations, and a set bit removes its field. Mask 5 is
    // 1 + 4, so it clears the user and the end of turn; mask 31 leaves just the required fields. A
    // sixth optional field would need its own bit and a limit of 64.
    void messagesRoundTripWithEveryCombinationOfOptionalFields() {
        const auto full = apiDecoder.decode<ConversationMessage>(fullMessage);
        for (int mask = 0; mask < 32; ++mask) {
            // Start from a fresh copy, since the resets below would otherwise add up from one mask
            // to the next.
            ConversationMessage message = full;
            if (mask & 1)
                message.user.reset();
            if (mask & 2)
                message.createTime.reset();
            if (mask & 4)
                message.endTurn.reset();
            if (mask & 8)
                message.metadata.reset();
            if (mask & 16)
                message.recipient.reset();
            QCOMPARE(roundTrip(message), message);
        }
    }

    void theFullMessageKeepsWhatTheClientReads() {
        const auto m = apiDecoder.decode<ConversationMessage>(fullMessage);
        QCOMPARE(m.author.role, ConversationMessageAuthorRole::tool);
        QCOMPARE(m.user->name, QStringLiteral("python"));
        // The fraction .125 is an eighth, which a double holds exactly, so comparing for equality
        // is sound here.
        QCOMPARE(m.createTime, std::optional<double>(1682586902.125));
        QCOMPARE(m.endTurn, std::optional<bool>(false));
        // An explicit false is not the same as an absent value; a message that says its turn has
        // not ended must stay distinct from one that says nothing.
        QVERIFY(m.endTurn != std::optional<bool>());
        const auto &meta = *m.metadata;
        QCOMPARE(meta.aggregateResult->status,
                 ConversationMessageMetadataAggregateResultStatus::failedWithSystemException);
        QCOMPARE(meta.citations->size(), 2);
        // Citation indexes are taken as they come: a negative end, or one before the start, is
        // neither refused nor corrected.
        QCOMPARE(meta.citations->at(0).startIx, 9);
        QCOMPARE(meta.citations->at(0).endIx, -2);
        // The second citation has a reason instead of a source; both fields are optional and
        // independent of each other.
        QCOMPARE(meta.citations->at(1).metadata, std::nullopt);
        QCOMPARE(meta.citations->at(1).invalidReason, std::optional<QString>(QStringLiteral("r")));
        // The publication date may be missing from a cited source, though its url may not, as the
        // field rules below show.
        QCOMPARE(meta.citeMetadata->metadataList->at(0).pubDate, std::nullopt);
        QCOMPARE(meta.finishDetails->type, ConversationMessageMetadataFinishDetailsType::interrupted);
        QCOMPARE(meta.invokedPlugin->namespace_, QStringLiteral("weather"));
        const QJsonObject written = objectOf(apiEncoder.encode(m)).value("metadata").toObject();
        // The key must be written with its leading underscore, or the metadata could not be read
        // back from what was written.
        QVERIFY(written.contains("_cite_metadata"));
        // Keys the type does not know are dropped when decoding, so they cannot reappear when the
        // message is written.
        QVERIFY(!written.contains("unlisted"));
        QCOMPARE(m.text(), QStringLiteral("42"));
        QCOMPARE(m.debugDescription(), QStringLiteral("ConversationMessage: [tool] 42"));
        // The seconds become milliseconds: 1682586902.125 gives 1682586902125, with the fraction
        // kept and the date in UTC.
        QCOMPARE(m.creationDate(), QDateTime::fromMSecsSinceEpoch(1682586902125, Qt::UTC));
    }

    // Each row breaks or bends one thing in an otherwise valid message, so the result can be put
    // down to that one field. One bad field, however deeply nested, fails the whole message.
    void messageFieldRules_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // A whole number is accepted where the field is a double; the same digits as a string, in
        // the next row, are not.
        QTest::newRow("integral create time") << message(R"("create_time": 1682586902)") << true;
        QTest::newRow("create time as text") << message(R"("create_time": "1682586902")") << false;
        // The number 1 does not pass for true.
        QTest::newRow("end turn as number") << message(R"("end_turn": 1)") << false;
        QTest::newRow("role critic") << message({}, "critic") << true;
        QTest::newRow("role in capitals") << message({}, "Assistant") << false;
        // Roles are a closed list matched by exact case, so an unlisted one fails the message.
        // Content types and recipients, by contrast, fall back to an unsupported case.
        QTest::newRow("unlisted role") << message({}, "narrator") << false;
        // The recipient is a bare string on the wire, although in memory it has an id and a type.
        QTest::newRow("recipient as object") << message(R"("recipient": {"id": "all"})") << false;
        QTest::newRow("recipient as number") << message(R"("recipient": 1)") << false;
        QTest::newRow("user without name") << message(R"("user": {})") << false;
        // System error content needs no key beyond its type, so the missing id is the one thing
        // wrong here.
        QTest::newRow("no id")
            << QByteArray(R"({"author": {"role": "user"}, "content": {"content_type": "system_error"}})")
            << false;
        QTest::newRow("id as number") << QByteArray(R"({"id": 1, "author": {"role": "user"},
                                                        "content": {"content_type": "system_error"}})")
                                      << false;
        // The status is a closed list as well: a value outside it fails the message rather than
        // just dropping the result.
        QTest::newRow("unlisted aggregate status")
            << message(R"("metadata": {"aggregate_result": {"status": "timeout"}})") << false;
        QTest::newRow("aggregate without output")
            << message(R"("metadata": {"aggregate_result": {"status": "running"}})") << true;
        // Indexes must be whole numbers: 1.5 is refused, not rounded.
        QTest::newRow("fractional citation index")
            << message(R"("metadata": {"citations": [{"start_ix": 1.5, "end_ix": 2}]})") << false;
        QTest::newRow("citation index as text")
            << message(R"("metadata": {"citations": [{"start_ix": "1", "end_ix": 2}]})") << false;
        QTest::newRow("citation without end")
            << message(R"("metadata": {"citations": [{"start_ix": 1}]})") << false;
        QTest::newRow("citations as object") << message(R"("metadata": {"citations": {}})") << false;
        QTest::newRow("cited source without url")
            << message(R"("metadata": {"_cite_metadata": {"metadata_list": [{"title": "t", "text": "x"}]}})")
            << false;
        QTest::newRow("plug-in without namespace")
            << message(R"("metadata": {"invoked_plugin": {}})") << false;
        // A number fails here, while a null type is accepted, as the metadata test below shows.
        QTest::newRow("finish type as number")
            << message(R"("metadata": {"finish_details": {"type": 1}})") << false;
    }
    void messageFieldRules() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(!fails<ConversationMessage>(json), decodes);
    }

    void recipientsKeepTheirTextAndKnowTheirType_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ConversationMessageRecipientType>("type");
        using T = ConversationMessageRecipientType;
        QTest::newRow("all") << "all" << T::all;
        QTest::newRow("python") << "python" << T::python;
        QTest::newRow("bing_search") << "bing_search" << T::bingSearch;
        QTest::newRow("browser") << "browser" << T::browser;
        // Matching is by exact case, so this is not the browser.
        QTest::newRow("other case") << "Browser" << T::unsupported;
        // An unknown recipient still decodes. Its type is unsupported, but its text is kept.
        QTest::newRow("unknown") << "weather.forecast" << T::unsupported;
        QTest::newRow("empty") << "" << T::unsupported;
    }
    void recipientsKeepTheirTextAndKnowTheirType() {
        QFETCH(QString, text);
        QFETCH(ConversationMessageRecipientType, type);
        // The serializer supplies the quotes and any escaping, so the text goes in as a JSON
        // string, the empty one included.
        const QByteArray json = message("\"recipient\": " + JsonDocument::serialize(text));
        const auto decoded = apiDecoder.decode<ConversationMessage>(json);
        QCOMPARE(decoded.recipient->id, text);
        QCOMPARE(decoded.recipient->type, type);
        // The text is written back, not a name derived from the type, so "weather.forecast"
        // survives although its type is unsupported. Unsupported content, by comparison, loses its
        // original type name.
        QCOMPARE(objectOf(apiEncoder.encode(decoded)).value("recipient").toString(), text);
        QCOMPARE(roundTrip(decoded), decoded);
    }

    void messageTextByContent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // Parts are joined with nothing between them: "a" and "b" give "ab".
        QTest::newRow("parts joined")
            << QByteArray(R"({"content_type": "text", "parts": ["a", "b"]})") << "ab";
        QTest::newRow("no parts") << QByteArray(R"({"content_type": "text", "parts": []})") << "";
        QTest::newRow("code") << QByteArray(R"({"content_type": "code", "text": "c"})") << "c";
        // Content without text of its own is shown as a fixed phrase, here and in the next row,
        // rather than as an empty string.
        QTest::newRow("system error") << QByteArray(R"({"content_type": "system_error"})") << "System error";
        QTest::newRow("unsupported") << QByteArray(R"({"content_type": "x"})") << "Unsupported content";
    }
    void messageTextByContent() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        ConversationMessage m;
        m.content = apiDecoder.decode<Content>(content);
        QCOMPARE(m.text(), text);
    }

    void creationDateFollowsTheCreateTime() {
        ConversationMessage m;
        // Zero is a real time, the start of the epoch, and must not be mistaken for a missing one.
        m.createTime = 0;
        QCOMPARE(m.creationDate(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        m.createTime.reset();
        // Without a create time the current moment is used, taken again at each call, so two calls
        // on the same message give different dates. Code that sorts or compares by this date must
        // allow for that.
        const QDateTime first = m.creationDate();
        // QDateTime counts in milliseconds, so two calls in quick succession could give equal
        // dates; the pause makes the second one later.
        QTest::qSleep(5);
        QVERIFY(m.creationDate() > first);
    }

    void metadataShapes() {
        const auto empty = apiDecoder.decode<ConversationMessageMetadata>("{}");
        QCOMPARE(empty, ConversationMessageMetadata{});
        // The encoder puts white space between the braces, and simplified() reduces it to one
        // space, so the check does not depend on line breaks or indentation.
        QCOMPARE(apiEncoder.encode(empty).simplified(), QByteArray("{ }"));
        const auto emptyList =
            apiDecoder.decode<ConversationMessageMetadata>(R"({"_cite_metadata": {"metadata_list": []}})");
        // An empty list stays a list with no elements and is not turned into an absent one.
        QCOMPARE(emptyList.citeMetadata->metadataList,
                 std::optional(QList<ConversationMessageMetadataCitationMetadata>()));
        // Without its leading underscore the key is somebody else's.
        for (const QByteArray key : {"cite_metadata", "citeMetadata"}) {
            const auto other =
                apiDecoder.decode<ConversationMessageMetadata>("{\"" + key + "\": {\"metadata_list\": []}}");
            QCOMPARE(other.citeMetadata, std::nullopt);
        }
        // A null type leaves the finish details in place with no type in them. They are then
        // written as an object without keys, not with a null.
        const auto noType =
            apiDecoder.decode<ConversationMessageMetadata>(R"({"finish_details": {"type": null}})");
        QCOMPARE(noType.finishDetails->type, std::nullopt);
        QCOMPARE(keysOf(apiEncoder.encode(*noType.finishDetails)), QStringList());
        const auto full = *apiDecoder.decode<ConversationMessage>(fullMessage).metadata;
        QCOMPARE(roundTrip(full), full);
    }

    void aStreamRequestLeavesOutWhatIsAbsent() {
        // Three optionals are empty, so the conversation id, the messages and the plug-in ids must
        // be missing from the JSON. The enumerator ends in an underscore because continue is a C++
        // keyword; on the wire it is plain "continue".
        const ConversationStreamRequest bare(
            std::nullopt, QStringLiteral("p"), ConversationStreamRequestAction::continue_,
            std::optional<QList<ConversationMessage>>(), QStringLiteral("model-a"), std::nullopt, true);
        QCOMPARE(objectOf(apiEncoder.encode(bare)),
                 objectOf(R"({"action": "continue", "parent_message_id": "p", "model": "model-a",
                              "history_and_training_disabled": true})"));
        ConversationMessage user;
        user.id = QStringLiteral("u1");
        user.content = TextContent::fromText(QStringLiteral("hi"));
        // This constructor takes one message and the next a list; a single message must end up as
        // a list of one, equal in memory and byte for byte when encoded.
        const ConversationStreamRequest one(QStringLiteral("c"), QStringLiteral("p"),
                                            ConversationStreamRequestAction::next, user,
                                            QStringLiteral("model-a"), QStringList{"plugin-1"}, false);
        const ConversationStreamRequest list(
            QStringLiteral("c"), QStringLiteral("p"), ConversationStreamRequestAction::next,
            QList<ConversationMessage>{user}, QStringLiteral("model-a"), QStringList{"plugin-1"}, false);
        QCOMPARE(one, list);
        QCOMPARE(apiEncoder.encode(one), apiEncoder.encode(list));
        // The single message is still written under the plural "messages". With everything
        // present, these seven keys are the whole request.
        QCOMPARE(keysOf(apiEncoder.encode(one)),
                 (QStringList{"action", "conversation_id", "history_and_training_disabled", "messages",
                              "model", "parent_message_id", "plugin_ids"}));
        QCOMPARE(fromRawValue<ConversationStreamRequestAction>(u"Next"), std::nullopt);
    }

    void streamResponses() {
        // An error comes with a null message, which is valid as long as the conversation id is
        // there.
        const auto failed = apiDecoder.decode<ConversationStreamResponse>(
            R"({"conversation_id": "c", "message": null, "error": "Too many requests"})");
        QCOMPARE(failed.message, std::nullopt);
        QCOMPARE(failed.error, std::optional<QString>(QStringLiteral("Too many requests")));
        // The conversation id is required even when the reply reports an error, so this line
        // cannot be decoded.
        QVERIFY(fails<ConversationStreamResponse>(R"({"message": null, "error": "Too many requests"})"));
        const auto growing = apiDecoder.decode<ConversationStreamResponse>(
            "{\"conversation_id\": \"c\", \"message\": " + message({}) + "}");
        QCOMPARE(growing.message->text(), QStringLiteral("ab"));
    }

    void listPages_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("decodes");
        // Two accepted spellings of a time: six decimals with an offset, and neither decimals nor
        // a zone.
        const QByteArray times =
            R"("create_time": "2023-04-27T09:15:02.123456+00:00", "update_time": "2023-04-27T09:15:02")";
        QTest::newRow("optionals missing") << R"({"id": "c", "title": "t", )" + times + "}" << true;
        QTest::newRow("optionals null") << R"({"id": "c", "title": "t", "current_node": null, "mapping": null,
                                             "moderation_results": null, "plugin_ids": null, )" +
                                               times + "}"
                                        << true;
        // A title is required in a list, whereas the whole conversation below may have a null one.
        QTest::newRow("no title") << R"({"id": "c", )" + times + "}" << false;
        // A date without a time of day is refused, not read as midnight.
        QTest::newRow("date only") << QByteArray(R"({"id": "c", "title": "t", "create_time": "2023-04-27",
                                                    "update_time": "2023-04-27T09:15:02"})")
                                   << false;
        // List items give their times as text; the number that a whole conversation uses for the
        // same key fails here.
        QTest::newRow("time as number") << QByteArray(R"({"id": "c", "title": "t", "create_time": 1682586902,
                                                         "update_time": "2023-04-27T09:15:02"})")
                                        << false;
    }
    void listPages() {
        QFETCH(QByteArray, item);
        QFETCH(bool, decodes);
        // One bad item fails the whole page.
        const QByteArray page =
            R"({"total": 2, "items": [{"id": "ok", "title": "t", "create_time": "2023-04-27T09:15:02Z",
                                    "update_time": "2023-04-27T09:15:02Z"}, )" +
            item + "]}";
        QCOMPARE(!fails<ConversationListResponse>(page), decodes);
        // Index 1 is the row's item, after the valid one that opens the page. Its .123456 seconds
        // are cut to 123 ms, the finest step QDateTime holds.
        if (decodes)
            QCOMPARE(apiDecoder.decode<ConversationListResponse>(page).items.at(1).createTime,
                     QDateTime(QDate(2023, 4, 27), QTime(9, 15, 2, 123), Qt::UTC));
    }

    void wholeConversations() {
        const QByteArray body = R"({"title": null, "current_node": "Node_B", "create_time": 1682586902.75,
            "update_time": 1682586903, "moderation_results": [{"message_id": "m", "flagged": true, "blocked": false}],
            "mapping": {
                "Node_A": {"id": "Node_A", "parent": null, "children": ["Node_B", "node-c"]},
                "Node_B": {"id": "Node_B", "parent": "Node_A", "children": [], "message": )" +
                                message({}) + R"(},
                "node-c": {"id": "node-c", "parent": "Node_A", "children": []}}})";
        // The fraction .75 is exact in a double, so the create time below can be compared for
        // equality.
        const auto conversation = apiDecoder.decode<ConversationResponse>(body);
        QCOMPARE(conversation.title, std::nullopt);
        QCOMPARE(conversation.createTime, 1682586902.75);
        // Node ids are data: no key conversion applies to them.
        QCOMPARE(conversation.mapping.keys().size(), 3);
        QVERIFY(conversation.mapping.contains("Node_A"));
        QCOMPARE(conversation.mapping.value("Node_A").children, (QStringList{"Node_B", "node-c"}));
        // A node may have no message, as the root of the tree does here.
        QCOMPARE(conversation.mapping.value("Node_A").message, std::nullopt);
        QCOMPARE(conversation.mapping.value("Node_B").message->id, QStringLiteral("m1"));
        QCOMPARE(conversation.moderationResults, (QList<ModerationResult>{{"m", true, false}}));

        // The variants from here on are made by replacing text in the valid body, so the search
        // text must match it character for character. If it no longer does, nothing is replaced,
        // the body stays valid and the check that follows fails.
        QByteArray noResults = body;
        noResults.replace(
            R"("moderation_results": [{"message_id": "m", "flagged": true, "blocked": false}],)", "");
        // The moderation results are required: leaving the key out fails the conversation, while
        // an empty list, checked next, is fine.
        QVERIFY(fails<ConversationResponse>(noResults));
        QByteArray emptyResults = body;
        emptyResults.replace(R"([{"message_id": "m", "flagged": true, "blocked": false}])", "[]");
        QVERIFY(apiDecoder.decode<ConversationResponse>(emptyResults).moderationResults.isEmpty());
        // The reverse of the list items: here times are numbers, and a date as text is refused.
        QByteArray dateTime = body;
        dateTime.replace("1682586902.75", "\"2023-04-27T09:15:02Z\"");
        QVERIFY(fails<ConversationResponse>(dateTime));
        // A role outside the list in one node's message fails the whole conversation; the node is
        // not skipped.
        QByteArray badMessage = body;
        badMessage.replace(R"("role": "assistant")", R"("role": "narrator")");
        QVERIFY(fails<ConversationResponse>(badMessage));
    }

    void smallBodies() {
        // The expected values are parsed and compared as objects, so key order and white space do
        // not matter, while a missing or additional key does.
        QCOMPARE(objectOf(apiEncoder.encode(GenerateTitleRequest{"m"})), objectOf(R"({"message_id": "m"})"));
        QCOMPARE(objectOf(apiEncoder.encode(UpdateConversationVisibilityRequest{false})),
                 objectOf(R"({"is_visible": false})"));
        QCOMPARE(objectOf(apiEncoder.encode(UpdateConversationTitleRequest{"t"})),
                 objectOf(R"({"title": "t"})"));
        // The values are given by position: offset 20, limit 10, then the order. Swapping the
        // first two would compile and ask for another page.
        QCOMPARE(objectOf(apiEncoder.encode(
                     ConversationListRequest{20, 10, ConversationListRequestSortOrder::updated})),
                 objectOf(R"({"offset": 20, "limit": 10, "order": "updated"})"));
        // An empty object is a valid answer, equal to a default-constructed one, so callers cannot
        // count on a success flag being there.
        QCOMPARE(apiDecoder.decode<UpdateConversationResponse>("{}"), (UpdateConversationResponse{}));
        QCOMPARE(apiDecoder.decode<UpdateConversationResponse>(R"({"success": false, "detail": "no"})"),
                 (UpdateConversationResponse{false, QStringLiteral("no")}));
        QCOMPARE(apiDecoder.decode<GenerateTitleResponse>(R"({"title": "T"})").title,
                 std::optional<QString>("T"));
        QCOMPARE(apiDecoder.decode<ConversationResponseContent>(R"({"content_type": "text", "parts": ["a"]})")
                     .parts,
                 QStringList{"a"});
    }

    void moderationResults() {
        const ModerationResult result{QStringLiteral("m"), true, false};
        QCOMPARE(roundTrip(result), result);
        // The two differ in the blocked flag alone, so this fails if equality overlooks it.
        QVERIFY(result != (ModerationResult{QStringLiteral("m"), true, true}));
        // False flags are written out, unlike empty optionals. They have to be, since decoding
        // refuses a result without its blocked flag.
        QCOMPARE(objectOf(apiEncoder.encode(ModerationResult{"m", false, false})),
                 objectOf(R"({"message_id": "m", "flagged": false, "blocked": false})"));
        QVERIFY(fails<ModerationResult>(R"({"message_id": "m", "flagged": true})"));
        // The string "true" does not pass for a boolean.
        QVERIFY(fails<ModerationResult>(R"({"message_id": "m", "flagged": "true", "blocked": false})"));
    }
};

// The class and its Q_OBJECT are in a .cpp file, so the code moc generates for it has to be
// included after the class, as the next line does.
VANTREL_TEST_CLASS(WireFormatTest)
#include "WireFormatTest.moc"
