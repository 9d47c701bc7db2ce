#include "Auth/SharedDeviceConfig.h"

#include "Auth/Constants.h"
#include "Logging/Log.h"
#include "Platform/Storage/KeychainSecureStore.h"

#include <QUuid>

namespace Auth {
namespace {

std::mutex sharedMutex;
std::shared_ptr<SharedDeviceConfig> sharedInstance;

QString makeDeviceId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::shared_ptr<Platform::SecureStore>
SharedDeviceConfig::makeKeychain(const Platform::DeploymentConfig &config) {
    return std::make_shared<Platform::KeychainSecureStore>(Constants::SharedDeviceConfigKeychainService,
                                                           config.keychainAccessGroup);
}

QCoro::Task<std::shared_ptr<SharedDeviceConfig>>
SharedDeviceConfig::load(std::shared_ptr<Platform::SecureStore> keychain) {
    static const Logging::Log log(QStringLiteral("auth"));
    return load(std::move(keychain), log);
}

QCoro::Task<std::shared_ptr<SharedDeviceConfig>>
SharedDeviceConfig::load(std::shared_ptr<Platform::SecureStore> keychain, Logging::Log log) {
    QString id;
    bool keychainFailed = false;
    try {
        id = QString::fromUtf8(co_await keychain->read(deviceIdKey));
    } catch (const Platform::SecureStoreError &e) {
        if (e.code() != Platform::SecureStoreError::Code::notFound) {
            keychainFailed = true;
            id = makeDeviceId();
            log.error(QStringLiteral("Failed to read device id, using a new one for this run only"), e,
                      {{QStringLiteral("device_id"), id}});
        }
    }
    // An empty item carries no identity, so it counts as none and replacing it loses nothing.
    if (keychainFailed || !id.isEmpty())
        co_return std::make_shared<SharedDeviceConfig>(id);

    id = makeDeviceId();
    log.info(QStringLiteral("Saving device id ") + id);
    try {
        co_await keychain->write(deviceIdKey, id.toUtf8());
    } catch (const Platform::SecureStoreError &e) {
        log.error(QStringLiteral("Failed to save device id"), e, {{QStringLiteral("device_id"), id}});
    }
    co_return std::make_shared<SharedDeviceConfig>(id);
}

SharedDeviceConfig &SharedDeviceConfig::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedInstance)
        qFatal("SharedDeviceConfig used before it was loaded.");
    return *sharedInstance;
}

void SharedDeviceConfig::setShared(std::shared_ptr<SharedDeviceConfig> config) {
    std::lock_guard lock(sharedMutex);
    sharedInstance = std::move(config);
}

SharedDeviceConfig::SharedDeviceConfig(QString deviceId)
    : deviceId_(std::move(deviceId)) {}

QString SharedDeviceConfig::deviceId() const {
    std::lock_guard lock(mutex_);
    return deviceId_;
}

void SharedDeviceConfig::setDeviceId(QString deviceId) {
    std::lock_guard lock(mutex_);
    deviceId_ = std::move(deviceId);
}

} // namespace Auth
