#pragma once
// Bodies of the account endpoints: the status check that feeds the remote feature switches, and the
// empty requests of data export and deactivation with their answers, of which nothing is read.
#include "Flagpole/RemoteFeatureFlagKey.h"
#include "Platform/Json/JsonDecoder.h"

namespace API {

// One value of an account's feature list: the remote switch it turns on, or unsupported for any
// value the client does not know, never a failure, so a new switch on the backend cannot break the
// check. The values travel as the switches' own table names them (Flagpole/RemoteFeatureFlagKey).
struct AccountStatusResponseFeature {
    // Absent: unsupported.
    std::optional<Flagpole::RemoteFeatureFlagKey> key;

    static AccountStatusResponseFeature unsupported() { return {}; }
    bool operator==(const AccountStatusResponseFeature &) const = default;
};

struct AccountStatusResponseAccount {
    QString accountId;
    bool operator==(const AccountStatusResponseAccount &) const = default;
};

struct AccountStatusResponseAccountInfo {
    AccountStatusResponseAccount account;
    // In wire order, repeats kept.
    std::optional<QList<AccountStatusResponseFeature>> features;
    bool operator==(const AccountStatusResponseAccountInfo &) const = default;
};

// Keyed by the backend's account key ("default" among them).
struct AccountStatusResponse {
    QHash<QString, AccountStatusResponseAccountInfo> accounts;
    bool operator==(const AccountStatusResponse &) const = default;
};

struct AccountDataExportRequest {};
struct AccountDeletionRequest {};
// Any JSON value: the backend's acceptance says nothing more. A body that is not JSON (an empty one,
// a captive portal's page) still fails decoding, as the request may never have reached the backend.
struct AccountDataExportResponse {};
struct AccountDeletionResponse {};

API_DECLARE_JSON_DECODER(AccountStatusResponseFeature)
API_DECLARE_JSON_DECODER(AccountStatusResponseAccount)
API_DECLARE_JSON_DECODER(AccountStatusResponseAccountInfo)
API_DECLARE_JSON_DECODER(AccountStatusResponse)
API_DECLARE_JSON_ENCODER(AccountDataExportRequest)
API_DECLARE_JSON_ENCODER(AccountDeletionRequest)
API_DECLARE_JSON_DECODER(AccountDataExportResponse)
API_DECLARE_JSON_DECODER(AccountDeletionResponse)

} // namespace API
