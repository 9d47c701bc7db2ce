#pragma once
// The typing greetings' haptic engines for tests and scenes that do not listen to the taps.
#include "Platform/Haptics/HapticEngineType.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

namespace TestSupport {

inline std::shared_ptr<Vantrel::TypingHapticsFactory> silentTypingHaptics() {
    return std::make_shared<Vantrel::TypingHapticsFactory>(
        [] { return std::make_shared<Platform::Haptics::SilentHapticEngine>(); });
}

} // namespace TestSupport
