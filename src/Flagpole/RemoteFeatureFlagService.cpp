/*
 * Answers switch reads from a map in memory, which is filled either from the device cache or from
 * an account status check. Each check goes through checkFlags(), which returns nothing on failure,
 * cancellation or sign-out, so callers write only usable answers. The background refresh writes
 * the cache alone, while the force reloads write both the cache and memory.
 */
#include "Flagpole/RemoteFeatureFlagService.h"

#include "Platform/Async/Spawn.h"

#include <QSet>

namespace Flagpole {

RemoteFeatureFlagService::RemoteFeatureFlagService(std::shared_ptr<AccountStatusFetcher> api,
                                                   FeatureFlagHooks hooks)
    : api_(std::move(api))
    , hooks_(hooks.withDefaults())
    , cache_(hooks_.openSuite) {
    for (RemoteFeatureFlagKey key : allCases<RemoteFeatureFlagKey>())
        loadedFlags_.insert(rawValue(key), false);
}

QHash<QString, bool> RemoteFeatureFlagService::flags(const AccountStatusFeatures &status) {
    const AccountStatusFeatures::Account *chosen = nullptr;
    // An entry under "default" wins wherever it stands in the list; the first entry is only a
    // fallback until then.
    for (const auto &account : status.accounts) {
        if (account.accountKey == u"default") {
            chosen = &account;
            break;
        }
        if (!chosen)
            chosen = &account;
    }
    if (!chosen || !chosen->features)
        return {};
    QSet<RemoteFeatureFlagKey> on;
    for (const QString &feature : *chosen->features) {
        // Feature values the client doesn't know are skipped, and the set absorbs repeated ones.
        if (const auto key = remoteFeatureFlagKey(feature))
            on.insert(*key);
    }
    // Keys that are off are written too, so storing the result overwrites a true cached earlier
    // for a feature since withdrawn. With only "velisk_killswitch" listed, veliskKillswitch is
    // true and the other 15 keys are false.
    QHash<QString, bool> result;
    for (RemoteFeatureFlagKey key : allCases<RemoteFeatureFlagKey>())
        result.insert(rawValue(key), on.contains(key));
    return result;
}

void RemoteFeatureFlagService::loadFlags() {
    QHash<QString, bool> cached;
    for (RemoteFeatureFlagKey key : allCases<RemoteFeatureFlagKey>()) {
        if (const auto value = cache_.flag(rawValue(key)))
            cached.insert(rawValue(key), *value);
    }
    // Memory is filled before the refresh starts, and the refresh never touches it. A key missing
    // from the cache is left out and reads as false.
    replaceLoadedFlags(std::move(cached));
    Platform::spawn(refreshCachedFlags());
}

QCoro::Task<std::optional<QHash<QString, bool>>> RemoteFeatureFlagService::checkFlags(QString failureText) {
    // Taken before the await: reset() replaces the source, so a token fetched afterwards would
    // belong to the new one and miss the stop.
    const std::stop_token stop = accountChecks_.get_token();
    std::optional<QHash<QString, bool>> fetched;
    try {
        fetched = flags(co_await api_->accountStatus());
    } catch (const Platform::CancelledError &) {
        co_return std::nullopt;
    } catch (...) {
        hooks_.log->error(failureText, std::current_exception());
        co_return std::nullopt;
    }
    if (stop.stop_requested())
        co_return std::nullopt;
    co_return fetched;
}

QCoro::Task<void> RemoteFeatureFlagService::refreshCachedFlags() {
    // Holds the service alive across the await, since the caller may drop its last reference
    // meanwhile.
    const auto self = shared_from_this();
    if (const auto fetched = co_await checkFlags(QStringLiteral("Could not load the flags")))
        storeInCache(*fetched);
}

QCoro::Task<void> RemoteFeatureFlagService::forceReloadAllFlags() {
    const auto self = shared_from_this();
    hooks_.log->debug(QStringLiteral("Force reloading all feature flags."));
    auto fetched = co_await checkFlags(QStringLiteral("Could not force-reload the flags"));
    if (!fetched)
        co_return;
    storeInCache(*fetched);
    replaceLoadedFlags(std::move(*fetched));
}

QCoro::Task<void> RemoteFeatureFlagService::forceReload(RemoteFeatureFlagKey key) {
    const auto self = shared_from_this();
    const QString name = rawValue(key);
    const auto fetched = co_await checkFlags(QStringLiteral("Could not force reload flag ") + name);
    if (!fetched)
        co_return;
    // The name is missing only when flags() gave an empty map, as any other answer holds every
    // key.
    if (const auto it = fetched->constFind(name); it != fetched->constEnd()) {
        hooks_.log->debug(QStringLiteral("Flag ") + name + QStringLiteral(" refreshed successfully"));
        cache_.setFlag(name, *it);
        // Locked after the last await and the cache write, so readers in boolFor() wait only for
        // the map update.
        std::lock_guard lock(mutex_);
        loadedFlags_.insert(name, *it);
    } else {
        cache_.setFlag(name, false);
        hooks_.log->debug(QStringLiteral("Flag ") + name +
                          QStringLiteral(" was absent from the returned values"));
    }
}

bool RemoteFeatureFlagService::boolFor(RemoteFeatureFlagKey key) const {
    std::lock_guard lock(mutex_);
    return loadedFlags_.value(rawValue(key), false);
}

void RemoteFeatureFlagService::reset() {
    // The old source is swapped out before it is stopped, so checks begun later get a fresh token.
    // Stopping comes before clearing, so that an overtaken check can't refill the cache.
    std::exchange(accountChecks_, std::stop_source()).request_stop();
    cache_.reset();
}

void RemoteFeatureFlagService::storeInCache(const QHash<QString, bool> &flags) {
    for (auto it = flags.begin(); it != flags.end(); ++it)
        cache_.setFlag(it.key(), it.value());
}

void RemoteFeatureFlagService::replaceLoadedFlags(QHash<QString, bool> flags) {
    std::lock_guard lock(mutex_);
    loadedFlags_ = std::move(flags);
}

} // namespace Flagpole
