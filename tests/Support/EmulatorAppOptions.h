#pragma once
// The app's services pointed at an in-process emulator, as the app's end-to-end tests and the scenes
// of the logged-in screens start them: the emulator's deployment, a fixed device id and a login that
// needs no browser. The caller adds its storage and device stand-ins.
#include "Emulator/Server.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/Registrations.h"

#include <memory>

namespace TestSupport {

inline Vantrel::AppServicesOptions emulatorAppOptions(const Emulator::Deployment &emulator) {
    Vantrel::AppServicesOptions options;
    options.deployment.backendOrigin = emulator.origin;
    options.deployment.identityOrigin = emulator.origin;
    options.deployment.clientId = emulator.clientId;
    options.deployment.audience = emulator.audience;
    options.deployment.userIdClaimNamespace = emulator.claimNamespace;
    options.deployment.onboardingOrigin = emulator.origin;
    options.deployment.profileClaimOrigin = emulator.origin;
    options.deviceId = QStringLiteral("11111111-2222-3333-4444-555555555555");
    options.presenter = std::make_shared<Vantrel::HeadlessLoginPresenter>();
    return options;
}

} // namespace TestSupport
