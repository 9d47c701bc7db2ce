#pragma once
// The voice recorder over the desktop's own platform recorder (Qt Multimedia on a real sound server),
// with the rest of its platform faked as in VoiceServices: for the tests that record for real.
#include "Platform/Audio/QtAudioRecorder.h"
#include "Support/Await.h"
#include "VoiceServices.h"

#include <QTest>

namespace VeliskTest {

inline std::shared_ptr<Velisk::SimpleRecorder> makeDesktopRecorder(VoiceServices &services,
                                                                   Platform::Container &container) {
    services.registerIn(container);
    container.override(Velisk::audioRecorderFactoryKey,
                       std::make_shared<Platform::Audio::AudioRecorderFactory>(
                           Platform::Audio::QtAudioRecorder::factory(services.interruptions)));
    return Platform::makeService<Velisk::SimpleRecorder>(
        Velisk::SimpleRecorder::Dependencies::resolve(container));
}

// Waits until the take running now has recorded seconds of input by the recorder's own clock (its
// recording time), so that its file holds them however slowly a loaded machine runs the capture.
inline bool recordFor(const Velisk::SimpleRecorder &recorder, double seconds) {
    QObject context;
    double recorded = 0;
    const Platform::Subscription subscription =
        recorder.recordingTimePublisher().subscribe(&context, [&recorded](double time) { recorded = time; });
    return QTest::qWaitFor([&] { return recorded >= seconds; }, TestSupport::eventWaitMs);
}

} // namespace VeliskTest
