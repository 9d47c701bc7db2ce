#pragma once
// Earlier releases kept the sign-in credentials under another keychain access group; this removes
// that copy. The current credentials, in the shared group, are never touched: the migration only
// ever sees the legacy group's store.
#include "Migrationsverket/Migration.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Storage/SecureStore.h"

#include <memory>

namespace Migrationsverket {

class AuthMigration final : public Migration {
public:
    static constexpr qint64 stamp = 1670346675;

    // The credentials' service in the legacy access group.
    static std::shared_ptr<Platform::SecureStore>
    makeLegacyKeychain(const Platform::DeploymentConfig &config);

    explicit AuthMigration(std::shared_ptr<Platform::SecureStore> legacyKeychain);

    qint64 id() const override { return stamp; }

    // Succeeds when the legacy item was removed or was never there (the usual case: most devices
    // never had one); fails only when the keychain itself fails.
    QCoro::Task<bool> executeMigration() override;

private:
    std::shared_ptr<Platform::SecureStore> legacyKeychain_;
};

} // namespace Migrationsverket
