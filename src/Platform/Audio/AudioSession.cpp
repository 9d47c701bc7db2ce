/*
 * Writes each requested category or activation change to the debug log and keeps no state, so
 * calls may come in any order and neither method throws AudioSessionError.
 */
#include "Platform/Audio/AudioSession.h"

#include "Platform/Async/MainThread.h"

namespace Platform::Audio {

void LinuxAudioSession::setCategory(Category category) {
    qCDebug(platformLog) << "audio session category:"
                         << (category == Category::playAndRecord ? "play and record" : "ambient");
}

void LinuxAudioSession::setActive(bool active, bool notifyOthers) {
    qCDebug(platformLog) << (active ? "audio session activated" : "audio session deactivated")
                         << (notifyOthers ? "(others notified)" : "");
}

} // namespace Platform::Audio
