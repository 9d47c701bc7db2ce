// The JSON rules every wire and file body follows: key conversion both ways, absent and null alike,
// unknown keys ignored, strict and catch-all enumerations, lenient dates, top-level scalars, and
// errors that name the path but never a value.
#include "Platform/Json/JsonCoding.h"
#include "API/ConversationMessage.h"
#include "Platform/Json/LenientISO8601DateFormatter.h"
#include "Support/TestMain.h"

#include <QJsonDocument>
#include <QSet>

using namespace API;

namespace {

// Exercises the key conversion by itself and then the decoder and encoder built on it, with Sample
// as a small type that has one required and two optional fields. Most tests take their inputs from
// a _data function of the same name. Where field lookup matters, the same text goes through
// JsonDocument::read, which uses simdjson, and through readValue on what Qt parsed, and both have
// to give the same result. Failures are caught by decodingError(), which hands the error back so
// that its kind, path and text can be checked.
struct Sample {
    QString parentMessageId;
    std::optional<QString> conversationId;
    std::optional<qint64> count;
};

} // namespace

// Stands outside the unnamed namespace because a specialisation belongs to the template's own
// namespace, and before the tests because it has to be declared before anything decodes or encodes
// a Sample.
template <>
struct API::JsonCodec<Sample> {
    static constexpr const char *typeName = "Sample";
    // Fields are asked for by their camel-case names and the decoder matches them to the keys. A
    // braced list is evaluated from left to right, so when several fields are bad the required one
    // is reported first.
    static Sample decode(const JsonDecoder &d) {
        const auto in = d.object();
        return {in.required<QString>(u"parentMessageId"), in.optional<QString>(u"conversationId"),
                in.optional<qint64>(u"count")};
    }
    static QJsonValue encode(const Sample &value) {
        JsonObjectEncoder out;
        out.encode(u"parentMessageId", value.parentMessageId);
        // Leaves the key out when the optional is empty, where encode() would be for a field that
        // has to be written.
        out.encodeIfPresent(u"conversationId", value.conversationId);
        out.encodeIfPresent(u"count", value.count);
        return out.object();
    }
};

namespace {

// Lets tests compare JSON by content, since the encoder's line breaks and key order should not
// matter to them.
QJsonObject decodedObject(const QByteArray &json) {
    return QJsonDocument::fromJson(json).object();
}

// Other exception types pass through and fail the test by themselves. When nothing is thrown at
// all, the runtime_error below does so, and a decode that wrongly succeeds is not overlooked.
DecodingError decodingError(const std::function<void()> &fn) {
    try {
        fn();
    } catch (const DecodingError &error) {
        return error;
    }
    throw std::runtime_error("no decoding error");
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class JsonCodingTest : public QObject {
    Q_OBJECT

private slots:
    void fieldNamesBecomeSnakeCaseKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::newRow("two words") << "isVisible"
                                   << "is_visible";
        QTest::newRow("many words") << "historyAndTrainingDisabled"
                                    << "history_and_training_disabled";
        // A leading underscore is kept and does not begin a new word.
        QTest::newRow("leading underscore") << "_citeMetadata"
                                            << "_cite_metadata";
        // In a run of capitals the last one starts the next word: URLString splits before the S,
        // giving url_string and not urls_tring.
        QTest::newRow("capital run then word") << "logoURLString"
                                               << "logo_url_string";
        // With no lower-case letter after it, the whole run is one word.
        QTest::newRow("capital run at the end") << "buttonURL"
                                                << "button_url";
        QTest::newRow("lower case stays") << "namespace"
                                          << "namespace";
        QTest::newRow("already snake") << "deprecation_datetime"
                                       << "deprecation_datetime";
    }
    void fieldNamesBecomeSnakeCaseKeys() {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QCOMPARE(KeyCase::toSnakeCase(field), key);
    }

    void keysAreReadBackIntoCamelCase_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("snake") << "create_time"
                               << "createTime";
        QTest::newRow("leading underscore stays") << "_cite_metadata"
                                                  << "_citeMetadata";
        // Outer underscores are not separators, so with nothing between words the key comes back
        // as it was.
        QTest::newRow("trailing underscore stays") << "value_"
                                                   << "value_";
        // Without an inner underscore a key is not converted at all, not even in letter case.
        QTest::newRow("camel without underscore unchanged") << "messageId"
                                                            << "messageId";
        // Once there is an inner underscore the letter case is rewritten: MESSAGE becomes message
        // and ID becomes Id.
        QTest::newRow("parts after the first are capitalised") << "MESSAGE_ID"
                                                               << "messageId";
        // The empty part between the two underscores is dropped.
        QTest::newRow("double underscore") << "a__b"
                                           << "aB";
        // The conversions are not inverses: a field named deprecation_datetime is written under
        // that key, but the key reads back as deprecationDatetime.
        QTest::newRow("explicit snake key") << "deprecation_datetime"
                                            << "deprecationDatetime";
    }
    void keysAreReadBackIntoCamelCase() {
        QFETCH(QString, key);
        QFETCH(QString, field);
        QCOMPARE(KeyCase::fromSnakeCase(key), field);
    }

    // The decoder compares keys where the parser keeps them, in UTF-8 or UTF-16, without making the
    // name (KeyCase::readsAs), after ruling most out by their fold: both must agree with
    // fromSnakeCase on every key. Every key of up to four characters of ASCII letters in both cases,
    // underscores and a letter outside ASCII, against each such key and the name of each.
    void keysAreComparedAsTheyReadBack() {
        const QList<QString> alphabet{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("_"),
                                      QString(QChar(0xE9))};
        // Starts from the empty key, which is compared as well.
        QList<QString> keys{QString()};
        // Grows the list breadth first: each key in turn gets each of the four characters
        // appended. The count is 1 + 4 + 16 + 64 + 256 = 341, so the loop ends when the last key
        // of three characters has been extended.
        for (qsizetype from = 0; keys.size() < 341; ++from) {
            for (const QString &c : alphabet)
                keys.append(keys[from] + c);
        }
        // Fields named as every key reads and as every key is written, which is no name when the key
        // has an inner underscore.
        QSet<QString> fields(keys.begin(), keys.end());
        // Adds the converted names, so that each key has at least one field it matches.
        for (const QString &key : keys)
            fields.insert(KeyCase::fromSnakeCase(key));
        int read = 0;
        for (const QString &key : keys) {
            const QString name = KeyCase::fromSnakeCase(key);
            const QByteArray utf8 = key.toUtf8();
            for (const QString &field : fields) {
                // fromSnakeCase is the reference here, and the faster comparisons are held to its
                // answer for matches and mismatches alike.
                const bool expected = name == field;
                const bool byUtf8 = KeyCase::readsAs(QUtf8StringView(utf8), field);
                const bool byUtf16 = KeyCase::readsAs(key, field);
                if (byUtf8 != expected || byUtf16 != expected)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" as \"%2\"").arg(key, field)));
                const quint16 fold = KeyCase::fold(QUtf8StringView(utf8));
                // A fold may rule a key out, so it must never differ for a pair that matches,
                // unless it is unknownFold, which rules nothing out. Equal folds for a pair that
                // does not match are allowed and not checked.
                if (expected && fold != KeyCase::unknownFold && fold != KeyCase::fold(field))
                    QFAIL(qPrintable(QStringLiteral("fold of \"%1\"").arg(key)));
                read += expected;
            }
        }
        // Each key reads as exactly one name and the set holds that name once, so there is one
        // match per key. This shows that the loop did meet matching pairs and not only mismatches.
        QCOMPARE(read, keys.size());
    }

    // A field is found among an object's keys as KeyCase::fromSnakeCase reads each of them, through
    // either parser: a key written twice counts with its last value, and of two keys that read as the
    // same field the one that sorts first as text wins.
    void fieldsAreFoundAsTheirKeysReadBack_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // empty: not found
        // The unrelated key in front shows that the search goes past a key that does not match.
        QTest::newRow("snake") << QByteArray(R"({"x": "-", "create_time": "v"})") << "createTime"
                               << "v";
        QTest::newRow("camel as written") << QByteArray(R"({"createTime": "v"})") << "createTime"
                                          << "v";
        // CreateTime has no inner underscore, so it is compared as it stands and its capital C
        // does not match.
        QTest::newRow("case kept without an inner underscore")
            << QByteArray(R"({"CreateTime": "v", "ID": "w"})") << "createTime"
            << "";
        QTest::newRow("upper-case snake") << QByteArray(R"({"CREATE_TIME": "v"})") << "createTime"
                                          << "v";
        // Only the inner underscore is converted; the ones at both ends have to appear in the
        // field's name too.
        QTest::newRow("underscores around") << QByteArray(R"({"_cite_metadata_": "v"})") << "_citeMetadata_"
                                            << "v";
        QTest::newRow("double underscore") << QByteArray(R"({"a__b": "v"})") << "aB"
                                           << "v";
        QTest::newRow("underscores alone") << QByteArray(R"({"__": "v"})") << "__"
                                           << "v";
        // One key is shorter than the field's name and the other longer, and neither may match in
        // part.
        QTest::newRow("a prefix is no match")
            << QByteArray(R"({"create": "v", "create_time_x": "w"})") << "createTime"
            << "";
        QTest::newRow("written twice, last wins") << QByteArray(R"({"a_b": "1", "a_b": "2"})") << "aB"
                                                  << "2";
        // Both keys read as createTime. They first differ at the seventh character, where T (0x54)
        // sorts before the underscore (0x5F), so the camel-case key wins although it comes second.
        QTest::newRow("camel sorts before snake")
            << QByteArray(R"({"create_time": "s", "createTime": "c"})") << "createTime"
            << "c";
        // All three read as createTime. CREATE_TIME wins at its second character, since R sorts
        // before r, even though it is listed last.
        QTest::newRow("upper case sorts first")
            << QByteArray(R"({"create_time": "s", "Create_Time": "u", "CREATE_TIME": "U"})") << "createTime"
            << "U";
        // None of these has an inner underscore, so letter case counts and only the exact key
        // matches.
        QTest::newRow("keys differing only in case")
            << QByteArray(R"({"ID": "1", "id": "2", "Id": "3"})") << "id"
            << "2";
        QTest::newRow("outside ASCII") << QByteArray(R"({"café_au_lait": "v"})") << "caféAuLait"
                                       << "v";
        // The kelvin sign reads as "k" in lower case.
        QTest::newRow("outside ASCII reading as ASCII")
            << QByteArray("{\"\u212Aey_name\": \"v\"}") << "keyName"
            << "v";
        // The accented key reads as a different field and must not be taken for eX. Of the other
        // two, eX sorts before e_x and wins.
        QTest::newRow("outside ASCII beside ASCII")
            << QByteArray(R"({"é_x": "1", "e_x": "2", "eX": "3"})") << "eX"
            << "3";
    }
    void fieldsAreFoundAsTheirKeysReadBack() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Shared by both parsers so that they are asked in the same way. A field that is not found
        // becomes an empty string, which works because no row has an empty value of its own.
        const auto read = [&field](const JsonDecoder &root) {
            return root.object().optional<QString>(field).value_or(QString());
        };
        QString bySimdjson;
        JsonDocument::read(json, [&](const JsonDecoder &root) { bySimdjson = read(root); });
        QCOMPARE(bySimdjson, value);
        // Qt's parser keeps one value of a key written twice by itself.
        QString byQt;
        JsonDocument::readValue(QJsonDocument::fromJson(json).object(),
                                [&](const JsonDecoder &root) { byQt = read(root); });
        QCOMPARE(byQt, value);
    }

    // A type asks for its fields one after another, mostly in the order the object lists them, and
    // each search starts after the key found last: fields asked in any order, and asked again, find
    // the same values, with the rules above (keys written twice, keys that read as one field, keys
    // whose first and last characters are alike) and through either parser.
    void fieldsAreFoundInAnyOrderAsked_data() {
        QTest::addColumn<QStringList>("fields");
        // One field is missing from the JSON and is asked for before the last one, so a search
        // that finds nothing must not spoil the next.
        const QStringList listed{QStringLiteral("bX"), QStringLiteral("a"),
                                 QStringLiteral("c"),  QStringLiteral("createTime"),
                                 QStringLiteral("cE"), QStringLiteral("missing"),
                                 QStringLiteral("aX")};
        QTest::newRow("as listed") << listed;
        QStringList reversed = listed;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("reversed") << reversed;
        QTest::newRow("interleaved") << QStringList{QStringLiteral("cE"),         QStringLiteral("a"),
                                                    QStringLiteral("missing"),    QStringLiteral("bX"),
                                                    QStringLiteral("createTime"), QStringLiteral("aX"),
                                                    QStringLiteral("c")};
        // On the second round the fields lie before the key found last, so the search has to come
        // back to the start.
        QTest::newRow("each twice") << listed + listed;
    }
    void fieldsAreFoundInAnyOrderAsked() {
        QFETCH(QStringList, fields);
        // Mixes the awkward cases: a is written twice, create_time and createTime read as the same
        // field, and ax looks like aX but has no inner underscore, so only A_X counts.
        const QByteArray json = R"({"b_x": 1, "a": 2, "c": 3, "a": 4, "create_time": 5, "createTime": 6,
                                    "c_e": 7, "A_X": 8, "ax": 9})";
        // a is 4, its last value, and createTime is 6, because that key sorts before create_time.
        // The missing field has no entry.
        const QHash<QString, qint64> expected{{QStringLiteral("bX"), 1}, {QStringLiteral("a"), 4},
                                              {QStringLiteral("c"), 3},  {QStringLiteral("createTime"), 6},
                                              {QStringLiteral("cE"), 7}, {QStringLiteral("aX"), 8}};
        const auto read = [&fields](const JsonDecoder &root) {
            // One keyed decoder serves all the fields. Calling object() anew for each would start
            // each search afresh and not test the order of asking.
            const JsonKeyedDecoder in = root.object();
            QHash<QString, qint64> values;
            for (const QString &field : fields) {
                if (const std::optional<qint64> value = in.optional<qint64>(field))
                    values.insert(field, *value);
            }
            return values;
        };
        QHash<QString, qint64> bySimdjson;
        JsonDocument::read(json, [&](const JsonDecoder &root) { bySimdjson = read(root); });
        QCOMPARE(bySimdjson, expected);
        QHash<QString, qint64> byQt;
        JsonDocument::readValue(QJsonDocument::fromJson(json).object(),
                                [&](const JsonDecoder &root) { byQt = read(root); });
        QCOMPARE(byQt, expected);
    }

    // Keys of a dictionary are data: each counts once, with its last value, so a value written over
    // cannot fail the body; of several values that fail, the one whose key sorts first is reported.
    void dictionariesKeepEachKeysLastValue_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("values"); // "key=value" sorted by key, or the path of the failure
        QTest::newRow("written twice") << QByteArray(R"({"b": 1, "a": 2, "b": 3})") << "a=2 b=3";
        // The text under a would fail as a number, but the later 4 replaces it before anything is
        // decoded.
        QTest::newRow("a failing value written over")
            << QByteArray(R"({"a": "x", "b": 1, "a": 4})") << "a=4 b=1";
        // Both z and c end with text. z comes first in the JSON, but c sorts first and is the one
        // reported.
        QTest::newRow("first failure by key")
            << QByteArray(R"({"z": "x", "m": 1, "c": "y", "c": "w"})") << "failed at c";
    }
    void dictionariesKeepEachKeysLastValue() {
        QFETCH(QByteArray, json);
        QFETCH(QString, values);
        try {
            const auto dictionary = apiDecoder.decode<QHash<QString, qint64>>(json);
            QStringList read;
            for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
                read.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
            // QHash has no fixed order, so the pairs are sorted before they are joined.
            read.sort();
            QCOMPARE(read.join(u' '), values);
        } catch (const DecodingError &error) {
            // Reached by the failing row. Should that row decode after all, the joined pairs would
            // not equal "failed at c", so the comparison above fails it.
            QCOMPARE(error.kind(), DecodingError::Kind::typeMismatch);
            QCOMPARE(QStringLiteral("failed at ") + error.codingPath(), values);
        }
    }

    void optionalsAreAbsentWhenMissingOrNullAndUnknownKeysAreIgnored_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("conversationId");
        QTest::newRow("missing") << QByteArray(R"({"parent_message_id": "p"})") << std::optional<QString>();
        QTest::newRow("null") << QByteArray(R"({"parent_message_id": "p", "conversation_id": null})")
                              << std::optional<QString>();
        // The extra value is nested, so the decoder has to get past a whole array and not just a
        // scalar.
        QTest::newRow("present, unknown key beside it")
            << QByteArray(R"({"parent_message_id": "p", "conversation_id": "c", "extra": [1, {"x": 2}]})")
            << std::optional<QString>(QStringLiteral("c"));
        QTest::newRow("key already in camel case")
            << QByteArray(R"({"parentMessageId": "p", "conversationId": "c"})")
            << std::optional<QString>(QStringLiteral("c"));
    }
    void optionalsAreAbsentWhenMissingOrNullAndUnknownKeysAreIgnored() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, conversationId);
        const auto sample = apiDecoder.decode<Sample>(json);
        QCOMPARE(sample.parentMessageId, QStringLiteral("p"));
        QCOMPARE(sample.conversationId, conversationId);
    }

    void failuresNameTheKindAndPathButNoValue_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<DecodingError::Kind>("kind");
        QTest::addColumn<QString>("path");
        // The path names the object that lacks the key, here the root, so it is empty.
        QTest::newRow("required missing") << QByteArray(R"({"conversation_id": "secret text"})")
                                          << DecodingError::Kind::keyNotFound << QString();
        // A null is told apart from a missing key by its kind, and because the key exists the path
        // includes it, in its camel-case form.
        QTest::newRow("required null") << QByteArray(R"({"parent_message_id": null})")
                                       << DecodingError::Kind::valueNotFound << "parentMessageId";
        QTest::newRow("wrong type") << QByteArray(R"({"parent_message_id": "p", "conversation_id": 7})")
                                    << DecodingError::Kind::typeMismatch << "conversationId";
        // A fraction has the right JSON type, number, so it counts as corrupted data and not as a
        // type mismatch; it is not rounded.
        QTest::newRow("fraction for an integer") << QByteArray(R"({"parent_message_id": "p", "count": 1.5})")
                                                 << DecodingError::Kind::dataCorrupted << "count";
        // The closing brace is missing, so this fails as a whole document and there is no path to
        // name.
        QTest::newRow("not JSON") << QByteArray("{\"parent_message_id\": \"secret text\"")
                                  << DecodingError::Kind::dataCorrupted << QString();
        QTest::newRow("not an object")
            << QByteArray(R"(["secret text"])") << DecodingError::Kind::typeMismatch << QString();
    }
    void failuresNameTheKindAndPathButNoValue() {
        QFETCH(QByteArray, json);
        QFETCH(DecodingError::Kind, kind);
        QFETCH(QString, path);
        const auto error = decodingError([&] { apiDecoder.decode<Sample>(json); });
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.codingPath(), path);
        // The rows that carry the word in a value are the ones this bears on: the text of an error
        // must not quote the input.
        QVERIFY(!QString::fromUtf8(error.what()).contains(QStringLiteral("secret")));
    }

    void nestedPathsNameFieldsIndicesAndKeys() {
        // The item lacks the parent_message_id a Sample requires, so decoding stops at the item
        // itself. The nested mapping is an unknown key to Sample and adds nothing to the path.
        const QByteArray json = R"({"items": [{"id": "a", "mapping": {"n1": {"id": "n1", "children": [],
            "message": {"id": "m", "author": {"role": "narrator"}, "content": {"content_type": "text", "parts": []}}}}}]})";
        const auto error = decodingError([&] {
            JsonDocument::read(json,
                               [](const JsonDecoder &d) { d.object().required<QList<Sample>>(u"items"); });
        });
        QCOMPARE(error.codingPath(), QStringLiteral("items[0]"));
        // A role outside the list names the role's path, not the unlisted text.
        const auto roleError = decodingError([&] {
            apiDecoder.decode<ConversationMessage>(
                R"({"id": "m", "author": {"role": "narrator"}, "content": {"content_type": "text", "parts": []}})");
        });
        QCOMPARE(roleError.kind(), DecodingError::Kind::dataCorrupted);
        // The path leads to the field that holds the role, two levels down, joined by a dot.
        QCOMPARE(roleError.codingPath(), QStringLiteral("author.role"));
        QVERIFY(!QString::fromUtf8(roleError.what()).contains(QStringLiteral("narrator")));
    }

    void encoderWritesSnakeCaseOmitsAbsentOptionalsAndPrettyPrints() {
        const QByteArray absent = apiEncoder.encode(Sample{QStringLiteral("p"), std::nullopt, std::nullopt});
        QCOMPARE(decodedObject(absent), decodedObject(R"({"parent_message_id": "p"})"));
        // Comparing the objects would already show a null; this looks at the raw bytes as well.
        QVERIFY(!absent.contains("null"));
        // Line breaks are the sign of the indented form.
        QVERIFY(absent.contains('\n'));
        const QByteArray present = apiEncoder.encode(Sample{QStringLiteral("p"), QStringLiteral("c"), 3});
        QCOMPARE(decodedObject(present),
                 decodedObject(R"({"parent_message_id": "p", "conversation_id": "c", "count": 3})"));
    }

    void numbersThatJsonCannotHoldAreAnEncodingError() {
        ConversationMessage message;
        message.id = QStringLiteral("m");
        // JSON has no way to write NaN, so encoding has to throw; otherwise the value could be
        // lost or altered unnoticed.
        message.createTime = std::numeric_limits<double>::quiet_NaN();
        QVERIFY_THROWS_EXCEPTION(EncodingError, apiEncoder.encode(message));
    }

    void topLevelScalarsParseAndSerialize_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("value");
        // Blanks and line breaks around the value are allowed.
        QTest::newRow("string") << QByteArray(" \"ping\"\n") << QJsonValue(QStringLiteral("ping"));
        QTest::newRow("number") << QByteArray("12.5") << QJsonValue(12.5);
        QTest::newRow("true") << QByteArray("true") << QJsonValue(true);
        QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << QJsonValue(QJsonObject{{"a", 1}});
    }
    void topLevelScalarsParseAndSerialize() {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, value);
        QCOMPARE(JsonDocument::parse(text), value);
        // Goes out and back, so serialising a scalar has to give text that parse() accepts again.
        QCOMPARE(JsonDocument::parse(JsonDocument::serialize(value)), value);
        QCOMPARE(apiDecoder.decode<QString>("\"a\\\"b\""), QStringLiteral("a\"b"));
    }

    void textThatIsNotExactlyOneValueIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        // A null QByteArray, with no data behind it, has to fail in the same way as an empty one.
        QTest::newRow("no bytes at all") << QByteArray();
        QTest::newRow("blank") << QByteArray("  \n");
        // Put between brackets this would be a valid array of two, so the number of values has to
        // be checked too.
        QTest::newRow("two scalars") << QByteArray("1, 2");
        // Between brackets this would read [1], [2], closing the first array early.
        QTest::newRow("closes the wrapper") << QByteArray("1], [2");
        QTest::newRow("bare word") << QByteArray("ping");
        QTest::newRow("half an object") << QByteArray(R"({"a": )");
        QTest::newRow("stray bracket") << QByteArray("]");
    }
    void textThatIsNotExactlyOneValueIsRefused() {
        QFETCH(QByteArray, text);
        // Qt's parser alone, and the shared decoder that reads with simdjson first.
        for (const auto &error : {decodingError([&] { JsonDocument::parse(text); }),
                                  decodingError([&] { apiDecoder.decode<QString>(text); })}) {
            // The same kind and the same opening words are expected from both ways in, so callers
            // need not know which parser refused the text.
            QCOMPARE(error.kind(), DecodingError::Kind::dataCorrupted);
            QVERIFY(
                error.debugDescription().startsWith(QStringLiteral("The given data was not valid JSON.")));
        }
    }

    void datesAreReadInEveryAcceptedForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // A time without a zone is taken as UTC, not as local time.
        QTest::newRow("milliseconds, no zone")
            << "2023-04-27T09:15:02.123" << utc(2023, 4, 27, 9, 15, 2, 123);
        QTest::newRow("seconds, no zone") << "2023-04-27T09:15:02" << utc(2023, 4, 27, 9, 15, 2);
        QTest::newRow("Z") << "2023-04-27T09:15:02Z" << utc(2023, 4, 27, 9, 15, 2);
        QTest::newRow("milliseconds +0000")
            << "2023-04-27T09:15:02.123+0000" << utc(2023, 4, 27, 9, 15, 2, 123);
        // The offset is taken off: 11:15:02 minus two hours is 09:15:02 UTC.
        QTest::newRow("+02:00") << "2023-04-27T11:15:02+02:00" << utc(2023, 4, 27, 9, 15, 2);
        // A negative offset is added: 03:45:02 plus 5 h 30 min is 09:15:02 UTC.
        QTest::newRow("-05:30") << "2023-04-27T03:45:02-05:30" << utc(2023, 4, 27, 9, 15, 2);
        // The digits are a fraction and not a count, so .5 is 500 milliseconds and not 5.
        QTest::newRow("one fractional digit") << "2023-04-27T09:15:02.5" << utc(2023, 4, 27, 9, 15, 2, 500);
        QTest::newRow("six digits +00:00")
            << "2023-04-27T09:15:02.123456+00:00" << utc(2023, 4, 27, 9, 15, 2, 123);
        // Digits past the third are cut off, not rounded; rounding would carry this time into the
        // next second.
        QTest::newRow("nine digits Z") << "2023-04-27T09:15:02.999999999Z" << utc(2023, 4, 27, 9, 15, 2, 999);
        QTest::newRow("leap day") << "2024-02-29T00:00:00" << utc(2024, 2, 29, 0, 0, 0);
    }
    void datesAreReadInEveryAcceptedForm() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // Lets Qt quote the text by putting it in an array, then takes off the opening bracket
        // with mid(1) and the closing bracket and line break with chopped(2). The blanks left
        // around the string do no harm.
        const auto date =
            apiDecoder.decode<QDateTime>(QJsonDocument(QJsonArray{text}).toJson().mid(1).chopped(2));
        QCOMPARE(date, expected);
        // QDateTime compares instants, so an equal time in another zone would pass the line above;
        // this checks the zone itself.
        QCOMPARE(date.timeSpec(), Qt::UTC);
    }

    void unreadableDatesFailWithTheirExactText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("date only") << "2023-04-27";
        QTest::newRow("space separator") << "2023-04-27 09:15:02";
        // One digit more than the longest fraction accepted above.
        QTest::newRow("ten fractional digits") << "2023-04-27T09:15:02.1234567890";
        // The fraction may be left out, but a point has to be followed by at least one digit.
        QTest::newRow("empty fraction") << "2023-04-27T09:15:02.Z";
        // The form is right but the date does not exist; it is refused and not moved into March.
        QTest::newRow("no such day") << "2023-02-30T09:15:02";
        QTest::newRow("hour 24") << "2023-04-27T24:00:00";
        QTest::newRow("zone without minutes") << "2023-04-27T09:15:02+02";
        QTest::newRow("trailing text") << "2023-04-27T09:15:02Zjunk";
        QTest::newRow("empty") << "";
        // The last character is a digit in Unicode's sense but not one of 0 to 9.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("2023-04-27T09:15:0\u0662");
    }
    void unreadableDatesFailWithTheirExactText() {
        QFETCH(QString, text);
        const auto error = decodingError([&] {
            // Calls the date decoder directly on a JSON string, without going through a parser or
            // a type's codec.
            JsonDocument::readValue(QJsonValue(text),
                                    [](const JsonDecoder &d) { LenientISO8601DateFormatter::decodeDate(d); });
        });
        QCOMPARE(error.kind(), DecodingError::Kind::dataCorrupted);
        // The message is fixed, so the unreadable text does not end up in it.
        QCOMPARE(error.debugDescription(), QStringLiteral("Unable to decode date string"));
    }

    void aDateThatIsNotAStringIsATypeMismatch() {
        // A number is refused even though dates are encoded as numbers: reading expects a string.
        const auto error = decodingError([] { apiDecoder.decode<QDateTime>("1682586902"); });
        QCOMPARE(error.kind(), DecodingError::Kind::typeMismatch);
        QCOMPARE(error.debugDescription(),
                 QStringLiteral("Expected to decode String but found a number instead."));
    }

    void datesEncodeAsSecondsSinceTwoThousandOne() {
        // One minute and half a second after the start of 2001 gives 60 + 0.5.
        QCOMPARE(JsonCodec<QDateTime>::encode(utc(2001, 1, 1, 0, 1, 0, 500)), QJsonValue(60.5));
    }

    void strictAndCatchAllEnumerations() {
        using Role = ConversationMessageAuthorRole;
        using Finish = ConversationMessageMetadataFinishDetailsType;
        QCOMPARE(apiDecoder.decode<Role>("\"critic\""), Role::critic);
        // Without a catch-all, a difference in letter case alone is an error.
        QVERIFY_THROWS_EXCEPTION(DecodingError, apiDecoder.decode<Role>("\"Critic\""));
        QCOMPARE(apiDecoder.decode<Finish>("\"max_tokens\""), Finish::maxTokens);
        QCOMPARE(apiDecoder.decode<Finish>("\"length\""), Finish::unknown);
        // With a catch-all, the same kind of difference reads as unknown instead of failing.
        QCOMPARE(apiDecoder.decode<Finish>("\"STOP\""), Finish::unknown);
        // The catch-all is for unlisted strings; a number fails here too.
        QVERIFY_THROWS_EXCEPTION(DecodingError, apiDecoder.decode<Finish>("1"));
        // The raw-value initialiser stays strict, also where decoding has a catch-all.
        QCOMPARE(fromRawValue<Finish>(u"unknown"), std::optional<Finish>(Finish::unknown));
        // An unlisted text gives nullopt here, so a caller can tell it from the listed text
        // "unknown".
        QCOMPARE(fromRawValue<Finish>(u"length"), std::optional<Finish>());
        QCOMPARE(rawValue(Finish::maxTokens), QStringLiteral("max_tokens"));
        // The original text is not kept: "length" goes in and "unknown" is written back.
        QCOMPARE(apiEncoder.encode(apiDecoder.decode<Finish>("\"length\"")), QByteArray("\"unknown\""));
    }
};

// The moc include below has to follow the class, whose Q_OBJECT macro needs that output in this
// same .cpp file.
VANTREL_TEST_CLASS(JsonCodingTest)
#include "JsonCodingTest.moc"
