#pragma once
// What the phone reads from the app bundle's information: the version shown to users and the build
// number, fixed when the app is built (CMake: the project version and VANTREL_BUILD_NUMBER).
#include <QString>

#include <optional>

namespace Platform {

// "0.1.0"; absent when the build gives none.
std::optional<QString> bundleVersion();
// "1"; absent when the build gives none.
std::optional<QString> bundleBuildNumber();

// Names the process as the app: its organisation, its name and bundleVersion(), on QCoreApplication,
// where logs, telemetry, crash reports and the user agent read them. Call it once the application
// object exists, before any of those is set up.
void setApplicationIdentity();

} // namespace Platform
