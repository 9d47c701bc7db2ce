/*
 * Adapts the reporter interface to the crash-reporting client: options are fixed at construction
 * and handed over by start(), while each user goes straight to the client.
 */
#include "TVKCrashReporting/RemoteCrashReporter.h"

namespace TVKCrashReporting {

Platform::CrashReporting::Options RemoteCrashReporter::options(const QUrl &dsn) {
    Platform::CrashReporting::Options options;
    options.dsn = dsn;
    options.captureFailedRequests = false;
    return options;
}

Platform::CrashReporting::Options RemoteCrashReporter::options(const Platform::DeploymentConfig &config) {
    // The crash endpoint is the one deployment value used here.
    return options(config.crashEndpoint);
}

// The client is held by plain pointer and not owned, so one passed in must outlive this reporter.
RemoteCrashReporter::RemoteCrashReporter(Platform::CrashReporting::Options options,
                                         Platform::CrashReporting::CrashReportingClient *client)
    : options_(std::move(options))
    , client_(client ? client : &Platform::CrashReporting::CrashReportingClient::shared()) {}

void RemoteCrashReporter::start() {
    client_->start(options_);
}

void RemoteCrashReporter::setUser(const std::optional<QString> &id, const QJsonObject &extraInfo) {
    client_->setUser(Platform::CrashReporting::User{id, extraInfo});
}

} // namespace TVKCrashReporting
