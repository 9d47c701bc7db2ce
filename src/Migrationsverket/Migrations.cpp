/*
 * Builds the migration objects from the enum's cases, handing over the store they work on.
 */
#include "Migrationsverket/Migrations.h"

#include "Migrationsverket/AuthMigration.h"

namespace Migrationsverket {

std::shared_ptr<Migration> makeMigration(Migrations which, const MigrationDependencies &dependencies) {
    switch (which) {
    case Migrations::auth:
        return std::make_shared<AuthMigration>(dependencies.legacyAuthKeychain);
    }
    // Without a default label the compiler can warn about an unhandled case; reaching this line is
    // undefined behaviour.
    Q_UNREACHABLE();
}

std::vector<std::shared_ptr<Migration>> makeAllMigrations(const MigrationDependencies &dependencies) {
    std::vector<std::shared_ptr<Migration>> migrations;
    for (const Migrations which : allMigrationCases)
        migrations.push_back(makeMigration(which, dependencies));
    return migrations;
}

} // namespace Migrationsverket
