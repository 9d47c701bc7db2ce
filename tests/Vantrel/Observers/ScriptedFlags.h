#pragma once
// A remote flag manager over a source the test sets, which counts its resets.
#include "Flagpole/FeatureFlagRegistrations.h"

#include <QSet>

namespace ObserverTest {

class ScriptedRemoteFlags final : public Flagpole::FeatureFlagService<Flagpole::RemoteFeatureFlagKey> {
public:
    QSet<Flagpole::RemoteFeatureFlagKey> on;
    int resets = 0;

    QString id() const override { return QStringLiteral("scripted"); }
    void loadFlags() override {}
    QCoro::Task<void> forceReloadAllFlags() override { co_return; }
    QCoro::Task<void> forceReload(Flagpole::RemoteFeatureFlagKey) override { co_return; }
    bool boolFor(Flagpole::RemoteFeatureFlagKey key) const override { return on.contains(key); }
    void reset() override { ++resets; }
};

// Its overrides live in the test's private app data folder; nothing is tracked or reported.
inline std::shared_ptr<Flagpole::RemoteFeatureFlagManager>
remoteFlagManager(std::shared_ptr<ScriptedRemoteFlags> source) {
    Flagpole::FeatureFlagHooks hooks;
    hooks.track = [](const auto &, const auto &) {};
    hooks.reportEvaluation = [](const QString &, bool) {};
    return std::make_shared<Flagpole::RemoteFeatureFlagManager>(std::move(source), hooks);
}

} // namespace ObserverTest
