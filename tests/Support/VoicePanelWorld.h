#pragma once
// A voice panel over a recorder, a backend and a connectivity that the caller scripts, brought into
// any of its states without a microphone or a network: for the panel's view tests and the scenes.
// makePanel("listening"), "transcribing" (the upload held), "retryableError" (the upload refused),
// "error" (a take too short), "settingsError" (no microphone access), "noInternet", "errorAlert"
// (error-only, offline; the alert comes up once the clock has moved on by settleDelay).
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/ScriptedRecorder.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Voice/VeliskViewModel.h"
#include "Velisk/VoiceServices.h"

#include <QTemporaryDir>
#include <QTimer>

namespace TestSupport {

class PanelAccountFeatures final : public Flagpole::AccountStatusFetcher {
public:
    QCoro::Task<Flagpole::AccountStatusFeatures> accountStatus() override { co_return {}; }
};

struct VoicePanelWorld {
    QTemporaryDir dir;
    VeliskTest::VoiceServices services;
    Platform::Container container;
    std::shared_ptr<ScriptedRecorder> recorder = std::make_shared<ScriptedRecorder>();
    std::shared_ptr<TestSupport::FakeRequestMaker> backend =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<Platform::Device::FakeNetworkPathMonitor> path =
        std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::unique_ptr<Vantrel::VeliskViewModel> panel;

    VoicePanelWorld() {
        services.registerIn(container);
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path());
        auto settings = std::make_shared<Settings::UserDefaultsSettings>(suite, *clock);
        container.override(API::apiKey,
                           std::make_shared<API::API>(backend, nullptr,
                                                      std::make_shared<TestSupport::FakeTokenProvider>(),
                                                      std::nullopt, deployment, QStringLiteral("DEVICE-1")));
        container.override(Velisk::recorderKey, std::static_pointer_cast<Velisk::Recorder>(recorder));
        container.override(Velisk::veliskKey, Platform::makeService<Velisk::Velisk>(
                                                  Velisk::Velisk::Dependencies::resolve(container)));
        container.override(Settings::settingsKey,
                           std::static_pointer_cast<Settings::SettingsManager>(settings));
        container.override(Vantrel::microphoneAccessKey,
                           std::make_shared<Vantrel::MicrophoneAccess>(settings));
        auto network = std::make_shared<Vantrel::NetworkStateObserver>(path);
        network->start();
        container.override(Vantrel::networkStateObserverKey, network);
        Flagpole::FeatureFlagHooks hooks;
        hooks.openSuite = [folder = dir.path()](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, folder);
        };
        container.override(Flagpole::remoteFeatureFlagManagerKey,
                           std::make_shared<Flagpole::RemoteFeatureFlagManager>(
                               std::make_shared<Flagpole::RemoteFeatureFlagService>(
                                   std::make_shared<PanelAccountFeatures>(), hooks),
                               hooks));
        container.override(Vantrel::clockKey, std::static_pointer_cast<Platform::Clock>(clock));
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(services.veliskLines));
    }
};

// Makes the panel and moves it on to state: once it listens, speech fourteen seconds in; then what
// the state needs.
inline std::unique_ptr<Vantrel::VeliskViewModel> makePanel(VoicePanelWorld &world, const QString &state) {
    const bool offline = state == u"noInternet" || state == u"errorAlert";
    world.path->report(offline ? Platform::Device::NetworkPathStatus::unsatisfied
                               : Platform::Device::NetworkPathStatus::satisfied);
    world.recorder->permissionDenied = state == u"settingsError";
    if (state == u"error")
        world.recorder->duration = 0.5;
    if (state == u"transcribing")
        world.backend->holdRequestsTo(QStringLiteral("transcribe"));
    if (state == u"retryableError")
        world.backend->answer(503);
    auto panel = std::make_unique<Vantrel::VeliskViewModel>(
        Vantrel::VeliskViewModel::Dependencies::resolve(world.container), state == u"errorAlert");
    auto *raw = panel.get();
    const auto recorder = world.recorder;
    const auto moveOn = [raw, recorder, state] {
        if (raw->stateName() != u"listening")
            return;
        recorder->time.set(14.2);
        recorder->power.set(-22);
        if (state != u"listening")
            QTimer::singleShot(0, raw, [raw] { raw->finishListening(); });
    };
    QObject::connect(raw, &Vantrel::VeliskViewModel::changed, raw, moveOn);
    // A recorder that starts at once has the panel listening already.
    moveOn();
    return panel;
}

} // namespace TestSupport
