// The backend's JSON endpoints over real sockets: who may call them, paging and hiding conversations,
// titles, feedback, moderation, suggestions, models, plug-ins, the account, the current user and its
// cookies, transcription, the status documents and the telemetry intake.
#include "Support/TestMain.h"
#include "TestClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookieJar>

using namespace Emulator;

namespace {

// Keeps the order of the items, so comparisons check the order as well as the members. An item
// without an id adds an empty string instead of being skipped.
QStringList ids(const QJsonArray &items) {
    QStringList ids;
    for (const QJsonValue &item : items)
        ids.append(item.toObject().value("id").toString());
    return ids;
}

// A transcription form as the app writes it.
QByteArray form(const QByteArray &boundary, const QByteArray &audio, const QByteArray &language) {
    QByteArray body;
    // A null language leaves the part out, which is what {} gives in the test rows; an empty one
    // that is not null would still write the part.
    if (!language.isNull())
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\n" + language +
                "\r\n";
    // The audio is inserted byte for byte. The CRLF after it belongs to the closing delimiter and
    // is not part of the recording.
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n"
            "Content-Type: audio/m4a\r\n\r\n" +
            audio + "\r\n--" + boundary + "--\r\n";
    return body;
}

} // namespace

// Every test talks to its own server through a client that is already signed in. A function ending
// in _data supplies the rows for the test of the same name, and each row is a separate run with
// fresh state.
class EmulatorBackendTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Server> server;
    // Built from *server, so it must not outlive it.
    std::unique_ptr<TestClient> client;

    // Returns the body without looking at the status, so a refused query shows up as missing
    // fields in the caller's comparisons.
    QJsonObject page(const QString &query) {
        return client->get(client->api("/conversations?" + query)).json();
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so conversations,
    // knobs and clock changes don't carry over.
    void init() {
        server = std::make_unique<Server>();
        client = std::make_unique<TestClient>(*server);
        client->signIn();
    }
    // Resets in the reverse order of init(), so that the client is gone before the server it was
    // built on.
    void cleanup() {
        client.reset();
        server.reset();
    }

    void refusesWithoutAValidToken_data() {
        QTest::addColumn<QString>("token"); // "" none, "id" the id token, "other" another run's token
        QTest::addColumn<qint64>("later");
        QTest::addColumn<QString>("detail");
        QTest::newRow("none") << QString() << qint64(0) << "Missing bearer token";
        QTest::newRow("garbage") << QStringLiteral("not-a-jwt") << qint64(0) << "Invalid token";
        QTest::newRow("another run's key") << QStringLiteral("other") << qint64(0) << "Invalid token";
        QTest::newRow("id token") << QStringLiteral("id") << qint64(0) << "Invalid token audience";
        // Moves the clock 3601 seconds, one past an hour; the other rows leave it where it is, so
        // their refusals don't come from age.
        QTest::newRow("expired") << QStringLiteral("access") << qint64(3601) << "Token expired";
    }
    void refusesWithoutAValidToken() {
        QFETCH(QString, token);
        QFETCH(qint64, later);
        QFETCH(QString, detail);
        // Issued before the clock moves, so that the access token has aged by the time it is sent.
        const Credentials credentials = server->signIn();
        // A second server supplies a token that is well formed but was not issued by the one under
        // test.
        Server other;
        // Three names stand for tokens that exist only at run time. Other text is sent as it is,
        // which covers both the empty cell and "not-a-jwt".
        client->accessToken = token == u"id"       ? credentials.idToken
                              : token == u"access" ? credentials.accessToken
                              : token == u"other"  ? other.signIn().accessToken
                                                   : token;
        server->advanceClock(later);
        // ServerCore::refuse() makes this check before a route's handler runs, so unrelated
        // endpoints must give the same status, detail and WWW-Authenticate header.
        for (const QString &path :
             {QStringLiteral("/me"), QStringLiteral("/models"), QStringLiteral("/conversations")}) {
            const Response response = client->get(client->api(path));
            QCOMPARE(response.status, 401);
            QCOMPARE(response.json().value("detail").toString(), detail);
            QCOMPARE(response.header("WWW-Authenticate"), QByteArray("Bearer"));
        }
    }

    void checksClientHeaders_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        // A null value makes setRawHeader() remove the header, so the first two rows send a
        // request that lacks it. The third keeps both client headers and fails on the content
        // type, hence 415 and not 400.
        QTest::newRow("no client type") << QByteArray("TVK-Client-Type") << QByteArray() << 400;
        QTest::newRow("no device id") << QByteArray("TVK-Device-Id") << QByteArray() << 400;
        QTest::newRow("form instead of JSON")
            << QByteArray("Content-Type") << QByteArray("text/plain") << 415;
    }
    void checksClientHeaders() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        // Starts from the client's normal request and spoils one header, so the status can be put
        // down to that header.
        QNetworkRequest request = client->request(client->api("/moderations"));
        request.setRawHeader(header, value);
        const QByteArray body =
            R"({"conversation_id":"c","message_id":"m","input":"hi","model":"text-moderation"})";
        QCOMPARE(client->send(request, "POST", body).status, status);
        // With the knob off, refuse() returns right after the token check. The same request, still
        // spoiled, now reaches the handler and gets 200, which also shows that the body was
        // acceptable all along.
        server->updateKnobs([](Knobs &knobs) { knobs.strictClientHeaders = false; });
        QCOMPARE(client->send(request, "POST", body).status, 200);
    }

    void pagesInOrder() {
        QStringList seeded;
        for (int i = 0; i < 25; ++i) {
            seeded.append(server->seedConversation(QStringLiteral("Chat %1").arg(i),
                                                   {QStringLiteral("prompt %1").arg(i)}));
            // Puts a second between the chats so that each has its own time; with equal times the
            // order expected below would not be settled.
            server->advanceClock(1);
        }
        // The 25 chats split into a full page of 20 and a rest of 5, while total stays 25 whatever
        // the page holds.
        const QJsonObject first = page("offset=0&limit=20&order=updated&expand=true");
        const QJsonObject second = page("offset=20&limit=20&order=updated&expand=true");
        QCOMPARE(first.value("total").toInt(), 25);
        QCOMPARE(first.value("items").toArray().size(), 20);
        QCOMPARE(second.value("items").toArray().size(), 5);
        QStringList newestFirst = seeded;
        std::reverse(newestFirst.begin(), newestFirst.end());
        // Joining the pages tests the seam as well: Chat 24 comes first and Chat 0 last, and a
        // chat repeated or lost around offset 20 would break the equality.
        QCOMPARE(ids(first.value("items").toArray()) + ids(second.value("items").toArray()), newestFirst);
        const QJsonObject item = first.value("items").toArray().first().toObject();
        QVERIFY(QDateTime::fromString(item.value("create_time").toString(), Qt::ISODateWithMs).isValid());
        // An expanded item carries its message tree, and current_node must be a key in it. Without
        // expand=true the mapping is left out, as the next check shows.
        QVERIFY(item.value("mapping").toObject().contains(item.value("current_node").toString()));
        QVERIFY(!page("offset=0&limit=5").value("items").toArray().first().toObject().contains("mapping"));
    }

    // A new reply moves a conversation up the "updated" order only.
    void streamedChangeReordersOnlyByUpdate() {
        // Older is seeded at time t, Newer at t+5, and the reply arrives at t+10.
        const QString older = server->seedConversation("Older", {"one"});
        server->advanceClock(5);
        const QString newer = server->seedConversation("Newer", {"two"});
        server->advanceClock(5);
        // The new message names the conversation's current node as its parent, so that it
        // continues the chat from its end.
        const QString leaf =
            client->get(client->api("/conversation/" + older)).json().value("current_node").toString();
        const QJsonObject next{
            {"action", "next"},
            {"conversation_id", older},
            {"parent_message_id", leaf},
            {"model", "qrm-4"},
            {"history_and_training_disabled", false},
            {"messages", QJsonArray{QJsonObject{{"id", "u-3"},
                                                {"author", QJsonObject{{"role", "user"}}},
                                                {"content", QJsonObject{{"content_type", "text"},
                                                                        {"parts", QJsonArray{"three"}}}}}}}};
        QCOMPARE(client->send("POST", client->api("/conversation"), next).status, 200);
        // The reply at t+10 puts Older ahead of Newer, last changed at t+5. By creation Newer
        // still leads, t+5 against t.
        QCOMPARE(ids(page("order=updated").value("items").toArray()), QStringList({older, newer}));
        QCOMPARE(ids(page("order=created").value("items").toArray()), QStringList({newer, older}));
    }

    // Each row spoils one parameter and keeps the others valid, so the 422 can be put down to that
    // parameter.
    void refusesBadPages_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("letters") << QStringLiteral("offset=0&limit=ten");
        QTest::newRow("negative") << QStringLiteral("offset=-1&limit=20");
        QTest::newRow("too many") << QStringLiteral("offset=0&limit=101");
        QTest::newRow("order") << QStringLiteral("offset=0&limit=20&order=oldest");
    }
    void refusesBadPages() {
        QFETCH(QString, query);
        QCOMPARE(client->get(client->api("/conversations?" + query)).status, 422);
    }

    void hiddenConversationsDisappear() {
        const QString kept = server->seedConversation("Kept", {"a"});
        const QString hidden = server->seedConversation("Hidden", {"b"});
        const Response hide =
            client->send("PATCH", client->api("/conversation/" + hidden), {{"is_visible", false}});
        QCOMPARE(hide.json(), (QJsonObject{{"success", true}}));
        // A hidden conversation leaves the items and the total alike: 1, not 2. Fetching it by id
        // gives 404, as if it did not exist.
        QCOMPARE(ids(page("offset=0&limit=20").value("items").toArray()), QStringList{kept});
        QCOMPARE(page("offset=0&limit=20").value("total").toInt(), 1);
        QCOMPARE(client->get(client->api("/conversation/" + hidden)).status, 404);

        // Hiding does not delete. PATCH still finds the conversation that GET has just answered
        // with 404, and showing it again brings the total back to 2.
        QCOMPARE(client->send("PATCH", client->api("/conversation/" + hidden), {{"is_visible", true}}).status,
                 200);
        QCOMPARE(page("offset=0&limit=20").value("total").toInt(), 2);
        // The plural path names no conversation and hides them all at once, taking the total from
        // 2 to 0.
        QCOMPARE(client->send("PATCH", client->api("/conversations"), {{"is_visible", false}})
                     .json()
                     .value("success"),
                 true);
        QCOMPARE(page("offset=0&limit=20").value("total").toInt(), 0);
        QCOMPARE(client->send("PATCH", client->api("/conversation/nope"), {{"is_visible", false}}).status,
                 404);
        // The id is known and can still be patched while hidden, so the 422 is for the body, which
        // has "visible" where "is_visible" is expected.
        QCOMPARE(client->send("PATCH", client->api("/conversation/" + kept), {{"visible", false}}).status,
                 422);
    }

    void titles() {
        const QString id =
            server->seedConversation("New chat", {"why is the sky blue at noon today", "and at dusk?"});
        const QJsonObject body = client->get(client->api("/conversation/" + id)).json();
        const QString leaf = body.value("current_node").toString();
        const Response generated =
            client->send("POST", client->api("/conversation/gen_title/" + id), {{"message_id", leaf}});
        // Five of the eight words of the first prompt, with the first letter raised. The second
        // prompt plays no part, although the message id sent is the conversation's current node.
        QCOMPARE(generated.json().value("title").toString(), QStringLiteral("Why is the sky blue"));
        // The conversation exists here; the unknown message id alone is enough for a 404.
        QCOMPARE(client->send("POST", client->api("/conversation/gen_title/" + id), {{"message_id", "nope"}})
                     .status,
                 404);
        // An empty title is a value to store and not a missing field, so it succeeds and replaces
        // "New chat". QString() compares equal to the empty string read back.
        QCOMPARE(client->send("PATCH", client->api("/conversation/" + id), {{"title", ""}})
                     .json()
                     .value("success"),
                 true);
        QCOMPARE(client->get(client->api("/conversation/" + id)).json().value("title").toString(), QString());
    }

    void feedbackModerationAndSuggestions() {
        const QString id = server->seedConversation("Chat", {"tell me about volcanoes"});
        const QString leaf =
            client->get(client->api("/conversation/" + id)).json().value("current_node").toString();
        const QJsonObject feedback = client
                                         ->send("POST", client->api("/conversation/message_feedback"),
                                                {{"conversation_id", id},
                                                 {"message_id", leaf},
                                                 {"rating", "thumbsDown"},
                                                 {"tags", QJsonArray{"false", "notHelpful"}},
                                                 {"text", ""}})
                                         .json();
        QCOMPARE(feedback.value("rating").toString(), "thumbsDown");
        QCOMPARE(feedback.value("conversation_id").toString(), id);
        // The client sends no user id; the server fills it in from the knobs' profile.
        QCOMPARE(feedback.value("user_id").toString(), server->knobs().profile.userId);
        QVERIFY(feedback.value("content").isString() && feedback.value("id").isString());
        // Differs from the accepted body above in the rating's capital T and in leaving out tags
        // and text, and is refused with 422.
        QCOMPARE(client
                     ->send("POST", client->api("/conversation/message_feedback"),
                            {{"conversation_id", id}, {"message_id", leaf}, {"rating", "ThumbsUp"}})
                     .status,
                 422);

        const QJsonObject clean =
            client
                ->send("POST", client->api("/moderations"),
                       {{"conversation_id", id}, {"message_id", leaf}, {"input", "hello"}, {"model", "m"}})
                .json();
        QCOMPARE(clean.value("flagged"), false);
        QVERIFY(clean.value("moderation_id").toString().startsWith("modr-"));
        // The text "[block]" in the input is what brings the flagged and blocked verdict, so a
        // test can ask for one without touching the knobs.
        const QJsonObject blocked =
            client
                ->send(
                    "POST", client->api("/moderations"),
                    {{"conversation_id", id}, {"message_id", leaf}, {"input", "x [block]"}, {"model", "m"}})
                .json();
        QCOMPARE(blocked.value("flagged"), true);
        QCOMPARE(blocked.value("blocked"), true);
        // Only the second verdict is stored with the conversation. The check of "hello" named the
        // same message and left no entry, so the array holds one element and not two.
        QCOMPARE(client->get(client->api("/conversation/" + id)).json().value("moderation_results").toArray(),
                 (QJsonArray{QJsonObject{{"message_id", leaf}, {"flagged", true}, {"blocked", true}}}));

        const QJsonArray suggestions =
            client
                ->send("POST", client->api("/conversation/" + id + "/experimental/generate_suggestions"),
                       {{"message_id", leaf}, {"model", "qrm-3.5"}, {"num_suggestions", 2}})
                .json()
                .value("suggestions")
                .toArray();
        QCOMPARE(suggestions.size(), 2);
        // The number must be a JSON number: 2 gives two suggestions, while the string "2" is
        // refused instead of converted.
        QCOMPARE(client
                     ->send("POST", client->api("/conversation/" + id + "/experimental/generate_suggestions"),
                            {{"message_id", leaf}, {"model", "qrm-3.5"}, {"num_suggestions", "2"}})
                     .status,
                 422);
    }

    void modelsAndAccount() {
        const QJsonObject models =
            client->get(client->api("/models?history_and_training_disabled=true")).json();
        QVERIFY(models.value("models").toArray().size() >= 2);
        QCOMPARE(models.value("categories").toArray().first().toObject().value("category").toString(),
                 "qrm_3.5");
        // requests() looks records up by route name, which handle() sets just before it records
        // the request. The query is kept as it was sent, without the question mark.
        QCOMPARE(server->requests("models").last().query,
                 QStringLiteral("history_and_training_disabled=true"));

        // Knobs are read when a request is answered, so a change made while the server runs shows
        // in the next response, in the same order.
        server->updateKnobs([](Knobs &knobs) { knobs.features = {"tools3", "velisk_killswitch"}; });
        const QJsonObject account = client->get(client->api("/accounts/check/v4-2023-04-27")).json();
        const QJsonObject entry = account.value("accounts").toObject().value("default").toObject();
        QCOMPARE(entry.value("features").toArray(), (QJsonArray{"tools3", "velisk_killswitch"}));
        QVERIFY(entry.value("account").toObject().value("account_id").isString());

        QCOMPARE(client->send("POST", client->api("/accounts/data_export"), {}).status, 200);
        // An empty body gets past the header checks but is no JSON object, hence 422. The call
        // before it sends {}, which is one.
        QCOMPARE(client->send(client->request(client->api("/accounts/data_export")), "POST", "").status, 422);
        server->seedConversation("Gone", {"x"});
        // Must stay the last step: from here on the client's token is refused. The 401 carries its
        // own detail, which tells this case from an invalid or expired token.
        QCOMPARE(client->send("POST", client->api("/accounts/deactivate"), {}).json().value("success"), true);
        const Response after = client->get(client->api("/me"));
        QCOMPARE(after.status, 401);
        QCOMPARE(after.json().value("detail").toString(), "This account has been deactivated");
    }

    void pluginsPageAndInstall() {
        const QJsonObject store =
            client->get(client->api("/aip/p?offset=0&limit=2&statuses=approved")).json();
        // count covers every match and not the page: 5 plug-ins, of which limit=2 returns the
        // first two.
        QCOMPARE(store.value("count").toInt(), 5);
        const QJsonArray firstPage = store.value("items").toArray();
        QCOMPARE(firstPage.size(), 2);
        const QString id = firstPage.first().toObject().value("id").toString();
        // Nothing is installed in a fresh run. This gives the starting point for the install and
        // uninstall below, which take the count from 0 to 1 and back.
        QCOMPARE(client->get(client->api("/aip/p?offset=0&limit=20&is_installed=true"))
                     .json()
                     .value("count")
                     .toInt(),
                 0);

        const QJsonObject installed =
            client->send("PATCH", client->api("/aip/p/" + id + "/user-settings"), {{"is_installed", true}})
                .json();
        QCOMPARE(installed.value("id").toString(), id);
        QCOMPARE(installed.value("user_settings").toObject().value("is_installed"), true);
        const QJsonObject mine =
            client->get(client->api("/aip/p?offset=0&limit=20&is_installed=true")).json();
        QCOMPARE(ids(mine.value("items").toArray()), QStringList{id});
        client->send("PATCH", client->api("/aip/p/" + id + "/user-settings"), {{"is_installed", false}});
        QCOMPARE(client->get(client->api("/aip/p?offset=0&limit=20&is_installed=true"))
                     .json()
                     .value("count")
                     .toInt(),
                 0);

        // Unlike the queries above, this one has neither statuses nor is_installed, and is refused
        // with 422 instead of listing everything.
        QCOMPARE(client->get(client->api("/aip/p?offset=0&limit=20")).status, 422);
        QCOMPARE(
            client->send("PATCH", client->api("/aip/p/plugin-nope/user-settings"), {{"is_installed", true}})
                .status,
            404);
    }

    void currentUserSetsCookies() {
        QNetworkCookieJar *jar = client->manager.cookieJar();
        const Response me = client->get(client->api("/me?include_groups=true"));
        QCOMPARE(me.json().value("email").toString(), server->knobs().profile.email);
        // Here the creation time is a number, while the conversation list writes its times as ISO
        // strings.
        QVERIFY(me.json().value("created").isDouble());
        QStringList names;
        // Asks the jar for another path than the one that set the cookies, so they must be valid
        // beyond /me to be found.
        for (const QNetworkCookie &cookie : jar->cookiesForUrl(client->api("/conversations")))
            names.append(QString::fromLatin1(cookie.name()));
        // Sorted so that the order of the jar doesn't matter. "__cf_bm" comes first because an
        // underscore sorts before the letter p.
        names.sort();
        QCOMPARE(names, QStringList({"__cf_bm", "_puid"}));
    }

    void transcription_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The length is given because the data starts with a NUL, where a plain C string would
        // end: 4 bytes, then 12 more. The literal is split since \x18 would otherwise take the
        // following f as a hex digit. It ends in CRLF and two dashes, the start of a delimiter, so
        // a parser that stops there and not at the full boundary would cut the recording short.
        const QByteArray audio("\x00\x00\x00\x18"
                               "ftypM4A \r\n--",
                               16);
        QTest::newRow("with language")
            << QByteArray("multipart/form-data; boundary=B-1") << form("B-1", audio, "de") << 200;
        QTest::newRow("without language")
            << QByteArray("multipart/form-data; boundary=B-1") << form("B-1", audio, {}) << 200;
        // The form is well made and the file part is present, but it holds no bytes, which counts
        // as a bad request.
        QTest::newRow("empty recording")
            << QByteArray("multipart/form-data; boundary=B-1") << form("B-1", "", "en") << 400;
        // Replaces every CRLF, so the delimiters and the part headers lose theirs; a parser that
        // accepts a bare LF would wrongly give 200.
        QTest::newRow("bare LF") << QByteArray("multipart/form-data; boundary=B-1")
                                 << form("B-1", audio, {}).replace("\r\n", "\n") << 400;
        // The header announces B-2 while the body is divided by B-1, so no part can be found.
        QTest::newRow("boundary differs")
            << QByteArray("multipart/form-data; boundary=B-2") << form("B-1", audio, {}) << 400;
        // The 415 comes from the route's own handler: refuse() exempts "transcribe" from its JSON
        // check, as a form is expected here.
        QTest::newRow("not a form") << QByteArray("application/json") << QByteArray("{}") << 415;
    }
    void transcription() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The reply text comes from this knob and not from the audio, so both successful rows
        // expect the same word.
        server->updateKnobs([](Knobs &knobs) { knobs.transcription = "Bonjour"; });
        QNetworkRequest request = client->request(client->api("/transcribe"));
        request.setRawHeader("Content-Type", contentType);
        const Response response = client->send(request, "POST", body);
        QCOMPARE(response.status, status);
        if (status == 200)
            QCOMPARE(response.json(), (QJsonObject{{"text", "Bonjour"}}));
        // Holds for the refused rows too, because handle() records a request before it is checked
        // or handled. Comparing the whole body shows that NUL bytes and line ends arrive
        // unchanged.
        QCOMPARE(server->requests("transcribe").last().body, body);
    }

    void statusDocuments_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        // Hides the member of the same name inside this function; here it is a path.
        const QString server = QStringLiteral("/public-api/mobile/server_status/v1");
        const QString support = QStringLiteral("/public-api/mobile/app_support_status/v1");
        QTest::newRow("normal") << server << QString() << QJsonObject() << 200 << "normal";
        QTest::newRow("supported") << support << QString() << QJsonObject() << 200 << "supported";
        QTest::newRow("outage knob") << server << QString()
                                     << QJsonObject{{"status", "full_outage"}, {"message", "Down"}} << 200
                                     << "full_outage";
        QTest::newRow("sunset knob") << support << QString()
                                     << QJsonObject{{"status", "hard_deprecation"},
                                                    {"deprecation_datetime", "2023-04-27T09:15:02Z"}}
                                     << 200 << "hard_deprecation";
        // The query parameter sets the status for this one request, with the knob left at its
        // default.
        QTest::newRow("override") << server << QStringLiteral("?override_status_for_testing=partial_outage")
                                  << QJsonObject() << 200 << "partial_outage";
        // The two documents have separate sets of states: "normal" is one of the server status but
        // not of the app support status, so it is refused.
        QTest::newRow("bad override") << support << QStringLiteral("?override_status_for_testing=normal")
                                      << QJsonObject() << 422 << QString();
    }
    void statusDocuments() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QJsonObject, document);
        QFETCH(int, status);
        QFETCH(QString, state);
        // An empty document means that the row tests the default, so the knobs are left alone.
        if (!document.isEmpty()) {
            server->updateKnobs([&](Knobs &knobs) {
                (path.contains(u"server") ? knobs.serverStatus : knobs.appSupportStatus) = document;
            });
        }
        client->accessToken.clear(); // public: no token needed
        const Response response = client->get(client->root(path + query));
        QCOMPARE(response.status, status);
        if (status != 200)
            return;
        QCOMPARE(response.json().value("status").toString(), state);
        // Fields other than status, such as message or deprecation_datetime, must come back
        // exactly as the knob holds them. Status is skipped, having been compared with the
        // expected state above.
        for (auto it = document.begin(); it != document.end(); ++it) {
            if (it.key() != u"status")
                QCOMPARE(response.json().value(it.key()), *it);
        }
    }

    void intakeKeepsRecords() {
        // Each kind has its own list: all four receive the same records, yet each must end up with
        // just its own three.
        for (const QString &kind : {QStringLiteral("logs"), QStringLiteral("rum"), QStringLiteral("crash"),
                                    QStringLiteral("analytics")}) {
            QCOMPARE(
                client->send(client->request(client->root("/intake/" + kind)), "POST", R"([{"n":1},{"n":2}])")
                    .status,
                202);
            // A second batch is added to the first and does not replace it, so the list reads 1,
            // 2, 3 in order of arrival.
            QCOMPARE(
                client->send(client->request(client->root("/intake/" + kind)), "POST", R"([{"n":3}])").status,
                202);
            QCOMPARE(server->telemetry(kind),
                     (QJsonArray{QJsonObject{{"n", 1}}, QJsonObject{{"n", 2}}, QJsonObject{{"n", 3}}}));
            // A single object is refused even though it is valid JSON; records must come in an
            // array.
            QCOMPARE(
                client->send(client->request(client->root("/intake/" + kind)), "POST", R"({"n":4})").status,
                400);
        }
        // Still 3 and not 4: the refused object left no record behind, and the batches of the
        // later kinds added none here.
        QCOMPARE(server->telemetry("logs").size(), 3);
    }
};

VANTREL_TEST_CLASS(EmulatorBackendTest)
#include "EmulatorBackendTest.moc"
