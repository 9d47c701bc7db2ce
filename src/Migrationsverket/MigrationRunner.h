#pragma once
// Runs the migrations a device has not gone through yet, once, before the main interface shows, and
// records the newest stamp in the preferences. A fresh install has nothing to migrate and runs
// nothing. The stamp is recorded even after a failed run, so no migration is ever retried: a
// failure is reported once and the next start goes on normally.
#include "Migrationsverket/Migration.h"
#include "Settings/SettingsManager.h"

#include <memory>
#include <vector>

namespace Migrationsverket {

class MigrationRunner {
public:
    // migrations: every migration of the app (makeAllMigrations), in the order they run.
    MigrationRunner(std::shared_ptr<Settings::SettingsManager> settings,
                    std::vector<std::shared_ptr<Migration>> migrations);

    // True when every migration that ran succeeded (also when none ran). Main thread.
    QCoro::Task<bool> run() const;

private:
    std::shared_ptr<Settings::SettingsManager> settings_;
    std::vector<std::shared_ptr<Migration>> migrations_;
};

} // namespace Migrationsverket
