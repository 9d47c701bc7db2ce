#pragma once
// The container's registration of the backend client of the process ("api", a singleton). The app
// shell gives it the transport and the deployment, and registers the token source; the token source
// and the staff override of the base URL (from the container's settings) are resolved when the
// client is made, so the client itself never reads the settings nor reaches into the container.
#include "API/API.h"
#include "API/TokenProvider.h"
#include "Platform/Config/DeploymentConfig.h"

namespace API {

// Where the client takes its access tokens (the sign-in session in the app).
inline constexpr Platform::Key<TokenProvider> tokenProviderKey{"tokenProvider"};

struct ClientDependencies {
    std::shared_ptr<RequestMakerType> requestMaker;
    std::shared_ptr<StreamOpenerType> streamOpener;
    Platform::DeploymentConfig deployment;
    // The device's id (the shared device configuration's), sent with every request.
    QString deviceId;
    ClientOptions options;
};

// Registers apiKey; its first resolution resolves tokenProviderKey and Settings::settingsKey.
void registerAPI(Platform::Container &container, ClientDependencies dependencies);

} // namespace API
