#pragma once
// Runs the asks that later starts hand the running app over its launch socket: the request is
// acknowledged at once, the Ask intent runs inside the app (so its chat is the app's current one)
// and its questions and answers travel over the channel; a request for the model choices is
// answered from the model query. A start that hangs up dismisses its run, and stops a reply under
// way as the app's stop button does. However a run ends, its channel closes. The channels open at
// once, what they hold together and the time until a request is whole are bounded (OpenAskChannels).
// Main thread.
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Container/Container.h"
#include "Platform/Launch/LaunchChannel.h"
#include "Platform/Reactive/Subscription.h"
#include "VantrelApp/Intents/OpenAskChannels.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace VantrelApp {

class AskChannelServer {
public:
    // Resolves "intentService" and "tracker" from container for each request, "intentsLog" and
    // "clock" once.
    explicit AskChannelServer(Platform::Container &container, AskChannelLimits limits = {});

    // Serves every channel that requests delivers.
    void follow(const Platform::Publisher<std::shared_ptr<Platform::LaunchChannel>> &requests);
    // One channel, to its end.
    QCoro::Task<void> serve(std::shared_ptr<Platform::LaunchChannel> channel);

private:
    Platform::WeakContainer container_;
    Logging::Log log_;
    std::shared_ptr<Platform::Clock> clock_;
    int requestMs_;
    std::shared_ptr<OpenAskChannels> channels_;
    Platform::SubscriptionBag subscriptions_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

} // namespace VantrelApp
