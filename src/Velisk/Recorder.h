#pragma once
// The voice recorder as its users see it: whether it records, the file of the last finished take,
// the elapsed time and the input level while it records, and start and stop. The app has one, under
// the container key "recorder". Main thread.
#include "Platform/Async/Error.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Publisher.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Velisk {

// The user has not let the app use the microphone. The voice request tells the user so.
class RecorderError : public Platform::Error {
public:
    enum class Kind { recordingPermissionDenied };
    explicit RecorderError(Kind kind)
        : Error("recording permission denied")
        , kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

enum class RecorderState { recording, paused, stopped };

class Recorder {
public:
    virtual ~Recorder() = default;

    virtual bool isRecording() const = 0;
    virtual Platform::Publisher<bool> isRecordingPublisher() const = 0;
    // The file of the last finished take; none while a take is being made.
    virtual std::optional<QUrl> recordingURL() const = 0;
    virtual Platform::Publisher<std::optional<QUrl>> recordingURLPublisher() const = 0;
    // Seconds recorded, about ten times a second while recording.
    virtual Platform::Publisher<double> recordingTimePublisher() const = 0;
    // The input level in decibels relative to full scale, about a hundred times a second while
    // recording; 0 otherwise.
    virtual Platform::Publisher<float> averagePowerPublisher() const = 0;

    // Ends once the recorder records. Throws RecorderError without the user's permission, another
    // Platform::Error when the take cannot start, CancelledError when a stop came first.
    virtual QCoro::Task<void> startRecording() = 0;
    // Ends the take once its file is complete and gives its duration in seconds (0 when nothing was
    // recorded). Never throws; fine when nothing records.
    virtual QCoro::Task<double> stopRecording() = 0;
};

inline constexpr Platform::Key<Recorder> recorderKey{"recorder"};

} // namespace Velisk
