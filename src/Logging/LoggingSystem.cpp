/*
 * Sets up a monitoring client once and hands out loggers that write to it. Options come first,
 * then setupLogging builds the client and, without heavy-traffic sampling, a real-user monitor;
 * only after that may makeLog be called. User information may arrive earlier, as it is held back
 * until a client exists. The client, the monitor and the waiting user share one mutex, while an
 * atomic flag tells other threads that set-up is done. The process-wide instance is made on demand
 * and takes its options through configureShared.
 */
#include "Logging/LoggingSystem.h"

#include "Logging/MonitoringLogger.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Monitoring/LocalLogFile.h"

#include <cstdio>

namespace Logging {

using namespace Platform::Monitoring;

namespace {

// Takes the device clock as server time (DeviceTimeServerDateProvider).
class DeviceTimeServerDateProvider final : public ServerDateProvider {
public:
    void synchronize(std::function<void(std::chrono::milliseconds)> offsetKnown) override {
        offsetKnown(std::chrono::milliseconds(0));
    }
};

constexpr auto environmentName = "release";

} // namespace

LoggingSystem::Options LoggingSystem::Options::fromDeployment(const Platform::DeploymentConfig &config) {
    // Fields not set here keep their defaults, such as the bundle's build number and the 5000 ms
    // upload interval.
    Options options;
    options.logsEndpoint = config.logsEndpoint;
    options.rumEndpoint = config.rumEndpoint;
    options.clientToken = config.monitoringClientToken;
    options.rumApplicationId = config.rumApplicationId;
    options.firstPartyDomain = config.firstPartyDomain;
    return options;
}

LoggingSystem::LoggingSystem(Options options)
    : options_(std::move(options))
    , rum_(std::make_shared<NoOpRumMonitor>()) {}

LoggingSystem::LoggingSystem()
    : LoggingSystem(Options()) {}

LoggingSystem::~LoggingSystem() = default;

void LoggingSystem::setupLogging(bool enableHeavyTrafficLogSampling) {
    // The flag is stored only at the end of set-up, so it is the main-thread rule that keeps two
    // calls from both passing this check.
    if (isConfigured())
        qFatal("Attempting to configure logging twice.");
    Platform::assertMainThread("Log.setupLogging");

    // 1. The configuration: logs only with heavy-traffic sampling, else with real-user monitoring.
    Configuration configuration =
        enableHeavyTrafficLogSampling
            ? Configuration::logsOnly(options_.clientToken, QString::fromLatin1(environmentName))
            : Configuration::withRum(options_.rumApplicationId, options_.clientToken,
                                     QString::fromLatin1(environmentName));
    // 2. Device time is server time.
    configuration.serverDateProvider = std::make_shared<DeviceTimeServerDateProvider>();
    // 3. Sampling and tracking.
    if (enableHeavyTrafficLogSampling) {
        configuration.logsSampleRate = 20;
    } else {
        configuration.sessionSampleRate = 1;
        configuration.trackViews = true;
        configuration.trackActions = true;
        configuration.longTaskThreshold = std::chrono::milliseconds(100);
        configuration.firstPartyHosts = QStringList{options_.firstPartyDomain};
    }
    // 4. The client, with tracking consent granted.
    CoreEnvironment environment;
    environment.logsEndpoint = options_.logsEndpoint;
    environment.rumEndpoint = options_.rumEndpoint;
    environment.uploadInterval = options_.uploadInterval;
    environment.clock = options_.clock;
    environment.random = options_.random;
    environment.consent = TrackingConsent::granted;
    environment.networkInfo = options_.networkInfo;
    if (!options_.localLogPath.isEmpty())
        environment.localLog = std::make_shared<LocalLogFile>(options_.localLogPath);
    environment.tap = options_.tap;
    auto core = std::make_shared<MonitoringCore>(std::move(configuration), std::move(environment));
    // 5. The real-user monitor, only without heavy-traffic sampling.
    std::shared_ptr<RumMonitor> rum;
    if (!enableHeavyTrafficLogSampling)
        rum = std::make_shared<RealUserMonitor>(core);
    {
        // One lock covers both the hand-over of the waiting user and the publishing of the client.
        // A concurrent setUserInfo therefore either stores its value before this block, which
        // picks it up, or finds core_ set and calls the client directly; no update falls in
        // between.
        std::lock_guard lock(mutex_);
        if (pendingUser_)
            core->setUserInfo(std::move(*pendingUser_));
        pendingUser_.reset();
        core_ = core;
        if (rum)
            rum_ = rum;
    }
    // installsGlobalRum_ is true only for the process-wide instance, so a system built directly
    // leaves the global monitor alone.
    if (rum && installsGlobalRum_)
        setGlobalRum(rum);
    // 6. Configured; the release pairs with makeLog's acquire on any thread.
    configured_.store(true, std::memory_order_release);
}

Log LoggingSystem::makeLog(const QString &category) const {
    // Passing this acquire load also makes the core_ written before the release visible, so the
    // logger gets a non-null client.
    if (!isConfigured())
        qFatal("Must configure logging before attempting to log.");
    return Log(std::make_shared<MonitoringLogger>(category, core(), options_.buildNumber));
}

void LoggingSystem::setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo) {
    UserInfo user{id, std::nullopt, std::nullopt, extraInfo};
    std::lock_guard lock(mutex_);
    // Before set-up there is no client yet: the set-up hands it the latest information.
    if (core_)
        core_->setUserInfo(std::move(user));
    else
        pendingUser_ = std::move(user);
}

void LoggingSystem::setFeatureFlagEvaluated(const QString &flagName, bool flagValue) {
    auto monitor = rum();
    // Before set-up and under heavy-traffic sampling rum_ is the no-op monitor, so the evaluation
    // is dropped, not kept for later as user information is.
    if (monitor->isReal())
        monitor->addFeatureFlagEvaluation(flagName, QJsonValue(flagValue));
}

std::shared_ptr<MonitoringCore> LoggingSystem::core() const {
    std::lock_guard lock(mutex_);
    return core_;
}

std::shared_ptr<RumMonitor> LoggingSystem::rum() const {
    std::lock_guard lock(mutex_);
    return rum_;
}

QCoro::Task<void> LoggingSystem::flush() {
    // The local copy keeps the client alive across the await; before set-up there is nothing to
    // send.
    if (auto c = core())
        co_await c->flush();
}

namespace {
// Never destroyed: category loggers in function-local statics use it until the process ends.
LoggingSystem *&sharedInstance() {
    static LoggingSystem *instance = nullptr;
    return instance;
}
} // namespace

LoggingSystem &LoggingSystem::shared() {
    // Made on first use by the once-only initialisation of statics.
    static const bool made = [] {
        if (!sharedInstance()) {
            sharedInstance() = new LoggingSystem();
            sharedInstance()->installsGlobalRum_ = true;
        }
        return true;
    }();
    (void)made;
    return *sharedInstance();
}

void LoggingSystem::configureShared(Options options) {
    Platform::assertMainThread("LoggingSystem::configureShared");
    LoggingSystem &current = shared();
    if (current.isConfigured()) {
        std::fprintf(stderr, "LoggingSystem::configureShared after the logging set-up is ignored\n");
        return;
    }
    // Replaces the options whole, so a field left out goes back to its default rather than keeping
    // an earlier value.
    current.options_ = std::move(options);
}

} // namespace Logging
