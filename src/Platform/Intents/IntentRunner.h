#pragma once
// Runs an app intent for its host as the system's intent runtime does: asks for the required values
// it lacks, performs it, answers a needs-value result by asking the host and performing again, and
// ends by presenting the result or telling the failure. A dismissed question ends the run. Main thread.
#include "Platform/Intents/AppIntent.h"

namespace Platform::Intents {

class IntentRunner {
public:
    // The result, or nothing after host->fail(). A cancelled run (stop) tells the host nothing.
    static QCoro::Task<std::optional<IntentResult>>
    run(std::shared_ptr<AppIntent> intent, std::shared_ptr<IntentHost> host, std::stop_token stop = {});
};

} // namespace Platform::Intents
