/*
 * Hands the container a factory that makes the client when apiKey is resolved, combining the
 * dependencies given here with those the container resolves.
 */
#include "API/APIRegistration.h"

#include "Settings/SettingsError.h"
#include "Settings/SettingsManager.h"

namespace API {

namespace {
// A setting that cannot be read leaves the deployment's backend, which is always usable.
std::optional<QUrl> customBaseURL(const Settings::SettingsManager &settings, const Logging::Log &log) {
    // Only a SettingsError is absorbed; any other exception leaves the factory and fails the
    // resolution.
    try {
        return settings.customBaseURL();
    } catch (const Settings::SettingsError &error) {
        log.error(QStringLiteral("Ignoring the custom base URL: it cannot be read."), error);
        return std::nullopt;
    }
}
} // namespace

void registerAPI(Platform::Container &container, ClientDependencies dependencies) {
    // The capture is a copy, since the factory runs after this call has returned and its parameter
    // is gone.
    container.registerFactory(apiKey, Platform::Scope::Singleton, [dependencies](Platform::Container &c) {
        return std::make_shared<API>(
            dependencies.requestMaker, dependencies.streamOpener, c.resolve(tokenProviderKey),
            customBaseURL(*c.resolve(Settings::settingsKey), dependencies.options.log()),
            dependencies.deployment, dependencies.deviceId, dependencies.options);
    });
}

} // namespace API
