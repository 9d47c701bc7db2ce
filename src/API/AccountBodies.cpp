/*
 * Translates the account bodies between JSON and their structs. The status decoders nest: the
 * response decodes a map of account infos, each of which decodes its account and its feature list.
 * The export and deletion codecs carry no data either way.
 */
#include "API/AccountBodies.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

AccountStatusResponseFeature JsonCodec<AccountStatusResponseFeature>::decode(const JsonDecoder &d) {
    return {Flagpole::remoteFeatureFlagKey(d.string())};
}

AccountStatusResponseAccount JsonCodec<AccountStatusResponseAccount>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    return {in.required<QString>(u"accountId")};
}

AccountStatusResponseAccountInfo JsonCodec<AccountStatusResponseAccountInfo>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    AccountStatusResponseAccountInfo info;
    info.account = in.required<AccountStatusResponseAccount>(u"account");
    // A missing list stays absent, which differs from an empty one.
    info.features = in.optional<QList<AccountStatusResponseFeature>>(u"features");
    return info;
}

AccountStatusResponse JsonCodec<AccountStatusResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    return {in.required<QHash<QString, AccountStatusResponseAccountInfo>>(u"accounts")};
}

QJsonValue JsonCodec<AccountDataExportRequest>::encode(const AccountDataExportRequest &) {
    // An explicit empty object, so the body is {}; a default QJsonValue would be null.
    return QJsonObject();
}

QJsonValue JsonCodec<AccountDeletionRequest>::encode(const AccountDeletionRequest &) {
    return QJsonObject();
}

AccountDataExportResponse JsonCodec<AccountDataExportResponse>::decode(const JsonDecoder &) {
    // The decoder is left unread, so the value's shape cannot cause a failure.
    return {};
}

AccountDeletionResponse JsonCodec<AccountDeletionResponse>::decode(const JsonDecoder &) {
    return {};
}

} // namespace API
