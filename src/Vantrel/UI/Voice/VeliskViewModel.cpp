/*
 * Drives the panel from the engine's published states. startListening binds the recorder's meters
 * and spawns start, which subscribes to the states; each passes through stateFor into setState,
 * which tells the view and starts a wait that ends in handleSettledState. start and retry hold
 * their own reference to the engine and a QPointer to the panel, since the panel may be destroyed
 * while they are suspended. engineInUse_ and state_ together decide whether taking the panel away
 * must also cancel the engine.
 */
#include "Vantrel/UI/Voice/VeliskViewModel.h"

#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/SharedServices.h"

#include "Platform/Async/Spawn.h"
#include "Platform/Reactive/Throttle.h"
#include "Velisk/RecorderTools.h"

#include <QPointer>

namespace Vantrel {

using Velisk::VeliskError;
using Velisk::VeliskState;

namespace {
const QString noInternetDescription = QStringLiteral("An internet connection is required.");
}

VeliskViewModel::Dependencies VeliskViewModel::Dependencies::resolve(Platform::Container &container) {
    // Filled by position, so the order here has to follow the members' order in Dependencies.
    return {container.resolve(Velisk::veliskKey),
            container.resolve(Settings::settingsKey),
            container.resolve(networkStateObserverKey),
            container.resolve(Flagpole::remoteFeatureFlagManagerKey),
            container.resolve(clockKey),
            container.resolve(logKey),
            container.resolve(microphoneAccessKey),
            systemLocale};
}

VeliskViewModel::VeliskViewModel(Dependencies dependencies, bool showOnlyErrorUI, QObject *parent)
    : VoicePanel(parent)
    , d_(std::move(dependencies))
    , showOnlyErrorUI_(showOnlyErrorUI) {
    // Offline, this sets noInternet before an owner can connect to the signals, so the owner has
    // to read state() once after construction.
    startListening();
}

VeliskViewModel::~VeliskViewModel() {
    dismiss();
}

VeliskViewModel::State VeliskViewModel::stateFor(const VeliskState &state) {
    switch (state.kind) {
    case VeliskState::Kind::listening:
        return State::listening;
    case VeliskState::Kind::done:
        return State::done;
    case VeliskState::Kind::error:
        // An error state that carries no error counts as recordingCannotStart, which falls to the
        // default and shows as the plain error.
        switch (state.error ? state.error->kind() : VeliskError::Kind::recordingCannotStart) {
        case VeliskError::Kind::transcriptionAPIError:
            return State::retryableError;
        case VeliskError::Kind::microphoneAccessNotGranted:
            return State::settingsError;
        default:
            return State::error;
        }
    case VeliskState::Kind::idle:
    case VeliskState::Kind::preparing:
        return State::idle;
    case VeliskState::Kind::transcribing:
        return State::transcribing;
    }
    return State::idle;
}

QString VeliskViewModel::stateName() const {
    switch (state_) {
    case State::listening:
        return QStringLiteral("listening");
    case State::done:
        return QStringLiteral("done");
    case State::retryableError:
        return QStringLiteral("retryableError");
    case State::error:
        return QStringLiteral("error");
    case State::settingsError:
        return QStringLiteral("settingsError");
    case State::idle:
        return QStringLiteral("idle");
    case State::transcribing:
        return QStringLiteral("transcribing");
    case State::noInternet:
        return QStringLiteral("noInternet");
    }
    return {};
}

QString VeliskViewModel::errorDescription() const {
    // noInternet is set without an engine state, so error_ has no text for it.
    if (state_ == State::noInternet)
        return noInternetDescription;
    return error_ ? error_->errorDescription() : QString();
}

std::optional<VeliskError::Kind> VeliskViewModel::errorKind() const {
    return error_ ? std::optional(error_->kind()) : std::nullopt;
}

void VeliskViewModel::setShowError(bool show) {
    // With the alert already up, a new message is announced by errorToShowChanged alone.
    if (show == showError_)
        return;
    showError_ = show;
    emit showErrorChanged();
}

void VeliskViewModel::startListening() {
    if (state_ != State::idle)
        return;
    if (d_.network->state().get() == NetworkState::unavailable) {
        // Without this, a late state of an earlier recording could replace noInternet.
        stateSubscription_ = {};
        setState(State::noInternet);
        return;
    }
    d_.log->debug(QStringLiteral("Starting to listen"));
    // Bound before start is spawned, because the time subscription throws away its first value as
    // a leftover.
    bindRecorder();
    Platform::spawn(start(language()));
}

// Empty means that no language is named to the engine: the remote flag overrides the user's
// preference, and a preference without a chosen language ends the same way.
std::optional<QString> VeliskViewModel::language() const {
    if (d_.remoteFlags->boolFor(Flagpole::RemoteFeatureFlagKey::disableVeliskLanguageSelection))
        return std::nullopt;
    const auto preference = VeliskLanguagePreference::fromCode(d_.settings->veliskLanguageCode(), d_.locale);
    if (const auto chosen = preference.chosenLanguage())
        return QString(VeliskLanguages::rawValue(*chosen));
    return std::nullopt;
}

QCoro::Task<void> VeliskViewModel::start(std::optional<QString> language) {
    QPointer self(this);
    const auto velisk = d_.velisk;
    // Set before the await, so that a dismissal while the engine is still starting cancels it;
    // state_ is idle then, which counts as under way.
    engineInUse_ = true;
    std::optional<Platform::Publisher<VeliskState>> states;
    try {
        states = co_await velisk->startListening(std::move(language));
    } catch (...) {
        // The engine reports its failures as states; a start that throws leaves the panel idle.
    }
    if (!self)
        co_return;
    if (states)
        observe(*states);
    else
        engineInUse_ = false;
}

void VeliskViewModel::observe(const Platform::Publisher<VeliskState> &states) {
    stateSubscription_ =
        states.subscribe(this, [this](const VeliskState &state) { setState(stateFor(state), state); });
}

void VeliskViewModel::bindRecorder() {
    // A recording that ended by itself (an interruption, an error) never went through
    // finishListening: its subscriptions would otherwise double the new recording's.
    circleBag_.clear();
    // A first recording already shows zero, so the signal goes out only if an earlier one left
    // another text.
    if (const QString start = Tarvik::asTimestamp(0); recordingTimestamp_ != start) {
        recordingTimestamp_ = start;
        emit recordingTimestampChanged();
    }
    const auto &recorder = d_.velisk->recorder();
    circleBag_ += recorder->averagePowerPublisher().subscribe(this, [this](float decibels) {
        const float sample = Velisk::RecorderTools::normalizedPower(decibels);
        // An exponential moving average: the new sample weighs 0.15 and the former level 0.85.
        // From 0, two samples of 1 give 0.15 and then 0.15 + 0.1275 = 0.2775.
        normalizedPower_.set(sample * (1.0f - smoothing) + normalizedPower_.get() * smoothing);
        emit normalizedPowerChanged();
    });
    circleBag_ += Platform::throttleLatest(normalizedPower_.publisher(), d_.clock, levelInterval)
                      .subscribe(this, [this](float power) {
                          throttledPower_ = power;
                          emit throttledPowerChanged();
                      });
    // The first value is the time left from the last recording.
    circleBag_ += recorder->recordingTimePublisher().subscribe(
        this, [this, skipped = std::make_shared<bool>(false)](double seconds) {
            // The flag belongs to this one subscription, so every binding skips its own first
            // value; exchange returns false the first time and true from then on.
            if (!std::exchange(*skipped, true))
                return;
            recordingTimestamp_ = Tarvik::asTimestamp(seconds);
            emit recordingTimestampChanged();
        });
}

void VeliskViewModel::finishListening() {
    if (state_ != State::listening)
        return;
    d_.log->debug(QStringLiteral("Finishing listening"));
    // Only the meters stop here. The state subscription stays, as transcribing and done still have
    // to arrive through it.
    circleBag_.clear();
    Platform::spawn(d_.velisk->finishListening());
}

void VeliskViewModel::cancel() {
    // Cleared so that a later dismiss(), the destructor's included, sends no second cancel.
    // Calling cancel() again still reaches the engine, but closed is not emitted twice.
    engineInUse_ = false;
    Platform::spawn(d_.velisk->cancel());
    if (std::exchange(closed_, true))
        return;
    emit closed();
}

void VeliskViewModel::dismiss() {
    // Tested before the flag is cleared, as the test reads it. A second call, such as the
    // destructor's after the owner's, finds it false and leaves the engine alone. closed_ is set
    // without a signal, so a later cancel() stays silent too.
    if (dictationUnderWay())
        Platform::spawn(d_.velisk->cancel());
    engineInUse_ = false;
    closed_ = true;
}

bool VeliskViewModel::dictationUnderWay() const {
    // Idle counts because stateFor also shows the engine's preparing as idle.
    return engineInUse_ &&
           (state_ == State::idle || state_ == State::listening || state_ == State::transcribing);
}

void VeliskViewModel::retryTranscription() {
    // Without a connection there was never a recording: the retry is a fresh start.
    if (state_ == State::noInternet) {
        startNewRecording();
        return;
    }
    Platform::spawn(retry());
}

QCoro::Task<void> VeliskViewModel::retry() {
    QPointer self(this);
    const auto velisk = d_.velisk;
    try {
        const auto states = co_await velisk->retryTranscription();
        if (!self)
            co_return;
        engineInUse_ = true;
        observe(states);
    } catch (...) {
        if (!self)
            co_return;
        // state_ is left as it was, so the full panel goes on showing the earlier error in its
        // row.
        d_.log->error(QStringLiteral("Retry transcription failed"), std::current_exception());
        // The alert is gone and nothing else is on screen: end the dictation rather than leave
        // an invisible panel that keeps the voice button from opening another.
        if (showOnlyErrorUI_)
            cancel();
    }
}

void VeliskViewModel::startNewRecording() {
    Platform::spawn(restart());
}

void VeliskViewModel::openSettings() {
    d_.microphone->openPage();
}

QCoro::Task<void> VeliskViewModel::restart() {
    QPointer self(this);
    // Awaited, so that the new recording is requested only after the engine's cancel has ended.
    co_await d_.velisk->cancel();
    if (!self)
        co_return;
    // The old subscription goes first, so that no state of the cancelled recording moves the panel
    // out of idle; startListening returns at once in any other state.
    stateSubscription_ = {};
    setState(State::idle);
    startListening();
}

void VeliskViewModel::setState(State state, const VeliskState &engineState) {
    state_ = state;
    // Only done carries a text; moving to another state clears it.
    transcript_ = state == State::done ? engineState.text : QString();
    error_ = engineState.error;
    emit changed();
    emit stateChanged(state_, transcript_);
    // Only a state that lasts is acted on: each new one restarts the wait.
    settling_ = Platform::TaskHandle::start([this](std::stop_token stop) { return settle(std::move(stop)); });
}

// If retryableError gives way to transcribing after 400 ms, no alert appears: the wait begins
// again for transcribing, on which handleSettledState does nothing.
QCoro::Task<void> VeliskViewModel::settle(std::stop_token stop) {
    // The local reference keeps the clock alive through the sleep even if the panel goes
    // meanwhile.
    const auto clock = d_.clock;
    co_await clock->sleep(settleDelay, stop);
    handleSettledState();
}

void VeliskViewModel::handleSettledState() {
    switch (state_) {
    case State::done:
        // The transcript already went out with stateChanged when done arrived, so closing now
        // loses no text.
        cancel();
        break;
    case State::retryableError:
        setErrorToShow(errorDescription());
        break;
    case State::noInternet:
        setErrorToShow(noInternetDescription);
        break;
    case State::error:
    case State::settingsError:
        if (showOnlyErrorUI_)
            cancel();
        break;
    case State::listening:
    case State::idle:
    case State::transcribing:
        break;
    }
}

void VeliskViewModel::setErrorToShow(std::optional<QString> message) {
    // The message is stored and announced before the flag, so an alert that opens on showError
    // already reads the new text.
    errorToShow_ = std::move(message);
    emit errorToShowChanged();
    setShowError(errorToShow_.has_value());
}

} // namespace Vantrel
