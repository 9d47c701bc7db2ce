#pragma once
// The recorder's platform as fakes in a container: a permission kept in memory with a prompt the test
// answers, a recording audio session, fake platform recorders, interruptions the test posts, and
// logs and product events kept for checks.
#include "Platform/Async/Wakeup.h"
#include "Platform/Audio/FakeAudioRecorder.h"
#include "Support/RecordingLogger.h"
#include "Velisk/SimpleRecorder.h"
#include "Velisk/VeliskRequest.h"

#include <QStringList>

namespace VeliskTest {

// Answers at once with answer, or holds until answerNow() while hold is set.
class ScriptedMicrophonePrompt final : public Platform::Audio::MicrophonePrompt {
public:
    QCoro::Task<bool> askForMicrophone() override {
        asked++;
        if (hold) {
            answered_ = Platform::Wakeup::make();
            co_await answered_->wait();
        }
        co_return answer;
    }
    void answerNow(bool allowed) {
        answer = allowed;
        if (answered_)
            answered_->wake();
    }

    bool answer = true;
    bool hold = false;
    int asked = 0;

private:
    std::shared_ptr<Platform::Wakeup> answered_;
};

struct VoiceServices {
    std::optional<QString> storedPermission = QStringLiteral("granted");
    std::shared_ptr<ScriptedMicrophonePrompt> prompt = std::make_shared<ScriptedMicrophonePrompt>();
    std::shared_ptr<Platform::Audio::FakeAudioSession> session =
        std::make_shared<Platform::Audio::FakeAudioSession>();
    Platform::Audio::FakeAudioRecorders recorders;
    std::shared_ptr<TestSupport::RecordingLogger> recorderLines =
        std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<TestSupport::RecordingLogger> veliskLines =
        std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<Platform::Audio::AudioInterruptions> interruptions =
        std::make_shared<Platform::Audio::AudioInterruptions>();
    QStringList tracked;

    std::shared_ptr<Platform::Audio::MicrophonePermission> permission() {
        return std::make_shared<Platform::Audio::MicrophonePermission>(
            Platform::Audio::MicrophonePermission::Store{
                [this] { return storedPermission; },
                [this](std::optional<QString> text) { storedPermission = std::move(text); }},
            prompt);
    }

    // Overrides every key of the recorder and the requests but the backend client.
    void registerIn(Platform::Container &container) {
        container.override(Velisk::microphonePermissionKey, permission());
        container.override(Velisk::audioSessionKey, session);
        container.override(Velisk::audioRecorderFactoryKey,
                           std::make_shared<Platform::Audio::AudioRecorderFactory>(recorders.factory()));
        container.override(Velisk::recorderLogKey, std::make_shared<Logging::Log>(recorderLines));
        container.override(Velisk::veliskLogKey, std::make_shared<Logging::Log>(veliskLines));
        container.override(Velisk::audioInterruptionsKey, interruptions);
        container.override(
            Analytics::trackerKey,
            std::make_shared<Analytics::Tracker>(
                [this](const Analytics::AnalyticsEvent &event,
                       const std::optional<Analytics::AnalyticsProperties> &) { tracked << event.name(); }));
    }
};

} // namespace VeliskTest
