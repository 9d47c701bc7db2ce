/*
 * Assembles the "User-Agent" text from the application object, the build number and the system.
 * The build without arguments gathers the pieces and hands them to the other overload, which fills
 * the gaps and depends on its arguments alone.
 */
#include "API/UserAgentBuilder.h"

#include "Platform/Launch/BundleInfo.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <sys/utsname.h>

namespace API {

namespace {
// Turns an empty string into nullopt, since value_or replaces just an absent value.
std::optional<QString> nonEmpty(const QString &value) {
    if (value.isEmpty())
        return std::nullopt;
    return value;
}
} // namespace

QString UserAgentBuilder::build() {
    const BundleInfo bundle{nonEmpty(QCoreApplication::applicationName()),
                            nonEmpty(QCoreApplication::applicationVersion()), Platform::bundleBuildNumber()};
    return build(bundle, QSysInfo::productVersion(), machineIdentifier());
}

QString UserAgentBuilder::build(const BundleInfo &bundle, const QString &systemVersion,
                                const QString &machine) {
    // One arg call fills all markers in a single pass, so a "%2" inside a name stays as text.
    // "App", "1.2", "12", "x86_64" and no build number give "App/1.2 (iOS 12; x86_64; build 0)".
    return QStringLiteral("%1/%2 (iOS %3; %4; build %5)")
        .arg(bundle.displayName.value_or(QStringLiteral("Tarvik")),
             bundle.shortVersion.value_or(QStringLiteral("0.0.0")), systemVersion, machine,
             bundle.buildVersion.value_or(QStringLiteral("0")));
}

QString UserAgentBuilder::machineIdentifier() {
    utsname info{};
    if (uname(&info) != 0)
        return {};
    // The field is zero-padded; stop at the first zero.
    return QString::fromLatin1(info.machine, qstrnlen(info.machine, sizeof info.machine));
}

} // namespace API
