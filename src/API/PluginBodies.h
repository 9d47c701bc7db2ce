#pragma once
// Bodies of the plug-in endpoints: a page of plug-ins and the user's install switch of one.
#include "Platform/Json/UrlCoding.h"
#include "Platform/Json/WireEnum.h"

namespace API {

// Sent as query items by the list call.
struct PluginListRequest {
    qint64 offset = 0;
    qint64 limit = 0;
    bool isInstalled = false; // true: the user's plug-ins; false: those approved for the store
};

// A kind we do not know is `unsupported`, so a new kind on the backend cannot break the list.
enum class APIPluginManifestAuthType { none, oauth, serviceHTTP, userHTTP, unsupported };

template <>
struct WireEnumTraits<APIPluginManifestAuthType> {
    using E = APIPluginManifestAuthType;
    static constexpr const char *typeName = "APIPluginManifestAuthType";
    static constexpr std::array<std::pair<E, std::u16string_view>, 5> cases{{
        {E::none, u"none"},
        {E::oauth, u"oauth"},
        {E::serviceHTTP, u"service_http"},
        {E::userHTTP, u"user_http"},
        {E::unsupported, u"unsupported"},
    }};
    static constexpr std::optional<E> catchAll = E::unsupported;
};

struct APIPluginManifestAuth {
    APIPluginManifestAuthType type = APIPluginManifestAuthType::unsupported;
    bool operator==(const APIPluginManifestAuth &) const = default;
};

struct APIPluginManifest {
    QString nameForHuman;
    QString descriptionForHuman;
    APIPluginManifestAuth auth;
    std::optional<QUrl> logoUrl;
    bool operator==(const APIPluginManifest &) const = default;
};

struct APIPlugin {
    struct UserSettings {
        bool isInstalled = false;
        bool operator==(const UserSettings &) const = default;
    };
    QString id;
    QString namespace_; // "namespace" on the wire
    APIPluginManifest manifest;
    UserSettings userSettings;
    std::optional<QString> oauthClientId;
    bool operator==(const APIPlugin &) const = default;
};

struct PluginListResponse {
    qint64 count = 0; // all matches at the backend, not only this page
    QList<APIPlugin> items;
    bool operator==(const PluginListResponse &) const = default;
};

struct PluginUserSettings {
    bool isInstalled = false;
};

API_DECLARE_JSON_DECODER(APIPluginManifestAuth)
API_DECLARE_JSON_DECODER(APIPluginManifest)
API_DECLARE_JSON_DECODER(APIPlugin::UserSettings)
API_DECLARE_JSON_DECODER(APIPlugin)
API_DECLARE_JSON_DECODER(PluginListResponse)
API_DECLARE_JSON_ENCODER(PluginUserSettings)

} // namespace API
