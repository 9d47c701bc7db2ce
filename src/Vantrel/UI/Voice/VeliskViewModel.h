#pragma once
// One dictation on the voice panel, which is what the composer's host holds of it: it starts recording as
// soon as it is made (unless the device is offline), turns the engine's states into the panel's, smooths the
// microphone level for the pulsing circle, keeps the elapsed time as text, and ends the dictation by
// finishing, retrying, recording afresh or cancelling. A state that lasts a second is acted on: done closes
// the panel, a failed upload or the missing connection raises the alert, and in error-only mode (the app's
// banner shows the recording) every other error closes it too. Every interval runs on the injected
// clock. Main thread.
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Published.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/Utilities.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"
#include "Vantrel/UI/Voice/VoicePanel.h"
#include "Vantrel/Voice/VeliskLanguage.h"
#include "Velisk/Velisk.h"

#include <chrono>
#include <memory>
#include <optional>

namespace Vantrel {

class VeliskViewModel final : public VoicePanel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the message list")
    // The state by its case's name ("listening", "noInternet"), for the view.
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(QString errorDescription READ errorDescription NOTIFY changed)
    Q_PROPERTY(QString recordingTimestamp READ recordingTimestamp NOTIFY recordingTimestampChanged)
    Q_PROPERTY(float throttledPower READ throttledPower NOTIFY throttledPowerChanged)
    Q_PROPERTY(QString errorToShow READ errorToShow NOTIFY errorToShowChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(bool showOnlyErrorUI READ showOnlyErrorUI CONSTANT)

public:
    using State = VoiceButton::PanelState;

    struct Dependencies {
        std::shared_ptr<Velisk::Velisk> velisk;
        std::shared_ptr<Settings::SettingsManager> settings;
        std::shared_ptr<NetworkStateObserver> network;
        std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFlags;
        std::shared_ptr<Platform::Clock> clock;
        std::shared_ptr<Logging::Log> log;
        // The app's microphone page, where the user allows the microphone.
        std::shared_ptr<MicrophoneAccess> microphone;
        // The device's locale, for a language never chosen.
        LocaleProvider locale = systemLocale;

        static Dependencies resolve(Platform::Container &container);
    };

    // How long a state must last to be acted on, and the circle's pace.
    static constexpr std::chrono::milliseconds settleDelay{1000};
    static constexpr std::chrono::milliseconds levelInterval{50};
    static constexpr float smoothing = 0.85f;

    // Starts recording at once.
    VeliskViewModel(Dependencies dependencies, bool showOnlyErrorUI, QObject *parent = nullptr);
    // A dictation still recording or converting is cancelled: the microphone goes off with the panel.
    ~VeliskViewModel() override;

    State state() const { return state_; }
    QString stateName() const;
    // The text of done.
    QString transcript() const { return transcript_; }
    // The error of the error states, as the panel's row shows it.
    QString errorDescription() const;
    std::optional<Velisk::VeliskError::Kind> errorKind() const;
    QString recordingTimestamp() const { return recordingTimestamp_; }
    float normalizedPower() const { return normalizedPower_.get(); }
    float throttledPower() const { return throttledPower_; }
    // The alert's message; empty while there is none.
    QString errorToShow() const { return errorToShow_.value_or(QString()); }
    bool showError() const { return showError_; }
    // Dismissing the alert; the message stays.
    void setShowError(bool show);
    bool showOnlyErrorUI() const { return showOnlyErrorUI_; }

    Q_INVOKABLE void startListening();
    Q_INVOKABLE void finishListening() override;
    // Ends the dictation and asks the owner to take the panel away (closed, once).
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void retryTranscription();
    Q_INVOKABLE void startNewRecording();
    // "Open Settings" of missing microphone access: the app's microphone page.
    Q_INVOKABLE void openSettings();
    // The owner takes the panel away by another road: a dictation still under way is cancelled,
    // now rather than at a deferred deletion, when a newer panel may already be recording.
    void dismiss() override;

    // What the engine's state shows as.
    static State stateFor(const Velisk::VeliskState &state);

signals:
    // state, transcript or errorDescription.
    void changed();
    void recordingTimestampChanged();
    // Each smoothed level.
    void normalizedPowerChanged();
    void throttledPowerChanged();
    void errorToShowChanged();
    void showErrorChanged();

private:
    void setState(State state, const Velisk::VeliskState &engineState = {});
    void observe(const Platform::Publisher<Velisk::VeliskState> &states);
    void bindRecorder();
    void setErrorToShow(std::optional<QString> message);
    void handleSettledState();
    bool dictationUnderWay() const;
    QCoro::Task<void> start(std::optional<QString> language);
    QCoro::Task<void> retry();
    QCoro::Task<void> restart();
    QCoro::Task<void> settle(std::stop_token stop);
    std::optional<QString> language() const;

    Dependencies d_;
    const bool showOnlyErrorUI_;
    State state_ = State::idle;
    QString transcript_;
    std::optional<Velisk::VeliskError> error_;
    QString recordingTimestamp_ = Tarvik::asTimestamp(0);
    Platform::Published<float> normalizedPower_{0};
    float throttledPower_ = 0;
    std::optional<QString> errorToShow_;
    bool showError_ = false;
    bool closed_ = false;
    // A start or a retry of this panel reached the engine and no cancel followed.
    bool engineInUse_ = false;
    Platform::Subscription stateSubscription_;
    Platform::SubscriptionBag circleBag_;
    Platform::TaskHandle settling_;
};

} // namespace Vantrel
