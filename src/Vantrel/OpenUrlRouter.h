#pragma once
// Acts on each URL handed to the app as its row of the routing table (DeepLinks::route) says: the
// new-conversation link asks the main screen for a new conversation; three paths of the app's own
// scheme act on the onboarding screen; anything else is logged and dropped (the sign-in runs on a
// loopback callback of its own, so no login page ever comes back through here). Main thread.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Logging/Log.h"
#include "Vantrel/OnboardURLEvent.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Vantrel {

class AppSession;

class OpenUrlRouter {
public:
    using Tracker = std::function<void(const Analytics::AnalyticsEvent &,
                                       const std::optional<Analytics::AnalyticsProperties> &)>;

    struct Dependencies {
        std::shared_ptr<AppSession> appSession;
        // The root view model's handler of onboarding links.
        std::function<void(OnboardURLEvent)> onboarding;
        // Where its events go (the app's tracker).
        Tracker track;
        // Default: Log::main().
        std::optional<Logging::Log> log;
    };

    explicit OpenUrlRouter(Dependencies dependencies);

    // Acts on url as its row says.
    void handle(const QUrl &url) const;

private:
    Dependencies dependencies_;
};

} // namespace Vantrel
