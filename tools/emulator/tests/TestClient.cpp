/*
 * Sends requests to the emulator and turns each reply into a plain Response value. Requests go
 * through collect(), which blocks in a local event loop, so a test can read as straight-line code.
 * The access token is the shared state: once it is set, request() adds it to whatever it builds. A
 * separate parser splits an event-stream body into its data lines.
 */
#include "TestClient.h"

#include "Support/Await.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

QByteArray Response::header(const QByteArray &name) const {
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QList<QByteArray> Response::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        // Header names are case-insensitive in HTTP, so "content-type" also finds "Content-Type".
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

// A body that is not a JSON object gives an empty object, so a lookup in it yields defaults, not a
// failure.
QJsonObject Response::json() const {
    return QJsonDocument::fromJson(body).object();
}

TestClient::TestClient(Emulator::Server &server)
    : m_server(&server)
    , m_deployment(server.deployment()) {}

// Leaves m_server null, so signIn() must not be called on such a client; login() needs only the
// deployment.
TestClient::TestClient(Emulator::Deployment deployment)
    : m_deployment(std::move(deployment)) {}

void TestClient::signIn() {
    accessToken = m_server->signIn().accessToken;
}

// Returns the credentials without storing them: the caller sets accessToken if later requests are
// to use it.
Emulator::Credentials TestClient::login(const QString &scope) {
    // 48 characters long; PKCE asks for 43 to 128.
    const QByteArray verifier = "verifier-0123456789-0123456789-0123456789-abcdef";
    // PKCE's S256 challenge is base64url without padding.
    const auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QString redirect = QStringLiteral("http://127.0.0.1:1/callback");
    QUrl authorize = root(QStringLiteral("/authorize"));
    authorize.setQuery(QUrlQuery{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), m_deployment.clientId},
        {QStringLiteral("redirect_uri"), redirect},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("code_challenge"),
         QString::fromLatin1(
             QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(base64url))},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    });
    QNetworkRequest request(authorize);
    // The code is in the Location header of the redirect itself, so the redirect must not be
    // followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Response redirected = send(request, "GET");
    const QString code = QUrlQuery(QUrl(QString::fromUtf8(redirected.header("Location"))))
                             .queryItemValue(QStringLiteral("code"));
    QNetworkRequest exchange(root(QStringLiteral("/oauth/token")));
    exchange.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QJsonObject tokens =
        send(exchange, "POST",
             QJsonDocument(QJsonObject{{"grant_type", "authorization_code"},
                                       {"client_id", m_deployment.clientId},
                                       {"code", code},
                                       {"code_verifier", QString::fromLatin1(verifier)},
                                       {"redirect_uri", redirect}})
                 .toJson())
            .json();
    Emulator::Credentials credentials;
    credentials.accessToken = tokens.value("access_token").toString();
    credentials.idToken = tokens.value("id_token").toString();
    credentials.refreshToken = tokens.value("refresh_token").toString();
    credentials.scope = tokens.value("scope").toString();
    credentials.expiresIn = tokens.value("expires_in").toInt();
    return credentials;
}

QUrl TestClient::api(const QString &path) const {
    // Joined as text, so the path starts with a slash and may carry a query, as in
    // "/conversations?offset=0".
    return QUrl(m_deployment.apiBase().toString() + path);
}

QUrl TestClient::root(const QString &path) const {
    return QUrl(m_deployment.origin.toString() + path);
}

QNetworkRequest TestClient::request(const QUrl &url) const {
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", "Vantrel/1.0 (Linux; test; build 1)");
    request.setRawHeader("TVK-Client-Type", "ios");
    request.setRawHeader("TVK-Device-Id", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    if (!accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + accessToken.toLatin1());
    return request;
}

Response TestClient::get(const QUrl &url) {
    return send(request(url), "GET");
}

Response TestClient::send(const QByteArray &method, const QUrl &url, const QJsonObject &body) {
    return send(request(url), method, QJsonDocument(body).toJson());
}

Response TestClient::send(QNetworkRequest request, const QByteArray &method, const QByteArray &body) {
    return collect(manager.sendCustomRequest(request, method, body));
}

Response TestClient::collect(QNetworkReply *reply) {
    // A finished reply will not signal again, and waiting for it would use up the whole timeout.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(TestSupport::eventWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Response response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        response.body = reply->readAll();
    // Read before abort(), which would put its own error on a running reply. A reply that hung is
    // reported as a timeout, with whatever part of its body had arrived.
    response.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    response.headers = reply->rawHeaderPairs();
    reply->abort();
    // Takes ownership: the caller must not touch the reply afterwards.
    delete reply;
    return response;
}

// Every data line becomes an event of its own, and a name applies only to the next data line:
// after "event: ping" and two data lines, the first is a ping and the second has no name. Other
// lines are skipped, and a last line without a line end is still read.
QList<StreamEvent> parseEventStream(const QByteArray &body) {
    QList<StreamEvent> events;
    QString event;
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("event:")) {
            event = QString::fromUtf8(line.mid(6).trimmed());
        } else if (line.startsWith("data:")) {
            // Only one space after the colon belongs to the format; any further ones are data.
            QByteArray data = line.mid(5);
            if (data.startsWith(' '))
                data.remove(0, 1);
            events.append({event, data});
            event.clear();
        }
    }
    return events;
}
