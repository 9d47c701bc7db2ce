/*
 * Turns the version and build number compiled in as macros into optional strings, an empty one
 * counting as absent, and registers the application's names and version with Qt. Each value is
 * built once, on first use.
 */
#include "Platform/Launch/BundleInfo.h"

#include <QCoreApplication>

namespace Platform {

namespace {
std::optional<QString> nonEmpty(const QString &value) {
    if (value.isEmpty())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<QString> bundleVersion() {
    static const std::optional<QString> version = nonEmpty(QStringLiteral(VANTREL_BUNDLE_VERSION));
    return version;
}

std::optional<QString> bundleBuildNumber() {
    static const std::optional<QString> number = nonEmpty(QStringLiteral(VANTREL_BUNDLE_BUILD));
    return number;
}

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
    // An absent version is registered as an empty string.
    QCoreApplication::setApplicationVersion(bundleVersion().value_or(QString()));
}

} // namespace Platform
