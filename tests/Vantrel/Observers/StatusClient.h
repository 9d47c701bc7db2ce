#pragma once
// The real backend client over a scripted transport whose status requests the test answers or
// holds, and a manual clock for the observers' delays, for the outage and sunset observer tests.
#include "API/API.h"
#include "Platform/Async/Clock.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/RecordingLogger.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ObserverTest {

inline const QString serverStatusPath = QStringLiteral("/public-api/mobile/server_status/v1");
inline const QString appSupportStatusPath = QStringLiteral("/public-api/mobile/app_support_status/v1");

// A status document with a message.
inline QByteArray statusBody(const char *status, const char *message = "Down for maintenance") {
    return QJsonDocument(QJsonObject{{QStringLiteral("status"), QLatin1String(status)},
                                     {QStringLiteral("message"), QLatin1String(message)}})
        .toJson(QJsonDocument::Compact);
}

struct StatusClient {
    StatusClient() {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        api =
            std::make_shared<API::API>(transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(),
                                       std::nullopt, deployment, QStringLiteral("DEVICE-1"));
    }

    int requestsTo(const QString &path) const { return int(transport->requestsTo(path).size()); }
    // Moves the clock once only the expected sleepers wait on it, so a step never races a sleep
    // that the code has yet to begin.
    bool advance(std::chrono::milliseconds step, int sleepers = 1) {
        const bool ready = TestSupport::runUntil([&] { return clock->pendingSleepers() == sleepers; },
                                                 TestSupport::eventWaitMs);
        clock->advance(step);
        return ready;
    }

    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<API::API> api;
};

} // namespace ObserverTest
