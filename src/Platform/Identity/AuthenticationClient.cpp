/*
 * Builds the sign-in and logout page URLs without any network traffic, and posts forms to the
 * identity service's token and revocation endpoints. Code exchange and renewal differ only in
 * their form fields: both go through requestTokens(), which turns the JSON answer into
 * credentials, while revoke() calls postForm() directly and drops the answer. postForm() sorts the
 * outcomes into IdentityError kinds. A sign-in needs authorizeUrl() first, then exchangeCode()
 * with the code that came back, the same redirect URI and the verifier behind the challenge.
 */
#include "Platform/Identity/AuthenticationClient.h"

#include "Platform/Http/Transfer.h"
#include "Platform/Identity/IdentityError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace Platform {
namespace {

// Encodes each key and value by itself, so only the separators stay bare: the value "a+b&c" is
// sent as "a%2Bb%26c". Left bare, the plus would be read as a space and the ampersand would start
// a new field.
QByteArray formBody(const QList<QPair<QString, QString>> &fields) {
    QByteArray body;
    for (const auto &[key, value] : fields) {
        // Each field adds at least "=", so the body is empty only before the first one.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// As postForm() returns it, status lies between 200 and 299, and body is an empty object when the
// answer held no JSON object.
struct Answer {
    int status = 0;
    QJsonObject body;
};

// Posts a form and reads the JSON answer; transport failures and unreadable error answers become
// IdentityError. The OAuth error code of an error answer is kept, its description is not: it may
// quote what was sent. No redirect is followed: a 307 or 308 would post the form, with a refresh
// token or a code and its verifier, to wherever it points.
QCoro::Task<Answer> postForm(std::shared_ptr<QNetworkAccessManager> network, QUrl url, QByteArray body,
                             IdentityTimeouts timeouts, std::stop_token stop) {
    Http::Request request;
    request.url = std::move(url);
    request.method = QByteArrayLiteral("POST");
    request.headers = {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    request.body = std::move(body);
    request.redirects = Http::Redirects::none;
    request.idleTimeout = timeouts.idle;
    request.deadline = timeouts.deadline;
    request.maxBodyBytes = Http::BodyCap::identity;
    std::optional<Http::Response> response;
    // Only transport failures are translated; a CancelledError passes through to the caller
    // unchanged.
    try {
        response = co_await Http::send(std::move(network), std::move(request), std::move(stop));
    } catch (const Http::TransportError &error) {
        throw IdentityError(IdentityError::Kind::transport, error);
    }
    Answer answer;
    // An answer without a status code counts as 0 and ends as a transport error, as no HTTP answer
    // was given.
    answer.status = response->statusCode.value_or(0);
    if (answer.status == 0)
        throw IdentityError(IdentityError::Kind::transport);
    // Text that does not parse gives an empty object instead of an error. A 502 with an HTML page
    // thus ends below as kind server with an empty error code, and a revocation may succeed with
    // an empty body.
    answer.body = QJsonDocument::fromJson(response->body).object();
    if (answer.status >= 200 && answer.status < 300)
        co_return answer;
    const QString error = answer.body.value(QStringLiteral("error")).toString();
    // The error code decides here, not the status. CredentialsManager removes the stored
    // credentials on invalidGrant, so a passing failure must stay kind server or it would end the
    // user's sign-in.
    if (error == u"invalid_grant")
        throw IdentityError(IdentityError::Kind::invalidGrant, error, answer.status);
    throw IdentityError(IdentityError::Kind::server, error, answer.status);
}

} // namespace

// Transfers share the network manager, so the last reference may go after this client has gone,
// even during one of the manager's own signals. The deleter therefore leaves the deletion to the
// event loop.
AuthenticationClient::AuthenticationClient(QUrl origin, QString clientId, std::shared_ptr<Clock> clock,
                                           IdentityTimeouts timeouts)
    : origin_(std::move(origin))
    , clientId_(std::move(clientId))
    , clock_(std::move(clock))
    , timeouts_(timeouts)
    , network_(new QNetworkAccessManager, [](QNetworkAccessManager *network) { network->deleteLater(); }) {}

AuthenticationClient::~AuthenticationClient() = default;

QString AuthenticationClient::issuer() const {
    // Dropping the path first gives exactly one closing slash, whether or not origin_ came with
    // one.
    return origin_.toString(QUrl::RemovePath | QUrl::StripTrailingSlash) + u'/';
}

QUrl AuthenticationClient::authorizeUrl(const AuthorizeRequest &request) const {
    // The leading slash makes this path replace any path that origin_ has.
    QUrl url = origin_.resolved(QUrl(QStringLiteral("/authorize")));
    QUrlQuery query;
    // QUrlQuery expects encoded input and would leave a plus sign as it is, so both parts are
    // encoded before they are added.
    const auto add = [&query](const QString &key, const QString &value) {
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("client_id"), clientId_);
    // The URI is encoded a second time as a query value: a "%20" in it travels as "%2520", and
    // decoding once restores the string that exchangeCode() sends. The two must match for the
    // service to accept the code.
    add(QStringLiteral("redirect_uri"), request.redirectUri.toString(QUrl::FullyEncoded));
    add(QStringLiteral("scope"), request.scope);
    add(QStringLiteral("audience"), request.audience);
    add(QStringLiteral("state"), request.state);
    add(QStringLiteral("nonce"), request.nonce);
    add(QStringLiteral("code_challenge"), request.codeChallenge);
    add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    if (!request.connection.isEmpty())
        add(QStringLiteral("connection"), request.connection);
    // These come in key order and are appended, not replaced: a key already added above would
    // appear twice in the URL.
    for (auto it = request.extraParameters.begin(); it != request.extraParameters.end(); ++it)
        add(it.key(), it.value());
    // The query is already fully encoded, so strict mode takes it as it stands.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QUrl AuthenticationClient::logoutUrl() const {
    QUrl url = origin_.resolved(QUrl(QStringLiteral("/v2/logout")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(clientId_)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QCoro::Task<IdentityCredentials> AuthenticationClient::exchangeCode(QString code, QString verifier,
                                                                    QUrl redirectUri, std::stop_token stop) {
    // The verifier must be the one whose hash went out as the code challenge in authorizeUrl().
    return requestTokens({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                          {QStringLiteral("client_id"), clientId_},
                          {QStringLiteral("code"), code},
                          {QStringLiteral("code_verifier"), verifier},
                          {QStringLiteral("redirect_uri"), redirectUri.toString(QUrl::FullyEncoded)}},
                         std::move(stop));
}

QCoro::Task<IdentityCredentials> AuthenticationClient::renew(QString refreshToken, std::stop_token stop) {
    // The result may lack a refresh token; CredentialsManager then carries the old one over before
    // it writes the new record.
    return requestTokens({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                          {QStringLiteral("client_id"), clientId_},
                          {QStringLiteral("refresh_token"), refreshToken}},
                         std::move(stop));
}

QCoro::Task<void> AuthenticationClient::revoke(QString refreshToken, std::stop_token stop) {
    QList<QPair<QString, QString>> form;
    form.append({QStringLiteral("client_id"), clientId_});
    form.append({QStringLiteral("token"), refreshToken});
    // Any 2xx answer counts as success and its body is ignored; every other outcome throws, so a
    // caller that goes on to remove its stored credentials does so only after the service has
    // accepted.
    co_await postForm(network_, origin_.resolved(QUrl(QStringLiteral("/oauth/revoke"))), formBody(form),
                      timeouts_, std::move(stop));
}

QCoro::Task<IdentityCredentials> AuthenticationClient::requestTokens(QList<QPair<QString, QString>> form,
                                                                     std::stop_token stop) {
    const Answer answer = co_await postForm(network_, origin_.resolved(QUrl(QStringLiteral("/oauth/token"))),
                                            formBody(form), timeouts_, std::move(stop));
    // The clock is read once the answer is in, after the suspension, so this client must outlive
    // the call.
    auto credentials = IdentityCredentials::fromTokenResponse(answer.body, clock_->now());
    // A success status without usable credentials is still a failure: it is reported as kind
    // server with an empty error code and the 2xx status.
    if (!credentials)
        throw IdentityError(IdentityError::Kind::server, {}, answer.status);
    co_return *credentials;
}

} // namespace Platform
