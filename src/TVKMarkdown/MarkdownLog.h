#pragma once
// The module's one log category, "markdown", made on first use (after the logging set-up).
#include "Logging/Log.h"

namespace TVKMarkdown {

const Logging::Log &markdownLog();

} // namespace TVKMarkdown
