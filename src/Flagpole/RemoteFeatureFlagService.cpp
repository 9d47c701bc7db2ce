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
        if (const auto key = remoteFeatureFlagKey(feature))
            on.insert(*key);
    }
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
    replaceLoadedFlags(std::move(cached));
    Platform::spawn(refreshCachedFlags());
}

QCoro::Task<void> RemoteFeatureFlagService::refreshCachedFlags() {
    const auto self = shared_from_this();
    const std::uint64_t generation = generation_;
    AccountStatusFeatures status;
    try {
        status = co_await api_->accountStatus();
    } catch (...) {
        hooks_.log->error(QStringLiteral("Could not load the flags"), std::current_exception());
        co_return;
    }
    if (generation != generation_)
        co_return;
    storeInCache(flags(status));
}

QCoro::Task<void> RemoteFeatureFlagService::forceReloadAllFlags() {
    const auto self = shared_from_this();
    hooks_.log->debug(QStringLiteral("Force reloading all feature flags."));
    const std::uint64_t generation = generation_;
    AccountStatusFeatures status;
    try {
        status = co_await api_->accountStatus();
    } catch (...) {
        hooks_.log->error(QStringLiteral("Could not force-reload the flags"), std::current_exception());
        co_return;
    }
    if (generation != generation_)
        co_return;
    QHash<QString, bool> fetched = flags(status);
    storeInCache(fetched);
    replaceLoadedFlags(std::move(fetched));
}

QCoro::Task<void> RemoteFeatureFlagService::forceReload(RemoteFeatureFlagKey key) {
    const auto self = shared_from_this();
    const QString name = rawValue(key);
    const std::uint64_t generation = generation_;
    AccountStatusFeatures status;
    try {
        status = co_await api_->accountStatus();
    } catch (...) {
        hooks_.log->error(QStringLiteral("Could not force reload flag ") + name, std::current_exception());
        co_return;
    }
    if (generation != generation_)
        co_return;
    const QHash<QString, bool> fetched = flags(status);
    if (const auto it = fetched.constFind(name); it != fetched.constEnd()) {
        hooks_.log->debug(QStringLiteral("Flag ") + name + QStringLiteral(" refreshed successfully"));
        cache_.setFlag(name, *it);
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
    ++generation_;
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
