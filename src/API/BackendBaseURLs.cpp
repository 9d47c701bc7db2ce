/*
 * Builds the three allowed API bases from the deployment's two origins and one fixed local
 * address.
 */
#include "API/BackendBaseURLs.h"

#include "API/Constants.h"

namespace API {

namespace {
QUrl apiBaseOf(QUrl origin) {
    // Replaces any path the origin already has; scheme, host and port stay.
    origin.setPath(QString::fromLatin1(Constants::APIBasePath));
    return origin;
}
} // namespace

BackendBaseURLs BackendBaseURLs::of(const Platform::DeploymentConfig &deployment) {
    return {apiBaseOf(deployment.backendOrigin), apiBaseOf(deployment.stagingBackendOrigin),
            QUrl(QString::fromLatin1(Constants::LocalhostAPIBase))};
}

} // namespace API
