/*
 * Deletes the user access token item from the legacy keychain group and reports whether that group
 * is now free of it. executeMigration passes the store to a free coroutine, which awaits the
 * removal and turns a store error into a result.
 */
#include "Migrationsverket/AuthMigration.h"

#include "Auth/Constants.h"
#include "Logging/Log.h"
#include "Platform/Storage/KeychainSecureStore.h"

namespace Migrationsverket {
namespace {

const Logging::Log &log() {
    static const Logging::Log instance(QStringLiteral("auth"));
    return instance;
}

// Holds the store itself, so the removal may outlive the migration object.
QCoro::Task<bool> removeLegacyCredentials(std::shared_ptr<Platform::SecureStore> keychain) {
    try {
        co_await keychain->remove(Auth::Constants::keychainStorageKeyForUserAccessToken);
    } catch (const Platform::SecureStoreError &e) {
        // A missing item is the wanted end state, so notFound counts as success; any other code is
        // logged and gives false.
        if (e.code() != Platform::SecureStoreError::Code::notFound) {
            log().error(QStringLiteral("Failed to delete the legacy credentials"), e);
            co_return false;
        }
    }
    co_return true;
}

} // namespace

std::shared_ptr<Platform::SecureStore>
AuthMigration::makeLegacyKeychain(const Platform::DeploymentConfig &config) {
    return std::make_shared<Platform::KeychainSecureStore>(Auth::Constants::KeychainService,
                                                           config.legacyKeychainAccessGroup);
}

AuthMigration::AuthMigration(std::shared_ptr<Platform::SecureStore> legacyKeychain)
    : legacyKeychain_(std::move(legacyKeychain)) {}

QCoro::Task<bool> AuthMigration::executeMigration() {
    return removeLegacyCredentials(legacyKeychain_);
}

} // namespace Migrationsverket
