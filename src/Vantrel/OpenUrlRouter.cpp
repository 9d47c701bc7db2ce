/*
 * Turns one URL into one action. The routing table picks the route, each branch logs it, and all
 * but the unmatched one call the app session or the onboarding handler. Nothing is remembered
 * between links.
 */
#include "Vantrel/OpenUrlRouter.h"

#include "DeepLinks/DeepLinks.h"
#include "Vantrel/AppSession.h"

namespace Vantrel {

OpenUrlRouter::OpenUrlRouter(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    // Filled once here, so that handle can dereference the optional log unchecked. The session and
    // the two functions have no fallback, so a caller must supply them.
    if (!dependencies_.log)
        dependencies_.log = Logging::Log::main();
}

void OpenUrlRouter::handle(const QUrl &url) const {
    const Logging::Log &log = *dependencies_.log;
    switch (DeepLinks::route(url)) {
    case DeepLinks::Route::newConversation:
        // Of the routes, only this one sends an analytics event.
        dependencies_.track(Analytics::AnalyticsEvent::deepLink(Analytics::DeepLinkEvent::newThread),
                            std::nullopt);
        log.info(QStringLiteral("Starting a new conversation!"));
        dependencies_.appSession->setWantsNewThread();
        return;
    case DeepLinks::Route::emailVerify:
        log.info(QStringLiteral("Received email verification deep link"));
        dependencies_.onboarding(OnboardURLEvent::emailVerify);
        return;
    case DeepLinks::Route::authExtCallback:
        log.info(QStringLiteral("Received post onboarding deep link"));
        dependencies_.onboarding(OnboardURLEvent::authExtCallback);
        return;
    case DeepLinks::Route::authSignOut:
        log.info(QStringLiteral("Received onboarding signout deep link"));
        dependencies_.onboarding(OnboardURLEvent::authSignOut);
        return;
    case DeepLinks::Route::unmatched:
        // The URL itself may carry codes: it is not logged.
        log.info(QStringLiteral("Dropped a link that no part of the app handles."));
        return;
    }
}

} // namespace Vantrel
