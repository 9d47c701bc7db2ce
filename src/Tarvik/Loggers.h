#pragma once
// The module's category loggers, each made on first use (after the logging set-up).
#include "Logging/Log.h"

namespace Tarvik::Loggers {

// "conversation": streaming, titles, suggestions, moderation and the conversation files.
const Logging::Log &conversation();
// "plugins": the plug-in manager.
const Logging::Log &plugins();

} // namespace Tarvik::Loggers
