#pragma once
// The app's recorder: asks for the microphone, switches the audio session to recording, records one
// take at a time through the platform recorder into a new ".m4a" file in the recordings folder, and
// publishes the elapsed time (every 0.1 s) and the input level (every 0.01 s) while it records.
// A failed start leaves it as it was before (not recording, the session let go); a stop that comes
// while a start waits ends that start. Main thread.
#include "Logging/Log.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Audio/AudioRecorder.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/Reactive/Published.h"
#include "Velisk/Recorder.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace Velisk {

inline constexpr Platform::Key<Platform::Audio::MicrophonePermission> microphonePermissionKey{
    "microphonePermission"};
inline constexpr Platform::Key<Platform::Audio::AudioSession> audioSessionKey{"audioSession"};
inline constexpr Platform::Key<Platform::Audio::AudioRecorderFactory> audioRecorderFactoryKey{
    "audioRecorderFactory"};
// The log of the recorder (the category "recorder" in the app).
inline constexpr Platform::Key<Logging::Log> recorderLogKey{"recorderLog"};

class SimpleRecorder final : public QObject, public Recorder {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<Platform::Audio::MicrophonePermission> permission;
        std::shared_ptr<Platform::Audio::AudioSession> audioSession;
        std::shared_ptr<Platform::Audio::AudioRecorderFactory> makeRecorder;
        std::shared_ptr<Logging::Log> log;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit SimpleRecorder(Dependencies dependencies, QObject *parent = nullptr);
    // Stops a take that is still running, so the input and the session are let go.
    ~SimpleRecorder() override;

    bool isRecording() const override { return isRecording_.get(); }
    Platform::Publisher<bool> isRecordingPublisher() const override { return isRecording_.publisher(); }
    std::optional<QUrl> recordingURL() const override { return recordingURL_.get(); }
    Platform::Publisher<std::optional<QUrl>> recordingURLPublisher() const override {
        return recordingURL_.publisher();
    }
    Platform::Publisher<double> recordingTimePublisher() const override { return recordingTime_.publisher(); }
    Platform::Publisher<float> averagePowerPublisher() const override { return averagePower_.publisher(); }

    QCoro::Task<void> startRecording() override;
    QCoro::Task<double> stopRecording() override;

    QString debugDescription() const;

private:
    void activateSession();
    void deactivateSession();
    void stopTimers();
    // Undoes a start that failed after the session was activated, then rethrows.
    [[noreturn]] void failStart(std::exception_ptr error);
    // Stops the take as the generation claimed for it.
    QCoro::Task<double> stopAs(Platform::TaskSlot::Generation generation);

    Dependencies d_;
    Platform::Published<bool> isRecording_{false};
    Platform::Published<double> recordingTime_{0};
    Platform::Published<float> averagePower_{0};
    Platform::Published<std::optional<QUrl>> recordingURL_{std::nullopt};
    std::shared_ptr<Platform::Audio::AudioRecorder> audioRecorder_;
    QTimer timeTimer_;
    QTimer levelTimer_;
    // The latest start or stop: one that is no longer current after a wait has been overtaken.
    Platform::TaskSlot takes_;
};

} // namespace Velisk
