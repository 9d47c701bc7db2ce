#pragma once
// One attempt to turn speech into text, used once: it records through the recorder (or takes a
// stored recording, for a retry), watches for audio interruptions while recording, uploads the take
// for transcription and ends in exactly one finish state. The engine follows its state, which
// reaches subscribers synchronously as it is set. Main thread; every operation re-reads the state
// after it awaits.
#include "API/API.h"
#include "Analytics/Tracker.h"
#include "Logging/Log.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Audio/AudioInterruptions.h"
#include "Platform/Reactive/SyncPublished.h"
#include "Velisk/Recorder.h"
#include "Velisk/VeliskError.h"

#include <QObject>

namespace Velisk {

// The log of the engine and its requests (the category "velisk" in the app).
inline constexpr Platform::Key<Logging::Log> veliskLogKey{"veliskLog"};
inline constexpr Platform::Key<Platform::Audio::AudioInterruptions> audioInterruptionsKey{
    "audioInterruptions"};

class VeliskRequest final : public QObject {
    Q_OBJECT

public:
    struct FinishState {
        enum class Kind { error, transcription, transcriptionCancelled };
        Kind kind = Kind::error;
        std::optional<VeliskError> error; // error
        QString text;                     // transcription
        std::optional<QString> language;  // transcriptionCancelled
        std::optional<QUrl> recordingURL; // transcriptionCancelled
        bool operator==(const FinishState &) const = default;
    };

    struct RequestState {
        enum class Kind { done, preparing, listening, transcribing };
        Kind kind = Kind::preparing;
        std::optional<FinishState> finish; // done
        bool operator==(const RequestState &) const = default;
        // The case's name, with the finish state for done: "transcribing", "done(error(...))".
        QString description() const;
    };

    struct Dependencies {
        std::shared_ptr<API::API> api;
        std::shared_ptr<Analytics::Tracker> tracker;
        std::shared_ptr<Platform::Audio::AudioInterruptions> interruptions;
        std::shared_ptr<Logging::Log> log;
        // The interruption lines (the category "recorder" in the app).
        std::shared_ptr<Logging::Log> recorderLog;

        static Dependencies resolve(Platform::Container &container);
    };

    // recorder: the recorder to start and stop; none for a retry, which has recordingOverride.
    VeliskRequest(Dependencies dependencies, std::optional<QString> language,
                  std::shared_ptr<Recorder> recorder, std::optional<QUrl> recordingOverride,
                  QObject *parent = nullptr);

    RequestState requestState() const { return state_.get(); }
    Platform::Publisher<RequestState> requestStatePublisher() const { return state_.publisher(); }
    const std::optional<QString> &language() const { return language_; }
    // The recording to transcribe: the override, else the recorder's file of this request's take.
    std::optional<QUrl> recordingURL() const;

    // Records; every failure ends the request instead of being thrown. Called once, on a new request.
    QCoro::Task<void> startListening(std::shared_ptr<Recorder> recorder);
    // Stops recording, then transcribes or ends the request as too short.
    QCoro::Task<void> finishListening();
    // Ends the request unless it has ended: a running take is stopped first, an upload abandoned.
    QCoro::Task<void> cancel();
    // Starts the upload of the recording.
    QCoro::Task<void> kickOffTranscription();

private:
    QCoro::Task<void> transcribe(QUrl url, std::stop_token stop);
    void handleTranscriptionFailure(std::exception_ptr failure);
    void watchInterruptions();
    void handleInterruption(const Platform::Audio::AudioInterruption &interruption);
    void finish(FinishState state);
    bool isDone() const { return state_.get().kind == RequestState::Kind::done; }
    FinishState cancelled() const;

    Dependencies d_;
    Platform::SyncPublished<RequestState> state_;
    std::optional<QString> language_;
    std::shared_ptr<Recorder> recorder_;
    std::optional<QUrl> recordingOverride_;
    // Whether this request's own take started: before that the recorder's file is another take's.
    bool takeStarted_ = false;
    Platform::TaskHandle transcriptionTask_;
    // Cleared by cancel(): a failure that comes afterwards changes nothing.
    bool transcriptionRunning_ = false;
    Platform::Subscription interruptionWatcher_;
};

} // namespace Velisk
