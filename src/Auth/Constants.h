#pragma once
// Names of the keychain items the app keeps. The access groups they live in belong to the
// deployment (DeploymentConfig::keychainAccessGroup, shared with the maker's other apps, and
// DeploymentConfig::legacyKeychainAccessGroup, where earlier releases kept the credentials).
namespace Auth::Constants {

// The credentials of the identity-service session.
inline constexpr const char *KeychainService = "auth";
inline constexpr const char *keychainStorageKeyForUserAccessToken = "UserAccessTokenKey";

// The scopes asked for at login, in this order; wherever one text is needed they are joined with
// single blanks.
inline constexpr const char *Scopes[] = {
    "openid",        "email",      "profile",           "offline_access",
    "model.request", "model.read", "organization.read", "organization.write"};

// Path of the login callback on the loopback redirect.
inline constexpr const char *callbackPath = "/ios/com.tarvik.chat/callback";

// The installation's device identifier.
inline constexpr const char *SharedDeviceConfigKeychainService = "shared_device_config";

} // namespace Auth::Constants
