#pragma once
// The container's registration of voice input: its logs, the audio interruptions, the recorder and
// the engine (singletons). The app registers what it takes from the platform beside it: the
// microphone permission (kept in its preferences, asked through its own prompt), the audio session
// and the platform recorders.
#include "Platform/Container/Container.h"

namespace Velisk {

void registerVelisk(Platform::Container &container);

} // namespace Velisk
