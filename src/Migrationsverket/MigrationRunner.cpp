/*
 * Picks the migrations newer than the recorded stamp, awaits them one after another and then
 * stores the largest stamp known.
 */
#include "Migrationsverket/MigrationRunner.h"

#include <algorithm>

namespace Migrationsverket {
namespace {

// Takes its own references, so the run does not depend on the runner staying alive.
QCoro::Task<bool> runPending(std::shared_ptr<Settings::SettingsManager> settings,
                             std::vector<std::shared_ptr<Migration>> migrations) {
    qint64 newest = 0;
    // Covers the whole list, so a first launch, which runs nothing, still records the newest
    // stamp.
    for (const auto &migration : migrations)
        newest = std::max(newest, migration->id());

    bool succeeded = true;
    if (!settings->firstLaunch()) {
        const qint64 recorded = settings->mostRecentMigration();
        for (const auto &migration : migrations) {
            // With 10 recorded and ids 10, 20 and 30, only 20 and 30 run, and 30 is stored.
            if (migration->id() <= recorded)
                continue;
            // A failure does not stop the later migrations; it only turns the result false.
            if (!co_await migration->executeMigration())
                succeeded = false;
        }
    }
    settings->setMostRecentMigration(newest);
    co_return succeeded;
}

} // namespace

MigrationRunner::MigrationRunner(std::shared_ptr<Settings::SettingsManager> settings,
                                 std::vector<std::shared_ptr<Migration>> migrations)
    : settings_(std::move(settings))
    , migrations_(std::move(migrations)) {}

QCoro::Task<bool> MigrationRunner::run() const {
    return runPending(settings_, migrations_);
}

} // namespace Migrationsverket
