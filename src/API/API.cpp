/*
 * Builds backend URLs and headers, runs plain requests and prepares streamed ones. Construction
 * settles the base URL, and every endpoint path then goes through the same builder, on that base
 * or on the deployment's origin. A plain request awaits its headers, is sent, has its answer
 * recorded, and only then is judged by status. A streamed request gets the same headers but is
 * returned unsent, and a refusal of it is turned into the same error type. Both entry points
 * assert the main thread.
 */
#include "API/API.h"

#include "API/BackendBaseURLs.h"
#include "API/Constants.h"
#include "API/TransportError.h"
#include "API/UserAgentBuilder.h"
#include "EventSource/EventSourceError.h"
#include "Platform/Async/Clock.h"
#include "Platform/Config/DeploymentConfig.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace API {

namespace {
// A refused override never stops the client: the error is logged and the production base is used
// instead.
QUrl resolveBaseURL(const std::optional<QUrl> &custom, const Platform::DeploymentConfig &deployment,
                    const Logging::Log &log) {
    const BackendBaseURLs bases = BackendBaseURLs::of(deployment);
    if (custom) {
        // The override comes from a file the user can edit and would receive the bearer token, so
        // it may only name a backend the build knows.
        if (bases.isAllowedOverride(*custom))
            return *custom;
        log.error(QStringLiteral("Ignoring the custom base URL: it is neither the staging nor the local "
                                 "backend."));
    }
    return bases.production;
}

// Percent-encoding leaves dots alone, so "." and ".." would survive it and act as path navigation;
// they are therefore refused up front. An id such as "a/b?c" becomes the single segment
// "a%2Fb%3Fc".
QString encodedId(const QString &id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw InvalidPathComponentError("an id must not be empty, \".\" or \"..\"");
    // Everything but the unreserved characters, '/' '?' '#' and '%' included.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}
} // namespace

Logging::Log ClientOptions::log() const {
    if (logger)
        return Logging::Log(logger);
    static const Logging::Log category(QStringLiteral("api"));
    return category;
}

// Members are initialized in declaration order, and log_ has to precede baseURL_ because resolving
// the base may log. options is copied, not moved, since clock_ still reads it afterwards.
API::API(std::shared_ptr<RequestMakerType> requestMaker, std::shared_ptr<StreamOpenerType> streamOpener,
         std::shared_ptr<TokenProvider> auth, std::optional<QUrl> customBaseURL,
         const Platform::DeploymentConfig &deployment, QString deviceId, ClientOptions options)
    : log_(options.log())
    , requestMaker_(std::move(requestMaker))
    , streamOpener_(std::move(streamOpener))
    , auth_(std::move(auth))
    , deviceId_(std::move(deviceId))
    , options_(options)
    , clock_(options.clock ? options.clock : std::make_shared<Platform::SystemClock>())
    , backendOrigin_(deployment.backendOrigin)
    , baseURL_(resolveBaseURL(customBaseURL, deployment, log_))
    , lastAPIResponse_(std::nullopt) {}

const QString &API::userAgent() {
    static const QString text = UserAgentBuilder::build();
    return text;
}

QUrl API::url(std::initializer_list<PathComponent> components, const QUrlQuery &query) const {
    return appendingPath(baseURL_, components, query);
}

// Trailing slashes are cut first so that joining never doubles them: "/backend-api/" with
// "conversation" and the id "a/b" gives "/backend-api/conversation/a%2Fb".
QUrl API::appendingPath(QUrl base, std::initializer_list<PathComponent> components, const QUrlQuery &query) {
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    for (const PathComponent &component : components)
        path += u'/' + (component.isId ? encodedId(component.text) : component.text);
    // The path is already encoded. The default decoded mode would encode its percent signs again,
    // turning "%2F" into "%252F".
    base.setPath(path, QUrl::TolerantMode);
    // An empty query leaves whatever query base already carries.
    if (!query.isEmpty())
        base.setQuery(query);
    return base;
}

// path replaces any path of the origin instead of extending it.
QUrl API::backendURL(const char *path, std::initializer_list<PathComponent> components,
                     const QUrlQuery &query) const {
    QUrl base = backendOrigin_;
    base.setPath(QString::fromLatin1(path));
    return appendingPath(std::move(base), components, query);
}

QCoro::Task<HeaderList> API::headers(QByteArray contentType, bool authenticated) {
    HeaderList list{
        {QByteArrayLiteral("Content-Type"), contentType},
        {QByteArrayLiteral("User-Agent"), userAgent().toUtf8()},
        {QByteArrayLiteral("TVK-Client-Type"), QByteArray(Constants::TVKClientType)},
        {QByteArrayLiteral("TVK-Device-Id"), deviceId_.toUtf8()},
    };
    if (authenticated) {
        // Asked for on each authenticated request; the client keeps no copy of the token.
        const QString token = co_await auth_->token();
        list.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    co_return list;
}

QCoro::Task<QByteArray> API::request(QUrl url, QByteArray method, std::optional<QByteArray> body,
                                     bool authenticated, std::stop_token stop) {
    Platform::assertMainThread("API::request");
    Request request;
    request.url = url;
    request.method = method;
    // A body passed along with GET is silently dropped.
    if (method != "GET" && body)
        request.body = *body;
    request.timeout = options_.requestTimeout;
    request.maxResponseBytes = options_.maxResponseBytes;
    request.headers = co_await headers(QByteArrayLiteral("application/json"), authenticated);
    // The token wait does not see the stop, so a cancellation made meanwhile is caught here,
    // before anything is sent.
    if (stop.stop_requested())
        throw Platform::CancelledError();

    Response response = co_await requestMaker_->makeDataRequest(std::move(request), std::move(stop));
    if (!response.statusCode)
        throw APIError::notHTTPResponse();
    const int status = *response.statusCode;
    // Recorded before the status is judged, so observers also see refusals, and before the body is
    // moved out below.
    lastAPIResponse_.set(APIResponse::record(url, status, response.body));
    if (status >= 200 && status <= 299)
        co_return std::move(response.body);
    std::optional<QString> requestId;
    if (const auto value = headerValue(response.headers, Constants::RequestIdHeaderName))
        requestId = QString::fromUtf8(*value);
    throw APIError::codeError(status, std::move(response.body), std::move(requestId), std::move(url));
}

QCoro::Task<Request> API::streamRequest(QByteArray encoded, QUrl url) {
    Platform::assertMainThread("API::stream");
    Request request;
    request.url = std::move(url);
    request.method = QByteArrayLiteral("POST");
    request.body = std::move(encoded);
    request.timeout = options_.requestTimeout;
    HeaderList list = co_await headers(QByteArrayLiteral("application/json"), true);
    // "Accept" right after "Content-Type", "Cache-Control" after the token.
    list.insert(1, {QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream")});
    list.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
    request.headers = std::move(list);
    co_return request;
}

// The error carries no request id, unlike one thrown by request().
APIError API::refusedStream(const EventSource::EventSourceError &error, const QUrl &url) {
    if (error.kind() == EventSource::EventSourceError::Kind::notHTTPResponse)
        return APIError::notHTTPResponse();
    return APIError::codeError(error.statusCode(), error.body(), std::nullopt, url);
}

// Called from decode() on a worker thread, so it is static and uses only the log handed to it, no
// member of the client.
void API::logDecodingFailure(const Logging::Log &log, const char *typeName, const DecodingError &error) {
    log.error(QStringLiteral("Cannot decode object of type %1.").arg(QString::fromLatin1(typeName)), error);
}

void API::deleteUserCookies() {
    QNetworkCookieJar *jar = requestMaker_->cookieStorage();
    if (!jar)
        return;
    // cookiesForUrl returns a list of its own, so deleting from the jar does not disturb the loop.
    for (const QNetworkCookie &cookie : jar->cookiesForUrl(baseURL_)) {
        for (const char *name : Constants::UserCookieNames) {
            if (cookie.name() == name)
                jar->deleteCookie(cookie);
        }
    }
}

} // namespace API
