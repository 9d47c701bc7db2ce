#include "Vantrel/OpenUrlRouter.h"

#include "Analytics/Analytics.h"
#include "DeepLinks/DeepLinks.h"
#include "Vantrel/AppSession.h"

namespace Vantrel {

namespace {

// The path as a list of components, the root "/" first, empty components (a doubled or trailing
// slash) left out.
QStringList pathComponents(const QUrl &url) {
    const QString path = url.path(QUrl::FullyDecoded);
    QStringList components;
    if (path.startsWith(u'/'))
        components.append(QStringLiteral("/"));
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

} // namespace

OpenUrlRouter::OpenUrlRouter(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    if (!dependencies_.track)
        dependencies_.track = [](const Analytics::AnalyticsEvent &event,
                                 const std::optional<Analytics::AnalyticsProperties> &properties) {
            Analytics::track(event, properties);
        };
    if (!dependencies_.log)
        dependencies_.log = Logging::Log::main();
}

OpenUrlRouter::Route OpenUrlRouter::route(const QUrl &url) {
    if (url == DeepLinks::NewConversation())
        return Route::newConversation;
    if (url.scheme() != DeepLinks::NewConversation().scheme())
        return Route::unmatched;
    const QStringList components = pathComponents(url);
    if (components == QStringList{"/", "auth", "email_verification"})
        return Route::emailVerify;
    if (components == QStringList{"/", "ext_callback"})
        return Route::authExtCallback;
    if (components == QStringList{"/", "logout"})
        return Route::authSignOut;
    return Route::unmatched;
}

void OpenUrlRouter::handle(const QUrl &url) const {
    const Logging::Log &log = *dependencies_.log;
    switch (route(url)) {
    case Route::newConversation:
        dependencies_.track(Analytics::AnalyticsEvent::deepLink(Analytics::DeepLinkEvent::newThread),
                            std::nullopt);
        log.info(QStringLiteral("Starting a new conversation!"));
        dependencies_.appSession->setWantsNewThread();
        return;
    case Route::emailVerify:
        log.info(QStringLiteral("Received email verification deep link"));
        dependencies_.onboarding(OnboardURLEvent::emailVerify);
        return;
    case Route::authExtCallback:
        log.info(QStringLiteral("Received post onboarding deep link"));
        dependencies_.onboarding(OnboardURLEvent::authExtCallback);
        return;
    case Route::authSignOut:
        log.info(QStringLiteral("Received onboarding signout deep link"));
        dependencies_.onboarding(OnboardURLEvent::authSignOut);
        return;
    case Route::unmatched:
        // The URL itself may carry codes: it is not logged.
        log.info(QStringLiteral("Dropped a link that no part of the app handles."));
        return;
    }
}

} // namespace Vantrel
