/*
 * Turns the JSON of a plug-in page into structs and writes the install switch as JSON. Decoding
 * nests: the page asks for its list of plug-ins, a plug-in for its manifest and settings, and the
 * manifest for its auth, each through the codec of its own type. Nothing is kept between calls.
 */
#include "API/PluginBodies.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

APIPluginManifestAuth JsonCodec<APIPluginManifestAuth>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // The key is required, but its text may be unknown: "service_http" gives serviceHTTP, while a
    // kind outside the table falls to the enum's catch-all.
    return {in.required<APIPluginManifestAuthType>(u"type")};
}

APIPluginManifest JsonCodec<APIPluginManifest>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    APIPluginManifest manifest;
    manifest.nameForHuman = in.required<QString>(u"nameForHuman");
    manifest.descriptionForHuman = in.required<QString>(u"descriptionForHuman");
    manifest.auth = in.required<APIPluginManifestAuth>(u"auth");
    manifest.logoUrl = in.optional<QUrl>(u"logoUrl");
    return manifest;
}

APIPlugin::UserSettings JsonCodec<APIPlugin::UserSettings>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    return {in.required<bool>(u"isInstalled")};
}

APIPlugin JsonCodec<APIPlugin>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    APIPlugin plugin;
    plugin.id = in.required<QString>(u"id");
    plugin.namespace_ = in.required<QString>(u"namespace");
    plugin.manifest = in.required<APIPluginManifest>(u"manifest");
    plugin.userSettings = in.required<APIPlugin::UserSettings>(u"userSettings");
    plugin.oauthClientId = in.optional<QString>(u"oauthClientId");
    return plugin;
}

PluginListResponse JsonCodec<PluginListResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    PluginListResponse page;
    // Not compared with items: with 45 matches and a page of 20, count is 45.
    page.count = in.required<qint64>(u"count");
    page.items = in.required<QList<APIPlugin>>(u"items");
    return page;
}

QJsonValue JsonCodec<PluginUserSettings>::encode(const PluginUserSettings &value) {
    JsonObjectEncoder out;
    out.encode(u"isInstalled", value.isInstalled);
    return out.object();
}

} // namespace API
