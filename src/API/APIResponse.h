#pragma once
// The record of the last HTTP response of the client's common request routine, which the
// unsupported-country observer follows: which request it answered (the two public status documents
// by their paths, anything else as `api`), its status code, and its classified error body. The edge
// network refuses a region with a 403 and a JSON body of a known form (CloudFlareGeoIpError).
#include "Platform/Json/WireEnum.h"

#include <QUrl>

#include <variant>

namespace API {

enum class CloudFlareErrorType { unsupportedCountry };

template <>
struct WireEnumTraits<CloudFlareErrorType> {
    static constexpr const char *typeName = "CloudFlareErrorType";
    static constexpr std::array<std::pair<CloudFlareErrorType, std::u16string_view>, 1> cases{{
        {CloudFlareErrorType::unsupportedCountry, u"unsupported_country"},
    }};
    static constexpr std::optional<CloudFlareErrorType> catchAll = std::nullopt;
};

struct CloudFlareGeoIpErrorDetail {
    std::optional<QString> message;
    CloudFlareErrorType errorType = CloudFlareErrorType::unsupportedCountry;
};

struct CloudFlareGeoIpError {
    CloudFlareGeoIpErrorDetail error;
};

API_DECLARE_JSON_DECODER(CloudFlareGeoIpErrorDetail)
API_DECLARE_JSON_DECODER(CloudFlareGeoIpError)

struct APIResponse {
    struct Api {
        QUrl url; // as requested, query included
    };
    struct FailWhale {}; // the server-status document
    struct Sunset {};    // the app-support-status document
    using RequestType = std::variant<Api, FailWhale, Sunset>;

    struct CloudFlareGeoIp {
        CloudFlareGeoIpErrorDetail detail;
    };
    struct Other {
        QByteArray body;
    };
    using ErrorType = std::variant<CloudFlareGeoIp, Other>;

    RequestType requestType;
    int statusCode = 0;
    // Absent for status 200 only: every other status has one, other 2xx and empty bodies too.
    std::optional<ErrorType> errorType;

    // Classifies one response of the common routine.
    static APIResponse record(const QUrl &url, int statusCode, const QByteArray &body);
    // The geo-IP detail of a 403 whose body is that document; nothing for anything else.
    static std::optional<CloudFlareGeoIpErrorDetail> classifyErrorBody(int statusCode,
                                                                       const QByteArray &body);
};

} // namespace API
