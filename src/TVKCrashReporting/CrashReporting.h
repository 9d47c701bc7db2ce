#pragma once
// Crash reporting. The app shell calls CrashReporting::setup() once at start, right
// after the logging set-up, and CrashReporting::setUserInfo(id, extraInfo) at start with no id and
// {"device_id": ...}, and again whenever the current user changes:
//
//     TVKCrashReporting::CrashReporting::setUserInfo(std::nullopt, {{"device_id", deviceId}});
//
// The statics work on the process-wide CrashReportingService; tests build their own service. Never
// put secrets in the extra information (tokens, codes): it goes into crash reports as given.
#include "TVKCrashReporting/RemoteCrashReporter.h"

#include <functional>
#include <memory>

namespace TVKCrashReporting {

class CrashReportingService {
public:
    using ReporterFactory = std::function<std::shared_ptr<CrashReporter>()>;
    explicit CrashReportingService(ReporterFactory makeReporter);

    // Makes a reporter, keeps it (replacing any earlier one) and starts it. Never fails.
    void setup();
    // Without a reporter (before setup) does nothing.
    void setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo);
    std::shared_ptr<CrashReporter> reporter() const { return reporter_; }

    // The process-wide service: a RemoteCrashReporter over the process-wide client, with the options
    // configureShared() gave (none: reports are written and kept, never sent).
    static CrashReportingService &shared();
    // Main thread, before CrashReporting::setup(): the app gives the reporter its deployment.
    static void configureShared(Platform::CrashReporting::Options options);

private:
    ReporterFactory makeReporter_;
    std::shared_ptr<CrashReporter> reporter_;
};

class CrashReporting {
public:
    static void setup();
    static void setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo);
};

} // namespace TVKCrashReporting
