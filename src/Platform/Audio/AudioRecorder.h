#pragma once
// The platform's recorder of one take: it records the audio input into one compressed file in a
// given format and meters the input level while it records. Made for one file by an
// AudioRecorderFactory, used once. Main thread.
#include "Platform/Async/Error.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace Platform::Audio {

// What the app records: MPEG-4 AAC, 16 kHz, one channel, high encoder quality.
struct AudioFormat {
    // The four characters "aac " read as one number.
    static constexpr std::uint32_t mpeg4AAC = 1633772320;
    static constexpr int highQuality = 96;

    std::uint32_t formatId = mpeg4AAC;
    double sampleRate = 16000;
    int channels = 1;
    int encoderQuality = highQuality;
};

class AudioRecorderError : public Error {
public:
    enum class Kind {
        formatNotSupported, // no encoder for the format
        noInput,            // no audio input to record from
        failed              // the capture or the file failed
    };
    AudioRecorderError(Kind kind, std::string message)
        : Error(std::move(message))
        , kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    virtual QString filePath() const = 0;
    // Ends once the recorder records. Throws AudioRecorderError when it cannot, CancelledError when a
    // stop() came first.
    virtual QCoro::Task<void> record() = 0;
    // Seconds recorded so far by the recorder's own clock; after a stop the take's duration.
    virtual double currentTime() const = 0;

    virtual void setMeteringEnabled(bool enabled) = 0;
    // Takes the level of the latest input into the meters.
    virtual void updateMeters() = 0;
    // Decibels relative to full scale of the metered level; 0 while metering is off.
    virtual float averagePower(int channel) const = 0;

    // Ends the take; ends once the file is complete, with the duration in seconds. A second call
    // waits for the same end. Never throws.
    virtual QCoro::Task<double> stop() = 0;
};

// Makes a recorder writing to path. Throws AudioRecorderError when it cannot be made.
using AudioRecorderFactory =
    std::function<std::shared_ptr<AudioRecorder>(const QString &path, const AudioFormat &format)>;

} // namespace Platform::Audio
