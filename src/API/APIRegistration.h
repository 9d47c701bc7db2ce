#pragma once
// The container's registration of the backend client of the process ("api", a singleton). The app
// shell gives it the transport, the token source and the deployment; the staff override of the base
// URL is read from the container's settings when the client is made, so the client itself never
// reads the settings.
#include "API/API.h"
#include "Platform/Config/DeploymentConfig.h"

namespace API {

struct ClientDependencies {
    std::shared_ptr<RequestMakerType> requestMaker;
    std::shared_ptr<StreamOpenerType> streamOpener;
    std::shared_ptr<TokenProvider> tokens;
    Platform::DeploymentConfig deployment;
    // The device's id (the shared device configuration's), sent with every request.
    QString deviceId;
    ClientOptions options;
};

// Registers apiKey; its first resolution resolves Settings::settingsKey.
void registerAPI(Platform::Container &container, ClientDependencies dependencies);

} // namespace API
