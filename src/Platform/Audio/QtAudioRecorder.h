#pragma once
// The desktop's recorder of one take: Qt Multimedia on the GStreamer backend records the default
// audio input to AAC in MPEG-4, and a parallel audio source meters the input (the root mean square
// of the latest 10 ms). A start that shows no progress for a while is tried again in a new capture,
// up to twice; a take that cannot record (no AAC encoder, no input, still no progress) fails its
// start instead of reporting success. While it records, losing the input or a failure of the
// capture is posted as a began interruption. Main thread.
#include "Platform/Audio/AudioInterruptions.h"
#include "Platform/Audio/AudioRecorder.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QObject>

#include <array>
#include <cstdint>
#include <memory>

class QAudioSource;
class QIODevice;

namespace Platform {
class Wakeup;
}

namespace Platform::Audio {

class QtAudioRecorder final : public QObject, public AudioRecorder {
    Q_OBJECT

public:
    QtAudioRecorder(QString path, AudioFormat format, std::shared_ptr<AudioInterruptions> interruptions);
    ~QtAudioRecorder() override;

    QString filePath() const override { return path_; }
    QCoro::Task<void> record() override;
    double currentTime() const override;
    void setMeteringEnabled(bool enabled) override;
    void updateMeters() override;
    float averagePower(int channel) const override;
    QCoro::Task<double> stop() override;

    // Selects Qt's GStreamer backend; before the first multimedia object of the process.
    static void selectBackend();
    // Makes QtAudioRecorders posting to interruptions.
    static AudioRecorderFactory factory(std::shared_ptr<AudioInterruptions> interruptions);

private:
    enum class Phase { idle, starting, recording, stopping, stopped };

    void readLevelSamples();
    void settle(Phase phase);
    void interrupt();
    // A new capture of device_ into path_, wired to this take's phases.
    void makeCapture();
    // Stops a start that shows no progress and makes a new capture for another try.
    QCoro::Task<void> restartCapture();

    QString path_;
    AudioFormat format_;
    std::shared_ptr<AudioInterruptions> interruptions_;
    // Qt's capture of the input into the file, made when the take starts and again when a start is
    // tried once more. Its members go in the order Qt expects: the recorder first.
    struct Capture {
        QMediaCaptureSession session;
        QAudioInput input;
        QMediaRecorder recorder;
    };
    std::unique_ptr<Capture> capture_;
    QAudioDevice device_;
    QAudioSource *levelSource_ = nullptr;
    QIODevice *levelInput_ = nullptr;
    // The latest 10 ms of 16 kHz input, as a ring; read without allocating.
    std::array<std::int16_t, 160> levelSamples_{};
    std::size_t levelNext_ = 0;
    std::array<char, 4096> readBuffer_{};
    bool metering_ = false;
    float level_ = 0;
    Phase phase_ = Phase::idle;
    bool restarting_ = false; // a start that showed no progress is being stopped for another try
    double finalDuration_ = 0;
    QString failure_;
    // Woken when the start settles (recording or failed) and when the file is complete.
    std::shared_ptr<Wakeup> started_;
    std::vector<std::shared_ptr<Wakeup>> finalised_;
};

} // namespace Platform::Audio
