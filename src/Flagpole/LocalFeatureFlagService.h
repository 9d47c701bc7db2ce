#pragma once
// The source of the built-in switches: every key answers its default. Nothing is fetched, cached or
// reset.
#include "Flagpole/FeatureFlagService.h"
#include "Flagpole/LocalFeatureFlagKey.h"

namespace Flagpole {

class LocalFeatureFlagService final : public FeatureFlagService<LocalFeatureFlagKey> {
public:
    QString id() const override { return QStringLiteral("LocalFeatureFlags"); }
    void loadFlags() override {}
    QCoro::Task<void> forceReloadAllFlags() override;
    QCoro::Task<void> forceReload(LocalFeatureFlagKey key) override;
    bool boolFor(LocalFeatureFlagKey key) const override { return defaultValue(key); }
    void reset() override {}
};

} // namespace Flagpole
