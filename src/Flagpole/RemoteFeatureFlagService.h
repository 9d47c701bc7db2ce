#pragma once
// The server-controlled switches, filled from the account status check and cached on the device.
// Values stay stable within one launch: loadFlags() answers from what the previous launch cached and
// refreshes the cache in the background for the next one; only a force reload (after every login)
// fetches and applies new values at once.
//
// reset() at logout stops the checks on their way: a check that the user's sign-out overtook belongs
// to the previous account, so its answer is dropped rather than cached for the next user. A failed
// check is logged, a cancelled one is not. The values in memory are swapped under a lock, so
// boolFor() may be called from any thread; everything else runs on the main thread.
#include "Flagpole/AccountStatusFetcher.h"
#include "Flagpole/FeatureFlagHooks.h"
#include "Flagpole/FeatureFlagService.h"
#include "Flagpole/RemoteFeatureFlagCache.h"
#include "Flagpole/RemoteFeatureFlagKey.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace Flagpole {

class RemoteFeatureFlagService final : public FeatureFlagService<RemoteFeatureFlagKey>,
                                       public std::enable_shared_from_this<RemoteFeatureFlagService> {
public:
    // Made only through std::make_shared: its reloads keep it alive while they run. Of hooks it uses
    // the log and the suite opener.
    explicit RemoteFeatureFlagService(std::shared_ptr<AccountStatusFetcher> api, FeatureFlagHooks hooks = {});

    QString id() const override { return QStringLiteral("RemoteFeatureFlags"); }
    // Reads the cache into memory and starts the background refresh of the cache. Never throws.
    void loadFlags() override;
    QCoro::Task<void> forceReloadAllFlags() override;
    QCoro::Task<void> forceReload(RemoteFeatureFlagKey key) override;
    // False for a key that has no value in memory.
    bool boolFor(RemoteFeatureFlagKey key) const override;
    // Clears the cache; the values in memory stay until the next load.
    void reset() override;

    // The switch values of an account status answer, by raw value: the entry under "default", else
    // the first entry; empty when there is none or it has no feature list, otherwise every key, true
    // exactly when one of its feature values names it.
    static QHash<QString, bool> flags(const AccountStatusFeatures &status);

private:
    // The switch values of a fresh account status check; nothing when it failed (logged with
    // failureText), was cancelled, or was overtaken by reset().
    QCoro::Task<std::optional<QHash<QString, bool>>> checkFlags(QString failureText);
    QCoro::Task<void> refreshCachedFlags();
    void storeInCache(const QHash<QString, bool> &flags);
    void replaceLoadedFlags(QHash<QString, bool> flags);

    std::shared_ptr<AccountStatusFetcher> api_;
    FeatureFlagHooks hooks_;
    RemoteFeatureFlagCache cache_;
    // Stopped and replaced by reset(): the checks of the signed-in account.
    std::stop_source accountChecks_;
    mutable std::mutex mutex_;
    QHash<QString, bool> loadedFlags_;
};

} // namespace Flagpole
