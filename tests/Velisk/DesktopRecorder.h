#pragma once
// The voice recorder over the desktop's own platform recorder (Qt Multimedia on a real sound server),
// with the rest of its platform faked as in VoiceServices: for the tests that record for real.
#include "Platform/Audio/QtAudioRecorder.h"
#include "VoiceServices.h"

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

} // namespace VeliskTest
