#pragma once
// Every on/off switch of the client is read through a manager: one flag source plus a store of
// local overrides, so that a tester can force a switch on one device without touching the source.
// The manager holds no values of its own: it answers from an override when one exists, else from
// the source, and reports each answer to the monitoring client. Overrides live in the suite
// "com.tarvik.chat.FeatureFlagOverrides." + the source's id, one Boolean per overridden key.
// No locks of its own: the suite and the source are safe from any thread.
#include "Flagpole/FeatureFlagHooks.h"
#include "Flagpole/FeatureFlagService.h"

#include <memory>
#include <optional>

namespace Flagpole {

inline constexpr const char *overrideSuitePrefix = "com.tarvik.chat.FeatureFlagOverrides.";

template <FeatureFlagKey Key>
class FeatureFlagManager {
public:
    using Service = FeatureFlagService<Key>;

    explicit FeatureFlagManager(std::shared_ptr<Service> service, FeatureFlagHooks hooks = {})
        : service_(std::move(service))
        , hooks_(hooks.withDefaults())
        , overrideStore_(QLatin1String(overrideSuitePrefix) + service_->id(), hooks_.openSuite) {}

    const std::shared_ptr<Service> &service() const { return service_; }

    // Never throws: a failing source is logged and keeps answering what it holds.
    void loadFlags() {
        try {
            service_->loadFlags();
            hooks_.log->debug(QStringLiteral("Loaded feature flags for ") + service_->id());
        } catch (...) {
            hooks_.log->error(QStringLiteral("Failed to load feature flags for ") + service_->id(),
                              std::current_exception());
        }
    }

    QCoro::Task<void> forceReloadAllFlags() { return service_->forceReloadAllFlags(); }
    QCoro::Task<void> forceReload(Key key) { return service_->forceReload(key); }

    bool boolFor(Key key) const {
        const QString name = rawValue(key);
        const auto suite = overrideStore_.store();
        const std::optional<bool> overridden = suite ? suite->boolValue(name) : std::nullopt;
        const bool value = hasLocalOverride(key) ? overridden.value_or(false) : service_->boolFor(key);
        hooks_.reportEvaluation(name, value);
        return value;
    }

    // An entry of any value counts as an override.
    bool hasLocalOverride(Key key) const {
        const auto suite = overrideStore_.store();
        return suite && suite->contains(rawValue(key));
    }

    // nullopt removes the override. The analytics event goes out first, also when the suite
    // could not be opened; a removal reports the key's default as its value.
    void setLocalOverride(std::optional<bool> value, Key key) {
        const QString name = rawValue(key);
        hooks_.track(
            Analytics::AnalyticsEvent::admin(Analytics::AdminEvent::toggleFeatureFlag),
            Analytics::AnalyticsProperties{{QStringLiteral("key"), name},
                                           {QStringLiteral("value"), value.value_or(defaultValue(key))}});
        const auto suite = overrideStore_.store();
        if (!suite)
            return;
        if (value)
            suite->setValue(name, *value);
        else
            suite->remove(name);
    }

    // Resets the source, then removes every override.
    void reset() {
        service_->reset();
        overrideStore_.removeAllKeys();
    }

private:
    std::shared_ptr<Service> service_;
    FeatureFlagHooks hooks_;
    LazySuite overrideStore_;
};

} // namespace Flagpole
