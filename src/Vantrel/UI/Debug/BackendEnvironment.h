#pragma once
// The backends the staff may point the client at, and the mapping between an environment and the
// base-URL override that selects it: production is the deployment's own backend (no override),
// staging and localhost store their API bases, unknown (a base the build does not know) stores none.
#include "API/BackendBaseURLs.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <span>

namespace Vantrel {

enum class BackendEnvironment { production, staging, localhost, unknown };

// All four, in the debug screen's order.
std::span<const BackendEnvironment> allBackendEnvironments();
// The case name.
QString rawValue(BackendEnvironment environment);
std::optional<BackendEnvironment> backendEnvironmentFromRawValue(const QString &text);

// The override to store for environment: none for production and unknown.
std::optional<QUrl> overrideURL(BackendEnvironment environment, const API::BackendBaseURLs &bases);
// The environment whose base url is (production, then staging, then localhost); unknown for none.
BackendEnvironment backendEnvironment(const std::optional<QUrl> &url, const API::BackendBaseURLs &bases);

} // namespace Vantrel
