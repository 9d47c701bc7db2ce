#pragma once
// The one CrashReporter: our crash-reporting client (src/Platform/CrashReporting) with its start
// options, the ingest address (DSN) being the deployment's crash endpoint and the capture of
// failed HTTP requests off. It holds the client and the options, so that tests can give it their own.
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/CrashReporting/CrashReportingClient.h"
#include "TVKCrashReporting/CrashReporter.h"

#include <memory>

namespace TVKCrashReporting {

class RemoteCrashReporter final : public CrashReporter {
public:
    // The client options set at start; everything else keeps the client's defaults.
    static Platform::CrashReporting::Options options(const QUrl &dsn);
    static Platform::CrashReporting::Options options(const Platform::DeploymentConfig &config);

    // client: the process-wide one unless given.
    explicit RemoteCrashReporter(Platform::CrashReporting::Options options,
                                 Platform::CrashReporting::CrashReportingClient *client = nullptr);

    void start() override;
    void setUser(const std::optional<QString> &id, const QJsonObject &extraInfo) override;

private:
    Platform::CrashReporting::Options options_;
    Platform::CrashReporting::CrashReportingClient *client_;
};

} // namespace TVKCrashReporting
