/*
 * Builds a voice request for each start or retry and installs it with makeCurrent(), whose
 * subscription translates the request's states into state_. While a start waits for the recorder
 * its request sits in startingRequest_, and finishListening() and cancel() only leave a note in
 * pendingAction_ that the start carries out when it resumes. A start that finds startingRequest_
 * changed knows it was overtaken and cancels its own request. Waits can let other calls in, so the
 * current request is compared or read again after the previous one is cancelled.
 */
#include "Velisk/Velisk.h"

#include <QFile>
#include <QPointer>

namespace Velisk {

using RequestKind = VeliskRequest::RequestState::Kind;
using FinishKind = VeliskRequest::FinishState::Kind;

namespace {

VeliskState errorState(VeliskError error) {
    VeliskState state = VeliskState::of(VeliskState::Kind::error);
    state.error = std::move(error);
    return state;
}

} // namespace

Velisk::Dependencies Velisk::Dependencies::resolve(Platform::Container &container) {
    return Dependencies{container.resolve(recorderKey), VeliskRequest::Dependencies::resolve(container)};
}

Velisk::Velisk(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , d_(std::move(dependencies)) {}

VeliskState Velisk::veliskState(const VeliskRequest::RequestState &state) const {
    return veliskState(state, *d_.recorder);
}

// Maps a request's state to the one shown to the app. It is static and takes the recorder as an
// argument, so that statesOf() can use it without the engine. Idle does not come from here; it is
// only the engine's initial value.
VeliskState Velisk::veliskState(const VeliskRequest::RequestState &state, const Recorder &recorder) {
    switch (state.kind) {
    case RequestKind::preparing:
        return VeliskState::of(VeliskState::Kind::preparing);
    case RequestKind::listening: {
        VeliskState listening = VeliskState::of(VeliskState::Kind::listening);
        listening.recordingTime = recorder.recordingTimePublisher();
        listening.averagePower = recorder.averagePowerPublisher();
        return listening;
    }
    case RequestKind::transcribing:
        return VeliskState::of(VeliskState::Kind::transcribing);
    case RequestKind::done:
        break;
    }
    const VeliskRequest::FinishState finish = state.finish.value_or(VeliskRequest::FinishState{});
    switch (finish.kind) {
    case FinishKind::transcription: {
        VeliskState done = VeliskState::of(VeliskState::Kind::done);
        done.text = finish.text;
        return done;
    }
    case FinishKind::transcriptionCancelled:
        return errorState(VeliskError(VeliskError::Kind::transcriptionCancelled));
    case FinishKind::error:
        break;
    }
    // An error end without its VeliskError is shown as missingRecording, so an error state from
    // here carries an error to display.
    return errorState(finish.error.value_or(VeliskError(VeliskError::Kind::missingRecording)));
}

// A start passes the recorder and no recording; a retry passes a recording and a null recorder.
std::shared_ptr<VeliskRequest> Velisk::makeRequest(std::optional<QString> language,
                                                   std::shared_ptr<Recorder> recorder,
                                                   std::optional<QUrl> recording) {
    return Platform::makeService<VeliskRequest>(d_.request, std::move(language), std::move(recorder),
                                                std::move(recording));
}

void Velisk::makeCurrent(std::shared_ptr<VeliskRequest> request) {
    // Dropped before the switch, so a late state of the old request cannot overwrite the new
    // one's. With a null request the function ends after clearing, and state_ keeps its last
    // value.
    currentRequestSubscription_.cancel();
    currentRequest_ = std::move(request);
    if (!currentRequest_)
        return;
    // Each of the request's states is written here as the request sets it.
    currentRequestSubscription_ = currentRequest_->requestStatePublisher().subscribe(
        this, [this](const VeliskRequest::RequestState &state) { state_.set(veliskState(state)); });
}

Platform::Publisher<VeliskState> Velisk::statesOf(const std::shared_ptr<VeliskRequest> &request) const {
    return request->requestStatePublisher().map(
        [recorder = d_.recorder](const VeliskRequest::RequestState &state) {
            return veliskState(state, *recorder);
        });
}

QCoro::Task<Platform::Publisher<VeliskState>> Velisk::startListening(std::optional<QString> language) {
    QPointer<Velisk> self(this);
    const auto previous = currentRequest_;
    if (previous) {
        co_await previous->cancel();
        if (!self)
            throw Platform::CancelledError();
    }
    // The previous take is replaced by a new one; a retry of it is never asked for again.
    if (previous && currentRequest_ == previous) {
        // Reached only if the previous request is still current after the wait. A retry that took
        // its place meanwhile may still need this same file.
        if (const auto file = previous->recordingURL())
            QFile::remove(file->toLocalFile());
        makeCurrent(nullptr);
    }
    state_.set(VeliskState::of(VeliskState::Kind::preparing));

    const auto request = makeRequest(std::move(language), d_.recorder, std::nullopt);
    // A start still waiting (for the user's permission) is overtaken: it is cancelled once started.
    startingRequest_ = request;
    // Clears a finish or cancel that was meant for an older start.
    pendingAction_ = PendingAction::none;
    std::exception_ptr failure;
    try {
        co_await request->startListening(d_.recorder);
    } catch (...) {
        // Kept until the starting fields have been put in order below; leaving at once would keep
        // startingRequest_ set, and later finish and cancel calls would only be noted.
        failure = std::current_exception();
    }
    if (!self)
        throw Platform::CancelledError();
    // Say start A waits for permission and start B comes: startingRequest_ is B, or null once B is
    // through. A sees that it differs from its own request and leaves B's fields alone.
    const bool overtaken = startingRequest_ != request;
    const PendingAction pending = overtaken ? PendingAction::cancel : pendingAction_;
    if (!overtaken) {
        startingRequest_.reset();
        pendingAction_ = PendingAction::none;
    }
    if (failure) {
        // A start that could not even begin still ends visibly, never in preparing.
        if (!overtaken)
            state_.set(errorState(VeliskError(VeliskError::Kind::recordingCannotStart)));
        std::rethrow_exception(failure);
    }
    if (overtaken) {
        // The overtaken request never becomes current, so its end does not reach state_; only this
        // caller sees it, through the returned publisher.
        co_await request->cancel();
        co_return statesOf(request);
    }
    // Installed before the noted action runs, so the states that a finish or cancel produces reach
    // state_.
    makeCurrent(request);
    if (pending == PendingAction::finish)
        co_await request->finishListening();
    else if (pending == PendingAction::cancel)
        co_await request->cancel();
    co_return statesOf(request);
}

QCoro::Task<void> Velisk::finishListening() {
    if (startingRequest_) {
        // One value is held, so the last call counts: a finish followed by a cancel ends in a
        // cancel.
        pendingAction_ = PendingAction::finish;
        co_return;
    }
    // The local copy keeps the request alive through the wait, even if makeCurrent() replaces it
    // meanwhile.
    if (const auto request = currentRequest_)
        co_await request->finishListening();
}

QCoro::Task<void> Velisk::cancel() {
    if (startingRequest_) {
        pendingAction_ = PendingAction::cancel;
        co_return;
    }
    if (const auto request = currentRequest_)
        co_await request->cancel();
}

QCoro::Task<Platform::Publisher<VeliskState>> Velisk::retryTranscription() {
    QPointer<Velisk> self(this);
    if (!currentRequest_)
        throw VeliskError(VeliskError::Kind::missingRecording);
    const auto previous = currentRequest_;
    // Ends an upload still under way, so the same recording is not transcribed twice at once; a
    // request that is already done returns immediately.
    co_await previous->cancel();
    if (!self)
        throw Platform::CancelledError();
    if (!currentRequest_)
        throw VeliskError(VeliskError::Kind::missingRecording);
    // Read from the current request again, because a start or another retry may have replaced it,
    // or cleared it, during the wait.
    const auto recording = currentRequest_->recordingURL();
    if (!recording)
        throw VeliskError(VeliskError::Kind::missingRecording);
    const auto request = makeRequest(currentRequest_->language(), nullptr, recording);
    // Returns as soon as the upload task is started, not when the answer is there, so the new
    // request becomes current while it is still transcribing.
    co_await request->kickOffTranscription();
    if (!self)
        throw Platform::CancelledError();
    makeCurrent(request);
    co_return statesOf(request);
}

} // namespace Velisk
