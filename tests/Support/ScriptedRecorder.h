#pragma once
// A recorder a test or a scene drives: its level and time are set by hand (each value reaches subscribers as
// the real recorder's do), its start can be made to fail, and its take is a small file whose
// duration the test chooses.
#include "Platform/Reactive/Published.h"
#include "Velisk/Recorder.h"

#include <QFile>
#include <QTemporaryDir>

namespace TestSupport {

class ScriptedRecorder final : public Velisk::Recorder {
public:
    bool isRecording() const override { return recording.get(); }
    Platform::Publisher<bool> isRecordingPublisher() const override { return recording.publisher(); }
    std::optional<QUrl> recordingURL() const override { return url.get(); }
    Platform::Publisher<std::optional<QUrl>> recordingURLPublisher() const override {
        return url.publisher();
    }
    Platform::Publisher<double> recordingTimePublisher() const override { return time.publisher(); }
    Platform::Publisher<float> averagePowerPublisher() const override { return power.publisher(); }

    QCoro::Task<void> startRecording() override {
        ++starts;
        if (permissionDenied)
            throw Velisk::RecorderError(Velisk::RecorderError::Kind::recordingPermissionDenied);
        QFile file(dir_.filePath(QStringLiteral("take-%1.m4a").arg(starts)));
        if (file.open(QIODevice::WriteOnly))
            file.write("fake audio");
        takePath_ = file.fileName();
        url.set(std::nullopt);
        recording.set(true);
        co_return;
    }
    QCoro::Task<double> stopRecording() override {
        ++stops;
        if (recording.get())
            url.set(QUrl::fromLocalFile(takePath_));
        recording.set(false);
        co_return duration;
    }

    Platform::Published<bool> recording{false};
    Platform::Published<std::optional<QUrl>> url;
    Platform::Published<double> time{0};
    Platform::Published<float> power{-160};
    double duration = 2;
    bool permissionDenied = false;
    int starts = 0;
    int stops = 0;

private:
    QTemporaryDir dir_;
    QString takePath_;
};

} // namespace TestSupport
