/*
 * Copies the deployment's endpoint and project token into a Configuration and leaves the clock
 * null.
 */
#include "Analytics/AnalyticsConfiguration.h"

#include "Platform/Config/DeploymentConfig.h"

namespace Analytics {

Configuration Configuration::fromDeployment(const Platform::DeploymentConfig &config) {
    return {config.analyticsEndpoint, config.analyticsProjectToken, nullptr};
}

} // namespace Analytics
