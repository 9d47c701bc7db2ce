#pragma once
// The public status documents: the server status (outages) and this app version's support status.
// Both statuses have no catch-all: an unknown status fails the check, which the app treats as
// "nothing to show" rather than guessing at an outage or a deprecation.
#include "Platform/Json/LenientISO8601DateFormatter.h"
#include "Platform/Json/UrlCoding.h"
#include "Platform/Json/WireEnum.h"

namespace API {

enum class ServerStatus { partialOutage, fullOutage, normal };

template <>
struct WireEnumTraits<ServerStatus> {
    using E = ServerStatus;
    static constexpr const char *typeName = "ServerStatus";
    static constexpr std::array<std::pair<E, std::u16string_view>, 3> cases{{
        {E::partialOutage, u"partial_outage"},
        {E::fullOutage, u"full_outage"},
        {E::normal, u"normal"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

enum class SunsetStatus { hardDeprecation, softDeprecation, supported };

template <>
struct WireEnumTraits<SunsetStatus> {
    using E = SunsetStatus;
    static constexpr const char *typeName = "SunsetStatus";
    static constexpr std::array<std::pair<E, std::u16string_view>, 3> cases{{
        {E::hardDeprecation, u"hard_deprecation"},
        {E::softDeprecation, u"soft_deprecation"},
        {E::supported, u"supported"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

// Only the override is sent (as a query item); the backend learns the app and system versions from
// the "User-Agent" header, so the other fields travel nowhere.
struct ServerStatusRequest {
    std::optional<QString> userAgent;
    std::optional<qint64> buildNumber;
    std::optional<QString> deviceType;
    std::optional<QString> appVersion;
    std::optional<QString> systemVersion;
    std::optional<ServerStatus> overrideStatusForTesting;
};

struct ServerStatusResponse {
    ServerStatus status = ServerStatus::normal;
    std::optional<QString> message;
    std::optional<QUrl> buttonUrl;
    std::optional<QString> buttonTitle;
    bool operator==(const ServerStatusResponse &) const = default;
};

struct SunsetRequest {
    std::optional<QString> userAgent;
    std::optional<qint64> buildNumber;
    std::optional<QString> deviceType;
    std::optional<QString> appVersion;
    std::optional<QString> systemVersion;
    std::optional<SunsetStatus> overrideStatusForTesting;
};

struct SunsetResponse {
    SunsetStatus status = SunsetStatus::supported;
    std::optional<QDateTime> deprecationDate; // "deprecation_datetime" on the wire
    std::optional<QString> message;
    std::optional<QUrl> buttonUrl;
    std::optional<QString> buttonTitle;
    bool operator==(const SunsetResponse &) const = default;
};

API_DECLARE_JSON_DECODER(ServerStatusResponse)
API_DECLARE_JSON_DECODER(SunsetResponse)

} // namespace API
