/*
 * Translates between a backend environment, its name, its position in the debug screen's list and
 * the base URL that selects it. The two arrays below run in parallel in the enum's order, because
 * a name is found by using the enum's number as the index.
 */
#include "Vantrel/UI/Debug/BackendEnvironment.h"

#include <array>

namespace Vantrel {

namespace {

using E = BackendEnvironment;

constexpr std::array environments{E::production, E::staging, E::localhost, E::unknown};
constexpr std::array environmentNames{"production", "staging", "localhost", "unknown"};

} // namespace

std::span<const BackendEnvironment> allBackendEnvironments() {
    return environments;
}

QString rawValue(BackendEnvironment environment) {
    return QString::fromLatin1(environmentNames[std::size_t(environment)]);
}

std::optional<BackendEnvironment> backendEnvironmentFromRawValue(const QString &text) {
    for (const E environment : environments)
        if (text == rawValue(environment))
            return environment;
    return std::nullopt;
}

std::optional<QUrl> overrideURL(BackendEnvironment environment, const API::BackendBaseURLs &bases) {
    switch (environment) {
    case E::staging:
        return bases.staging;
    case E::localhost:
        return bases.localhost;
    case E::production:
    case E::unknown:
        break;
    }
    return std::nullopt;
}

// Not the exact inverse of overrideURL: staging gives its base and comes back as staging, but
// production gives no URL, and no URL comes back as unknown.
BackendEnvironment backendEnvironment(const std::optional<QUrl> &url, const API::BackendBaseURLs &bases) {
    if (!url)
        return E::unknown;
    if (*url == bases.production)
        return E::production;
    if (*url == bases.staging)
        return E::staging;
    if (*url == bases.localhost)
        return E::localhost;
    return E::unknown;
}

} // namespace Vantrel
