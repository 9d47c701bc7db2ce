/*
 * Forwards the static calls to one service, built on first use, which passes them to the reporter
 * its factory makes. Options take a separate path: configureShared() stores them and the factory
 * copies them when setup() runs, so later changes miss a reporter already made.
 */
#include "TVKCrashReporting/CrashReporting.h"

#include "Platform/Async/MainThread.h"

namespace TVKCrashReporting {

CrashReportingService::CrashReportingService(ReporterFactory makeReporter)
    : makeReporter_(std::move(makeReporter)) {}

void CrashReportingService::setup() {
    // Earlier setUserInfo() calls are not replayed to the new reporter.
    reporter_ = makeReporter_();
    // A factory may return null; then nothing starts and setUserInfo() stays without effect.
    if (reporter_)
        reporter_->start();
}

void CrashReportingService::setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo) {
    if (reporter_)
        reporter_->setUser(id, extraInfo);
}

namespace {
Platform::CrashReporting::Options &sharedOptions() {
    // Starts with an empty address, so setup() has options even if configureShared() was not
    // called.
    static Platform::CrashReporting::Options options = RemoteCrashReporter::options(QUrl());
    return options;
}
} // namespace

CrashReportingService &CrashReportingService::shared() {
    // Never destroyed: the handlers it installs outlive every static.
    static auto *service =
        new CrashReportingService([] { return std::make_shared<RemoteCrashReporter>(sharedOptions()); });
    return *service;
}

void CrashReportingService::configureShared(Platform::CrashReporting::Options options) {
    Platform::assertMainThread("CrashReportingService::configureShared");
    sharedOptions() = std::move(options);
}

void CrashReporting::setup() {
    CrashReportingService::shared().setup();
}

void CrashReporting::setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo) {
    CrashReportingService::shared().setUserInfo(id, extraInfo);
}

} // namespace TVKCrashReporting
