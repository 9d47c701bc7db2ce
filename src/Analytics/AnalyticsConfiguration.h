#pragma once
// Where and as whom the product-analytics events go. The app shell builds it from the deployment at
// start and hands it to Analytics::setup, as it hands the logging and crash-reporting clients theirs;
// tests give an emulator's intake and a manual clock.
#include <QString>
#include <QUrl>

#include <memory>

namespace Platform {
class Clock;
struct DeploymentConfig;
} // namespace Platform

namespace Analytics {

struct Configuration {
    // The intake of the events; empty sends nothing.
    QUrl endpoint;
    // The project's public identifier at the analytics service.
    QString projectToken;
    // What the minute flush waits on; nullptr: the system clock.
    std::shared_ptr<Platform::Clock> clock;

    // The deployment's analytics endpoint and project token.
    static Configuration fromDeployment(const Platform::DeploymentConfig &config);
};

} // namespace Analytics
