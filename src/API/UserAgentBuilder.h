#pragma once
// The "User-Agent" text of every backend request:
//     <app name>/<version> (iOS <system version>; <machine>; build <build number>)
// The backend reads the fixed "iOS" platform word, so it stays whatever system we run on.
#include <QString>

#include <optional>

namespace API {

class UserAgentBuilder {
public:
    UserAgentBuilder() = delete;

    // The application's own name, version and build number, each absent when not set.
    struct BundleInfo {
        std::optional<QString> displayName;
        std::optional<QString> shortVersion;
        std::optional<QString> buildVersion;
    };

    // From the application object, the build number, the system version and uname's machine field.
    static QString build();
    // Missing pieces fall back to "Tarvik", "0.0.0" and "0".
    static QString build(const BundleInfo &bundle, const QString &systemVersion, const QString &machine);
    // uname's machine field ("x86_64"); empty when the call fails.
    static QString machineIdentifier();
};

} // namespace API
