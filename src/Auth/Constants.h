#pragma once
// Names of the keychain items the app keeps. The access groups they live in belong to the
// deployment (DeploymentConfig::keychainAccessGroup, shared with the maker's other apps, and
// DeploymentConfig::legacyKeychainAccessGroup, where earlier releases kept the credentials).
namespace Auth::Constants {

// The credentials of the identity-service session.
inline constexpr const char *KeychainService = "auth";
inline constexpr const char *keychainStorageKeyForUserAccessToken = "UserAccessTokenKey";

// The installation's device identifier.
inline constexpr const char *SharedDeviceConfigKeychainService = "shared_device_config";

} // namespace Auth::Constants
