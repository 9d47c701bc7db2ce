/*
 * Turns a finished HTTP exchange into the record observers read. record() sorts the request by its
 * path and, for a status other than 200, passes the body to classifyErrorBody(), which tries the
 * JSON decoders defined above it. A body they do not accept is kept raw.
 */
#include "API/APIResponse.h"

#include "API/Constants.h"
#include "Platform/Json/JsonCoding.h"

#include "Logging/Log.h"

namespace API {

namespace {
const Logging::Log &log() {
    static const Logging::Log instance(QStringLiteral("api"));
    return instance;
}
} // namespace

CloudFlareGeoIpErrorDetail JsonCodec<CloudFlareGeoIpErrorDetail>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    CloudFlareGeoIpErrorDetail detail;
    detail.message = in.optional<QString>(u"message");
    // Required, unlike the message: a 403 body without an error type is not taken for a geo-IP
    // refusal.
    detail.errorType = in.required<CloudFlareErrorType>(u"errorType");
    return detail;
}

CloudFlareGeoIpError JsonCodec<CloudFlareGeoIpError>::decode(const JsonDecoder &d) {
    return {d.object().required<CloudFlareGeoIpErrorDetail>(u"error")};
}

APIResponse APIResponse::record(const QUrl &url, int statusCode, const QByteArray &body) {
    APIResponse response;
    // Paths only, compared as exact text: the status documents keep their meaning with a query.
    const QString path = url.path(QUrl::FullyEncoded);
    if (path == QLatin1StringView(Constants::ServerStatusPath))
        response.requestType = FailWhale{};
    else if (path == QLatin1StringView(Constants::AppSupportStatusPath))
        response.requestType = Sunset{};
    else
        response.requestType = Api{url};
    response.statusCode = statusCode;
    // A 403 with error type "unsupported_country" becomes CloudFlareGeoIp; a 404, or a 204 with no
    // body, becomes Other.
    if (statusCode != 200) {
        if (auto detail = classifyErrorBody(statusCode, body))
            response.errorType = CloudFlareGeoIp{std::move(*detail)};
        else
            response.errorType = Other{body};
    }
    return response;
}

std::optional<CloudFlareGeoIpErrorDetail> APIResponse::classifyErrorBody(int statusCode,
                                                                         const QByteArray &body) {
    // Tested first, so the body of any other status is never parsed.
    if (statusCode != 403)
        return std::nullopt;
    try {
        return apiDecoder.decode<CloudFlareGeoIpError>(body).error;
    } catch (const DecodingError &) {
        // An HTML page or another error document: an ordinary 403.
        return std::nullopt;
    } catch (const std::exception &error) {
        // Not a decoding failure, hence logged, but the response is still recorded, with its body
        // as Other.
        log().error(QStringLiteral("Error decoding CloudFlareGeoIpError"), error);
        return std::nullopt;
    }
}

} // namespace API
