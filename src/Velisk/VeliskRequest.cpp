/*
 * Carries one dictation from the microphone to its text. The state goes from preparing through
 * listening and transcribing to done; a request given a finished recording skips listening.
 * startListening() drives the recorder, finishListening() stops it and checks the length, and
 * kickOffTranscription() runs transcribe() as a cancellable task. Other calls can end the request
 * during a wait, so the code checks afterwards that it still exists and is not done. takeStarted_
 * says whether the shared recorder's file and time are this request's, and transcriptionRunning_
 * whether an upload's result may still set the state.
 */
#include "Velisk/VeliskRequest.h"

#include "API/APIError.h"
#include "API/Multipart.h"
#include "API/TransportError.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Worker.h"
#include "Platform/Storage/AppFiles.h"
#include "Velisk/SimpleRecorder.h"

#include <QNetworkReply>
#include <QPointer>

namespace Velisk {

using Platform::CancelledError;
using FinishKind = VeliskRequest::FinishState::Kind;
using StateKind = VeliskRequest::RequestState::Kind;

namespace {

// In seconds, and itself still too short: 1.0 is refused, 1.1 is sent.
constexpr double shortestRecording = 1.0;

VeliskRequest::RequestState stateOf(StateKind kind) {
    return {kind, std::nullopt};
}

VeliskRequest::FinishState errorFinish(VeliskError::Kind kind) {
    VeliskRequest::FinishState state;
    state.kind = FinishKind::error;
    state.error = VeliskError(kind);
    return state;
}

// For the log only. A cancelled request in English without a file reads:
// transcriptionCancelled("en", nil).
QString finishDescription(const VeliskRequest::FinishState &finish) {
    switch (finish.kind) {
    case FinishKind::error:
        return QStringLiteral("error(") + QString::fromLatin1(finish.error ? finish.error->what() : "") +
               u')';
    case FinishKind::transcription:
        return QStringLiteral("transcription(\"") + finish.text + QStringLiteral("\")");
    case FinishKind::transcriptionCancelled:
        return QStringLiteral("transcriptionCancelled(") +
               (finish.language ? u'"' + *finish.language + u'"' : QStringLiteral("nil")) +
               QStringLiteral(", ") +
               (finish.recordingURL ? finish.recordingURL->toString() : QStringLiteral("nil")) + u')';
    }
    return {};
}

// Qt gave the upload up on its own: the platform's cancelled transfer, not a failure of the service.
bool isTransferCancelled(const API::TransportError &error) {
    // The time-out is ruled out first because Qt can report an expired transfer as
    // OperationCanceledError too; it would then end as a cancellation and hide the connection
    // error.
    return error.kind() != API::TransportError::Kind::timedOut &&
           error.networkError() == QNetworkReply::OperationCanceledError;
}

} // namespace

// A finished request nests its outcome, as in: done(transcription("hello")).
QString VeliskRequest::RequestState::description() const {
    switch (kind) {
    case Kind::done:
        return QStringLiteral("done(") + (finish ? finishDescription(*finish) : QString()) + u')';
    case Kind::preparing:
        return QStringLiteral("preparing");
    case Kind::listening:
        return QStringLiteral("listening");
    case Kind::transcribing:
        return QStringLiteral("transcribing");
    }
    return {};
}

VeliskRequest::Dependencies VeliskRequest::Dependencies::resolve(Platform::Container &container) {
    Dependencies d;
    d.api = container.resolve(API::apiKey);
    d.tracker = container.resolve(Analytics::trackerKey);
    d.interruptions = container.resolve(audioInterruptionsKey);
    d.log = container.resolve(veliskLogKey);
    d.recorderLog = container.resolve(recorderLogKey);
    return d;
}

VeliskRequest::VeliskRequest(Dependencies dependencies, std::optional<QString> language,
                             std::shared_ptr<Recorder> recorder, std::optional<QUrl> recordingOverride,
                             QObject *parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , state_(stateOf(StateKind::preparing))
    , language_(std::move(language))
    , recorder_(std::move(recorder))
    , recordingOverride_(std::move(recordingOverride)) {
    d_.log->debug(QStringLiteral("Created VeliskRequest..."));
}

std::optional<QUrl> VeliskRequest::recordingURL() const {
    // A given recording wins. Otherwise the recorder's file counts only once this request's own
    // take has started, since the shared recorder may still hold the file of an earlier one.
    if (recordingOverride_)
        return recordingOverride_;
    if (recorder_ && takeStarted_)
        return recorder_->recordingURL();
    return std::nullopt;
}

// A failed start does not throw for the std::exception types sorted below; it ends the request
// with an error state that the subscribers see.
QCoro::Task<void> VeliskRequest::startListening(std::shared_ptr<Recorder> recorder) {
    QPointer<VeliskRequest> self(this);
    d_.log->debug(QStringLiteral("Starting to listen..."));
    // Set before the recorder is awaited, so a finish or cancel that arrives during the permission
    // question is handled as one of a listening request.
    state_.set(stateOf(StateKind::listening));
    std::exception_ptr failure;
    try {
        co_await recorder->startRecording();
    } catch (...) {
        // Held back until it is known that the request still exists and has not ended, because the
        // handlers below use its members.
        failure = std::current_exception();
    }
    // Ended meanwhile (a stop or cancel overtook the start): that end stands.
    if (!self || isDone())
        co_return;
    if (failure) {
        try {
            // Rethrown to sort it by type. A RecorderError is reported as missing microphone
            // access and tracked; a cancellation means that another start or stop overtook this
            // one in the recorder, and ends as recordingCannotStart without an error in the log.
            std::rethrow_exception(failure);
        } catch (const RecorderError &) {
            (*d_.tracker)(
                Analytics::AnalyticsEvent::velisk(Analytics::VeliskEvent::microphoneAccessNotGranted),
                std::nullopt);
            finish(errorFinish(VeliskError::Kind::microphoneAccessNotGranted));
        } catch (const CancelledError &) {
            finish(errorFinish(VeliskError::Kind::recordingCannotStart));
        } catch (const std::exception &e) {
            d_.log->error(QStringLiteral("Cannot start recording."), e);
            finish(errorFinish(VeliskError::Kind::recordingCannotStart));
        }
        co_return;
    }
    // From here on the recorder's URL and duration belong to this request.
    takeStarted_ = true;
    watchInterruptions();
}

void VeliskRequest::watchInterruptions() {
    interruptionWatcher_ = d_.interruptions->publisher().subscribe(
        this,
        [this](const Platform::Audio::AudioInterruption &interruption) { handleInterruption(interruption); });
}

// The beginning of an interruption ends the take as the user's own finish would, so what was said
// so far is still transcribed. Its end is only logged; recording does not resume.
void VeliskRequest::handleInterruption(const Platform::Audio::AudioInterruption &interruption) {
    if (!interruption.type)
        return;
    switch (*interruption.type) {
    case Platform::Audio::AudioInterruption::began:
        d_.recorderLog->debug(QStringLiteral("Handling an interruption starting."));
        // Spawned because this callback is not a coroutine and cannot wait for the recorder to
        // stop.
        Platform::spawn(finishListening());
        break;
    case Platform::Audio::AudioInterruption::ended:
        d_.recorderLog->debug(QStringLiteral("Handling an interruption ending."));
        break;
    default:
        d_.recorderLog->error(QStringLiteral("Asked to handle an unknown interruption case."));
    }
}

// Valid only while listening; in another state it logs the call and changes nothing.
QCoro::Task<void> VeliskRequest::finishListening() {
    QPointer<VeliskRequest> self(this);
    const RequestState current = state_.get();
    if (current.kind != StateKind::listening) {
        d_.log->error(QStringLiteral("Wrong state when finishListening is called, ") + current.description());
        co_return;
    }
    // Let go before the wait, so an interruption during the stop does not call this function a
    // second time.
    interruptionWatcher_.cancel();
    double duration = 0;
    if (recorder_) {
        const double stopped = co_await recorder_->stopRecording();
        if (!self || isDone())
            co_return;
        // Before its own take began the recorder's duration is another take's.
        if (takeStarted_)
            duration = stopped;
    }
    // The duration is still 0 when there is no recorder or the take never began, so a finish
    // during the permission question ends here as recordingTooShort.
    if (duration <= shortestRecording) {
        d_.log->info(QStringLiteral("Recording is too short"));
        finish(errorFinish(VeliskError::Kind::recordingTooShort));
        co_return;
    }
    co_await kickOffTranscription();
}

// Ends the request from preparing, listening or transcribing, and does nothing once it is done.
// Without a recording, for example before the take began, the end is missingRecording and not
// transcriptionCancelled.
QCoro::Task<void> VeliskRequest::cancel() {
    QPointer<VeliskRequest> self(this);
    if (isDone())
        co_return;
    // A running take is stopped first, so the microphone is let go and its file becomes known.
    if (state_.get().kind == StateKind::listening && recorder_) {
        interruptionWatcher_.cancel();
        co_await recorder_->stopRecording();
        if (!self || isDone())
            co_return;
    }
    if (!recordingURL()) {
        d_.log->error(QStringLiteral("Missing recordingURL"));
        finish(errorFinish(VeliskError::Kind::missingRecording));
        co_return;
    }
    transcriptionTask_.cancel();
    // Cleared before the end is set, so an answer or failure that still arrives from the task
    // leaves the cancelled state alone.
    transcriptionRunning_ = false;
    finish(cancelled());
}

// Call it after the take has stopped: the recorder has no URL while it records, and the state
// would be left without the file.
VeliskRequest::FinishState VeliskRequest::cancelled() const {
    FinishState state;
    state.kind = FinishKind::transcriptionCancelled;
    state.language = language_;
    state.recordingURL = recordingURL();
    return state;
}

// Accepts a request in preparing (a retry) or listening (a take just stopped). It returns once the
// task is started; the result arrives through the state.
QCoro::Task<void> VeliskRequest::kickOffTranscription() {
    const StateKind kind = state_.get().kind;
    if (kind == StateKind::done) {
        d_.log->error(QStringLiteral("Wrong state when kickOffTranscription is called, already done"));
        co_return;
    }
    if (kind == StateKind::transcribing) {
        d_.log->error(
            QStringLiteral("Wrong state when kickOffTranscription is called, already transcribing"));
        co_return;
    }
    const auto url = recordingURL();
    if (!url) {
        d_.log->error(QStringLiteral("Missing recordingURL"));
        finish(errorFinish(VeliskError::Kind::missingRecording));
        co_return;
    }
    state_.set(stateOf(StateKind::transcribing));
    // Set before the task starts, because a task that fails right away would otherwise find the
    // flag false and leave the request in transcribing for good.
    transcriptionRunning_ = true;
    // The URL and the stop token go to transcribe() by value, so they live in its own frame and do
    // not depend on this lambda.
    transcriptionTask_ = Platform::TaskHandle::start(
        [this, url = *url](std::stop_token stop) { return transcribe(url, stop); });
}

// Reads the file, uploads it and ends the request with the text. Failures, including a stop
// noticed after the answer, go through the one catch to handleTranscriptionFailure().
QCoro::Task<void> VeliskRequest::transcribe(QUrl url, std::stop_token stop) {
    QPointer<VeliskRequest> self(this);
    // Local copies, because the request may be destroyed during the waits; the API object has to
    // last until its own call is over.
    const auto api = d_.api;
    const auto language = language_;
    std::exception_ptr failure;
    try {
        const QString path = url.toLocalFile();
        // Runs on a worker, so it captures the path alone and touches no member. A missing file
        // becomes an exception and takes the same way as a failed upload.
        const auto readWhole = [path] {
            auto bytes = Platform::readPrivateFile(path, Platform::FileCap::recording);
            if (!bytes)
                throw Platform::FileError("the recording is missing");
            return std::move(*bytes);
        };
        QByteArray recording = co_await Platform::onWorker(readWhole);
        const API::SpeechToTextResponse answer =
            co_await api->speechToText(std::move(recording), language, stop);
        if (!self)
            co_return;
        // The text " hello\n" becomes "hello". A recording without speech may leave it empty,
        // which still counts as a transcription.
        const QString text = answer.text.trimmed();
        d_.log->debug(QStringLiteral("Transcription obtained"));
        // The stop can come too late to prevent the answer; the text is then dropped and the
        // request ends as cancelled.
        if (stop.stop_requested()) {
            d_.log->debug(QStringLiteral("The task is cancelled, completing early."));
            throw VeliskError(VeliskError::Kind::transcriptionCancelled);
        }
        // Something else ended the request first, so the text must not replace that end.
        if (!transcriptionRunning_)
            co_return;
        transcriptionRunning_ = false;
        FinishState done;
        done.kind = FinishKind::transcription;
        done.text = text;
        finish(std::move(done));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        handleTranscriptionFailure(failure);
}

// Sorts the failure twice: first to write the log, then, if the request is still waiting for a
// result, to choose its end. A failure that arrives after a cancel is therefore logged but does
// not change the state.
void VeliskRequest::handleTranscriptionFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        // The owner's own cancel: no failure to log.
    } catch (const API::APIError &e) {
        if (e.kind() == API::APIError::Kind::code && e.bodyText()) {
            // The body's start only: it is the backend's to fill, and a log record is uploaded.
            d_.log->error(QStringLiteral("Error receiving response from API. ") +
                              e.requestId().value_or(QString()) + QStringLiteral(" Message: ") +
                              API::excerptForRecord(*e.bodyText()),
                          e);
        } else {
            d_.log->error(QStringLiteral("Error receiving response from API"), e);
        }
    } catch (const std::exception &e) {
        d_.log->error(QStringLiteral("Error receiving response from API"), e);
    } catch (...) {
        d_.log->error(QStringLiteral("Error receiving response from API"));
    }
    // Cancelled meanwhile: the request keeps the state cancel() gave it.
    if (!transcriptionRunning_ || isDone())
        return;
    transcriptionRunning_ = false;
    try {
        std::rethrow_exception(failure);
    } catch (const VeliskError &e) {
        // Thrown by transcribe() when it saw the stop request; it gets the cancelled end with the
        // language and the file, not an error.
        if (e.kind() == VeliskError::Kind::transcriptionCancelled) {
            finish(cancelled());
        } else {
            FinishState state;
            state.error = e;
            finish(std::move(state));
        }
    } catch (const CancelledError &) {
        finish(cancelled());
    } catch (const API::TransportError &e) {
        if (isTransferCancelled(e)) {
            finish(cancelled());
        } else {
            FinishState state;
            // The failure is carried along, because errorDescription() rethrows it later to tell a
            // connection problem from an unexpected one.
            state.error = VeliskError::transcriptionAPIError(failure);
            finish(std::move(state));
        }
    } catch (...) {
        FinishState state;
        state.error = VeliskError::transcriptionAPIError(failure);
        finish(std::move(state));
    }
}

// Sets the done state for successes, errors and cancellations alike. The interruption watcher goes
// first, so that a later interruption does not ask a finished request to stop listening.
void VeliskRequest::finish(FinishState state) {
    interruptionWatcher_.cancel();
    state_.set(RequestState{StateKind::done, std::move(state)});
}

} // namespace Velisk
