/*
 * Registers the factories that build voice input, each as a singleton, so the engine and its
 * requests share one recorder, one interruption source and the same logs. The recorder and engine
 * factories resolve what they need from the container passed to them.
 */
#include "Velisk/VeliskRegistration.h"

#include "Velisk/RecorderTools.h"
#include "Velisk/SimpleRecorder.h"
#include "Velisk/Velisk.h"

namespace Velisk {

using Platform::Container;
using Platform::Scope;

void registerVelisk(Container &container) {
    container.registerFactory(audioInterruptionsKey, Scope::Singleton, [](Container &) {
        return std::make_shared<Platform::Audio::AudioInterruptions>();
    });
    container.registerFactory(recorderLogKey, Scope::Singleton, [](Container &) {
        return std::make_shared<Logging::Log>(QStringLiteral("recorder"));
    });
    container.registerFactory(veliskLogKey, Scope::Singleton, [](Container &) {
        return std::make_shared<Logging::Log>(QStringLiteral("velisk"));
    });
    container.registerFactory(recorderKey, Scope::Singleton, [](Container &c) {
        // No request outlives the process, so the takes of an earlier run are of no use.
        RecorderTools::emptyRecordingsFolder();
        return std::shared_ptr<Recorder>(
            Platform::makeService<SimpleRecorder>(SimpleRecorder::Dependencies::resolve(c)));
    });
    container.registerFactory(veliskKey, Scope::Singleton, [](Container &c) {
        return Platform::makeService<Velisk>(Velisk::Dependencies::resolve(c));
    });
}

} // namespace Velisk
