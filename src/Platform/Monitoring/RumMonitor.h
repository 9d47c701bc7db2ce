#pragma once
// Real-user monitoring of the monitoring client. A RealUserMonitor draws once, at creation, whether
// its session is recorded (the configuration's session rate, with the core's random source); an
// unsampled session sends nothing. A recorded session sends a "session" record at start, one
// "feature_flag" record for each flag whose evaluated value is new or changed in the session, and a
// "resource" record per finished request. Views, actions and long tasks join when the screens
// exist. The NoOpRumMonitor does nothing; it is the global monitor until one is installed.
// Any thread.
#include "Platform/Monitoring/MonitoringCore.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QUrl>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform::Monitoring {

// One finished request, as the backend client reports it. The URL is recorded without user info,
// query or fragment (they may carry codes or tokens).
struct ResourceTiming {
    QUrl url;
    QString method;
    int statusCode = 0; // 0 when no HTTP answer came
    QDateTime start;
    std::chrono::milliseconds duration{0};
    std::optional<ErrorInfo> error;
};

class RumMonitor {
public:
    virtual ~RumMonitor() = default;
    // Whether this is a real monitor (even when its session is not sampled).
    virtual bool isReal() const = 0;
    virtual void addFeatureFlagEvaluation(const QString &name, const QJsonValue &value) = 0;
    virtual void addResource(const ResourceTiming &timing) = 0;
};

class NoOpRumMonitor final : public RumMonitor {
public:
    bool isReal() const override { return false; }
    void addFeatureFlagEvaluation(const QString &, const QJsonValue &) override {}
    void addResource(const ResourceTiming &) override {}
};

class RealUserMonitor final : public RumMonitor {
public:
    // Requires a core with real-user monitoring on.
    explicit RealUserMonitor(std::shared_ptr<MonitoringCore> core);

    bool isReal() const override { return true; }
    bool isSessionSampled() const { return sampled_; }
    QString sessionId() const { return sessionId_; }

    void addFeatureFlagEvaluation(const QString &name, const QJsonValue &value) override;
    void addResource(const ResourceTiming &timing) override;

    // Whether host is the configuration's first-party host or one of its subdomains.
    bool isFirstParty(const QUrl &url) const;

private:
    QJsonObject recordBase(const QString &type) const;

    std::shared_ptr<MonitoringCore> core_;
    QString sessionId_;
    bool sampled_;
    std::mutex mutex_;
    QHash<QString, QJsonValue> flags_;
};

// The process-wide monitor of the client (the SDK's global RUM monitor): a NoOpRumMonitor until
// replaced. The backend client reports request timings here. Any thread.
std::shared_ptr<RumMonitor> globalRum();
void setGlobalRum(std::shared_ptr<RumMonitor> monitor);

} // namespace Platform::Monitoring
