#pragma once
// The voice panel's world: the real engine over a recorder, a connectivity and a clock that the caller
// scripts, the panel's settings, remote switches and log, without a microphone. The backend is a
// scripted one, or the client and settings given (an emulator's). For the panel's model and view
// tests and the scenes. makePanel brings a panel into any of its states: "listening",
// "transcribing" (the upload held), "retryableError" (the upload refused), "error" (a take too
// short), "settingsError" (no microphone access), "noInternet", "errorAlert" (error-only, offline;
// the alert comes up once the clock has moved on by settleDelay); those two backend states need the
// scripted backend.
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/RecordingLogger.h"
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
    // Answers the panel's uploads unless a client of its own was given.
    std::shared_ptr<TestSupport::FakeRequestMaker> backend =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<Platform::Device::FakeNetworkPathMonitor> path =
        std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFlags;
    std::shared_ptr<Velisk::Velisk> engine;
    // What the panel logs (the engine's lines go to services.veliskLines).
    std::shared_ptr<RecordingLogger> lines = std::make_shared<RecordingLogger>();
    std::unique_ptr<Vantrel::VeliskViewModel> panel;

    VoicePanelWorld(std::shared_ptr<API::API> api = {},
                    std::shared_ptr<Settings::SettingsManager> settings = {}) {
        services.registerIn(container);
        if (!api) {
            Platform::DeploymentConfig deployment;
            deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
            api = std::make_shared<API::API>(backend, nullptr,
                                             std::make_shared<TestSupport::FakeTokenProvider>(), std::nullopt,
                                             deployment, QStringLiteral("DEVICE-1"));
        }
        if (!settings)
            settings = std::make_shared<Settings::UserDefaultsSettings>(
                std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path()), *clock);
        container.override(API::apiKey, api);
        container.override(Velisk::recorderKey, recorder);
        engine = Platform::makeService<Velisk::Velisk>(Velisk::Velisk::Dependencies::resolve(container));
        container.override(Velisk::veliskKey, engine);
        container.override(Settings::settingsKey, settings);
        container.override(Vantrel::microphoneAccessKey,
                           std::make_shared<Vantrel::MicrophoneAccess>(settings));
        auto network = std::make_shared<Vantrel::NetworkStateObserver>(path);
        network->start();
        container.override(Vantrel::networkStateObserverKey, network);
        Flagpole::FeatureFlagHooks hooks;
        hooks.openSuite = [folder = dir.path()](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, folder);
        };
        hooks.track = [](const Analytics::AnalyticsEvent &,
                         const std::optional<Analytics::AnalyticsProperties> &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        remoteFlags = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(std::make_shared<PanelAccountFeatures>(),
                                                                 hooks),
            hooks);
        container.override(Flagpole::remoteFeatureFlagManagerKey, remoteFlags);
        container.override(Vantrel::clockKey, clock);
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(lines));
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
