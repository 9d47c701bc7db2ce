#pragma once
// A recorder for tests: every recorder made is kept in order, its clock and level are set by the
// test, and its start can be held until the test lets it go or made to fail.
#include "Platform/Async/Wakeup.h"
#include "Platform/Audio/AudioRecorder.h"

#include <QFile>

#include <optional>
#include <vector>

namespace Platform::Audio {

class FakeAudioRecorder final : public AudioRecorder {
public:
    FakeAudioRecorder(QString path, AudioFormat format, bool holdStart,
                      std::optional<AudioRecorderError::Kind> startFailure)
        : format(format)
        , path_(std::move(path))
        , holdStart_(holdStart)
        , startFailure_(startFailure) {}

    QString filePath() const override { return path_; }

    QCoro::Task<void> record() override {
        recordCalls++;
        if (startFailure_)
            throw AudioRecorderError(*startFailure_, "the fake recorder was told to fail");
        if (holdStart_) {
            started_ = Wakeup::make();
            co_await started_->wait();
        }
        if (stopped)
            throw CancelledError();
        recording = true;
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write("fake audio");
    }
    // Lets a held start go on.
    void letStart() {
        if (started_)
            started_->wake();
    }

    double currentTime() const override { return time; }
    void setMeteringEnabled(bool enabled) override { metering = enabled; }
    void updateMeters() override { meterUpdates++; }
    float averagePower(int channel) const override { return metering && channel == 0 ? power : 0; }

    QCoro::Task<double> stop() override {
        stopCalls++;
        stopped = true;
        recording = false;
        letStart();
        co_return time;
    }

    const AudioFormat format;
    double time = 0;
    float power = -160;
    bool metering = false;
    bool recording = false;
    bool stopped = false;
    int recordCalls = 0;
    int stopCalls = 0;
    int meterUpdates = 0;

private:
    QString path_;
    bool holdStart_;
    std::optional<AudioRecorderError::Kind> startFailure_;
    std::shared_ptr<Wakeup> started_;
};

// Makes FakeAudioRecorders and keeps them. Set holdStart or startFailure before a start.
struct FakeAudioRecorders {
    std::vector<std::shared_ptr<FakeAudioRecorder>> made;
    bool holdStart = false;
    std::optional<AudioRecorderError::Kind> startFailure;
    std::optional<AudioRecorderError::Kind> makeFailure;

    AudioRecorderFactory factory() {
        return [this](const QString &path, const AudioFormat &format) -> std::shared_ptr<AudioRecorder> {
            if (makeFailure)
                throw AudioRecorderError(*makeFailure, "the fake recorder could not be made");
            made.push_back(std::make_shared<FakeAudioRecorder>(path, format, holdStart, startFailure));
            return made.back();
        };
    }
    FakeAudioRecorder &last() { return *made.back(); }
};

} // namespace Platform::Audio
