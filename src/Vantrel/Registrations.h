#pragma once
// The container's registrations of the app: the core modules' services with what the app gives
// them (the deployment, the device id, the keychains, the login page's presenter, the one
// "standard" key-value suite of the process), and the app shell's own: the app session, the app
// state, the health, device and login observers, the haptic engine, the session's services, the
// coordinator provider of each login with the four observers it gives every conversation, the
// migrations, what every screen shares (SharedServices.h) and the factories of the logged-in
// screens. Nothing is made here: each service is made on its first resolution.
#include "Migrationsverket/MigrationRunner.h"
#include "Platform/Async/Clock.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Container/Container.h"
#include "Platform/Device/InputModeSource.h"
#include "Platform/Device/NetworkPathMonitor.h"
#include "Platform/Device/PowerSource.h"
#include "Platform/Identity/LoginPresenter.h"
#include "Platform/Reactive/SyncPublished.h"
#include "Platform/Session/BackgroundTaskSource.h"
#include "Platform/Session/ScreenReader.h"
#include "Platform/Session/ScreenSleepInhibitor.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Platform/Storage/SecureStore.h"
#include "Platform/Web/WebPagePresenter.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Vantrel/Observers/FailwhaleStateObserver.h"
#include "Vantrel/Observers/KeyboardStateObserver.h"
#include "Vantrel/Observers/LoginStateObserver.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/Observers/SunsetStateObserver.h"
#include "Vantrel/Observers/UnsupportedCountryObserver.h"

#include <memory>

namespace Vantrel {

struct AppServicesOptions {
    Platform::DeploymentConfig deployment;
    // The installation's id (the loaded SharedDeviceConfig's).
    QString deviceId;
    // Shows the identity service's login and logout pages.
    std::shared_ptr<Platform::LoginPresenter> presenter;
    // Asks the user for the microphone in place of the window's own question (MicrophoneAccess),
    // which waits until the user answers it.
    std::shared_ptr<Platform::Audio::MicrophonePrompt> microphonePrompt;
    // The login page's address while a login waits on a page the presenter could not show (the
    // browser presenter's), for the login screen; empty otherwise.
    Platform::SyncPublished<QUrl> loginPageToOpen;
    // Shows the onboarding page; without one the page never opens.
    std::shared_ptr<Platform::WebPagePresenter> webPages;
    // The rest default to the desktop's own: the keyring, the app data folder, the system clock, and
    // the device's network, power and keyboard.
    std::shared_ptr<Platform::SecureStore> authKeychain;
    // What the one migration cleans (default: the deployment's legacy group).
    std::shared_ptr<Platform::SecureStore> legacyAuthKeychain;
    std::shared_ptr<Platform::KeyValueStore> standardSuite;
    std::shared_ptr<Platform::Clock> clock;
    std::shared_ptr<Platform::Device::NetworkPathMonitor> networkPathMonitor;
    std::shared_ptr<Platform::Device::PowerSource> powerSource;
    std::shared_ptr<Platform::Device::InputModeSource> inputModes;
    // The session's: background time, the screen kept awake, the screen reader.
    std::shared_ptr<Platform::Session::BackgroundTaskSource> backgroundTasks;
    std::shared_ptr<Platform::Session::ScreenSleepInhibitor> screenSleep;
    std::shared_ptr<Platform::Session::ScreenReader> screenReader;
    FailwhaleStateObserver::Options failwhale;
    SunsetStateObserver::Options sunset;
    // Pause before the first retry of a session recovery that failed for a passing reason.
    std::chrono::milliseconds authRecoveryRetry{5'000};
};

void registerAppServices(Platform::Container &container, AppServicesOptions options);

} // namespace Vantrel
