#pragma once
// The API bases the client may use: the deployment's backend, and the two the staff may switch to
// through the stored override (the staging backend and a developer's backend on this device). The
// override lives in a preference file the user can edit, so the client honours it only when it
// names one of these.
#include "Platform/Config/DeploymentConfig.h"

#include <QUrl>

namespace API {

struct BackendBaseURLs {
    QUrl production;
    QUrl staging;
    QUrl localhost;

    static BackendBaseURLs of(const Platform::DeploymentConfig &deployment);

    // Whether the client may take url as its base: one of the two the staff may switch to, or the
    // deployment's own.
    bool isAllowedOverride(const QUrl &url) const {
        return url == staging || url == localhost || url == production;
    }
};

} // namespace API
