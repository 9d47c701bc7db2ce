#pragma once
// The installation's stable device identifier: an upper-case UUID text made once and kept in the
// keychain group shared with the maker's other apps, so every app of the maker on this device sends
// the same id. Reading the keychain is asynchronous, so the id is loaded once at start-up, before
// anything that sends it, and kept in memory for the rest of the process; the app shell passes its
// value to what sends it (the backend client's registration, the sign-in session's dependencies).
#include "Logging/Log.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Storage/SecureStore.h"

#include <QString>

#include <memory>
#include <mutex>

namespace Auth {

class SharedDeviceConfig {
public:
    // The account key of the item.
    static constexpr const char *deviceIdKey = "device_id";

    // The keychain the id lives in: service "shared_device_config" in the shared access group.
    static std::shared_ptr<Platform::SecureStore> makeKeychain(const Platform::DeploymentConfig &config);

    // Reads the stored id; never fails. Only when the keychain holds no id is a new one made and
    // stored. Any other read failure (a locked or absent keyring) gives an id for this process only
    // and leaves the keychain alone, so a passing fault never replaces the stable id. Logs on the
    // category "auth". Main thread.
    static QCoro::Task<std::shared_ptr<SharedDeviceConfig>>
    load(std::shared_ptr<Platform::SecureStore> keychain);
    // The same, logging through log (tests read its records).
    static QCoro::Task<std::shared_ptr<SharedDeviceConfig>>
    load(std::shared_ptr<Platform::SecureStore> keychain, Logging::Log log);

    // The loaded instance of the process. Using it before setShared() is a start-up order bug and
    // stops the process.
    static SharedDeviceConfig &shared();
    static void setShared(std::shared_ptr<SharedDeviceConfig> config);

    explicit SharedDeviceConfig(QString deviceId);

    // Never empty. Any thread.
    QString deviceId() const;
    // Replaces the id kept in memory only; the keychain item stays as it is.
    void setDeviceId(QString deviceId);

private:
    mutable std::mutex mutex_;
    QString deviceId_;
};

} // namespace Auth
