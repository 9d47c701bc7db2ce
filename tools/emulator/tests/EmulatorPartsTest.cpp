// The emulator's pure parts: the assistant's replies, the event-stream writer, tokens, multipart forms
// and scenario files. Socket behaviour is covered by the integration tests beside this one.
#include "Emulator/Assistant.h"
#include "Emulator/EventStreamBuilder.h"
#include "Emulator/Jwt.h"
#include "Emulator/Multipart.h"
#include "Emulator/Scenario.h"
#include "Support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Emulator;

namespace {

// Builds the smallest snapshot the builder needs: an id and the text as the single entry of
// content.parts. It has no "message" key itself, so the M tokens that signature() reports show
// that the builder does the wrapping.
QJsonObject message(const QString &text) {
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("m1")},
                       {QStringLiteral("content"), QJsonObject{{QStringLiteral("parts"), QJsonArray{text}}}}};
}

// The snapshots of a list, one at a time, as the conversation endpoint makes them.
EventStreamBuilder::Snapshots snapshotsOf(const QList<QJsonObject> &snapshots) {
    // The lambda keeps its own copy of the list and its own position, so it can outlive the
    // caller's temporary list. It must be mutable because each call moves next forward.
    return [snapshots, next = qsizetype(0)]() mutable -> std::optional<QJsonObject> {
        // At the end next stops moving, so every further call also gives nullopt.
        if (next == snapshots.size())
            return std::nullopt;
        return snapshots.at(next++);
    };
}

// One token per line of a stream body, so a whole stream reads as one short line in a table.
QString signature(const QByteArray &body) {
    // Reads the body line by line rather than event by event: comment lines, data lines and other
    // fields each add one token in stream order. Splitting on \n and then dropping a trailing \r
    // lets the same code read both LF and CRLF streams.
    QStringList tokens;
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Blank lines end an event, and the split also leaves an empty piece after the last
        // newline. Neither adds a token.
        if (line.isEmpty())
            continue;
        if (line.startsWith(':')) {
            tokens.append(QStringLiteral("comment"));
        } else if (line.startsWith("data: ")) {
            // Skips the six characters of "data: ", leaving just the payload.
            const QByteArray data = line.mid(6);
            const QJsonDocument document = QJsonDocument::fromJson(data);
            // Tested before the JSON checks, because [DONE] is not valid JSON and would otherwise
            // be counted as a broken line, X.
            if (data == "[DONE]")
                tokens.append(QStringLiteral("DONE"));
            else if (!document.isObject())
                tokens.append(QStringLiteral("X"));
            else if (document.object().value(QStringLiteral("message")).isObject())
                tokens.append(QStringLiteral("M"));
            else
                tokens.append(QStringLiteral("E"));
        } else {
            // Any other field is shown by its name alone, so a line such as "id: 4" becomes "id"
            // and the tables need not know the values.
            tokens.append(QString::fromUtf8(line.left(line.indexOf(':'))));
        }
    }
    return tokens.join(u' ');
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row and reads its row
// with QFETCH.
class EmulatorPartsTest : public QObject {
    Q_OBJECT
private slots:
    void replyHasEveryMarkdownConstruct_data() {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("question") << QStringLiteral("How do lighthouses work at night?");
        QTest::newRow("one word") << QStringLiteral("hi");
        QTest::newRow("empty") << QString();
        QTest::newRow("cyrillic") << QStringLiteral("Как работают маяки ночью?");
    }
    // The prompt must not decide which constructs appear, so even an empty or non-Latin prompt has
    // to pass every check below.
    void replyHasEveryMarkdownConstruct() {
        QFETCH(QString, prompt);
        const QString reply = Assistant::reply(prompt);
        QVERIFY(reply.contains(QStringLiteral("**")));
        QVERIFY(reply.contains(QRegularExpression(QStringLiteral("\\[[^\\]]+\\]\\(https://example\\.com/"))));
        // The leading newline in this and the next patterns makes sure that the marker starts a
        // line, where Markdown gives it a meaning.
        QVERIFY(reply.contains(QStringLiteral("\n- ")));
        QVERIFY(reply.contains(QStringLiteral("\n1. ")));
        QVERIFY(reply.contains(QStringLiteral("\n> ")));
        QVERIFY(reply.contains(QStringLiteral("\n|:--|")));
        // MultilineOption makes ^ and $ match at each line, so a fence has to fill its line. The
        // group captures the language, which is empty on a closing fence.
        const auto fences =
            QRegularExpression(QStringLiteral("^```(\\w*)$"), QRegularExpression::MultilineOption)
                .globalMatch(reply);
        QStringList languages;
        int count = 0;
        // next() moves the iterator, so the loop works on a copy of the const one. The count rises
        // for every fence, with or without a language.
        for (auto it = fences; it.hasNext(); ++count) {
            const QString language = it.next().captured(1);
            if (!language.isEmpty())
                languages.append(language);
        }
        QCOMPARE(count, 4); // two blocks, each opened and closed
        QCOMPARE(languages.size(), 2);
        // The size check above leaves the test when it fails, so both indexes exist here.
        QVERIFY(languages[0] != languages[1]);
    }

    // The same prompt and variant must give equal text on repeated calls, while a change of either
    // one must change the reply. Suggestions are held to the same repeatability, and a larger
    // request must still be filled in full.
    void replyIsDeterministicPerPromptAndVariant() {
        const QString prompt = QStringLiteral("Explain tides");
        QCOMPARE(Assistant::reply(prompt), Assistant::reply(prompt));
        QVERIFY(Assistant::reply(prompt, 0) != Assistant::reply(prompt, 1));
        QVERIFY(Assistant::reply(prompt) != Assistant::reply(QStringLiteral("Explain volcanoes")));
        QCOMPARE(Assistant::suggestions(prompt, 3), Assistant::suggestions(prompt, 3));
        QCOMPARE(Assistant::suggestions(prompt, 7).size(), 7);
    }

    // The first row has six words, so "night?" is dropped and the first letter is raised. Prompts
    // with nothing left after trimming fall back to a fixed title.
    void title_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::newRow("first five words") << QStringLiteral("how do lighthouses work at night?")
                                          << QStringLiteral("How do lighthouses work at");
        QTest::newRow("punctuation trimmed") << QStringLiteral("  tides?!  ") << QStringLiteral("Tides");
        QTest::newRow("nothing usable") << QStringLiteral("???") << QStringLiteral("New chat");
        QTest::newRow("empty") << QString() << QStringLiteral("New chat");
    }
    void title() {
        QFETCH(QString, prompt);
        QFETCH(QString, title);
        QCOMPARE(Assistant::title(prompt), title);
    }

    // Every row streams the same two snapshots, so the expected text shows only what the knob adds
    // or removes.
    void streamLayout_data() {
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QJsonObject() << QStringLiteral("M M DONE");
        QTest::newRow("no done") << QJsonObject{{"done", false}} << QStringLiteral("M M");
        QTest::newRow("pings") << QJsonObject{{"pingEvery", 1}} << QStringLiteral("event M event M DONE");
        // With an interval of 2 the ping comes before the first message and not before the second,
        // so counting starts with a ping.
        QTest::newRow("every second ping")
            << QJsonObject{{"pingEvery", 2}} << QStringLiteral("event M M DONE");
        // One comment opens the stream and one more precedes each message, which makes three for
        // two messages.
        QTest::newRow("comments") << QJsonObject{{"comments", true}}
                                  << QStringLiteral("comment comment M comment M DONE");
        // The retry field is sent once at the start, while an id goes before each message.
        QTest::newRow("id and retry")
            << QJsonObject{{"idAndRetry", true}} << QStringLiteral("retry id M id M DONE");
        // The broken line comes after one message and does not end the stream: the second message
        // still follows.
        QTest::newRow("broken line") << QJsonObject{{"invalidJsonAfter", 1}} << QStringLiteral("M X M DONE");
        // The error takes the place of the remaining messages, so the second M is missing, but the
        // closing DONE is still sent.
        QTest::newRow("error event") << QJsonObject{{"errorAfter", 1}} << QStringLiteral("M E DONE");
    }
    void streamLayout() {
        QFETCH(QJsonObject, scenario);
        QFETCH(QString, expected);
        Knobs knobs;
        // apply() reports success as an empty string and fills knobs, so a mistyped row fails here
        // before any stream is built.
        QCOMPARE(Scenario::apply({{"stream", scenario}}, knobs), QString());
        const ResponsePlan plan =
            EventStreamBuilder::build("c1", snapshotsOf({message("Hel"), message("Hello")}), knobs.stream);
        const QString layout = signature(plan.body());
        // The ping's data line is the one after "event"; it decodes as an error so a client that keeps
        // it would show an error.
        QCOMPARE(QString(layout).replace(QStringLiteral("event E"), QStringLiteral("event")), expected);
        // No row sets crlf, so the default line ending has to be a bare \n.
        QVERIFY(!plan.body().contains('\r'));
    }

    // Builds the same stream twice, first whole and then in small pieces, to show that splitting
    // changes only the delivery and not the bytes.
    void streamLineEndsAndSplits() {
        StreamKnobs knobs;
        knobs.crlf = true;
        knobs.pingEvery = 1;
        const QByteArray whole =
            EventStreamBuilder::build("c1", snapshotsOf({message("a"), message("ab")}), knobs).body();
        // Equal counts mean that no \n stands without a \r before it.
        QCOMPARE(whole.count('\n'), whole.count("\r\n"));
        knobs.splitBytes = 5;
        // A snapshot source is used up as it is read, so the second build gets a fresh one.
        const ResponsePlan split =
            EventStreamBuilder::build("c1", snapshotsOf({message("a"), message("ab")}), knobs);
        QCOMPARE(split.body(), whole);
        BodySource pieces = split.bodySource();
        // The source hands out pieces until it returns nullopt. The limit of 5 is an upper bound,
        // so a shorter piece is fine.
        while (const std::optional<BodyPiece> piece = pieces())
            QVERIFY(piece->bytes.size() <= 5);
    }

    // Each emoji takes two UTF-16 units, so the text is six units long and a step of 1 would cut
    // at unit 2, in the middle of the first emoji.
    void prefixesNeverSplitASurrogatePair() {
        const QString text = QStringLiteral("a\U0001F600b\U0001F600");
        const QStringList prefixes = EventStreamBuilder::prefixes(text, 0, 1);
        QCOMPARE(prefixes.last(), text);
        for (const QString &prefix : prefixes)
            QVERIFY(!prefix.back().isHighSurrogate());
        // A continued reply starts after its earlier text.
        QCOMPARE(EventStreamBuilder::prefixes(QStringLiteral("abcdef"), 4, 1),
                 QStringList({QStringLiteral("abcde"), QStringLiteral("abcdef")}));
    }

    void jwtRefusesAnyChange() {
        const QJsonObject claims{{"sub", "user"}, {"exp", 123}};
        const QByteArray token = Jwt::sign(claims, "key");
        // value_or turns a refusal into an empty object, so a failure shows up as a plain
        // mismatch.
        QCOMPARE(Jwt::verify(token, "key").value_or(QJsonObject()), claims);
        // decode() takes no key, so it can only read the claims and proves nothing about the
        // signature.
        QCOMPARE(Jwt::decode(token), claims);
        QVERIFY(!Jwt::verify(token, "other key"));
        QList<QByteArray> parts = token.split('.');
        // Swaps the payload but keeps the original header and signature. The new part uses the
        // unpadded URL-safe Base64 of JWTs, so it differs from a genuine payload in its claims and
        // not in its form.
        parts[1] = QJsonDocument(QJsonObject{{"sub", "admin"}, {"exp", 123}})
                       .toJson(QJsonDocument::Compact)
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        QVERIFY(!Jwt::verify(parts.join('.'), "key"));
        QVERIFY(!Jwt::verify("only.two", "key"));
        const QByteArray unsigned_ = QByteArray(R"({"alg":"none"})").toBase64(QByteArray::Base64UrlEncoding) +
                                     '.' + token.split('.')[1] + '.';
        QVERIFY(!Jwt::verify(unsigned_, "key"));
    }

    void multipart_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names"); // empty: refused
        // The length is given because the literal starts with a zero byte, which would otherwise
        // end it at once. The content also holds line breaks, a line that looks like a delimiter
        // and a byte that is not valid UTF-8.
        const QByteArray audio("\x00\x01\r\n--not-the-boundary\r\n\xff", 25);
        // The final \r\n belongs to the delimiter that follows, not to the audio, which is why the
        // parsed data is expected without it.
        const QByteArray file =
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n"
            "Content-Type: audio/m4a\r\n\r\n" +
            audio + "\r\n";
        QTest::newRow("language and file")
            << "--B\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\nde\r\n" + file + "--B--\r\n"
            << QStringList{"language", "file"};
        QTest::newRow("file only") << file + "--B--\r\n" << QStringList{"file"};
        QTest::newRow("bare LF line ends") << QByteArray(file).replace("\r\n", "\n") + "--B--\n"
                                           << QStringList();
        QTest::newRow("no closing boundary") << file << QStringList();
        // The body is consistent in itself but uses C, while the test always parses with B.
        QTest::newRow("other boundary") << QByteArray(file).replace("--B", "--C") + "--C--\r\n"
                                        << QStringList();
        QTest::newRow("field without name")
            << QByteArray("--B\r\nContent-Disposition: form-data\r\n\r\nx\r\n--B--\r\n") << QStringList();
    }
    void multipart() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        const auto parts = Multipart::parse(body, "B");
        // An empty list of names stands for a refusal, so parse() must return a value exactly when
        // names are expected.
        QCOMPARE(bool(parts), !names.isEmpty());
        if (!parts)
            return;
        QStringList found;
        for (const Multipart::Part &part : *parts)
            found.append(QString::fromLatin1(part.name));
        QCOMPARE(found, names);
        // The file is the last part in every accepted row, with or without a language field before
        // it.
        const Multipart::Part &file = parts->last();
        QCOMPARE(file.filename, QByteArray("audio.m4a"));
        QCOMPARE(file.contentType, QByteArray("audio/m4a"));
        QCOMPARE(file.data, QByteArray("\x00\x01\r\n--not-the-boundary\r\n\xff", 25));
    }

    // Quotes around the value are removed and a space inside them is kept. A type that is not
    // multipart, or has no boundary parameter, gives an empty result.
    void multipartBoundary_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("boundary");
        QTest::newRow("plain") << QByteArray("multipart/form-data; boundary=ABC-1") << QByteArray("ABC-1");
        QTest::newRow("quoted") << QByteArray("multipart/form-data; boundary=\"a b\"") << QByteArray("a b");
        QTest::newRow("more parameters")
            << QByteArray("multipart/form-data; boundary=X; charset=utf-8") << QByteArray("X");
        QTest::newRow("json") << QByteArray("application/json") << QByteArray();
        QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray();
    }
    void multipartBoundary() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, boundary);
        QCOMPARE(Multipart::boundary(contentType), boundary);
    }

    void scenarioSetsKnobs() {
        Knobs knobs;
        const QJsonObject scenario = QJsonDocument::fromJson(R"({
            "faults": {"me": {"status": 503, "body": {"detail": "down"}, "times": 2},
                       "*": {"geoBlocked": true, "dropAfterEvents": 3, "redirect": 307, "endlessBody": true}},
            "stream": {"paceMs": 5, "crlf": true, "errorAfter": 2},
            "identity": {"tokenLifetime": 30, "rotateRefreshTokens": false, "includeUserIdClaim": false},
            "profile": {"email": "x@example.com"},
            "serverStatus": {"status": "full_outage", "message": "Back soon"},
            "features": ["tools3"],
            "replies": ["one", "two"]
        })")
                                         .object();
        QCOMPARE(Scenario::apply(scenario, knobs), QString());
        QCOMPARE(knobs.faults.value("me").status, std::optional<int>(503));
        // The body is kept as compact JSON bytes, so the space after the colon in the scenario is
        // gone.
        QCOMPARE(knobs.faults.value("me").body, std::optional<QByteArray>(R"({"detail":"down"})"));
        QCOMPARE(knobs.faults.value("me").times, 2);
        QVERIFY(knobs.faults.value("*").geoBlocked);
        QCOMPARE(knobs.faults.value("*").dropAfterEvents, std::optional<int>(3));
        QCOMPARE(knobs.faults.value("*").redirect, std::optional<int>(307));
        QVERIFY(knobs.faults.value("*").endlessBody);
        // A fault keeps only what its own entry sets: the 503 given for "me" does not show up
        // under "*".
        QVERIFY(!knobs.faults.value("*").status);
        QCOMPARE(knobs.stream.paceMs, 5);
        QVERIFY(knobs.stream.crlf);
        QCOMPARE(knobs.stream.errorAfter, std::optional<int>(2));
        QCOMPARE(knobs.identity.tokenLifetime, 30);
        QVERIFY(!knobs.identity.rotateRefreshTokens);
        QVERIFY(!knobs.identity.includeUserIdClaim);
        QCOMPARE(knobs.profile.email, QStringLiteral("x@example.com"));
        // The scenario gives only an email, so the name must keep its default.
        QCOMPARE(knobs.profile.name, Profile().name);
        QCOMPARE(knobs.serverStatus.value("message").toString(), QStringLiteral("Back soon"));
        QCOMPARE(knobs.features, QStringList{"tools3"});
        QCOMPARE(knobs.replies, QStringList({"one", "two"}));
    }

    // Each message names the offending key by its dotted path, such as faults.me.code, so nested
    // mistakes can be found.
    void scenarioErrors_data() {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown top key")
            << QByteArray(R"({"fault": {}})") << QStringLiteral("unknown key fault");
        QTest::newRow("unknown nested key")
            << QByteArray(R"({"stream": {"pace": 5}})") << QStringLiteral("unknown key stream.pace");
        QTest::newRow("wrong type") << QByteArray(R"({"identity": {"tokenLifetime": "1h"}})")
                                    << QStringLiteral("identity.tokenLifetime must be a whole number");
        QTest::newRow("fraction") << QByteArray(R"({"stream": {"paceMs": 1.5}})")
                                  << QStringLiteral("stream.paceMs must be a whole number");
        QTest::newRow("fault not an object")
            << QByteArray(R"({"faults": {"me": 500}})") << QStringLiteral("faults.me must be an object");
        QTest::newRow("fault key") << QByteArray(R"({"faults": {"me": {"code": 500}}})")
                                   << QStringLiteral("unknown key faults.me.code");
        QTest::newRow("texts") << QByteArray(R"({"features": ["a", 1]})")
                               << QStringLiteral("features must be a list of texts");
    }
    void scenarioErrors() {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, error);
        Knobs knobs;
        // A value that no row contains, so any write to the knob by a refused scenario would be
        // seen.
        knobs.stream.paceMs = 7;
        QCOMPARE(Scenario::apply(QJsonDocument::fromJson(scenario).object(), knobs), error);
        QCOMPARE(knobs.stream.paceMs, 7); // nothing of a refused scenario is applied
        QVERIFY(knobs.faults.isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the generated moc code has to be included after
// it in this same file.
VANTREL_TEST_CLASS(EmulatorPartsTest)
#include "EmulatorPartsTest.moc"
