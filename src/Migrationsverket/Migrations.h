#pragma once
// Every migration of the app, in the order pending ones run.
#include "Migrationsverket/Migration.h"
#include "Platform/Storage/SecureStore.h"

#include <array>
#include <memory>
#include <vector>

namespace Migrationsverket {

enum class Migrations : int {
    auth = 0, // AuthMigration
};

inline constexpr std::array<Migrations, 1> allMigrationCases{Migrations::auth};

// The stamp of the newest migration: the largest id of all cases.
inline constexpr qint64 NewestMigration = 1670346675;

// What the migrations work on.
struct MigrationDependencies {
    // The credentials' store in the legacy access group (AuthMigration::makeLegacyKeychain).
    std::shared_ptr<Platform::SecureStore> legacyAuthKeychain;
};

std::shared_ptr<Migration> makeMigration(Migrations which, const MigrationDependencies &dependencies);
// One migration per case of allMigrationCases, in that order.
std::vector<std::shared_ptr<Migration>> makeAllMigrations(const MigrationDependencies &dependencies);

} // namespace Migrationsverket
